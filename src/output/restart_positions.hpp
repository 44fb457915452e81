// Where an output file of an earlier run may end when a restarted run continues it: the records
// up to the restart point stay, those after it go. Each kind of file is read by the days that its
// records print (a snapshot by its Julian date line and the day of its grid-change notes, a
// profile by its date records, the other text files by the day field of their records); an
// unformatted flux file carries no day and is read only by its record framing.
//
// The functions work on the bytes of the file as read; nothing here writes a file.
#pragma once

#include <cstdint>
#include <string_view>

namespace kx {

enum class OutputKind {
    Snapshot,
    Profile,
    VectorPlot,
    ContourPlot,
    Spreadsheet,
    FluxText,
    FluxUnformatted,
    TimeSeries,
    Outflow,
};

// The lengths at which a file may end at the restart point. `least`: every record of a day before
// the restart point (and a header) is kept; `most`: no record of a day after it is kept, nor the
// report of an earlier run's end, nor a last record without its newline. A record whose printed
// day equals the restart day as printed may lie on either side. `dated`: the file's records carry
// days (false for the unformatted flux file, whose `least` is 0).
struct RestartExtent {
    std::uintmax_t least = 0;
    std::uintmax_t most = 0;
    bool dated = true;
};

// The extent of a file of the given kind for the restart day `jday`. `header_records` is the
// number of records before the first record that carries a day (the profile file's header; the
// other kinds know their own and ignore it). Throws IoError (end of file, naming `name` and its
// `unit`) when a
// time-series file ends before its first data record or a profile file before the end of its
// header: such a file is not the file of the earlier run.
RestartExtent restart_extent(std::string_view content, OutputKind kind, double jday,
                             int header_records, std::string_view name, int unit = 0);

// True when `length` bytes of `content` end exactly after a whole record: at 0, after a newline
// of a text file, or at the end of a record of the unformatted file (a 4-byte length, the data,
// the length again).
bool ends_after_record(std::string_view content, std::uintmax_t length, bool unformatted);

}  // namespace kx
