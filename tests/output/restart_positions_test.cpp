// Where an output file of an earlier run may end at the restart point, read from the days of its
// records: each kind of file on a small text, the records before, on and after the restart day.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "common/io_error.hpp"
#include "output/restart_positions.hpp"

namespace kx {
namespace {

// A text file of the given records, each ending with its newline.
struct File {
    std::vector<std::string> records;
    std::string text() const {
        std::string t;
        for (const std::string& r : records) t += r + "\n";
        return t;
    }
    // The offset of record k (0-based); the length of the whole file for k = records.size().
    std::uintmax_t at(std::size_t k) const {
        std::uintmax_t n = 0;
        for (std::size_t i = 0; i < k; ++i) n += records[i].size() + 1;
        return n;
    }
};

std::vector<std::string> titles() { return std::vector<std::string>(11, " title line"); }

// A time-series file: 11 title records, the column header, one record of each day.
File time_series(std::initializer_list<const char*> days) {
    File f{titles()};
    f.records.push_back("      JDAY       DLT");
    for (const char* d : days) f.records.push_back(std::string(d) + "    300.00");
    return f;
}

struct Case {
    const char* name;
    OutputKind kind;
    File file;
    double jday;
    std::size_t least_record;  // least is the offset of this record,
    bool least_past;           // plus one: past the start of the last record before the day
    std::size_t most_at;       // most is the offset of this record (records.size(): the end)
    int header_records = 0;
};

TEST(RestartExtent, each_kind_of_file_ends_after_its_last_record_up_to_the_restart_point) {
    const File ts = time_series({"   100.000", "   110.000", "   120.000", "   130.000"});
    File sheet{{"Constituent                           Julian_day     Depth"}};
    for (const char* d : {"   100.000", "   110.000", "   120.000", "   130.000"})
        sheet.records.push_back(std::string("Temperature") + std::string(27, ' ') + d + "      1.00");
    File outflow{{"Flow file for segment 8", "", "    JDAY     QWD"}};
    for (const char* d : {" 100.000", " 110.000", " 120.000", " 130.000"})
        outflow.records.push_back(std::string(d) + "    5.00");

    // A profile header of 3 records, the initial profile, then a profile of each day, each
    // begun with its date record (the only records holding a comma).
    File profile{{"Temperature, C", "       5", "       4", "TEMP       2", "     11.00"}};
    for (const char* d : {" 100.000", " 110.000", " 120.000"}) {
        profile.records.push_back(std::string(d) + " Apr 30, 1999");
        profile.records.push_back("TEMP       2");
        profile.records.push_back("     11.00     12.00");
    }

    // Snapshots of days 100.5 and 101, a grid-change note on day 101.2 with the note of its
    // segments, a snapshot of day 101.5, and the report of the earlier run's end.
    auto snapshot_of = [](const char* days, const char* hours) {
        std::vector<std::string> r = {"ORVELDA V3.1", " title", "", " Time Parameters",
                                      "   Gregorian date      [GDAY] =           April 10, 2001",
                                      std::string("   Julian date         [JDAY] =") + days +
                                          " days" + hours + " hours",
                                      "   Timestep             [DLT] =       300 sec"};
        return r;
    };
    File snp{{"+\x1b" "E"}};
    for (auto [d, h] : {std::pair{"       100", " 12.00"}, std::pair{"       101", "  0.00"}}) {
        const auto r = snapshot_of(d, h);
        snp.records.insert(snp.records.end(), r.begin(), r.end());
    }
    snp.records.push_back("");
    snp.records.push_back(" *************Subtract layer 6 at Julian day = 101.200 NIT = 390");
    snp.records.push_back("");
    snp.records.push_back("                  Subtract segments 4 through 6");
    {
        const auto r = snapshot_of("       101", " 12.00");
        snp.records.insert(snp.records.end(), r.begin(), r.end());
    }
    snp.records.push_back("");
    snp.records.push_back("Normal termination at 10:11:12 on 01/02/03");
    snp.records.push_back("");
    snp.records.push_back("Runtime statistics");

    // A block plot: titles, grid records, a record of each day.
    File contour{titles()};
    contour.records.push_back("       1  ");
    contour.records.push_back(" 0.100000E+04   0.100000E+04");
    for (const char* d : {"    100.5000", "    101.0000", "    101.5000"}) {
        contour.records.push_back(std::string(d) + "       January     10     2001");
        contour.records.push_back("       2  ");
    }

    // A velocity plot: titles, the grid, a block of each day begun with its day and date.
    File vector{titles()};
    vector.records.push_back(" 1.0000000000000000 1.0000000000000000");
    for (const char* d : {" 100.50000000000000", " 101.00000000000000", " 101.50347222222222"}) {
        vector.records.push_back(std::string(d) + "   January 10, 2001 2 2 11");
        vector.records.push_back(" 0.10000000000000001 0.20000000000000001");
    }

    // A text flux file: a page title, two reports, a new page with a third.
    File flux{{""}};
    flux.records.insert(flux.records.end(), 11, " title line");
    auto report = [&](const char* days, const char* hours) {
        flux.records.push_back("");
        flux.records.push_back(std::string("January 10, 2001   Julian Date = ") + days + " days " +
                               hours + " hours           Algal growth");
        flux.records.push_back("");
        flux.records.push_back("            3         6");
    };
    report("100", "12.00");
    report("101", "0.00");
    flux.records.push_back("");
    flux.records.insert(flux.records.end(), 11, " title line");
    report("101", "12.00");

    const std::size_t snp_second = 8, snp_note = 15, snp_third = 19, snp_end = 26;
    const Case cases[] = {
        // Time series: the record of the restart day stays, the next one goes; a record whose
        // printed day is the restart day's may lie on either side.
        {"time series, between two days", OutputKind::TimeSeries, ts, 120.5, 14, true, 15},
        {"time series, on a day of a record", OutputKind::TimeSeries, ts, 120.0002, 13, true, 15},
        {"time series, after the last record", OutputKind::TimeSeries, ts, 140.0, 15, true, 16},
        {"spreadsheet, between two days", OutputKind::Spreadsheet, sheet, 115.0, 2, true, 3},
        {"spreadsheet, before the first day", OutputKind::Spreadsheet, sheet, 99.0, 1, false, 1},
        {"outflow file, between two days", OutputKind::Outflow, outflow, 125.0, 5, true, 6},
        {"outflow file, on the first day", OutputKind::Outflow, outflow, 100.0, 3, false, 4},
        // The profile of the restart day stays; the initial profile always does.
        {"profile, on a profile day", OutputKind::Profile, profile, 110.0, 5, true, 11, 3},
        {"profile, before the first profile", OutputKind::Profile, profile, 99.0, 5, false, 5, 3},
        // Snapshot: the note of day 101.2 with its segments' note stays at 101.3; the end report
        // of the earlier run never does.
        {"snapshot, after a grid-change note", OutputKind::Snapshot, snp, 101.3, snp_note, true,
         snp_third},
        {"snapshot, before a grid-change note", OutputKind::Snapshot, snp, 101.1, snp_second, true,
         snp_note},
        {"snapshot, on the day of the last snapshot", OutputKind::Snapshot, snp, 101.5, snp_note,
         true, snp_end},
        {"snapshot, before the first", OutputKind::Snapshot, snp, 100.0, 0, false, 1},
        {"block plot, between two days", OutputKind::ContourPlot, contour, 100.7, 13, true, 15},
        {"velocity plot, on a day to its last digit", OutputKind::VectorPlot, vector,
         101.50347222222222, 14, true, 18},
        {"velocity plot, just before it", OutputKind::VectorPlot, vector, 101.5034, 14, true, 16},
        // A report that opens a new page takes the page's title with it.
        {"text flux file, between two reports", OutputKind::FluxText, flux, 101.2, 16, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.file.text();
        const RestartExtent e = restart_extent(text, c.kind, c.jday, c.header_records, "f.opt");
        EXPECT_TRUE(e.dated);
        EXPECT_EQ(e.least, c.file.at(c.least_record) + (c.least_past ? 1 : 0));
        EXPECT_EQ(e.most, c.file.at(c.most_at));
    }
}

TEST(RestartExtent, a_last_record_without_its_newline_is_never_kept) {
    File ts = time_series({"   100.000", "   110.000"});
    const std::string text = ts.text() + "   120.000    30";  // cut short by a stopped run
    const RestartExtent e = restart_extent(text, OutputKind::TimeSeries, 125.0, 0, "ts_1.opt");
    EXPECT_EQ(e.most, ts.at(ts.records.size()));
    EXPECT_FALSE(ends_after_record(text, text.size(), false));
    EXPECT_TRUE(ends_after_record(text, e.most, false));
    EXPECT_TRUE(ends_after_record(text, 0, false));
    EXPECT_FALSE(ends_after_record(text, e.most - 3, false));
    EXPECT_FALSE(ends_after_record(text, text.size() + 1, false));
}

TEST(RestartExtent, a_time_series_or_profile_file_cut_before_its_data_is_not_the_earlier_runs) {
    // Title and column header, but no record of a day; a profile header cut short.
    const File ts = time_series({});
    const File profile{{"title", "       5"}};
    for (const auto& [text, kind, header] :
         {std::tuple{ts.text(), OutputKind::TimeSeries, 0},
          std::tuple{profile.text(), OutputKind::Profile, 3}, std::tuple{std::string(), OutputKind::TimeSeries, 0}}) {
        try {
            restart_extent(text, kind, 100.0, header, "the.opt");
            ADD_FAILURE() << "accepted";
        } catch (const IoError& e) {
            EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
            EXPECT_EQ(e.file(), "the.opt");
        }
    }
}

TEST(RestartExtent, an_unformatted_file_ends_after_its_last_whole_record) {
    // Records of 16 and 8 bytes, each framed by its length, then a record cut short.
    auto record = [](std::int32_t n) {
        std::string r(static_cast<std::size_t>(n) + 8, 'x');
        std::memcpy(r.data(), &n, 4);
        std::memcpy(r.data() + 4 + n, &n, 4);
        return r;
    };
    const std::string whole = record(16) + record(8);
    const std::string text = whole + record(8).substr(0, 10);
    const RestartExtent e = restart_extent(text, OutputKind::FluxUnformatted, 100.0, 0, "kfl.opt");
    EXPECT_FALSE(e.dated);
    EXPECT_EQ(e.least, 0u);
    EXPECT_EQ(e.most, whole.size());
    EXPECT_TRUE(ends_after_record(text, 24, true));
    EXPECT_TRUE(ends_after_record(text, whole.size(), true));
    EXPECT_FALSE(ends_after_record(text, 12, true));
    EXPECT_FALSE(ends_after_record(text, text.size(), true));
}

}  // namespace
}  // namespace kx
