// A restarted run of a whole deck: the input phases in their order, then the restart file named
// on the first file-name card, read in-process and by kx; a file one value short stops kx with
// the message of the restart reader; a restart word other than "      ON" opens no file.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "app/components.hpp"
#include "app/startup.hpp"
#include "common/record_reader.hpp"
#include "common/record_writer.hpp"
#include "common/unit_table.hpp"
#include "init/grid_geometry.hpp"
#include "init/initial_conditions.hpp"
#include "init/initial_state_phases.hpp"
#include "init/second_time_level.hpp"
#include "input/bathymetry.hpp"
#include "input/control_cards.hpp"
#include "input/first_switches.hpp"
#include "input/graph_file.hpp"
#include "input/restart_input.hpp"
#include "state/constants.hpp"
#include "state/file_units.hpp"
#include "support/deck_builder.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

// The input phases of the start, up to and including the restart input.
std::unique_ptr<Model> read_inputs(bool with_restart) {
    auto m = std::make_unique<Model>();
    UnitTable units;
    RecordReader reader(units);
    start_up(*m, units, reader, [](Model&) {});
    read_control_file(*m, units);
    read_bathymetry(*m, units, reader);
    number_output_units(*m);
    read_name_file(*m, units, reader);
    derive_first_switches(*m);
    if (with_restart) read_restart_file(*m, units);
    return m;
}

// Gives every item of the restart records a value of its own.
void fill(Model& m) {
    std::uint64_t n = 0;
    auto set = [&](auto& x) {
        ++n;
        using T = std::remove_reference_t<decltype(x)>;
        if constexpr (std::is_same_v<T, double>)
            x = static_cast<double>(n) / 7.0 - 1000.0;
        else if constexpr (std::is_same_v<T, int>)
            x = static_cast<int>(n % 1000) - 500;
        else
            x = n % 3 == 0 ? 1 : 0;
    };
    auto each = [&](auto& item) {
        using I = std::remove_cvref_t<decltype(item)>;
        if constexpr (std::is_arithmetic_v<I>) {
            set(item);
        } else {
            for (std::size_t k = 0; k < item.size(); ++k) set(item.data()[k]);
        }
    };
    visit_restart_records(m, [&](int, auto&... items) { (each(items), ...); });
    // The step lengths that the reader refuses when they are not above 0.
    m.DLT = 300.0;
    m.DLTAV = 250.5;
    m.PREVIOUS_DLT = 120.0;
    m.MINDLT = 2.0;
    m.STABLE_DLT_LIMIT = 1000.0;
}

std::vector<std::uint64_t> bits(const Model& m) {
    std::vector<std::uint64_t> out;
    auto add = [&](auto x) {
        if constexpr (std::is_same_v<decltype(x), double>)
            out.push_back(std::bit_cast<std::uint64_t>(x));
        else
            out.push_back(static_cast<std::uint64_t>(x));
    };
    auto each = [&](const auto& item) {
        using I = std::remove_cvref_t<decltype(item)>;
        if constexpr (std::is_arithmetic_v<I>) {
            add(item);
        } else {
            for (std::size_t k = 0; k < item.size(); ++k) add(item.data()[k]);
        }
    };
    visit_restart_records(m, [&](int, const auto&... items) { (each(items), ...); });
    return out;
}

TEST(RestartDeck, a_restarted_run_reads_the_file_of_an_earlier_run_of_the_same_grid) {
    ScratchDir dir(ScratchDir::ChangeInto);
    Deck deck;
    deck.algal_group_count = 1;
    deck.epiphyton_group_count = 2;
    deck.restart.in_word = ON;
    deck.water_bodies[0].initial_temp = -1.0;  // a new run would read the vertical profile
    deck.write(dir.path());

    // The earlier run: the same deck, its state written by the list-directed writer.
    auto earlier = read_inputs(false);
    EXPECT_TRUE(earlier->RESTART_IN_ON);
    EXPECT_TRUE(earlier->VERT_PROFILE_USED(1));
    fill(*earlier);
    const std::string name = earlier->RESTART_IN_FILE.trimmed();
    ASSERT_EQ(name, "rsi.npt");
    {
        UnitTable units;
        units.open(RESTART_OUT_UNIT, name, FileStatus::Unknown);
        visit_restart_records(*earlier, [&](int, const auto&... items) {
            write_list(units, RESTART_OUT_UNIT, items...);
        });
    }

    auto restarted = read_inputs(true);
    EXPECT_EQ(bits(*restarted), bits(*earlier));
    EXPECT_FALSE(restarted->VERT_PROFILE_USED(1)) << "a restarted run reads no initial profile";
    EXPECT_TRUE(restarted->TEMP_VERT_IC(1)) << "the initial-value switches keep their values";

    // One value short at the end of the file.
    std::string text = dir.read(name);
    text.erase(text.rfind(' '));
    dir.write(name, text + "\n");
    EXPECT_EQ(run_kx_in(dir.path()), 2);
    const std::string err = dir.read("stderr.txt");
    EXPECT_NE(err.find("kx: end of file: unit 11, file \"rsi.npt\""), std::string::npos) << err;
    EXPECT_NE(err.find("restart record 12 ends after"), std::string::npos) << err;
}

// kx continues from the restart file of a real earlier run: the state of a new run of the same
// deck, set up in full and written by the list-directed writer.
TEST(RestartDeck, kx_continues_from_the_state_of_an_earlier_run) {
    ScratchDir dir(ScratchDir::ChangeInto);
    Deck deck;
    deck.algal_group_count = 1;
    deck.write(dir.path());
    {
        auto m = std::make_unique<Model>();
        auto components = std::make_unique<Components>();
        UnitTable units;
        RecordReader reader(units);
        start_up(*m, units, reader, [&](Model& mm) { components->allocate(mm); });
        read_control_file(*m, units);
        read_bathymetry(*m, units, reader);
        number_output_units(*m);
        read_name_file(*m, units, reader);
        derive_first_switches(*m);
        prepare_initial_state(*m, units);
        compute_grid_geometry(*m);
        set_initial_conditions(*m, components->transport, units, reader);
        copy_second_time_level(*m);
        m->DLTAV = m->DLT;  // as after the first step: a restart file follows an accepted step
        units.open(RESTART_OUT_UNIT, "rsi.npt", FileStatus::Unknown);
        visit_restart_records(*m, [&](int, const auto&... items) {
            write_list(units, RESTART_OUT_UNIT, items...);
        });
    }
    deck.restart.in_word = ON;
    deck.write(dir.path());
    EXPECT_EQ(run_kx_in(dir.path()), 0);
    EXPECT_EQ(dir.read("stderr.txt"), "");

    // The same file with a surface layer outside the grid: it holds the right number of values,
    // but using it would index outside the state, so kx refuses it.
    auto m = read_inputs(true);
    m->KT(1) = m->LAYER_COUNT;  // the last layer never holds water
    {
        UnitTable units;
        units.open(RESTART_OUT_UNIT, "rsi.npt", FileStatus::Unknown);
        visit_restart_records(*m, [&](int, const auto&... items) {
            write_list(units, RESTART_OUT_UNIT, items...);
        });
    }
    EXPECT_EQ(run_kx_in(dir.path()), 2);
    const std::string err = dir.read("stderr.txt");
    EXPECT_NE(err.find("card \"restart record 9\", field \"KT(1)\""), std::string::npos) << err;
}

TEST(RestartDeck, a_restart_word_other_than_on_opens_no_restart_file) {
    ScratchDir dir(ScratchDir::ChangeInto);
    Deck deck;
    deck.restart.in_word = "ON      ";  // left-justified: not the word
    deck.write(dir.path());
    ASSERT_FALSE(std::filesystem::exists(dir.path() / "rsi.npt"));
    auto m = read_inputs(true);
    EXPECT_FALSE(m->RESTART_IN_ON);
    EXPECT_EQ(run_kx_in(dir.path()), 0);

    deck.restart.in_word = ON;  // now the missing file stops the run
    deck.write(dir.path());
    EXPECT_EQ(run_kx_in(dir.path()), 2);
    EXPECT_NE(dir.read("stderr.txt").find("missing file: unit 11, file \"rsi.npt\""),
              std::string::npos)
        << dir.read("stderr.txt");
}

}  // namespace
}  // namespace kx::test
