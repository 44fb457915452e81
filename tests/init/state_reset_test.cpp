// Message files, state reset and run banner.
#include "init/state_reset.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/platform.hpp"
#include "init/initial_state_phases.hpp"
#include "init/message_files.hpp"
#include "init/run_banner.hpp"
#include "init_model.hpp"
#include "state/constants.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::small_model;

// Old message files are written afresh from their first record; missing ones are created.
TEST(MessageFiles, CreatedAfreshEvenWhenOldOnesArePresent) {
    // The opening call takes no path, so the files land in the current directory. The test moves
    // into a scratch directory first, to keep them apart from other files.
    test::ScratchDir dir(test::ScratchDir::ChangeInto);
    dir.write("kx.wrn", "an old warning\n");
    dir.write("kx.err", "an old error\n");
    {
        // The inner scope destroys this table before the files are read back and later removed.
        UnitTable units;
        open_message_files(units);
        EXPECT_TRUE(units.is_open(ERROR_FILE_UNIT));
        EXPECT_TRUE(units.is_open(WARNING_FILE_UNIT));
        units.write_record(WARNING_FILE_UNIT, "new");
    }
    // The old text is gone, so opening replaces the content and does not append to it. The error
    // file got no record and is empty.
    EXPECT_EQ(dir.read("kx.wrn"), "new\n");
    EXPECT_TRUE(std::filesystem::exists(dir.file("kx.err")));
    EXPECT_EQ(dir.read("kx.err"), "");

    // With both files removed, the second half covers the case of no old files, this time through
    // reset_model_state, which opens them itself.
    std::filesystem::remove(dir.file("kx.err"));
    std::filesystem::remove(dir.file("kx.wrn"));
    auto m = small_model();
    UnitTable units;
    reset_model_state(*m, units);
    EXPECT_TRUE(std::filesystem::exists(dir.file("kx.err")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("kx.wrn")));
}

TEST(StateReset, StartValuesOfANewRun) {
    auto m = small_model();
    Model& s = *m;
    // Each of these gets a value that a new run must not start with, so a field the reset forgets
    // is noticed.
    s.Q(3) = 5.0;
    s.PIPE_LAST_FLOW.fill(0.01);
    s.KT(1) = 7;
    s.TEMPERATURE(3, 4) = 12.0;
    s.KEEP_WARNINGS = true;
    s.TITLE(11) = "old banner";
    reset_start_values(s);
    EXPECT_EQ(s.Q(3), 0.0);
    // The start value is not zero for every field: KT goes from 7 to 2, the position indices to 1,
    // and the deviation and the two minima to large values of either sign.
    EXPECT_EQ(s.KT(1), 2);
    EXPECT_EQ(s.TEMPERATURE(3, 4), 0.0);
    EXPECT_EQ(s.KLIM, 1);
    EXPECT_EQ(s.ILIM, 1);
    EXPECT_EQ(s.KLOC, 1);
    EXPECT_EQ(s.ILOC, 1);
    EXPECT_EQ(s.WB_MAX_DEVIATION(1), -1000.0);
    EXPECT_EQ(s.MIN_LAYER_HEIGHT, 1.0e10);
    EXPECT_EQ(s.MIN_SEGMENT_LENGTH, 1.0e10);
    EXPECT_EQ(s.WIND_ICE_FACTOR(5), 1.0);
    EXPECT_TRUE(s.WB_ZERO_SLOPE(1));
    EXPECT_TRUE(s.FLUX_REPORT_NEW_PAGE);
    EXPECT_TRUE(s.VOLUME_WARNING_ALLOWED);
    EXPECT_FALSE(s.KEEP_WARNINGS);
    EXPECT_TRUE(s.TITLE(11).blank());
    EXPECT_TRUE(s.SNAPSHOT_CELL_TEXT(2, 2).blank());
    for (double f : s.PIPE_LAST_FLOW) EXPECT_EQ(f, 0.0);
}

// A restart keeps what the restart file restored and resets the rest as a new run does.
TEST(StateReset, RestartKeepsRestoredItems) {
    auto m = small_model();
    Model& s = *m;
    s.RESTART_IN_ON = true;
    // From here to KLIM the values stand for what a restart file restored, and each must come
    // through the reset unchanged.
    s.T2(3, 4) = 11.0;
    s.CONSTITUENT_CONC(3, 4, 2) = 4.5;
    s.Z(4) = -0.3;
    s.KT(1) = 4;
    s.SEDIMENT(3, 4) = 2.0;
    s.SURFACE_HEAT_SUM(1) = 9.0;
    s.VOLSR(1) = 8.0;
    s.PROFILES_WRITTEN(1) = 6;
    s.KLIM = 5;
    // The remaining six are reset in spite of RESTART_IN_ON. KLIM is kept while KLOC and ILOC go
    // back to 1, so the indices must not be treated as one group.
    s.Q(4) = 1.0;
    s.CIN(2, 1) = 3.0;
    s.HEAT_SOURCE(3, 4) = 7.0;
    s.KLOC = 5;
    s.ILOC = 6;
    s.KEEP_WARNINGS = true;
    reset_start_values(s);
    EXPECT_EQ(s.T2(3, 4), 11.0);
    EXPECT_EQ(s.CONSTITUENT_CONC(3, 4, 2), 4.5);
    EXPECT_EQ(s.Z(4), -0.3);
    EXPECT_EQ(s.KT(1), 4);
    EXPECT_EQ(s.SEDIMENT(3, 4), 2.0);
    EXPECT_EQ(s.SURFACE_HEAT_SUM(1), 9.0);
    EXPECT_EQ(s.VOLSR(1), 8.0);
    EXPECT_EQ(s.PROFILES_WRITTEN(1), 6);
    EXPECT_EQ(s.KLIM, 5);
    EXPECT_EQ(s.Q(4), 0.0);
    EXPECT_EQ(s.CIN(2, 1), 0.0);
    EXPECT_EQ(s.HEAT_SOURCE(3, 4), 0.0);
    EXPECT_EQ(s.KLOC, 1);
    EXPECT_EQ(s.ILOC, 1);
    EXPECT_FALSE(s.KEEP_WARNINGS);
}

TEST(StateReset, ShortNamesRightJustified) {
    EXPECT_EQ(right_justified("AB      "), Text<8>("      AB"));
    EXPECT_EQ(right_justified("ABCDEFGH"), Text<8>("ABCDEFGH"));
    EXPECT_EQ(right_justified(Text<8>()), Text<8>());
    // Only the outer blanks move: one blank in front and four behind become five in front, and the
    // blank between A and B stays.
    EXPECT_EQ(right_justified(" A B    "), Text<8>("     A B"));
    auto m = small_model();
    // Only the short names are set. The typed name expected below must therefore be copied by the
    // reset before it justifies the short one.
    m->CONSTITUENT_SHORT_NAME(1) = "TDS";
    m->DERIVED_SHORT_NAME(23) = "CO3";
    reset_start_values(*m);
    EXPECT_EQ(m->CONSTITUENT_SHORT_NAME(1), Text<8>("     TDS"));
    EXPECT_EQ(m->DERIVED_SHORT_NAME(23), Text<8>("     CO3"));
    EXPECT_EQ(m->CONSTITUENT_TYPED_NAME(1), Text<8>("TDS     "));  // the name as typed is kept
}

TEST(StateReset, GroupCountsAndPresenceSwitches) {
    test::SmallCounts c;
    c.algae = 2;
    c.generic = 3;
    c.gates = 1;
    c.tribs = 1;
    for (bool constituents : {true, false}) {
        auto m = small_model(c);
        // Taken before the reset, because the total must stay the same even when the switch sets
        // group counts to 0.
        const int constituent_count = m->CONSTITUENT_COUNT;
        m->CONSTITUENTS_ON = constituents;
        reset_start_values(*m);
        EXPECT_EQ(m->ALGAL_GROUP_COUNT, constituents ? 2 : 0);
        EXPECT_EQ(m->EPIPHYTON_GROUP_COUNT, constituents ? 1 : 0);
        EXPECT_EQ(m->SOLIDS_GROUP_COUNT, constituents ? 1 : 0);
        EXPECT_EQ(m->BOD_GROUP_COUNT, constituents ? 1 : 0);
        // Generic constituents keep their count of 3 with the switch off, unlike the algal,
        // epiphyton, solids and BOD groups, which drop to 0.
        EXPECT_EQ(m->GENERIC_COUNT, 3);
        EXPECT_EQ(m->CONSTITUENT_COUNT, constituent_count);
        EXPECT_TRUE(m->GATES_PRESENT);
        EXPECT_FALSE(m->PIPES_PRESENT);
        // The one tributary makes inflow items present. The gate alone does not make outflow items
        // present at this stage; that happens in the steps that follow the reset when structures
        // are linked.
        EXPECT_TRUE(m->INFLOW_ITEMS_PRESENT);
        EXPECT_FALSE(m->OUTFLOW_ITEMS_PRESENT);
    }
}

// 9:05:03 on 2 January 2004: leading zeros kept, 72 characters, 39 or 33 blanks.
TEST(RunBanner, LineFromTheInjectedClock) {
    LocalDateTime t;
    t.year = 2004;
    t.month = 1;
    t.day = 2;
    t.hour = 9;
    t.minute = 5;
    t.second = 3;
    // The banner takes its time from this clock, which makes the text the same on every run.
    ScopedClock clock(fixed_clock(t));
    auto m = small_model();
    reset_start_values(*m);
    write_run_banner(*m);
    EXPECT_EQ(m->TITLE(11).str(), "Model run at 09:05:03 on 01/02/04" + std::string(39, ' '));
    m->RESTART_IN_ON = true;
    write_run_banner(*m);
    EXPECT_EQ(m->TITLE(11).str(), "Model restarted at 09:05:03 on 01/02/04" + std::string(33, ' '));
    // The literal is in two parts because C is a hexadecimal digit: written together, the escape
    // would take it in as part of the number. The length of 2 is given explicitly.
    EXPECT_EQ(m->DEGREES_C_TEXT.str(), std::string("\xF8"
                                                   "C",
                                                   2));
    EXPECT_EQ(m->ESCAPE_CHAR.str(), std::string("\x1B", 1));

    // The year is cut to two digits and keeps its zeros, so 2000 gives 00. The first 33 characters
    // are the text without the blanks that fill the line.
    t.year = 2000;
    EXPECT_EQ(run_banner_line(false, t).substr(0, 33), "Model run at 09:05:03 on 01/02/00");

    test::SmallCounts none;
    // Without water bodies no banner is written, and the title line stays as blank as the reset
    // left it.
    none.water_bodies = 0;
    auto empty = small_model(none);
    reset_start_values(*empty);
    write_run_banner(*empty);
    EXPECT_TRUE(empty->TITLE(11).blank());
}

// The phases in their order leave the message files, the switches, the lists and the banner.
TEST(InitialStatePhases, RunInOrderOnASmallModel) {
    test::ScratchDir dir(test::ScratchDir::ChangeInto);
    LocalDateTime t;
    t.year = 2006;
    t.month = 3;
    t.day = 3;
    t.hour = 14;
    t.minute = 5;
    t.second = 9;
    ScopedClock clock(fixed_clock(t));
    auto m = small_model();
    Model& s = *m;
    s.CONSTITUENTS_ON = true;
    s.START_DAY = 10.0;
    s.END_DAY = 20.0;
    // The clock phase takes the first time step from window 1 and divides it by the fraction, here
    // 100 / 0.9, so both values must be given before the phases run.
    s.TIMESTEP_WINDOW_COUNT = 1;
    s.WINDOW_MAX_DLT(1) = 100.0;
    s.WINDOW_DLT_FRACTION(1) = 0.9;
    s.CONST_ACTIVE_WORD(1) = "      ON";
    // This word belongs to branch 2 and the one above to the active list, so the two counts of 1
    // below come from different lists.
    s.BRANCH_IN_CONST_WORD(1, 2) = "      ON";
    UnitTable units;
    prepare_initial_state(s, units);
    EXPECT_TRUE(std::filesystem::exists(dir.file("kx.err")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("kx.wrn")));
    EXPECT_EQ(s.ACTIVE_CONSTITUENT_COUNT, 1);
    EXPECT_EQ(s.BRANCH_IN_CONST_COUNT(2), 1);
    EXPECT_EQ(s.JDAY, 10.0);
    EXPECT_EQ(s.KINETIC_FLUX_LABEL(1).trimmed(), "TISS settling in - source, kg/day");
    EXPECT_EQ(s.TITLE(11).trimmed(), "Model run at 14:05:09 on 03/03/06");
}

}  // namespace
}  // namespace kx
