// The snapshot report: its blocks record by record on a small model with a fixed clock, the
// printer records around the tables, the retained percent lines, the skip list and the schedule.
#include "output/snapshot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output/output_files_fixture.hpp"

namespace kx {
namespace {

using test::ScratchDir;
using Lines = std::vector<std::string>;

// Pads with blanks on the right up to n characters. Taking the larger of the two lengths means
// that a longer string comes back whole instead of being cut.
std::string pad(std::string s, std::size_t n) {
    s.resize(std::max(n, s.size()), ' ');
    return s;
}

// The literal is split because a hex escape takes in as many hex digits as follow it, and C is
// one. Written together, the escape would swallow the letter.
const std::string DEG =
    "\xf8"
    "C";

// One water body of two branches (segments 2..5 and 7..10), surface layer 2 at 100 m, bottom
// layer 7, a snapshot list of one segment, on the 10th of April 2024 at day 100.75.
struct SnapshotTest : ::testing::Test {
    ScratchDir dir{ScratchDir::ChangeInto};
    std::unique_ptr<Model> mp;
    UnitTable units;
    SnapshotReport report;

    void SetUp() override { build({}); }

    // Tests that need tributaries or withdrawals call this a second time with larger counts. That
    // replaces the model, so a reference to *mp must be taken after the call; one taken before it
    // would dangle.
    void build(const test::SmallCounts& counts) {
        mp = test::output_model({}, counts);
        Model& m = *mp;
        m.CURRENT_WB = 1;
        m.SNAPSHOT_ON(1) = 1;
        m.MONTH_NAME = "    April";
        m.DAY_OF_MONTH = 10;
        m.YEAR = 2024;
        // The fraction becomes hours: 100.75 is printed as 100 days 18.00 hours, and JDMIN 95.25
        // below as 95 days 6.00 hours.
        m.JDAY = 100.75;
        m.ELTMJD = 10.5;
        // Timesteps are cut to whole seconds: 9.99 prints as 9, the minimum of 1.5 as 1 and the
        // average of 45.2 as 45.
        m.DLT = 9.99;
        m.DLT_STEP_START = 9.99;
        // Locations print as layer, then segment: KLOC 3 and ILOC 4 give (3,4).
        m.KLOC = 3;
        m.ILOC = 4;
        m.MINDLT = 1.5;
        m.JDMIN = 95.25;
        m.KMIN = 2;
        m.IMIN = 5;
        m.DLTAV = 45.2;
        m.NIT = 1000;
        m.NV = 2;
        m.TAIR(1) = 12.5;
        m.TDEW(1) = 8.25;
        m.PHI(1) = 1.5708;
        m.CLOUD(1) = 0.4;
        // Printed in exponent form with two digits, as 0.35E+03; the CSHE value below becomes
        // 0.12E-05 in the same way.
        m.SRON(1) = 350.0;
        m.ET(5) = 14.75;  // downstream segment of the first branch
        m.CSHE(5) = 1.2e-6;
        // The elevation in the Geometry block is this stored value. The layer tops set below are
        // separate, though they agree with it at 100 m.
        m.ELKT(1) = 100.0;
        m.SNAPSHOT_SEG_COUNT(1) = 1;
        m.SNAPSHOT_SEGMENTS(1, 1) = 3;
        m.SNAPSHOT_MAX_LAYER(1) = 7;
        for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) m.BRANCH_SLOPE_COSINE(jb) = 1.0;
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) m.LAYER_TOP_ELEVATION(2, I) = 100.0;
        units.open(m.SNAPSHOT_UNIT(1), "snap.opt", FileStatus::Unknown);
    }

    // Ends with the unit closed, so a test that wants another report after this call has to open
    // the unit again.
    Lines report_lines() {
        report.write_report(*mp, units);
        return file_lines();
    }
    // Closing first brings buffered records to disk before the file is read. The helper of the
    // same name needs its test:: prefix, as this member hides it.
    Lines file_lines() {
        units.close(mp->SNAPSHOT_UNIT(1));
        return test::file_lines(dir, "snap.opt");
    }
};

// Index of the first line equal to `text`; fails the test when there is none.
std::size_t at(const Lines& lines, const std::string& text) {
    const auto it = std::find(lines.begin(), lines.end(), text);
    EXPECT_NE(it, lines.end()) << "no line \"" << text << "\"";
    return static_cast<std::size_t>(it - lines.begin());
}

// The lines from `first` on equal `expected`.
void expect_block(const Lines& lines, std::size_t first, const Lines& expected) {
    ASSERT_LE(first + expected.size(), lines.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[first + i], expected[i]) << "line " << first + i;
}

// Compares the report from its very first line, so an optional block that appeared without its
// switch would shift the lines and fail here.
TEST_F(SnapshotTest, water_body_without_flows_or_balances_has_the_fixed_headings_only) {
    const Lines lines = report_lines();
    Lines expected = {"ORVELDA V3.1"};
    // Title records have a fixed width: one leading blank and 72 columns of text.
    for (int t = 1; t <= 11; ++t) expected.push_back(pad(" Title line " + std::to_string(t), 73));
    const Lines rest = {
        "",
        " Time Parameters",
        "   Gregorian date      [GDAY] =              April 10, 2024",
        "   Julian date         [JDAY] =       100 days 18.00 hours",
        "   Elapsed time      [ELTMJD] =        10 days 12.00 hours",
        "   Timestep             [DLT] =         9 sec",
        "     at location  [KLOC,ILOC] = (3,4)",
        "   Minimum timestep  [MINDLT] =         1 sec ",
        "     at Julian day    [JDMIN] =        95 days  6.00 hours",
        "     at location  [KMIN,IMIN] = (2,5)",
        "   Average timestep   [DLTAV] =        45 sec",
        "   Number of iterations [NIT] =      1000",
        "   Number of violations  [NV] =         2",
        "",
        " Meteorological Parameters",
        "   Input",
        "     Air temperature          [TAIR] =    12.50 " + DEG,
        "     Dewpoint temperature     [TDEW] =     8.25 " + DEG,
        "     Wind direction            [PHI] =     1.57 rad",
        "     Cloud cover             [CLOUD] =     0.40",
        "     Calculated",
        "       Equilibrium temperature    [ET] =    14.75 " + DEG,
        "       Surface heat exchange    [CSHE] = 0.12E-05 m/sec",
        "       Net short wave radiation [SRON] = 0.35E+03 W/m^2",
        "",
        " Inflows",
        "   Upstream inflows",
        "",
        " Outflows",
        "",
        " Geometry",
        "   Surface layer [KT] = 2",
        "   Elevation   [ELKT] =   100.000 m",
        "",
        "   Current upstream segment [CUS]",
        "     Branch 1 = 2",
        "     Branch 2 = 7",
        "",
        "          Water Surface, m",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    expect_block(lines, 0, expected);
    // Nothing but the surface rows after the report: no printer words, no tables switched on.
    EXPECT_EQ(lines.size(), expected.size() + 8);
}

// The two added lines must fall between the location of the minimum timestep and the average
// timestep, so the block is checked through to the line that follows them. Without the switch they
// are absent, as the fixed-headings test shows.
TEST_F(SnapshotTest, limiting_timestep_lines_follow_the_minimum_timestep_when_asked) {
    Model& m = *mp;
    m.LIMITING_DLT_OUTPUT(1) = 1;
    m.KLIM = 6;
    m.ILIM = 9;
    const Lines lines = report_lines();
    const std::size_t i = at(lines, "     at location  [KMIN,IMIN] = (2,5)");
    expect_block(lines, i + 1,
                 {"   Limiting timestep", "     at location  [KLIM,ILIM] = (6,9)",
                  "   Average timestep   [DLTAV] =        45 sec"});
}

TEST_F(SnapshotTest, inflow_and_outflow_blocks_record_by_record) {
    test::SmallCounts counts;
    // One more than the 11 values that fit on a record, so each tributary list has to wrap onto a
    // continuation record.
    counts.tribs = 12;
    counts.withdrawals = 2;
    build(counts);
    Model& m = *mp;
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_UP_LINK_TOP_LAYER(1) = 2;
    m.BRANCH_UP_LINK_BOT_LAYER(1) = 7;
    // 100000.00 needs nine characters, one more than the field has, so the expected line holds
    // eight asterisks.
    m.QIN(1) = 100000.0;  // too wide for F8.2
    m.TIN(1) = 11.5;
    m.BRANCH_DIST_TRIB_ON(2) = 1;
    m.QDTR(2) = 0.75;
    m.TDTR(2) = 9.0;
    m.INFLOW_ITEMS_PRESENT = true;
    m.INFLOW_ITEMS_IN_USE = 12;
    for (int j = 1; j <= 12; ++j) {
        // The first 11 tributaries cycle through segments 3, 4, 5, 2 of the first branch. The
        // twelfth sits at 9, a value the others never take, so the wrapped entry is easy to
        // recognise.
        m.INFLOW_ITEM_SEGMENT(j) = j < 12 ? 2 + j % 4 : 9;
        m.INFLOW_ITEM_TOP_LAYER(j) = 2;
        // Bottom layers cycle through 4, 5, 6, 3, so a column shifted by one would show. For j =
        // 12 the result is 3, giving the wrapped entry 2-3.
        m.INFLOW_ITEM_BOTTOM_LAYER(j) = 3 + j % 4;
        m.QTR(j) = 1.25 * j;
        m.TTR(j) = 10.0 + j;
    }
    m.BRANCH_DN_FLOW_BC(2) = 1;
    m.BRANCH_STRUCT_COUNT(2) = 2;
    m.QSTR(1, 2) = 1.5;
    m.QSTR(2, 2) = 2.5;
    // The total is printed as stored, not added up from the layers: QOUT below sums to 0.5 x 27 =
    // 13.5, yet the report shows 4.00. The value does match the two structure flows, 1.5 + 2.5.
    m.BRANCH_TOTAL_OUTFLOW(2) = 4.0;
    for (int k = 2; k <= 7; ++k) m.QOUT(k, 2) = 0.5 * k;
    m.OUTFLOW_ITEMS_PRESENT = true;
    m.OUTFLOW_ITEMS_IN_USE = 2;
    // The report shows this withdrawal at segment 2, not 1: the number is raised to the first
    // segment the branch currently has.
    m.OUTFLOW_ITEM_SEGMENT(1) = 1;  // upstream of the current first segment of branch 1
    m.OUTFLOW_ITEM_BRANCH(1) = 1;
    // With no flow the withdrawal is still listed, but its layer list is empty and a single 0.00
    // stands for the layer flows.
    m.QWD(1) = 0.0;
    m.OUTFLOW_ITEM_SEGMENT(2) = 9;
    m.OUTFLOW_ITEM_BRANCH(2) = 2;
    m.QWD(2) = 3.0;
    // Only layers 3 to 4 are listed for the second withdrawal, with their flows of 1.0 and 2.0
    // making up the 3.0 of QWD.
    m.OUTFLOW_ZONE_TOP(2) = 3;
    m.OUTFLOW_ZONE_BOTTOM(2) = 4;
    m.QSW(3, 2) = 1.0;
    m.QSW(4, 2) = 2.0;
    const Lines lines = report_lines();

    const std::size_t i = at(lines, "   Upstream inflows");
    // The first record of each list is assembled here from its label and 11 entries; the twelfth
    // is written out in the expected block. The layer label ends in an extra blank and its entries
    // are nine wide, against eight for the others.
    std::string segments = "     Segment     [ITR] =";
    std::string layers = "     Layer      [KTWB] = ";
    std::string flows = "     Inflow      [QTR] =";
    std::string temperatures = "     Temperature [TTR] =";
    // Spelled out instead of computed, so that the expectation does not depend on a second number
    // formatter. The values are 1.25 x j, from 1.25 to 13.75.
    const char* flow_text[] = {"    1.25", "    2.50", "    3.75", "    5.00", "    6.25", "    7.50",
                               "    8.75", "   10.00", "   11.25", "   12.50", "   13.75"};
    for (int j = 1; j <= 11; ++j) {
        segments += "       " + std::to_string(2 + j % 4);
        layers += "  2-  " + std::to_string(3 + j % 4) + "  ";
        flows += flow_text[j - 1];
        temperatures += "   " + std::to_string(10 + j) + ".00";
    }
    // 24 blanks make a continuation record start in column 25, below the first value of the record
    // above.
    const std::string col25(24, ' ');
    // The wrapped flow and temperature carry one decimal, 15.0 and 22.0, while the first 11 carry
    // two. That difference is part of the expected layout. Each withdrawal also gets a block of
    // its own with a repeated heading.
    expect_block(lines, i + 1,
                 {
                     "     Branch 1",
                     "       Layer       [KQIN] = 2-7",
                     "       Inflow       [QIN] =******** m^3/sec",
                     "       Temperature  [TIN] =   11.50 " + DEG,
                     "",
                     "   Distributed Tributaries",
                     "     Branch 2",
                     "       Inflow      [QDTR] =    0.75 m^3/sec",
                     "       Temperature [TDTR] =    9.00 " + DEG,
                     "",
                     "   Tributaries",
                     segments,
                     col25 + "       9",
                     layers,
                     col25 + "  2-  3  ",
                     flows,
                     col25 + "    15.0",
                     temperatures,
                     col25 + "    22.0",
                     "",
                     " Outflows",
                     "   Structure outflows [QSTR]",
                     "     Branch 2 =     1.50    2.50",
                     "",
                     "   Total outflow [QOUT] =    4.00 m^3/s",
                     "     Outlets",
                     "       Layer             [KOUT] =      2      3      4      5      6      7",
                     "       Outflow (m^3/sec) [QOUT] =   1.00   1.50   2.00   2.50   3.00   3.50",
                     "     Withdrawals",
                     "       Segment            [IWD] =      2",
                     "       Outflow (m^3/sec)  [QWD] =   0.00",
                     "       Layer              [KWD] =",
                     "       Outflow (m^3/sec)  [QSW] =   0.00",
                     "     Withdrawals",
                     "       Segment            [IWD] =      9",
                     "       Outflow (m^3/sec)  [QWD] =   3.00",
                     "       Layer              [KWD] =      3      4",
                     "       Outflow (m^3/sec)  [QSW] =   1.00   2.00",
                     "",
                     " Geometry",
                 });
}

// A branch whose distributed tributary is off lists none of its constituents, even with a
// constituent list; the branch whose tributary is on does.
TEST_F(SnapshotTest, only_branches_with_a_distributed_tributary_list_its_concentrations) {
    Model& m = *mp;
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 2;
    m.CONSTITUENT_UNIT(2) = "g/m^3";
    // Both branches get the same constituent list and a non-zero concentration, so the switch set
    // after the loop is the only thing that can tell them apart.
    for (int b = 1; b <= 2; ++b) {
        m.DIST_TRIB_CONST_COUNT(b) = 1;
        m.DIST_TRIB_CONST_LIST(1, b) = 2;
        m.CDT(2, b) = 0.125 * b;
    }
    m.BRANCH_DIST_TRIB_ON(2) = 1;
    const Lines lines = report_lines();
    // The full heading is counted, so the test fails both when branch 1 shows up and when branch 2
    // is missing or printed twice.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   Distributed tributary 1 [CDT]"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   Distributed tributary 2 [CDT]"), 1);
}

// Precipitation alone still opens the surface section.
TEST_F(SnapshotTest, precipitation_without_evaporation_opens_the_surface_section) {
    Model& m = *mp;
    m.PRECIPITATION_ON(1) = 1;
    m.BRANCH_PRECIPITATION(1) = 2.0;
    m.BRANCH_PRECIPITATION(2) = 0.25;
    const Lines lines = report_lines();
    const std::size_t i = at(lines, "Surface calculations");
    // The precipitation lines must come directly after the section heading: with evaporation off,
    // neither its rate nor its cumulative volume may leave a line or a blank behind.
    expect_block(lines, i + 1, {"   Precipitation [PR]", "     Branch 1 =    2.00"});
}

// A water body with heat in it: the energy error in percent of the spatial integral; a branch
// without a spatial integral repeats the last percentage computed.
TEST_F(SnapshotTest, energy_balance_of_a_water_body_with_heat_in_it) {
    Model& m = *mp;
    m.ENERGY_BALANCE_ON(1) = 1;
    // The report multiplies by 4184 to print kJ: 2000 becomes 0.8368E+07. The energy error is
    // spatial minus temporal, so 2000 - 1950 = 50 gives 0.2092E+06 kJ and 50 / 2000 = 2.5 %.
    m.ESR(1) = 2000.0;
    m.ETR(1) = 1950.0;
    // With a spatial integral of 0 no percentage can be formed, so the branch repeats the 2.5 of
    // the water body while still showing its own error of -10 x 4184 = -41840 kJ.
    m.ESBR(1) = 0.0;
    m.ETBR(1) = 10.0;
    // A temporal integral larger than the spatial one turns the sign: 1600 - 1604 = -4, or -0.25
    // %. It also shows that a new percentage replaces the retained one.
    m.ESBR(2) = 1600.0;
    m.ETBR(2) = 1604.0;
    const Lines lines = report_lines();
    const std::size_t i = at(lines, " Energy Balance");
    // Starts two lines on, past the heading and the blank line below it.
    expect_block(lines, i + 2,
                 {
                     "   Waterbody 1",
                     "     Spatially integrated energy   [ESR] =  0.83680000E+07 kJ",
                     "     Temporally integrated energy  [ETR] =  0.81588000E+07 kJ",
                     "     Energy error                        =  0.20920000E+06 kJ",
                     "     Percent error                       =  0.25000000E+01 %",
                     "   Branch 1",
                     "     Spatially integrated energy  [ESBR] =  0.00000000E+00 kJ",
                     "     Temporally integrated energy [ETBR] =  0.41840000E+05 kJ",
                     "     Energy error                        = -0.41840000E+05 kJ",
                     "     Percent error                       =  0.25000000E+01 %",
                     "   Branch 2",
                     "     Spatially integrated energy  [ESBR] =  0.66944000E+07 kJ",
                     "     Temporally integrated energy [ETBR] =  0.67111360E+07 kJ",
                     "     Energy error                        = -0.16736000E+05 kJ",
                     "     Percent error                       = -0.25000000E+00 %",
                 });
}

// Switches on the remaining optional blocks together, so that their order and the blank lines
// between them are checked as well as their contents.
TEST_F(SnapshotTest, inflow_concentrations_surface_fluxes_heads_and_balances) {
    test::SmallCounts counts;
    counts.tribs = 1;
    build(counts);
    Model& m = *mp;
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 2;
    m.CONSTITUENT_UNIT(2) = "g/m^3";
    // The trailing blanks are deliberate: the unit is printed at its full width, so the mass lines
    // in the expected block end in the same blanks.
    m.CONSTITUENT_MASS_UNIT(2) = "g   ";
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_IN_CONST_COUNT(1) = 1;
    m.BRANCH_IN_CONST_LIST(1, 1) = 2;
    m.CIN(2, 1) = 3.25;
    m.TRIB_CONST_COUNT(1) = 1;
    m.TRIB_CONST_LIST(1, 1) = 2;
    m.CTR(2, 1) = 1.5;
    m.BRANCH_DIST_TRIB_ON(2) = 1;
    m.DIST_TRIB_CONST_COUNT(2) = 1;
    m.DIST_TRIB_CONST_LIST(1, 2) = 2;
    m.CDT(2, 2) = 0.125;
    m.EVAPORATION_ON(1) = 1;
    m.PRECIPITATION_ON(1) = 1;
    m.BRANCH_EVAPORATION(1) = 0.0125;
    m.BRANCH_EVAPORATION(2) = 0.5;
    // The stored volume is negative and is printed with its sign turned, as 1234.50. The zero of
    // the second branch must come out as 0.00, without a minus sign.
    m.VOLEV(1) = -1234.5;
    m.VOLEV(2) = 0.0;
    m.BRANCH_PRECIPITATION(1) = 2.0;
    m.BRANCH_PRECIPITATION(2) = 0.25;
    m.WB_EXTERNAL_HEAD_ANY(1) = 1;
    // Only the downstream end of branch 2 has an external head, so the block leaves out branch 1
    // and has no upstream line for branch 2.
    m.BRANCH_DN_EXTERNAL_HEAD(2) = 1;
    m.ELDH(2) = 99.5;
    m.VOLUME_BALANCE_ON(1) = 1;
    m.VOLSR(1) = 100.0;
    m.VOLTR(1) = 106.0;
    // The water-body percentage is taken from this field. It is set to agree with the volumes
    // above: (106 - 100) / 100 = 6 %.
    m.WB_VOLUME_PCT_ERROR(1) = 6.0;
    // For volumes the error is temporal minus spatial, the opposite order to energy: 101 - 100 =
    // 1, which is 1 %.
    m.VOLSBR(1) = 100.0;
    m.VOLTBR(1) = 101.0;
    m.VOLSBR(2) = 0.0;  // the percent line repeats the last percent computed (1 %)
    m.VOLTBR(2) = 5.0;
    m.ENERGY_BALANCE_ON(1) = 1;
    // Volume percentages were already printed by this point, yet the energy block starts from 0.
    // The retained values are thus kept separately for each kind of balance.
    m.ESR(1) = 0.0;  // nothing computed yet: the retained value 0
    m.ETR(1) = 0.0;
    // 1000 - 990 = 10 gives 1 %, which branch 2, with no spatial integral, then repeats.
    m.ESBR(1) = 1000.0;
    m.ETBR(1) = 990.0;
    m.ESBR(2) = 0.0;
    m.MASS_BALANCE_ON(1) = 1;
    // The first index is the constituent, the second the branch. Mass error is temporal minus
    // spatial as for volume: 202 - 200 = 2, or 1 %, and branch 2 repeats that percentage because
    // its spatial mass is 0. This block has no water-body part.
    m.CMBRS(2, 1) = 200.0;
    m.CMBRT(2, 1) = 202.0;
    m.CMBRS(2, 2) = 0.0;
    m.CMBRT(2, 2) = 4.0;
    const Lines lines = report_lines();

    // Constituent names fill 18 columns in the concentration lines; the mass balance headings
    // further down use 19.
    const std::string label = "     " + pad("Constituent 2", 18) + " =";
    // With no outflows the heading is followed at once by the blank line that opens the
    // concentration block.
    const std::size_t i = at(lines, " Outflows");
    expect_block(lines, i + 1,
                 {
                     "",
                     "1Constituent Inflow Concentrations",
                     "   Branch 1 [CIN]",
                     label + "    3.250 g/m^3 ",
                     "   Tributary 1 [CTR]",
                     label + "    1.500 g/m^3 ",
                     "   Distributed tributary 2 [CDT]",
                     label + "    0.125 g/m^3 ",
                     "",
                     "Surface calculations",
                     "   Evaporation rate [EV]",
                     "     Branch 1 =0.0125 m/s",
                     "     Branch 2 =0.5000 m/s",
                     "   Cumulative evaporation [VOLEV]",
                     "     Branch 1 = 1234.50 m^3",
                     "     Branch 2 = 0.00 m^3",
                     "   Precipitation [PR]",
                     "     Branch 1 =    2.00",
                     "",
                     "     Branch 2 =    0.25",
                     "",
                     "",
                     " External head boundary elevations",
                     "",
                     "   Branch 2",
                     "     Downstream elevation [ELDH] =  99.500 m",
                     "",
                     "Water Balance",
                     "   Waterbody 1",
                     "     Spatial change  [VOLSR]  =  0.10000000E+03 m^3",
                     "     Temporal change [VOLTR]  =  0.10600000E+03 m^3",
                     "     Volume error             =  0.60000000E+01 m^3",
                     "     Percent error            =  0.60000000E+01 %",
                     "   Branch 1",
                     "     Spatial change  [VOLSBR] =  0.10000000E+03 m^3",
                     "     Temporal change [VOLTBR] =  0.10100000E+03 m^3",
                     "     Volume error             =  0.10000000E+01 m^3",
                     "     Percent error            =  0.10000000E+01 %",
                     "   Branch 2",
                     "     Spatial change  [VOLSBR] =  0.00000000E+00 m^3",
                     "     Temporal change [VOLTBR] =  0.50000000E+01 m^3",
                     "     Volume error             =  0.50000000E+01 m^3",
                     "     Percent error            =  0.10000000E+01 %",
                     "",
                     " Energy Balance",
                     "",
                     "   Waterbody 1",
                     "     Spatially integrated energy   [ESR] =  0.00000000E+00 kJ",
                     "     Temporally integrated energy  [ETR] =  0.00000000E+00 kJ",
                     "     Energy error                        =  0.00000000E+00 kJ",
                     "     Percent error                       =  0.00000000E+00 %",
                     "   Branch 1",
                     "     Spatially integrated energy  [ESBR] =  0.41840000E+07 kJ",
                     "     Temporally integrated energy [ETBR] =  0.41421600E+07 kJ",
                     "     Energy error                        =  0.41840000E+05 kJ",
                     "     Percent error                       =  0.10000000E+01 %",
                     "   Branch 2",
                     "     Spatially integrated energy  [ESBR] =  0.00000000E+00 kJ",
                     "     Temporally integrated energy [ETBR] =  0.00000000E+00 kJ",
                     "     Energy error                        =  0.00000000E+00 kJ",
                     "     Percent error                       =  0.10000000E+01 %",
                     "",
                     " Mass Balance",
                     "",
                     "   Branch 1",
                     "     " + pad("Constituent 2", 19),
                     "       Spatially integrated mass  [CMBRS] =  0.20000000E+03 g   ",
                     "       Temporally integrated mass [CMBRT] =  0.20200000E+03 g   ",
                     "       Mass error                         =  0.20000000E+01 g   ",
                     "       Percent error                      =  0.10000000E+01 %",
                     "   Branch 2",
                     "     " + pad("Constituent 2", 19),
                     "       Spatially integrated mass  [CMBRS] =  0.00000000E+00 g   ",
                     "       Temporally integrated mass [CMBRT] =  0.40000000E+01 g   ",
                     "       Mass error                         =  0.40000000E+01 g   ",
                     "       Percent error                      =  0.10000000E+01 %",
                     "",
                     " Geometry",
                 });
}

// Both reports go through the same report object and into the same open file. The first computes
// (150 - 200) / 200 = -25 % for branch 1; from then on each branch has a spatial volume of 0 and
// can only repeat it.
TEST_F(SnapshotTest, retained_percent_carries_over_to_the_next_snapshot) {
    Model& m = *mp;
    m.VOLUME_BALANCE_ON(1) = 1;
    m.VOLSBR(1) = 200.0;
    m.VOLTBR(1) = 150.0;
    report.write_report(m, units);
    m.VOLSBR(1) = 0.0;
    m.VOLSBR(2) = 0.0;
    report.write_report(m, units);
    const Lines lines = file_lines();
    // The water-body line has the same label but prints its own stored percentage, so it does not
    // add to the count.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "     Percent error            = -0.25000000E+02 %"),
              4);  // both branches of the first snapshot (branch 2 repeats) and both of the second
}

TEST_F(SnapshotTest, printer_records_switch_to_landscape_before_the_tables_and_back_after) {
    // `word` points at the model's flag for one printer. `portrait` is a list because the closing
    // sequence may be spread over more than one record.
    struct Case {
        bool* word;
        std::string landscape;
        Lines portrait;
    };
    const std::string E = "\x1b";
    // The cases hold addresses inside this model, so it must not be rebuilt while they are in use.
    Model* m = mp.get();
    const Case cases[] = {
        {&m->PRINTER_II, E + "&l1o4.8C" + E + "&a8L",
         {E + "E" + E + "(s16.66H" + E + "(10U" + E + "&a8L" + E + "&l7E"}},
        {&m->PRINTER_III, E + "&l1o4e4.8C" + E + "&a8L",
         {E + "E" + E + "&l6.0C" + E + "(s0p16.67h8.5v0", "s0b0T" + E + "(10U" + E + "&a8L" + E + "&l7E"}},
        {&m->PRINTER_IV, E + "&l1o4e4.8C" + E + "&a8L",
         {E + "E" + E + "&l6.0c7E" + E + "(s0p16.67h8.5v0s0b0T" + E + "(10U" + E + "&a8L"}},
    };
    for (const Case& c : cases) {
        // Clears the flag left by the previous case, so that exactly one printer is selected for
        // each report.
        m->PRINTER_II = m->PRINTER_III = m->PRINTER_IV = false;
        *c.word = true;
        // report_lines closed the unit at the end of the previous case; without reopening it there
        // would be no file to write the next report to.
        units.open(m->SNAPSHOT_UNIT(1), "snap.opt", FileStatus::Unknown);
        const Lines lines = report_lines();
        // The last line of the Geometry block serves as the anchor. The landscape record comes
        // right after it and pushes the table heading from two lines below to three.
        const std::size_t i = at(lines, "     Branch 2 = 7");
        ASSERT_LT(i + 2, lines.size());
        EXPECT_EQ(lines[i + 1], c.landscape);
        EXPECT_EQ(lines[i + 3], "          Water Surface, m");
        // The portrait records must be the very last lines of the file, so they are taken from the
        // end, as many as the case expects.
        const Lines tail(lines.end() - static_cast<long>(c.portrait.size()), lines.end());
        EXPECT_EQ(tail, c.portrait);
    }
    // These check the expected strings themselves, so that a character lost while editing the
    // table is noticed. For PRINTER_III the sequence is split into records of 25 and 20
    // characters, 45 together.
    EXPECT_EQ(cases[0].portrait[0].size(), 26u);
    EXPECT_EQ(cases[1].portrait[0].size() + cases[1].portrait[1].size(), 45u);
    EXPECT_EQ(cases[2].portrait[0].size(), 42u);
}

TEST_F(SnapshotTest, snapshot_follows_its_schedule_and_rebuilds_the_skip_list_every_pass) {
    Model& m = *mp;
    m.SNAPSHOT_ON(1) = 0;
    m.SNAPSHOT_SEG_COUNT(1) = 3;
    m.SNAPSHOT_SEGMENTS(1, 1) = 2;
    m.SNAPSHOT_SEGMENTS(2, 1) = 7;
    m.SNAPSHOT_SEGMENTS(3, 1) = 8;
    // Branch 2 now starts at 8, so the listed segment 7 lies upstream of it. It is the second
    // entry of the list, hence the skip list holds position 2, not segment number 7.
    m.BRANCH_UP_SEGMENT(2) = 8;
    m.NEXT_SNAPSHOT_DAY(1) = 101.0;
    // From day 100 a snapshot is due every 0.5 days, from day 102 every 2 days. The index says
    // which of these entries is in force.
    m.SNAPSHOT_DATE_INDEX(1) = 1;
    m.SNAPSHOT_DATES(1, 1) = 100.0;
    m.SNAPSHOT_FREQ(1, 1) = 0.5;
    m.SNAPSHOT_DATES(2, 1) = 102.0;
    m.SNAPSHOT_FREQ(2, 1) = 2.0;
    // Puts the remaining dates far beyond the days tested, so the index cannot move past 2.
    for (int i = 3; i <= m.SNAPSHOT_DATES.extent(1); ++i) m.SNAPSHOT_DATES(i, 1) = 1000.0;

    // Off: the skip list is rebuilt, the schedule stays.
    m.JDAY = 101.0;
    // Day 101.0 is exactly when a snapshot is due, so the unchanged schedule is the work of the
    // switch, not of the date.
    report.write_snapshot(m, units);
    EXPECT_EQ(m.SNAPSHOT_SKIP_COUNT(1), 1);
    EXPECT_EQ(m.SNAPSHOT_SKIP_LIST(1, 1), 2);
    EXPECT_EQ(m.SNAPSHOT_FIRST_SHOWN(1), 3);
    EXPECT_EQ(m.NEXT_SNAPSHOT_DAY(1), 101.0);

    m.SNAPSHOT_ON(1) = 1;
    struct Step {
        double jday;
        bool written;
        double next;
        int index;
        int first_shown;
    };
    // A snapshot leaves the first position of the tables' own scan, where a break in a later
    // branch does not move it; the passes between snapshots leave the skip list's.
    const Step steps[] = {
        {100.9, false, 101.0, 1, 3},  // not yet due
        {101.0, true, 101.5, 1, 1},   // due on the interval
        {101.2, false, 101.5, 1, 3},
        {102.0, true, 104.0, 2, 1},   // the next date is reached: its interval applies from it
        {103.0, false, 104.0, 2, 3},
    };
    std::size_t written = 0;
    for (const Step& s : steps) {
        m.JDAY = s.jday;
        report.write_snapshot(m, units);
        // A flush, not a close, because the following steps add to the same open file.
        units.flush(m.SNAPSHOT_UNIT(1));
        const Lines lines = test::file_lines(dir, "snap.opt");
        // The program title is printed once per report, so the number of such lines is the number
        // of snapshots so far. It must grow by one on a due step and stay put otherwise.
        const auto n = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "ORVELDA V3.1"));
        EXPECT_EQ(n, written + (s.written ? 1 : 0)) << "day " << s.jday;
        written = n;
        // Exact comparison works here because all days and intervals involved are multiples of a
        // half, which a double holds without error.
        EXPECT_EQ(m.NEXT_SNAPSHOT_DAY(1), s.next) << "day " << s.jday;
        EXPECT_EQ(m.SNAPSHOT_DATE_INDEX(1), s.index) << "day " << s.jday;
        EXPECT_EQ(m.SNAPSHOT_FIRST_SHOWN(1), s.first_shown) << "day " << s.jday;
        EXPECT_EQ(m.SNAPSHOT_SKIP_COUNT(1), 1);
    }
}

TEST_F(SnapshotTest, huge_day_values_and_flows_fill_their_fields_with_asterisks) {
    Model& m = *mp;
    m.JDAY = 12345678901.5;  // 11 digits of whole days in an I10 field
    // Far beyond any integer type, so the cut to whole seconds has to cope with a value that
    // cannot be converted.
    m.DLTAV = 1.0e300;
    const Lines lines = report_lines();
    // Index 15 follows from the fixed start of the report: the program title, 11 title lines, a
    // blank, a heading and the Gregorian date come first. Only the day field overflows; the half
    // day still prints as 12.00 hours.
    EXPECT_EQ(lines[15], "   Julian date         [JDAY] =********** days 12.00 hours");
    EXPECT_EQ(lines[22], "   Average timestep   [DLTAV] =********** sec");
}

}  // namespace
}  // namespace kx
