// Kinetic flux output: sums turned into daily rates, the paged text report in kilograms per day,
// the unformatted record of the whole sum array, and the clearing of the sums.
#include "output/flux_output.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "output/output_files_fixture.hpp"

namespace kx {
namespace {

using test::file_lines;
using test::output_model;
using test::ScratchDir;

// Flux output due at day 45.5 (February 14, 2001) after half a day of sums; snapshot segments
// 3 and 8 (segment 8 down to layer 4), fluxes 2 and 5 requested.
void flux_state(Model& m, bool text) {
    m.CURRENT_WB = 1;
    m.JDAY = 45.5;
    m.MONTH_NAME = " February";
    m.DAY_OF_MONTH = 14;
    m.YEAR = 2001;
    m.FLUX_OUTPUT_ON(1) = 1;
    m.FLUX_OUTPUT_ASCII(1) = text ? 1 : 0;
    m.FLUX_OUTPUT_BINARY(1) = text ? 0 : 1;
    m.FLUX_OUTPUT_DATE_INDEX(1) = 1;
    m.NEXT_FLUX_OUTPUT_DAY(1) = 45.5;
    m.FLUX_OUTPUT_FREQ(1, 1) = 1.0;
    for (int i = 1; i <= m.FLUX_OUTPUT_DATES.extent(1); ++i) m.FLUX_OUTPUT_DATES(i, 1) = 1000;
    m.FLUX_SUM_TIME(1) = 43200.0;
    m.FLUX_REPORT_NEW_PAGE = true;
    m.SELECTED_FLUX_COUNT(1) = 2;
    m.SELECTED_FLUX_LIST(1, 1) = 2;
    m.SELECTED_FLUX_LIST(2, 1) = 5;
    for (int f = 1; f <= FLUX_COUNT; ++f) m.KINETIC_FLUX_LABEL(f) = "Flux " + std::to_string(f) + ", kg/day";
    m.SNAPSHOT_SEG_COUNT(1) = 2;
    m.SNAPSHOT_SEGMENTS(1, 1) = 3;
    m.SNAPSHOT_SEGMENTS(2, 1) = 8;
    m.SNAPSHOT_MAX_LAYER(1) = 7;
    m.SEGMENT_BOTTOM_LAYER(8) = 4;
    for (int f = 1; f <= FLUX_COUNT; ++f)
        for (int i = 1; i <= m.SEGMENT_COUNT; ++i)
            for (int k = 1; k <= m.LAYER_COUNT; ++k) m.KINETIC_FLUX_SUMS(k, i, f) = 5.0e6;
}

TEST(KineticFluxOutput, text_report_shows_kilograms_per_day_at_the_snapshot_segments) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    flux_state(m, true);
    m.KINETIC_FLUX_SUMS(3, 8, 5) = 2.5e6;
    UnitTable units;
    units.open(m.FLUX_OUTPUT_UNIT(1), "flux.opt", FileStatus::Unknown);
    write_kinetic_fluxes(m, units);
    units.close_all();
    const auto lines = file_lines(dir, "flux.opt");

    // An empty record and the title, then per flux: empty, heading, empty, column numbers and
    // layers 2..7.
    ASSERT_EQ(lines.size(), 12u + 2u * (4u + 6u));
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Title line 1" + std::string(60, ' '));
    EXPECT_EQ(lines[12], "");
    const std::string heading = " February 14, 2001   Julian Date = 45 days 12.00 hours           ";
    EXPECT_EQ(lines[13], heading + m.KINETIC_FLUX_LABEL(2).str());
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(lines[15], "            3         8");
    // 5.0E+06 g over half a day: 1.0E+04 kg/day; below the bottom of segment 8 the cell is blank.
    EXPECT_EQ(lines[16], "  2 0.100E+05 0.100E+05");
    EXPECT_EQ(lines[19], "  5 0.100E+05          ");
    EXPECT_EQ(lines[23], heading + m.KINETIC_FLUX_LABEL(5).str());
    EXPECT_EQ(lines[27], "  3 0.100E+05 0.500E+04");
    EXPECT_EQ(m.FLUX_PAGE_LINES, (8 - 2 + 14) + 2 * (8 - 2 + 6));
    EXPECT_FALSE(m.FLUX_REPORT_NEW_PAGE);

    // The sums and the summed time start again from zero.
    EXPECT_EQ(m.FLUX_SUM_TIME(1), 0.0);
    for (int jb = 1; jb <= 2; ++jb)
        for (int i = m.BRANCH_INPUT_UP_SEGMENT(jb); i <= m.BRANCH_DOWN_SEGMENT(jb); ++i)
            for (int f : {1, 2, 79})
                for (int k = 1; k <= m.LAYER_COUNT; ++k) ASSERT_EQ(m.KINETIC_FLUX_SUMS(k, i, f), 0.0);
    EXPECT_EQ(m.KINETIC_FLUX_SUMS(2, 6, 2), 5.0e6);  // between the branches: not the water body's
}

TEST(KineticFluxOutput, pages_of_72_lines_start_with_the_title) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model({}, {.layers = 10});
    Model& m = *mp;
    flux_state(m, true);
    m.SELECTED_FLUX_COUNT(1) = 4;
    for (int j = 1; j <= 4; ++j) m.SELECTED_FLUX_LIST(j, 1) = j;
    UnitTable units;
    units.open(m.FLUX_OUTPUT_UNIT(1), "flux.opt", FileStatus::Unknown);
    write_kinetic_fluxes(m, units);
    EXPECT_EQ(m.FLUX_PAGE_LINES, 78);  // 22 + 14 after the first block, 14 for each further one
    EXPECT_TRUE(m.FLUX_REPORT_NEW_PAGE);
    m.JDAY = 46.5;
    m.SELECTED_FLUX_COUNT(1) = 1;
    write_kinetic_fluxes(m, units);  // the fifth block: a new page
    EXPECT_EQ(m.FLUX_PAGE_LINES, 36);
    units.close_all();
    int titles = 0;
    for (const std::string& line : file_lines(dir, "flux.opt"))
        if (line.rfind("Title line 1 ", 0) == 0) ++titles;
    EXPECT_EQ(titles, 2);
}

TEST(KineticFluxOutput, unformatted_record_holds_the_whole_sum_array) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    flux_state(m, false);
    m.BRANCH_UP_SEGMENT(1) = 3;  // segment 2 lies upstream of the branch's current first segment
    UnitTable units;
    units.open(m.FLUX_OUTPUT_UNIT(1), "flux.bin", FileStatus::Unknown, FileForm::Unformatted);
    write_kinetic_fluxes(m, units);
    units.close_all();

    const std::string bytes = dir.read("flux.bin");
    const std::size_t n = static_cast<std::size_t>(m.LAYER_COUNT) * m.SEGMENT_COUNT * FLUX_COUNT;
    ASSERT_EQ(bytes.size(), 4 + 8 * n + 4);
    std::int32_t head = 0, tail = 0;
    std::memcpy(&head, bytes.data(), 4);
    std::memcpy(&tail, bytes.data() + 4 + 8 * n, 4);
    EXPECT_EQ(head, static_cast<std::int32_t>(8 * n));
    EXPECT_EQ(tail, head);
    auto value = [&](int k, int i, int f) {
        double x = 0;
        const std::size_t at = (static_cast<std::size_t>(f - 1) * m.SEGMENT_COUNT + (i - 1)) *
                                   m.LAYER_COUNT + (k - 1);
        std::memcpy(&x, bytes.data() + 4 + 8 * at, 8);
        return x;
    };
    EXPECT_DOUBLE_EQ(value(2, 3, 2), 1.0e7);  // a requested flux of a cell: grams per day
    EXPECT_DOUBLE_EQ(value(7, 10, 5), 1.0e7);
    EXPECT_DOUBLE_EQ(value(1, 3, 2), 5.0e6);  // above KT: not rescaled
    EXPECT_DOUBLE_EQ(value(2, 3, 3), 5.0e6);  // a flux not requested: its running sum
    EXPECT_DOUBLE_EQ(value(2, 2, 2), 5.0e6);  // upstream of the current first segment
    EXPECT_EQ(m.KINETIC_FLUX_SUMS(2, 2, 2), 0.0);  // ... but cleared
}

TEST(KineticFluxOutput, no_summed_time_reports_zero_and_no_request_writes_nothing) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    flux_state(m, false);
    m.FLUX_SUM_TIME(1) = 0.0;  // a second output in the same step
    UnitTable units;
    units.open(m.FLUX_OUTPUT_UNIT(1), "flux.bin", FileStatus::Unknown, FileForm::Unformatted);
    write_kinetic_fluxes(m, units);
    m.SELECTED_FLUX_COUNT(1) = 0;
    m.JDAY = 46.5;
    m.KINETIC_FLUX_SUMS(3, 4, 1) = 7.0;
    m.FLUX_SUM_TIME(1) = 60.0;
    write_kinetic_fluxes(m, units);
    units.close_all();
    const std::string bytes = dir.read("flux.bin");
    const std::size_t n = static_cast<std::size_t>(m.LAYER_COUNT) * m.SEGMENT_COUNT * FLUX_COUNT;
    ASSERT_EQ(bytes.size(), 4 + 8 * n + 4);  // one record only
    double x = 1;
    std::memcpy(&x, bytes.data() + 4 + 8 * ((1 * m.SEGMENT_COUNT + 2) * m.LAYER_COUNT + 1), 8);
    EXPECT_EQ(x, 0.0);  // flux 2, segment 3, layer 2
    EXPECT_EQ(m.KINETIC_FLUX_SUMS(3, 4, 1), 0.0);
    EXPECT_EQ(m.FLUX_SUM_TIME(1), 0.0);
}

}  // namespace
}  // namespace kx
