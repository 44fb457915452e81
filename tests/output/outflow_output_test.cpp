// Outflow files: flow-weighted means of the withdrawals and branch outlets at a listed segment,
// one record per file and segment.
#include "output/outflow_output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/output_files_fixture.hpp"

namespace kx {
namespace {

using test::file_lines;
using test::output_model;
using test::ScratchDir;

// Outflow files at segments 4 and 10 (the downstream segment of branch 2), due on day 120.5;
// constituents 4 and the oxygen active, derived constituents 5 and 17 selected.
std::unique_ptr<Model> outflow_model(int gates = 0) {
    auto mp = output_model({.outflow_segments = 2}, {.withdrawals = 3, .gates = gates, .spillways = 1});
    Model& m = *mp;
    m.JDAY = 120.5;
    m.OUTFLOW_FILES_ON = true;
    m.OUTFLOW_FILE_SEGMENT(1) = 4;
    m.OUTFLOW_FILE_SEGMENT(2) = 10;
    m.OUTFLOW_FILE_DATE_INDEX = 1;
    m.NEXT_OUTFLOW_FILE_DAY = 120.0;
    m.OUTFLOW_FILE_FREQ(1) = 1.0;
    for (int i = 1; i <= m.OUTFLOW_FILE_DATES.extent(1); ++i) m.OUTFLOW_FILE_DATES(i) = 1000;
    m.CONSTITUENTS_ON = true;
    m.DERIVED_CALC_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 4;
    m.ACTIVE_CONST_LIST(2) = m.DO_INDEX;
    m.DERIVED_SELECTED_COUNT(1) = 2;
    m.DERIVED_SELECTED(1, 1) = 5;
    m.DERIVED_SELECTED(2, 1) = 17;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.LAYER_TOP_ELEVATION(2, i) = 200.0;
    m.BRANCH_SLOPE_COSINE(1) = m.BRANCH_SLOPE_COSINE(2) = 1.0;
    return mp;
}

// Outflow item j at segment s of branch jb: q per layer over the layers given, at temperature T
// and concentrations c4 and oxygen o.
void withdrawal(Model& m, int j, int s, int jb, std::vector<std::pair<int, double>> layers,
                double T, double c4, double o) {
    m.OUTFLOW_ITEMS_IN_USE = std::max(m.OUTFLOW_ITEMS_IN_USE, j);
    m.OUTFLOW_ITEM_SEGMENT(j) = s;
    m.OUTFLOW_ITEM_BRANCH(j) = jb;
    m.OUTFLOW_ZONE_TOP(j) = layers.front().first;
    m.OUTFLOW_ZONE_BOTTOM(j) = layers.back().first;
    double total = 0;
    for (const auto& [k, q] : layers) {
        m.QSW(k, j) = q;
        total += q;
        m.TEMPERATURE(k, s) = T;
        m.CONSTITUENT_CONC(k, s, 4) = c4;
        m.CONSTITUENT_CONC(k, s, m.DO_INDEX) = o;
        m.DERIVED_VALUES(k, s, 5) = 2.0 * c4;
        m.DERIVED_VALUES(k, s, 17) = 50.0;
    }
    m.QWD(j) = total;
}

struct Files {
    std::vector<std::string> q, t, c, d;
};

Files write_and_read(Model& m, ScratchDir& dir, int n) {
    UnitTable units;
    const char* kinds[] = {"q", "t", "c", "d"};
    for (int e = 1; e <= 2; ++e)
        for (int f = 1; f <= 4; ++f)
            units.open(m.OUTFLOW_FILE_UNIT(e, f), kinds[f - 1] + std::to_string(e),
                       FileStatus::Unknown);
    write_outflow_files(m, units);
    units.close_all();
    const std::string k = std::to_string(n);
    return {file_lines(dir, "q" + k), file_lines(dir, "t" + k), file_lines(dir, "c" + k),
            file_lines(dir, "d" + k)};
}

TEST(OutflowFiles, withdrawals_at_a_segment_give_flow_weighted_means) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = outflow_model();
    Model& m = *mp;
    withdrawal(m, 1, 4, 1, {{3, 2.0}}, 10.0, 1.0, 8.0);             // 2 m3/s at 10 degrees
    withdrawal(m, 2, 4, 1, {{4, 2.0}, {5, 4.0}}, 14.0, 3.0, 6.0);   // 6 m3/s at 14 degrees
    withdrawal(m, 3, 4, 1, {{6, 5.0}}, 30.0, 100.0, 0.0);           // delivered to a branch
    m.OUTFLOW_ITEM_TO_BRANCH(3) = 1;
    const Files f = write_and_read(m, dir, 1);
    EXPECT_EQ(f.q, std::vector<std::string>{" 120.500    8.00"});
    EXPECT_EQ(f.t, std::vector<std::string>{" 120.500   13.00"});
    // C4: (2 x 1 + 6 x 3) / 8 = 2.5; oxygen (16 + 36) / 8 = 6.5; D5 5.0; D17 50.0.
    EXPECT_EQ(f.c, std::vector<std::string>{" 120.500    2.50    6.50"});
    EXPECT_EQ(f.d, std::vector<std::string>{" 120.500    5.00    50.0"});
    EXPECT_DOUBLE_EQ(m.OUTFLOW_FILE_FLOW(1), 8.0);
    EXPECT_DOUBLE_EQ(m.OUTFLOW_FILE_TEMP(1), 13.0);
}

TEST(OutflowFiles, a_segment_without_outflow_and_an_item_without_flow_write_zeros) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = outflow_model();
    Model& m = *mp;
    withdrawal(m, 1, 4, 1, {{3, 0.0}}, 10.0, 1.0, 8.0);
    m.DERIVED_VALUES(3, 4, 17) = 50.0;  // a zero flow adds nothing, also to the derived sums
    const Files f = write_and_read(m, dir, 1);
    EXPECT_EQ(f.q, std::vector<std::string>{" 120.500    0.00"});
    EXPECT_EQ(f.t, std::vector<std::string>{" 120.500    0.00"});
    EXPECT_EQ(f.c, std::vector<std::string>{" 120.500.000E+00.000E+00"});
    EXPECT_EQ(f.d, std::vector<std::string>{" 120.500.000E+00.000E+00"});
}

TEST(OutflowFiles, branch_outlets_at_their_downstream_segment_count) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = outflow_model();
    Model& m = *mp;
    m.BRANCH_TOTAL_OUTFLOW(2) = 4.0;
    m.BRANCH_OUTFLOW_TEMP(2) = 12.3456;
    m.BRANCH_OUTFLOW_CONC(4, 2) = 123456.0;
    m.BRANCH_OUTFLOW_CONC(m.DO_INDEX, 2) = 9.0;
    for (int k = 2; k <= 7; ++k) {
        m.QOUT(k, 2) = k == 3 ? 4.0 : 0.0;
        m.DERIVED_VALUES(k, 10, 5) = 12.3456;
    }
    const Files f = write_and_read(m, dir, 2);
    EXPECT_EQ(f.q, std::vector<std::string>{" 120.500    4.00"});
    EXPECT_EQ(f.t, std::vector<std::string>{" 120.500   12.35"});
    EXPECT_EQ(f.c, std::vector<std::string>{" 120.500.123E+06    9.00"});  // exponent form
    EXPECT_EQ(f.d, std::vector<std::string>{" 120.500    12.3.000E+00"});  // "12.3    " adjusted
}

// Every selected derived constituent of a branch outlet is carried, the last one too.
TEST(OutflowFiles, branch_outlets_carry_every_selected_derived_constituent) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = outflow_model();
    Model& m = *mp;
    m.BRANCH_TOTAL_OUTFLOW(2) = 4.0;
    for (int k = 2; k <= 7; ++k) {
        m.QOUT(k, 2) = k == 3 ? 4.0 : 0.0;
        m.DERIVED_VALUES(k, 10, 5) = 12.3456;
        m.DERIVED_VALUES(k, 10, 17) = 12.3456;
    }
    const Files f = write_and_read(m, dir, 2);
    EXPECT_EQ(f.d, std::vector<std::string>{" 120.500    12.3    12.3"});
}

TEST(OutflowFiles, oxygen_through_a_spillway_reports_its_saturation) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = outflow_model();
    Model& m = *mp;
    withdrawal(m, 1, 4, 1, {{3, 2.0}}, 20.0, 1.0, 8.0);
    m.SPILLWAY_ITEM_GAS(1, 1) = 1;
    m.Z(4) = 0.0;
    const Files f = write_and_read(m, dir, 1);
    const double S = std::exp(7.7117 - 1.31403 * std::log(20.0 + 45.93));
    const double ratio = std::pow(1.0 - 2.257336343115124e-5 * 200.0, 5.25);
    EXPECT_DOUBLE_EQ(m.ALTITUDE_PRESSURE_RATIO, ratio);
    EXPECT_NEAR(m.OUTFLOW_FILE_DERIVED(17, 1), 100.0 * 8.0 / S * ratio, 1e-12);
    EXPECT_NEAR(m.OUTFLOW_FILE_DERIVED(5, 1), 2.0, 1e-15);  // other derived values as drawn
}

// An item whose oxygen passes a gate takes the gate's gas transfer, not a spillway's: a total
// dissolved gas below 100 % by the gate's first equation leaves the water at saturation, while
// the spillway of the same number would pass it unchanged.
TEST(OutflowFiles, oxygen_through_a_gate_takes_the_gate_gas_transfer) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = outflow_model(1);
    Model& m = *mp;
    withdrawal(m, 1, 4, 1, {{3, 2.0}}, 20.0, 1.0, 8.0);
    m.GATE_ITEM_GAS(1, 1) = 1;
    m.GATE_GAS_EQUATION(1) = 1;
    m.GATE_GAS_COEF_2(1) = 50.0;  // total dissolved gas 50 %
    m.Z(4) = 0.0;
    write_and_read(m, dir, 1);
    const double ratio = std::pow(1.0 - 2.257336343115124e-5 * 200.0, 5.25);
    const double S = std::exp(7.7117 - 1.31403 * std::log(20.0 + 45.93));  // at sea level
    EXPECT_NEAR(m.OUTFLOW_FILE_DERIVED(17, 1), 100.0 * ratio * ratio, 1e-10);
    EXPECT_NEAR(m.OUTFLOW_FILE_CONC(m.DO_INDEX, 1), S * ratio, 1e-10);
}

TEST(OutflowFiles, nothing_is_written_before_the_outflow_day) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = outflow_model();
    Model& m = *mp;
    m.JDAY = 119.0;
    const Files f = write_and_read(m, dir, 1);
    EXPECT_TRUE(f.q.empty());
    EXPECT_DOUBLE_EQ(m.NEXT_OUTFLOW_FILE_DAY, 120.0);
}

TEST(OutflowFiles, switched_off_files_are_not_written_and_their_schedule_stays) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = outflow_model();
    Model& m = *mp;
    withdrawal(m, 1, 4, 1, {{3, 2.0}}, 12.0, 1.0, 8.0);
    m.OUTFLOW_FILES_ON = false;  // day 120.5 is due
    const Files f = write_and_read(m, dir, 1);
    EXPECT_TRUE(f.q.empty());
    EXPECT_TRUE(f.t.empty());
    EXPECT_DOUBLE_EQ(m.NEXT_OUTFLOW_FILE_DAY, 120.0);
}

}  // namespace
}  // namespace kx
