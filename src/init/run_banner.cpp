// Run banner.
#include "init/run_banner.hpp"

#include <cstdio>

namespace kx {

namespace {

// A two-digit field with its leading zero (the year within its century for the year).
std::string two_digits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", ((v % 100) + 100) % 100);
    return buf;
}

}  // namespace

std::string run_banner_line(bool restart, const LocalDateTime& now) {
    std::string line = restart ? "Model restarted at " : "Model run at ";
    line += two_digits(now.hour) + ":" + two_digits(now.minute) + ":" + two_digits(now.second);
    line += " on ";
    line += two_digits(now.month) + "/" + two_digits(now.day) + "/" + two_digits(now.year);
    line.resize(72, ' ');
    return line;
}

void write_run_banner(Model& m) {
    m.DEGREES_C_TEXT = std::string_view(
        "\xF8"
        "C",
        2);                                       // degree sign of the printer's code page
    m.ESCAPE_CHAR = std::string_view("\x1B", 1);  // starts the printer control sequences
    const LocalDateTime now = local_date_time();
    const std::string line = run_banner_line(m.RESTART_IN_ON, now);
    for (int w = 1; w <= m.WB_COUNT; ++w) {
        m.CURRENT_WB = w;
        m.TITLE(TITLE_LINE_COUNT) = line;
    }
}

}  // namespace kx
