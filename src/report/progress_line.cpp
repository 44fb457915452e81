// Console progress line.
#include "report/progress_line.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/record_writer.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// The line's record layout: the tabs move to columns 30, 46 and 60.
constexpr std::string_view PROGRESS_LAYOUT =
    "('JDAY = ',F9.3,' DLT = ',A,T30,' DLTAV = ',A,T46,' NIT = ',I0,T60,' NV = ',I0)";

}  // namespace

// Returns the number of characters put in out. The fixed words and "0" are copied without a
// terminating null, so callers must use that length: 12.9 gives "12" and 2, -0.4 gives "0" and 1.
std::size_t truncated_integer_text(char* out, double x) {
    auto put = [out](const char* s) {
        const std::size_t n = std::strlen(s);
        std::memcpy(out, s, n);
        return n;
    };
    // Handled before the number formatting, because printf spells these values differently, as
    // "nan" and "inf".
    if (std::isnan(x)) return put("NaN");
    if (std::isinf(x)) return put(x > 0 ? "Infinity" : "-Infinity");
    const double whole = std::trunc(x);
    if (whole == 0) return put("0");  // no sign on a zero that came from a small negative value
    // The largest double has 309 digits, so with a sign and the terminating null the buffer needs
    // 311 characters.
    const int n =
        std::snprintf(out, kTruncatedIntegerCapacity, "%.0f", whole);  // exact: whole is integral
    return static_cast<std::size_t>(n);
}

std::string truncated_integer_text(double x) {
    char buf[kTruncatedIntegerCapacity];
    return std::string(buf, truncated_integer_text(buf, x));
}

// Both texts are views into the local buffers, so these must outlive the write.
void write_progress_line(RecordSink& sink, double JDAY, double DLT, double DLTAV, int NIT, int NV) {
    char dlt[kTruncatedIntegerCapacity];
    char dltav[kTruncatedIntegerCapacity];
    const std::string_view dlt_text(dlt, truncated_integer_text(dlt, DLT));
    const std::string_view dltav_text(dltav, truncated_integer_text(dltav, DLTAV));
    // Initialised on the first call only, so later lines skip the parse.
    static const Layout& layout = parse_layout(PROGRESS_LAYOUT);
    RecordWriter writer(sink);
    writer.write(layout, JDAY, dlt_text, dltav_text, NIT, NV);
}

// Collects the line in memory through the same writer; no record gives an empty string.
std::string format_progress_line(double JDAY, double DLT, double DLTAV, int NIT, int NV) {
    std::vector<std::string> records;
    VectorSink sink(records);
    write_progress_line(sink, JDAY, DLT, DLTAV, NIT, NV);
    return records.empty() ? std::string() : records.front();
}

void progress_line(const Model& m, RecordSink& console) {
    write_progress_line(console, m.JDAY, m.DLT, m.DLTAV, m.NIT, m.NV);
}

void progress_line(const Model& m) {
    ConsoleSink console;
    progress_line(m, console);
}

}  // namespace kx
