#include "output/restart_positions.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/io_error.hpp"

namespace kx {

namespace {

struct Line {
    std::size_t offset;     // first byte of the record
    std::string_view text;  // without its newline
};

// The records of a text file that end with their newline; a last record without one is not a
// record of the file (a run stopped while writing it).
std::vector<Line> lines_of(std::string_view content) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < content.size()) {
        const std::size_t end = content.find('\n', at);
        if (end == std::string_view::npos) break;
        lines.push_back({at, content.substr(at, end - at)});
        at = end + 1;
    }
    return lines;
}

// The end of the last whole record of a text file.
std::size_t whole_records_end(std::string_view content) {
    const std::size_t last = content.rfind('\n');
    return last == std::string_view::npos ? 0 : last + 1;
}

// A real read from columns [from, from + width) of a record (blanks around it allowed); none
// when the field holds anything else or lies beyond the record.
std::optional<double> real_field(std::string_view text, std::size_t from, std::size_t width) {
    if (from >= text.size()) return std::nullopt;
    std::string field(text.substr(from, width));
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = field.find_last_not_of(' ');
    field = field.substr(first, last - first + 1);
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    if (end != field.c_str() + field.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A day as a record prints it, read back: the restart day is compared with the records' days in
// the same rounding, so that a record written on the restart day reads as that day.
double printed(double day, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, day);
    return std::strtod(text, nullptr);
}

// Whole days and hours of a day, as the snapshot and the text flux file print it.
double printed_days_and_hours(double day) {
    const double whole = std::trunc(day);
    return whole + printed((day - whole) * 24.0, 2) / 24.0;
}

// A record that carries a day: from its offset on, the file holds what was written on that day
// (an infinite day marks the report of an earlier run's end).
struct Mark {
    std::size_t offset;
    double day;
};

// The extent of a file whose records from `data_start` on are marked by `marks` (in file order)
// against the restart day `r` (as printed).
RestartExtent extent_of(std::size_t data_start, std::size_t end, const std::vector<Mark>& marks,
                        double r) {
    constexpr double tie = 1.0e-9;  // two days printed alike read back alike
    RestartExtent e;
    e.least = data_start;
    e.most = end;
    for (const Mark& k : marks) {
        if (k.day > r + tie) {
            e.most = k.offset;
            break;
        }
        if (k.day < r - tie) e.least = k.offset + 1;
    }
    if (e.least > e.most) e.least = e.most;
    return e;
}

// The first byte of record i (from 0): the end of the whole records when the file has no more.
std::size_t record_start(const std::vector<Line>& lines, std::size_t i, std::size_t end) {
    return i < lines.size() ? lines[i].offset : end;
}

// Files of one record per day: the day in columns [from, from + width) of every record after
// the first `header` records; a record whose field does not convert carries no day.
RestartExtent single_records(const std::vector<Line>& lines, std::size_t end, std::size_t header,
                             std::size_t from, std::size_t width, double r) {
    std::vector<Mark> marks;
    for (std::size_t i = header; i < lines.size(); ++i)
        if (const auto d = real_field(lines[i].text, from, width)) marks.push_back({lines[i].offset, *d});
    return extent_of(record_start(lines, header, end), end, marks, r);
}

// A record written with a blank record before it ("(/,...)") begins with that blank record.
std::size_t with_blank_before(const std::vector<Line>& lines, std::size_t i) {
    return i > 0 && lines[i - 1].text.empty() ? lines[i - 1].offset : lines[i].offset;
}

RestartExtent snapshot_extent(const std::vector<Line>& lines, std::size_t end, double jday) {
    const double r_snapshot = printed_days_and_hours(jday);
    const double r_note = printed(jday, 3);
    // Each mark is compared in the rounding of its own text: the day is brought onto the scale
    // of the restart day printed alike.
    std::vector<Mark> marks;
    constexpr std::string_view julian = "   Julian date         [JDAY] =";
    constexpr std::string_view note_day = " at Julian day = ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view t = lines[i].text;
        if (t == "ORVELDA V3.1") {
            // The date line follows the title and the heading of the time parameters.
            for (std::size_t j = i + 1; j < lines.size() && j < i + 20; ++j) {
                if (!lines[j].text.starts_with(julian)) continue;
                const std::string_view v = lines[j].text.substr(julian.size());
                const auto days = real_field(v, 0, 10);
                const auto hours = real_field(v, 15, 6);
                if (days && hours) {
                    const double d = *days + *hours / 24.0;
                    marks.push_back({lines[i].offset, d - r_snapshot + jday});
                }
                break;
            }
        } else if (const std::size_t at = t.find(note_day);
                   at != std::string_view::npos &&
                   (t.find("Add layer") != std::string_view::npos ||
                    t.find("Subtract layer") != std::string_view::npos)) {
            // A grid-change note; the notes of its segments follow it without a day.
            const std::string_view v = t.substr(at + note_day.size());
            const std::size_t stop = v.find(' ');
            if (const auto d = real_field(v, 0, stop))
                marks.push_back({with_blank_before(lines, i), *d - r_note + jday});
        } else if (t.starts_with("Normal termination at ")) {
            marks.push_back({with_blank_before(lines, i), std::numeric_limits<double>::infinity()});
        }
    }
    return extent_of(0, end, marks, jday);
}

RestartExtent contour_plot_extent(const std::vector<Line>& lines, std::size_t end, double jday) {
    // After the 11 title records, a record of a day begins with the day in F12.4, five blanks
    // and the month name.
    std::vector<Mark> marks;
    constexpr std::size_t header = 11;
    for (std::size_t i = header; i < lines.size(); ++i) {
        const std::string_view t = lines[i].text;
        if (t.size() < 18 || t[7] != '.' || t.substr(12, 5) != "     ") continue;
        if (t.substr(17).find_first_not_of(' ') == std::string_view::npos) continue;
        const char c = t[t.find_first_not_of(' ', 17)];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) continue;
        if (const auto d = real_field(t, 0, 12)) marks.push_back({lines[i].offset, *d});
    }
    return extent_of(record_start(lines, header, end), end, marks, printed(jday, 4));
}

RestartExtent vector_plot_extent(const std::vector<Line>& lines, std::size_t end, double jday) {
    // After the 11 title records, the first record of a day holds the day (all its digits) and
    // the date, which ends with a comma; the other records hold numbers only.
    std::vector<Mark> marks;
    constexpr std::size_t header = 11;
    for (std::size_t i = header; i < lines.size(); ++i) {
        const std::string_view t = lines[i].text;
        if (t.find(',') == std::string_view::npos) continue;
        const std::size_t first = t.find_first_not_of(' ');
        if (first == std::string_view::npos) continue;
        const std::size_t stop = t.find(' ', first);
        if (const auto d = real_field(t, first, stop == std::string_view::npos ? t.size() : stop - first))
            marks.push_back({lines[i].offset, *d});
    }
    return extent_of(record_start(lines, header, end), end, marks, jday);
}

RestartExtent flux_text_extent(const std::vector<Line>& lines, std::size_t end, double jday) {
    // A report of a day: a blank record, the date with "Julian Date = d days h hours", a blank
    // record, the table. A new page puts a blank record and the 11 title records before it.
    constexpr std::string_view julian = "   Julian Date = ";
    constexpr std::size_t title = 11;
    std::vector<Mark> marks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view t = lines[i].text;
        const std::size_t at = t.find(julian);
        if (at == std::string_view::npos) continue;
        const std::string_view v = t.substr(at + julian.size());
        const std::size_t days_end = v.find(" days ");
        if (days_end == std::string_view::npos) continue;
        const auto days = real_field(v, 0, days_end);
        const std::string_view h = v.substr(days_end + 6);
        const auto hours = real_field(h, 0, h.find(' '));
        if (!days || !hours) continue;
        std::size_t offset = with_blank_before(lines, i);
        // The title of a new page that this report begins: the same records as the first page's.
        if (i >= title + 2 && lines.size() > title + 1 && lines[i - title - 2].text.empty()) {
            bool same = true;
            for (std::size_t k = 0; k < title && same; ++k)
                same = lines[i - title - 1 + k].text == lines[1 + k].text;
            if (same) offset = lines[i - title - 2].offset;
        }
        marks.push_back({offset, *days + *hours / 24.0});
    }
    return extent_of(0, end, marks, printed_days_and_hours(jday));
}

// The ends of the whole records of an unformatted file, from its start.
RestartExtent unformatted_extent(std::string_view content) {
    RestartExtent e;
    e.dated = false;
    std::size_t at = 0;
    while (at + 8 <= content.size()) {
        std::int32_t length = 0;
        std::memcpy(&length, content.data() + at, 4);
        if (length < 0 || static_cast<std::size_t>(length) > content.size() - at - 8) break;
        std::int32_t trailer = 0;
        std::memcpy(&trailer, content.data() + at + 4 + length, 4);
        if (trailer != length) break;
        at += static_cast<std::size_t>(length) + 8;
    }
    e.most = at;
    return e;
}

}  // namespace

RestartExtent restart_extent(std::string_view content, OutputKind kind, double jday,
                             int header_records, std::string_view name, int unit) {
    if (kind == OutputKind::FluxUnformatted) return unformatted_extent(content);
    const std::vector<Line> lines = lines_of(content);
    const std::size_t end = whole_records_end(content);
    auto cut_short = [&](const char* what) {
        throw IoError(IoErrorKind::EndOfFile, unit, std::string(name),
                      static_cast<long>(lines.size()), 0, 0, {},
                      std::string("the file of the earlier run ends before ") + what +
                          "; a restarted run continues only its own files");
    };
    switch (kind) {
        case OutputKind::TimeSeries:
            // 11 title records and the column header before the first record of a day.
            if (lines.size() < 13) cut_short("its first record of a day");
            return single_records(lines, end, 12, 0, 10, printed(jday, 3));
        case OutputKind::Spreadsheet:
            return single_records(lines, end, 1, 38, 10, printed(jday, 3));
        case OutputKind::Outflow:
            return single_records(lines, end, 3, 0, 8, printed(jday, 3));
        case OutputKind::Profile: {
            const std::size_t header = static_cast<std::size_t>(header_records);
            if (lines.size() < header) cut_short("the end of its header");
            // A profile begins with its date record, the only kind of record holding a comma;
            // the initial profiles after the header stay with it.
            std::vector<Mark> marks;
            for (std::size_t i = header; i < lines.size(); ++i)
                if (lines[i].text.find(',') != std::string_view::npos)
                    if (const auto d = real_field(lines[i].text, 0, 8))
                        marks.push_back({lines[i].offset, *d});
            return extent_of(marks.empty() ? end : marks.front().offset, end, marks,
                             printed(jday, 3));
        }
        case OutputKind::Snapshot:
            return snapshot_extent(lines, end, jday);
        case OutputKind::ContourPlot:
            return contour_plot_extent(lines, end, jday);
        case OutputKind::VectorPlot:
            return vector_plot_extent(lines, end, jday);
        case OutputKind::FluxText:
            return flux_text_extent(lines, end, jday);
        case OutputKind::FluxUnformatted:
            break;
    }
    return unformatted_extent(content);
}

bool ends_after_record(std::string_view content, std::uintmax_t length, bool unformatted) {
    if (length > content.size()) return false;
    if (length == 0) return true;
    if (!unformatted) return content[static_cast<std::size_t>(length) - 1] == '\n';
    std::size_t at = 0;
    while (at < length) {
        if (at + 8 > content.size()) return false;
        std::int32_t record = 0;
        std::memcpy(&record, content.data() + at, 4);
        if (record < 0) return false;
        at += static_cast<std::size_t>(record) + 8;
    }
    return at == length;
}

}  // namespace kx
