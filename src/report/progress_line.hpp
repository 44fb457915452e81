// Console progress line: one line per due water body at the end of a time step, showing the day,
// the current and average time steps and the numbers of accepted and rejected steps. It is the only
// console output while a run goes on.
#pragma once

#include <iosfwd>
#include <string>

namespace kx {

struct Model;

// The progress line of the given clock values, without its line end:
//   "JDAY = " JDAY (F9.3) " DLT = " DLT, tab to column 30, " DLTAV = " DLTAV, tab to column 46,
//   " NIT = " NIT, tab to column 60, " NV = " NV.
// DLT and DLTAV are truncated toward zero and written in the fewest characters. A tab moves to an
// absolute column, padding with blanks or moving back so that the following text overwrites what
// stood there. A JDAY that does not fit in 9 characters prints as nine asterisks.
std::string format_progress_line(double JDAY, double DLT, double DLTAV, int NIT, int NV);

// A real truncated toward zero and written as an integer in the fewest characters. The value is
// never converted to an integer type: any finite value prints its exact whole part ("59" for
// 59.9, "0" for -0.4, "3000000000" for 3e9), NaN prints "NaN" and an infinity "Infinity" or
// "-Infinity".
std::string truncated_integer_text(double x);

// Writes the progress line of the model's clock (JDAY, DLT, DLTAV, NIT, NV) as one line to the
// console stream. A failed write throws IoError. The model is not changed.
void progress_line(const Model& m, std::ostream& console);
// The same, to standard output.
void progress_line(const Model& m);

}  // namespace kx
