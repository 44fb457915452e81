// The restart file: its name, its schedule, a write read back by the restart input, and the
// replacement of an earlier file only by a complete new one.
#include "output/restart_output.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/io_error.hpp"
#include "forcing/surface_heat_exchange.hpp"
#include "grid/layer_adjustment.hpp"
#include "input/restart_input.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "output/snapshot.hpp"
#include "structures/pipe_flow.hpp"
#include "output/output_files_fixture.hpp"

namespace kx {
namespace {

using test::ScratchDir;
namespace fs = std::filesystem;

TEST(RestartFileName, whole_day_truncated_and_cut_to_twelve_characters) {
    EXPECT_EQ(restart_file_name(152.7), "rso152.opt");
    EXPECT_EQ(restart_file_name(0.5), "rso0.opt");
    EXPECT_EQ(restart_file_name(99999.9), "rso99999.opt");
    EXPECT_EQ(restart_file_name(123456.0), "rso123456.op");
}

// Fills every value of the restart records with something different, covering the values a
// text round trip can lose: the sign of zero, subnormals, extremes and long mantissas. (NaN and
// the infinities are refused by the reader; the step lengths are made positive, see
// `valid_steps`.)
struct Filler {
    std::mt19937_64 rng{12345};
    std::size_t n = 0;

    double real() {
        switch (n++ % 9) {
            case 0:
                return -0.0;
            case 1:
                return std::numeric_limits<double>::max();
            case 2:
                return std::numeric_limits<double>::lowest();
            case 3:
                return std::numeric_limits<double>::denorm_min() * 3;
            case 4:
                return 0.1;
            case 5:
                return 1.0 / 3.0 * 1e-300;
            default: {
                std::uniform_real_distribution<double> d(-1e6, 1e6);
                return std::nextafter(d(rng), 1e300);
            }
        }
    }
    int integer() { return static_cast<int>(rng() % 200001) - 100000; }

    template <typename T>
    void value(T& x) {
        if constexpr (std::is_same_v<T, double>)
            x = real();
        else if constexpr (std::is_same_v<T, int>)
            x = integer();
        else if constexpr (std::is_same_v<T, std::uint8_t>)
            x = static_cast<std::uint8_t>(rng() % 2);
        else if constexpr (std::is_same_v<T, bool>)
            x = rng() % 2 == 1;
        else
            for (auto& e : x) value(e);  // arrays and views
    }
};

// The step lengths of record 3 that the reader refuses when they are not above 0.
void valid_steps(Model& m) {
    m.DLT = 300.0;
    m.DLTAV = 1.0 / 3.0 * 100;
    m.PREVIOUS_DLT = 299.5;
    m.MINDLT = 0.1;
    m.STABLE_DLT_LIMIT = 1e5;
}

// The bytes of every item, with every NaN written the same way.
std::vector<unsigned char> state_bytes(const Model& m) {
    std::vector<unsigned char> out;
    auto put = [&](const auto& x) {
        using T = std::remove_cvref_t<decltype(x)>;
        if constexpr (std::is_same_v<T, double>) {
            const double v = std::isnan(x) ? std::numeric_limits<double>::quiet_NaN() : x;
            const auto* p = reinterpret_cast<const unsigned char*>(&v);
            out.insert(out.end(), p, p + sizeof v);
        } else {
            const auto* p = reinterpret_cast<const unsigned char*>(&x);
            out.insert(out.end(), p, p + sizeof x);
        }
    };
    visit_restart_records(m, [&](int record, const auto&... items) {
        out.push_back(static_cast<unsigned char>(record));
        auto one = [&](const auto& item) {
            using T = std::remove_cvref_t<decltype(item)>;
            if constexpr (std::is_arithmetic_v<T>)
                put(item);
            else
                for (const auto& e : item) put(e);
        };
        (one(items), ...);
    });
    return out;
}

// An output model whose every restart item holds a value of its own, with valid step lengths, on
// day 152.7.
std::unique_ptr<Model> filled_model() {
    auto m = test::output_model();
    Filler fill;
    visit_restart_records(*m, [&](int, auto&... items) { (fill.value(items), ...); });
    valid_steps(*m);
    m->JDAY = 152.7;
    return m;
}

TEST(RestartOutput, a_written_file_read_back_restores_the_state_bit_for_bit) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto written = filled_model();
    UnitTable units;
    write_restart_file(*written, units, restart_file_name(written->JDAY));
    ASSERT_TRUE(fs::exists(dir.file("rso152.opt")));
    EXPECT_FALSE(fs::exists(dir.file("rso152.opt.tmp")));
    EXPECT_FALSE(units.is_open(RESTART_OUT_UNIT));

    auto read = test::output_model();
    read->RESTART_IN_ON = true;
    read->RESTART_IN_FILE = "rso152.opt";
    read_restart_file(*read, units);
    EXPECT_EQ(state_bytes(*read), state_bytes(*written));
}

// The second part of record 13 carries the step state that the snapshot and the run statistics
// print; a record 13 of an earlier version, which ends after the lengths of the output files,
// still reads and leaves that state as the set-up made it.
TEST(RestartOutput, the_step_state_of_record_13_is_read_back_and_a_record_13_without_it_reads) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto written = filled_model();
    written->KLOC = 3;
    written->ILOC = 4;
    written->MAX_LIMIT_COUNT = 17;
    written->FLUX_PAGE_LINES = 41;
    written->FLUX_REPORT_NEW_PAGE = false;
    written->ET(2) = 36.5;
    written->WIND_ICE_FACTOR(3) = 0.0;  // the detailed ice balance took the wind stress off
    written->SEGMENT_EVAPORATION(3) = 1.0e-4;
    written->SURFACE_CELL_AREA_NEW(2) = 47.353361027974813;
    LayerAdjustment layers;
    layers.ACTIVE_CELL_COUNT = 123;
    SurfaceHeatExchange heat;  // the multiplier of a wind function with the exponent 2
    heat.equilibrium(-5.0, -8.0, 0.0, 1.0, 3.0, 9.2, 0.46, 2.0, 4.186e6);
    ASSERT_EQ(heat.wind_unit_multiplier(), 1.520411);
    SnapshotReport snapshot;  // the last percents of the balances, which a 0 denominator repeats
    snapshot.restore_percents(-100.0, 2.0 / 3.0, -1.2345678901234567e-7);
    UnitTable units;
    write_restart_file(*written, units, "rso152.opt", nullptr, nullptr, &layers, &heat,
                       &snapshot);

    auto read_back = [&](const char* name, RestartContinuation& c) {
        auto m = test::output_model();
        m->RESTART_IN_ON = true;
        m->RESTART_IN_FILE = name;
        read_restart_file(*m, units, &c);
        // What the set-up leaves before the restored items are put in place.
        m->KLOC = m->ILOC = 1;
        m->FLUX_REPORT_NEW_PAGE = true;
        m->WIND_ICE_FACTOR.fill(1.0);
        WaterQualityKinetics kinetics;
        PipeFlow pipes;
        LayerAdjustment restored;
        restored.ACTIVE_CELL_COUNT = 99;
        SurfaceHeatExchange restored_heat;
        SnapshotReport restored_snapshot;
        restored_snapshot.restore_percents(5.0, 6.0, 7.0);
        c.apply(*m, kinetics, pipes, &restored, &restored_heat, &restored_snapshot);
        return std::tuple{std::move(m), restored.ACTIVE_CELL_COUNT,
                          restored_heat.wind_unit_multiplier(),
                          std::array{restored_snapshot.volume_percent(),
                                     restored_snapshot.energy_percent(),
                                     restored_snapshot.mass_percent()}};
    };
    RestartContinuation c;
    const auto [m, cells, multiplier, percents] = read_back("rso152.opt", c);
    ASSERT_TRUE(c.step_state_present);
    EXPECT_EQ(m->KLOC, 3);
    EXPECT_EQ(m->ILOC, 4);
    EXPECT_EQ(m->MAX_LIMIT_COUNT, 17);
    EXPECT_EQ(m->FLUX_PAGE_LINES, 41);
    EXPECT_FALSE(m->FLUX_REPORT_NEW_PAGE);
    EXPECT_EQ(cells, 123);
    EXPECT_EQ(multiplier, 1.520411);
    EXPECT_EQ(percents, (std::array{-100.0, 2.0 / 3.0, -1.2345678901234567e-7}));
    EXPECT_EQ(m->ET(2), 36.5);
    EXPECT_EQ(m->WIND_ICE_FACTOR(3), 0.0);
    EXPECT_EQ(m->SEGMENT_EVAPORATION(3), 1.0e-4);
    EXPECT_EQ(m->SURFACE_CELL_AREA_NEW(2), 47.353361027974813);

    // The file of an earlier version: record 13 without its second part, which starts on the
    // line that begins with KLOC and ILOC.
    const std::string text = dir.read("rso152.opt");
    const std::size_t second = text.find("\n 3 4 17 123 41 ");
    ASSERT_NE(second, std::string::npos);
    dir.write("old.opt", text.substr(0, second + 1));
    RestartContinuation old;
    const auto [o, old_cells, old_multiplier, old_percents] = read_back("old.opt", old);
    EXPECT_TRUE(old.present);
    EXPECT_FALSE(old.step_state_present);
    EXPECT_EQ(o->KLOC, 1);
    EXPECT_TRUE(o->FLUX_REPORT_NEW_PAGE);
    EXPECT_EQ(o->WIND_ICE_FACTOR(3), 1.0);
    EXPECT_EQ(old_cells, 99);
    EXPECT_EQ(old_multiplier, 0.0);
    EXPECT_EQ(old_percents, (std::array{5.0, 6.0, 7.0}));
}

// The fourth record of the file holds the next days of the scheduled outputs in its own order,
// which is not that of the date indices of the second record: snapshot, time series, profile,
// contour plot, vector plot (one per water body where the output is per water body), restart,
// console line, spreadsheet, fluxes. Each next day here is a code of its place in that order.
TEST(RestartOutput, the_next_output_days_are_written_in_the_files_order) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto m = test::output_model();
    valid_steps(*m);
    m->JDAY = 152.7;
    ASSERT_EQ(m->WB_COUNT, 1);
    m->NEXT_SNAPSHOT_DAY(1) = 201.0;
    m->NEXT_TIME_SERIES_DAY = 202.0;
    m->NEXT_PROFILE_DAY(1) = 203.0;
    m->NEXT_CONTOUR_PLOT_DAY(1) = 204.0;
    m->NEXT_VECTOR_PLOT_DAY(1) = 205.0;
    m->NEXT_RESTART_DAY = 206.0;
    m->NEXT_SCREEN_DAY(1) = 207.0;
    m->NEXT_SPREADSHEET_DAY(1) = 208.0;
    m->NEXT_FLUX_OUTPUT_DAY(1) = 209.0;
    UnitTable units;
    write_restart_file(*m, units, "rso152.opt");
    // The values in the file's order; the record starts where the first code stands.
    std::istringstream file(dir.read("rso152.opt"));
    std::vector<std::string> values;
    for (std::string v; file >> v;) values.push_back(v);
    std::size_t at = 0;
    while (at < values.size() && values[at] != "201.00000000000000") ++at;
    ASSERT_LE(at + 9, values.size());
    std::vector<double> days;
    for (std::size_t k = at; k < at + 9; ++k) days.push_back(std::stod(values[k]));
    EXPECT_EQ(days, (std::vector<double>{201, 202, 203, 204, 205, 206, 207, 208, 209}));
}

// A restart schedule from day 100 every 10 days, from day 125 every 2 days.
void restart_schedule(Model& m) {
    m.RESTART_OUT_ON = true;
    for (int i = 1; i <= m.RESTART_DATES.extent(1); ++i) m.RESTART_DATES(i) = 201;
    m.RESTART_DATES(1) = 100;
    m.RESTART_DATES(2) = 125;
    m.RESTART_FREQ(1) = 10;
    m.RESTART_FREQ(2) = 2;
    m.RESTART_DATE_INDEX = 1;
    m.NEXT_RESTART_DAY = 100;
    valid_steps(m);
}

TEST(RestartOutput, written_on_its_schedule_with_the_next_day_in_the_file) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = test::output_model();
    Model& m = *mp;
    restart_schedule(m);
    UnitTable units;
    struct Step {
        double jday;
        const char* file;  // nullptr: not due
        double next_day;
        int index;
    };
    const Step steps[] = {
        {99.9, nullptr, 100, 1},       {100.2, "rso100.opt", 110, 1}, {105.0, nullptr, 110, 1},
        {110.0, "rso110.opt", 120, 1}, {125.3, "rso125.opt", 127, 2}, {126.0, nullptr, 127, 2},
        {127.5, "rso127.opt", 129, 2},
    };
    for (const Step& s : steps) {
        m.JDAY = s.jday;
        const auto files_before = std::distance(fs::directory_iterator(dir.path()), {});
        write_restart_output(m, units);
        EXPECT_EQ(m.NEXT_RESTART_DAY, s.next_day) << s.jday;
        EXPECT_EQ(m.RESTART_DATE_INDEX, s.index) << s.jday;
        const auto files_after = std::distance(fs::directory_iterator(dir.path()), {});
        if (s.file == nullptr) {
            EXPECT_EQ(files_after, files_before) << s.jday;
            continue;
        }
        ASSERT_TRUE(fs::exists(dir.file(s.file))) << s.file;
        // The file holds the day of the following output, and the day it was written.
        auto back = test::output_model();
        back->RESTART_IN_ON = true;
        back->RESTART_IN_FILE = s.file;
        read_restart_file(*back, units);
        EXPECT_EQ(back->NEXT_RESTART_DAY, s.next_day);
        EXPECT_EQ(back->JDAY, s.jday);
    }

    // Restart output off: nothing is written even when due.
    m.RESTART_OUT_ON = false;
    m.JDAY = 150;
    write_restart_output(m, units);
    EXPECT_FALSE(fs::exists(dir.file("rso150.opt")));
    EXPECT_EQ(m.NEXT_RESTART_DAY, 129);
}

TEST(RestartOutput, outputs_of_one_whole_day_share_a_file_and_the_last_wins) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = test::output_model();
    Model& m = *mp;
    restart_schedule(m);
    m.RESTART_FREQ(1) = 0.25;
    UnitTable units;
    for (const double day : {100.0, 100.3, 100.6}) {
        m.JDAY = day;
        m.NIT = static_cast<int>(day * 10);
        write_restart_output(m, units);
    }
    auto back = test::output_model();
    back->RESTART_IN_ON = true;
    back->RESTART_IN_FILE = "rso100.opt";
    read_restart_file(*back, units);
    EXPECT_EQ(back->JDAY, 100.6);
    EXPECT_EQ(back->NIT, 1006);
}

TEST(RestartOutput, a_failure_while_writing_leaves_the_earlier_file_whole) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = test::output_model();
    Model& m = *mp;
    restart_schedule(m);
    m.JDAY = 100.5;
    m.NIT = 11;
    UnitTable units;
    write_restart_output(m, units);
    const std::string earlier = dir.read("rso100.opt");
    ASSERT_FALSE(earlier.empty());

    // The next output of the same day runs out of disk space in the middle of its records.
    ASSERT_TRUE(fs::exists("/dev/full"));
    fs::create_symlink("/dev/full", dir.file("rso100.opt.tmp"));
    m.NEXT_RESTART_DAY = 100;
    m.NIT = 12;
    try {
        write_restart_output(m, units);
        FAIL() << "the write did not fail";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::WriteFailure);
    }
    EXPECT_EQ(dir.read("rso100.opt"), earlier);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("rso100.opt.tmp"))));
    EXPECT_FALSE(units.is_open(RESTART_OUT_UNIT));
}


// A rename that fails keeps the system's reason in its message, and the completed temporary
// file is removed.
TEST(RestartOutput, a_failed_rename_names_its_reason_and_removes_the_temporary_file) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = test::output_model();
    Model& m = *mp;
    restart_schedule(m);
    m.JDAY = 100.5;
    fs::create_directories(dir.path() / "rso100.opt" / "inside");  // not a file to replace
    UnitTable units;
    try {
        write_restart_output(m, units);
        FAIL() << "the rename did not fail";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::WriteFailure);
        const std::string what = e.what();
        const std::string reason = std::error_code(EISDIR, std::generic_category()).message();
        EXPECT_NE(what.find("rso100.opt.tmp into place: "), std::string::npos) << what;
        EXPECT_EQ(what.find("Success"), std::string::npos) << what;
        EXPECT_NE(what.find(reason), std::string::npos) << what;
    }
    EXPECT_FALSE(fs::exists(dir.file("rso100.opt.tmp")));
}

}  // namespace
}  // namespace kx
