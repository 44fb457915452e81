// Console progress line: one line per due water body at the end of a time step, showing the day,
// the current and average time steps and the numbers of accepted and rejected steps. It is the only
// console output while a run goes on.
#pragma once

#include <cstddef>
#include <string>

namespace kx {

struct Model;
class RecordSink;

// Writes the progress line of the given clock values as one record to the sink:
//   "JDAY = " JDAY (F9.3) " DLT = " DLT, tab to column 30, " DLTAV = " DLTAV, tab to column 46,
//   " NIT = " NIT, tab to column 60, " NV = " NV.
// DLT and DLTAV are truncated toward zero and written in the fewest characters. A tab moves to an
// absolute column, padding with blanks or moving back so that the following text overwrites what
// stood there. A JDAY that does not fit in 9 characters prints as nine asterisks.
void write_progress_line(RecordSink& sink, double JDAY, double DLT, double DLTAV, int NIT, int NV);

// The same line as a string (without its line end).
std::string format_progress_line(double JDAY, double DLT, double DLTAV, int NIT, int NV);

// Room that truncated_integer_text needs: the whole part of the largest double has 309 digits.
inline constexpr std::size_t kTruncatedIntegerCapacity = 320;

// A real truncated toward zero and written as an integer in the fewest characters; returns the
// length. The value is never converted to an integer type: any finite value prints its exact whole
// part ("59" for 59.9, "0" for -0.4, "3000000000" for 3e9), NaN prints "NaN" and an infinity
// "Infinity" or "-Infinity". `out` holds kTruncatedIntegerCapacity characters.
std::size_t truncated_integer_text(char* out, double x);
std::string truncated_integer_text(double x);

// Writes the progress line of the model's clock (JDAY, DLT, DLTAV, NIT, NV) to the console sink
// (standard output in a run, a collecting sink in tests). A failed console write throws IoError.
// The model is not changed.
void progress_line(const Model& m, RecordSink& console);
// The same, to standard output.
void progress_line(const Model& m);

}  // namespace kx
