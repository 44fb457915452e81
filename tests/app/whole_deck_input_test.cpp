// A whole deck of the deck builder read end to end by the input phases in their order: start-up,
// the control file, the bathymetry of every water body, the output units, "graph.npt" and the
// first switches; and the kx executable on the same deck.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.hpp"
#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "input/bathymetry.hpp"
#include "input/control_cards.hpp"
#include "input/first_switches.hpp"
#include "input/graph_file.hpp"
#include "state/file_units.hpp"
#include "state/model.hpp"
#include "support/deck_builder.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

// Two branches (the second joining the first), a tributary, an outlet, constituents on.
Deck small_reservoir() {
    Deck d;
    d.layer_count = 12;
    d.algal_group_count = 1;
    d.branches.resize(2);
    d.branches[0].up_segment = 2;
    d.branches[0].down_segment = 11;
    d.branches[0].outlets = {{ON, 2, 11, "    LINE", 103.0, 10.0}};
    d.branches[1].up_segment = 14;
    d.branches[1].down_segment = 17;
    d.branches[1].down_join = 6;
    d.water_bodies[0].last_branch = 2;
    d.tributaries = {{" DENSITY", ON, 4, 108.0, 101.0}};
    d.constituent_control.constituents = ON;
    for (const char* c : {"TDS", "PO4", "NO3", "ALG1", "DO"}) {
        d.constituent(c).active = ON;
        d.constituent(c).inflow = ON;
        d.constituent(c).tributary = ON;
        d.constituent(c).initial = 1.5;
    }
    d.water_bodies[0].snapshot = {ON, {100.0}, {0.5}, {2, 6, 11}};
    return d;
}

struct InputRun {
    Model m;
    UnitTable units;

    void read(const Deck& deck, const ScratchDir& dir) {
        deck.write(dir.path());
        read_working_directory();
    }
    void read_working_directory() {
        RecordReader reader(units);
        start_up(m, units, reader, [](Model&) {});
        read_control_file(m, units);
        read_bathymetry(m, units, reader);
        number_output_units(m);
        read_name_file(m, units, reader);
        derive_first_switches(m);
    }
};

TEST(WholeDeckInput, the_default_deck_reads_through_every_input_file_of_the_start) {
    ScratchDir dir(ScratchDir::ChangeInto);
    const Deck deck;
    auto run = std::make_unique<InputRun>();
    ASSERT_NO_THROW(run->read(deck, dir));
    const Model& m = run->m;
    EXPECT_FALSE(run->units.is_open(CONTROL_FILE_UNIT));
    // Surface half a layer below the top of layer 2 (100 m bottom, 8 active layers of 1 m).
    EXPECT_EQ(m.ELWS(4), 107.5);
    EXPECT_EQ(m.CELL_WIDTH(2, 4), deck.default_width);
    EXPECT_EQ(m.CELL_WIDTH(10, 4), 0.0);
    EXPECT_EQ(m.CELL_WIDTH(5, 1), 0.0);  // boundary segment
    EXPECT_EQ(m.HYDRO_FIELD_FORMAT(4), "(F10.2)");
    EXPECT_FALSE(m.CONSTITUENTS_ON);
    EXPECT_EQ(run_kx_in(dir.path()), 0);
    EXPECT_EQ(dir.read("stderr.txt"), "");
}

TEST(WholeDeckInput,
     a_deck_with_two_branches_a_tributary_an_outlet_and_constituents_reads_end_to_end) {
    ScratchDir dir(ScratchDir::ChangeInto);
    const Deck deck = small_reservoir();
    auto run = std::make_unique<InputRun>();
    ASSERT_NO_THROW(run->read(deck, dir));
    const Model& m = run->m;
    EXPECT_TRUE(m.CONSTITUENTS_ON);
    EXPECT_EQ(m.CONSTITUENT_NAME(m.DO_INDEX), "Dissolved oxygen, mg/l");
    EXPECT_EQ(m.CONSTITUENT_LABEL(m.DO_INDEX), "Dissolved oxygen");
    EXPECT_EQ(m.CONSTITUENT_UNIT(m.DO_INDEX), "g/m^3 ");
    EXPECT_EQ(m.CONST_ACTIVE_WORD(m.PO4_INDEX), ON);
    EXPECT_EQ(m.INITIAL_CONC(m.NO3_INDEX, 1), 1.5);
    EXPECT_EQ(m.BRANCH_DOWN_JOIN_SEGMENT(2), 6);
    // The whole range of the water body, the boundary segments between the branches included.
    EXPECT_EQ(m.SEGMENT_LENGTH(12), 1000.0);
    EXPECT_EQ(m.SEGMENT_LENGTH(18), 1000.0);
    EXPECT_EQ(m.CELL_WIDTH(11, 15), deck.default_width);
    // The time-varying inputs that the options open are there, with their concentration columns.
    for (const char* name :
         {"wsc.npt", "shade.npt", "met_wb1.npt", "qin_br1.npt", "tin_br1.npt", "cin_br1.npt",
          "qin_br2.npt", "qot_br1.npt", "qtr_tr1.npt", "ttr_tr1.npt", "ctr_tr1.npt"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
    EXPECT_FALSE(
        std::filesystem::exists(dir.path() / "qot_br2.npt"));  // joins branch 1: no outlets
    // Three header lines, then the day and one value per constituent of the inflow list.
    const std::string conc = deck.input_files().at("cin_br1.npt");
    std::size_t line4 = 0;
    for (int k = 0; k < 3; ++k) line4 = conc.find('\n', line4) + 1;
    EXPECT_EQ(conc.substr(line4, conc.find('\n', line4) - line4),
              "    100.      1.      1.      1.      1.      1.");
    EXPECT_EQ(run_kx_in(dir.path()), 0);
    EXPECT_EQ(dir.read("stderr.txt"), "");
}

// The example deck of the repository: every file it names for the start is there and reads.
TEST(WholeDeckInput, the_example_reservoir_reads_end_to_end) {
    ScratchDir dir(ScratchDir::ChangeInto);
    const std::filesystem::path example =
        std::filesystem::path(KX_SOURCE_DIR) / "examples" / "reservoir";
    for (const auto& entry : std::filesystem::directory_iterator(example))
        std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
    auto run = std::make_unique<InputRun>();
    ASSERT_NO_THROW(run->read_working_directory());
    const Model& m = run->m;
    EXPECT_EQ(m.BRANCH_COUNT, 2);
    EXPECT_GE(m.SEGMENT_COUNT, 20);
    EXPECT_GE(m.LAYER_COUNT, 15);
    EXPECT_TRUE(m.CONSTITUENTS_ON);
    EXPECT_EQ(m.SNAPSHOT_WORD(1), ON);
    EXPECT_EQ(m.PROFILE_WORD(1), ON);
    EXPECT_EQ(m.TIME_SERIES_WORD, ON);
    for (int b = 1; b <= m.BRANCH_COUNT; ++b)
        for (const auto* names : {&m.BRANCH_INFLOW_FILE, &m.BRANCH_INFLOW_TEMP_FILE})
            EXPECT_TRUE(std::filesystem::exists(dir.path() / (*names)(b).trimmed())) << b;
    for (const auto& name :
         {m.MET_FILE(1), m.TRIB_FLOW_FILE(1), m.TRIB_TEMP_FILE(1), m.BRANCH_OUTFLOW_FILE(1)})
        EXPECT_TRUE(std::filesystem::exists(dir.path() / name.trimmed())) << name.trimmed();

    // kx runs the deck; the test build checks every index, so two days stand for the year.
    std::string control = dir.read("kx_con.npt");
    const std::string year_run = "              1.    366.    2001";
    const std::size_t at = control.find(year_run);
    ASSERT_NE(at, std::string::npos) << "the time-control record of the example changed";
    control.replace(at, year_run.size(), "              1.      3.    2001");
    dir.write("kx_con.npt", control);
    EXPECT_EQ(run_kx_in(dir.path()), 0);
    EXPECT_NE(dir.read("stdout.txt").find("Normal termination"), std::string::npos);
}

// The bathymetry file holds exactly the records its reader takes: a title, four segment blocks,
// the layer block and one width block per segment, each of two headers and its value records.
TEST(WholeDeckInput, bathymetry_files_hold_the_records_of_their_segment_range) {
    for (int layers : {10, 11}) {
        SCOPED_TRACE(layers);
        Deck deck;
        deck.layer_count = layers;
        deck.dimensions.segment_count = 12;
        deck.branches[0].down_segment = 11;  // segments 1 to 12: two records of 10 and 2 values
        const int S = 12;
        const int per_layer_block = 2 + (layers + 9) / 10;
        EXPECT_EQ(deck.bathymetry_file(0).size(),
                  1 + 4 * (2 + 2) + per_layer_block + S * per_layer_block);
    }
}

}  // namespace
}  // namespace kx::test
