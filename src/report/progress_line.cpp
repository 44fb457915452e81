// Console progress line.
#include "report/progress_line.hpp"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string_view>

namespace kx {

namespace {

// Columns (1-based) to which the line's tabs move.
constexpr int DLTAV_COLUMN = 30;
constexpr int NIT_COLUMN = 46;
constexpr int NV_COLUMN = 60;

// A record being built: text is written at the current position, overwriting what stands there,
// and a tab moves the position to an absolute column. The record is as long as the furthest
// character written.
class LineBuilder {
public:
    void write(std::string_view s) {
        for (char c : s) {
            if (pos_ < line_.size()) {
                line_[pos_] = c;
            } else {
                line_.push_back(c);
            }
            ++pos_;
        }
    }
    void tab(int column) {
        const std::size_t target = static_cast<std::size_t>(column - 1);
        if (line_.size() < target) line_.append(target - line_.size(), ' ');
        pos_ = target;
    }
    std::string take() { return std::move(line_); }

private:
    std::string line_;
    std::size_t pos_ = 0;
};

// JDAY as a fixed-point field of width 9 with 3 decimals, right-justified; asterisks when the
// value does not fit.
std::string day_field(double x) {
    constexpr int WIDTH = 9;
    std::string s;
    if (std::isnan(x)) {
        s = "NaN";
    } else if (std::isinf(x)) {
        s = x > 0 ? "Infinity" : "-Infinity";
    } else {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.3f", x);
        s = buf;
    }
    if (s.size() > static_cast<std::size_t>(WIDTH)) return std::string(WIDTH, '*');
    return std::string(WIDTH - s.size(), ' ') + s;
}

}  // namespace

std::string truncated_integer_text(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
    const double whole = std::trunc(x);
    if (whole == 0) return "0";  // no sign on a zero that came from a small negative value
    char buf[400];                // enough for the whole part of the largest double
    std::snprintf(buf, sizeof buf, "%.0f", whole);
    return buf;
}

std::string format_progress_line(double JDAY, double DLT, double DLTAV, int NIT, int NV) {
    LineBuilder line;
    line.write("JDAY = ");
    line.write(day_field(JDAY));
    line.write(" DLT = ");
    line.write(truncated_integer_text(DLT));
    line.tab(DLTAV_COLUMN);
    line.write(" DLTAV = ");
    line.write(truncated_integer_text(DLTAV));
    line.tab(NIT_COLUMN);
    line.write(" NIT = ");
    line.write(std::to_string(NIT));
    line.tab(NV_COLUMN);
    line.write(" NV = ");
    line.write(std::to_string(NV));
    return line.take();
}

}  // namespace kx
