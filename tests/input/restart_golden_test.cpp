// The order of the items in the restart file is part of its format. A small file is written here
// from a table of the items in the file's own order (not from the list the reader and writer
// share), every value of item k of record r holding the code 100 r + k; reading it must put each
// code into its own item, and writing the state back must give the same text. A swap of two items
// in the shared list fails both. Also: the reader refuses a value that is not a finite number and
// a step length that is not above 0, naming the record and the item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "input/restart_input.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "output/restart_output.hpp"
#include "state/constants.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::ScratchDir;

// One water body, one branch, 4 segments, 3 layers, no groups: C = 15, E = 1, F = 79.
std::unique_ptr<Model> small_model() {
    auto m = std::make_unique<Model>();
    m->WB_COUNT = 1;
    m->BRANCH_COUNT = 1;
    m->SEGMENT_COUNT = 4;
    m->LAYER_COUNT = 3;
    m->MAX_DATE_ENTRIES = 2;
    m->allocate_state();
    return m;
}

// The small model, set to read the restart file `name` of the current directory.
std::unique_ptr<Model> small_model_restarting_from(const char* name) {
    auto m = small_model();
    m->RESTART_IN_ON = true;
    m->RESTART_IN_FILE = name;
    return m;
}

enum Kind { I, R, L };  // integer, real, logical
struct Item {
    const char* name;
    Kind kind;
    int count;
};

// The items of the file in their order, with their value counts for the small grid.
std::vector<std::vector<Item>> file_layout() {
    const int W = 1, B = 1, S = 4, Ly = 3, C = 15, E = 1, F = 79, D = 23;
    const int LS = Ly * S;
    return {
        {{"NIT", I, 1}, {"NV", I, 1}, {"KMIN", I, 1}, {"IMIN", I, 1}, {"KLIM", I, 1},
         {"ILIM", I, 1}, {"PROFILES_WRITTEN", I, W}},
        {{"TIMESTEP_WINDOW_INDEX", I, 1}, {"SNAPSHOT_DATE_INDEX", I, W},
         {"TIME_SERIES_DATE_INDEX", I, 1}, {"VECTOR_PLOT_DATE_INDEX", I, W},
         {"PROFILE_DATE_INDEX", I, W}, {"CONTOUR_PLOT_DATE_INDEX", I, W},
         {"SPREADSHEET_DATE_INDEX", I, W}, {"RESTART_DATE_INDEX", I, 1},
         {"SCREEN_DATE_INDEX", I, W}, {"FLUX_OUTPUT_DATE_INDEX", I, W}},
        {{"JDAY", R, 1}, {"YEAR", I, 1}, {"ELAPSED_SECONDS", R, 1}, {"FLUX_SUM_TIME", R, W},
         {"DLT", R, 1}, {"DLTAV", R, 1}, {"PREVIOUS_DLT", R, 1}, {"MINDLT", R, 1},
         {"JDMIN", R, 1}, {"STABLE_DLT_LIMIT", R, 1}},
        {{"NEXT_SNAPSHOT_DAY", R, W}, {"NEXT_TIME_SERIES_DAY", R, 1}, {"NEXT_PROFILE_DAY", R, W},
         {"NEXT_CONTOUR_PLOT_DAY", R, W}, {"NEXT_VECTOR_PLOT_DAY", R, W},
         {"NEXT_RESTART_DAY", R, 1}, {"NEXT_SCREEN_DAY", R, W}, {"NEXT_SPREADSHEET_DAY", R, W},
         {"NEXT_FLUX_OUTPUT_DAY", R, W}},
        {{"INFLOW_VOLUME_SUM", R, B}, {"OUTFLOW_VOLUME_SUM", R, B}, {"UP_HEAD_VOLUME_SUM", R, B},
         {"DOWN_HEAD_VOLUME_SUM", R, B}, {"PRECIP_VOLUME_SUM", R, B}, {"TRIB_VOLUME_SUM", R, B},
         {"DIST_TRIB_VOLUME_SUM", R, B}, {"WITHDRAWAL_VOLUME_SUM", R, B}, {"VOLEV", R, B},
         {"VOLSBR", R, B}, {"CMBRT", R, C * B}, {"VOLTR", R, W}, {"VOLSR", R, W}},
        {{"EVAP_HEAT_SUM", R, B}, {"PRECIP_HEAT_SUM", R, B}, {"TRIB_HEAT_SUM", R, B},
         {"DIST_TRIB_HEAT_SUM", R, B}, {"WITHDRAWAL_HEAT_SUM", R, B}, {"UP_HEAD_HEAT_SUM", R, B},
         {"DOWN_HEAD_HEAT_SUM", R, B}, {"INFLOW_HEAT_SUM", R, B}, {"OUTFLOW_HEAT_SUM", R, B},
         {"SURFACE_HEAT_SUM", R, B}, {"SOLAR_HEAT_SUM", R, B}, {"ICE_HEAT_SUM", R, B},
         {"ESBR", R, B}, {"ETBR", R, B}, {"BRANCH_HEAT_CONTENT", R, B}},
        {{"UP_HEAD_HEAT_STEP", R, Ly * B}, {"DOWN_HEAD_HEAT_STEP", R, Ly * B},
         {"UP_HEAD_MASS_STEP", R, Ly * C * B}, {"DOWN_HEAD_MASS_STEP", R, Ly * C * B},
         {"UP_HEAD_FLOW", R, Ly * B}, {"DOWN_HEAD_FLOW", R, Ly * B}},
        {{"Z", R, S}, {"SEGMENT_RESTART_REAL", R, S}, {"ELWS", R, S},
         {"SAVED_SURF_LOWER_SPACING", R, S}},
        {{"KT", I, W}, {"SEGMENT_SURFACE_LAYER", I, S}, {"SEGMENT_RESTART_INT", I, S},
         {"SAVED_SURFACE_CELL_AUX", R, S}},
        {{"SEGMENT_ICE_COVERED", L, S}, {"ICETH", R, S}},
        {{"HORIZONTAL_VELOCITY", R, LS}, {"VERTICAL_VELOCITY", R, LS},
         {"SAVED_HORIZ_VELOCITY", R, LS}, {"SAVED_VERT_VELOCITY", R, LS},
         {"VERTICAL_VISCOSITY", R, LS}, {"SAVED_HYDRO_FIELD_6", R, LS}},
        {{"T2", R, LS}, {"TEMPERATURE", R, LS}, {"CONSTITUENT_CONC_NEW", R, LS * C},
         {"CONSTITUENT_CONC", R, LS * C}, {"CONSTITUENT_CONC_OLD", R, LS * C},
         {"EPI_BIOMASS", R, LS * E}, {"SEDIMENT", R, LS}, {"KINETIC_FLUX_SUMS", R, LS * F},
         {"STEP_LIMIT_COUNT", R, LS}, {"CONSTITUENT_KIN_RATE", R, LS * C}},
        {{"OUTFLOW_FILE_DATE_INDEX", I, 1}, {"NEXT_OUTFLOW_FILE_DAY", R, 1},
         {"ICE_SEASON_SWITCH", L, 1}, {"MIN_ACTIVE_CELLS", I, 1}, {"MAX_ACTIVE_CELLS", I, 1},
         {"CELL_DENSITY", R, LS}, {"DEPTH_TO_LAYER_BOTTOM", R, LS},
         {"DEPTH_TO_LAYER_MIDDLE", R, LS}, {"SURFACE_CELL_AREA_OLD", R, S},
         {"SURFACE_FACE_AREA_OLD", R, S}, {"DO_PRESENT_SWITCH", R, LS},
         {"EPI_CONCENTRATION", R, LS * E}, {"KINETIC_FLUX", R, LS * F},
         {"DERIVED_VALUES", R, LS * D}, {"EPI_TEMP_MULT", R, 0}, {"EPI_RISE_FACTOR", R, 0},
         {"EPI_FALL_FACTOR", R, 0}, {"PIPE_LAST_FLOW", R, 0},
         {"PIPE_SOLVER_SAVE", R, 0}, {"PIPE_NODE_TABLE_1", R, 0}, {"PIPE_NODE_TABLE_2", R, 0},
         {"PIPE_NODE_TABLE_3", R, 0}, {"PIPE_NODE_TABLE_4", R, 0},
         {"PIPE_FIRST_SOLUTION", L, 0}, {"PIPE_RESTART_PROFILE", L, 0},
         {"PIPE_MAX_VELOCITY", R, 0},
         {"OUTPUT_FILE_LENGTH", R, 6 * W}, {"TIME_SERIES_FILE_LENGTH", R, 0},
         {"OUTFLOW_FILE_LENGTH", R, 0}},
    };
}

int code(std::size_t record, std::size_t item) {
    return 100 * static_cast<int>(record + 1) + static_cast<int>(item + 1);
}

// The golden file: each record from a new line, five values a line.
std::string golden_text(bool with_record_13) {
    const auto layout = file_layout();
    std::ostringstream t;
    for (std::size_t r = 0; r < layout.size(); ++r) {
        if (r == 12 && !with_record_13) break;
        int on_line = 0;
        for (std::size_t k = 0; k < layout[r].size(); ++k) {
            const Item& it = layout[r][k];
            for (int n = 0; n < it.count; ++n) {
                if (on_line == 5) {
                    t << "\n";
                    on_line = 0;
                }
                t << ' ';
                if (it.kind == I) t << code(r, k);
                if (it.kind == R) t << code(r, k) << ".5";
                if (it.kind == L) t << (code(r, k) % 2 ? 'T' : 'F');
                ++on_line;
            }
        }
        t << "\n";
    }
    return t.str();
}

template <typename T>
std::vector<double> values_of(const T& item) {
    if constexpr (std::is_arithmetic_v<T>) {
        return {static_cast<double>(item)};
    } else {
        std::vector<double> v;
        for (std::size_t k = 0; k < item.size(); ++k) v.push_back(static_cast<double>(item.data()[k]));
        return v;
    }
}

using Getter = std::function<std::vector<double>(const Model&, const RestartContinuation&)>;
#define M(x) {#x, [](const Model& m, const RestartContinuation&) { return values_of(m.x); }}
#define C(x) {#x, [](const Model&, const RestartContinuation& c) { return values_of(c.x); }}
// Every item by its name, reached directly (not through the list that reader and writer share).
const std::map<std::string, Getter>& items_by_name() {
    static const std::map<std::string, Getter> table = {
    M(NIT),
    M(NV),
    M(KMIN),
    M(IMIN),
    M(KLIM),
    M(ILIM),
    M(PROFILES_WRITTEN),
    M(TIMESTEP_WINDOW_INDEX),
    M(SNAPSHOT_DATE_INDEX),
    M(TIME_SERIES_DATE_INDEX),
    M(VECTOR_PLOT_DATE_INDEX),
    M(PROFILE_DATE_INDEX),
    M(CONTOUR_PLOT_DATE_INDEX),
    M(SPREADSHEET_DATE_INDEX),
    M(RESTART_DATE_INDEX),
    M(SCREEN_DATE_INDEX),
    M(FLUX_OUTPUT_DATE_INDEX),
    M(JDAY),
    M(YEAR),
    M(ELAPSED_SECONDS),
    M(FLUX_SUM_TIME),
    M(DLT),
    M(DLTAV),
    M(PREVIOUS_DLT),
    M(MINDLT),
    M(JDMIN),
    M(STABLE_DLT_LIMIT),
    M(NEXT_SNAPSHOT_DAY),
    M(NEXT_TIME_SERIES_DAY),
    M(NEXT_PROFILE_DAY),
    M(NEXT_CONTOUR_PLOT_DAY),
    M(NEXT_VECTOR_PLOT_DAY),
    M(NEXT_RESTART_DAY),
    M(NEXT_SCREEN_DAY),
    M(NEXT_SPREADSHEET_DAY),
    M(NEXT_FLUX_OUTPUT_DAY),
    M(INFLOW_VOLUME_SUM),
    M(OUTFLOW_VOLUME_SUM),
    M(UP_HEAD_VOLUME_SUM),
    M(DOWN_HEAD_VOLUME_SUM),
    M(PRECIP_VOLUME_SUM),
    M(TRIB_VOLUME_SUM),
    M(DIST_TRIB_VOLUME_SUM),
    M(WITHDRAWAL_VOLUME_SUM),
    M(VOLEV),
    M(VOLSBR),
    M(CMBRT),
    M(VOLTR),
    M(VOLSR),
    M(EVAP_HEAT_SUM),
    M(PRECIP_HEAT_SUM),
    M(TRIB_HEAT_SUM),
    M(DIST_TRIB_HEAT_SUM),
    M(WITHDRAWAL_HEAT_SUM),
    M(UP_HEAD_HEAT_SUM),
    M(DOWN_HEAD_HEAT_SUM),
    M(INFLOW_HEAT_SUM),
    M(OUTFLOW_HEAT_SUM),
    M(SURFACE_HEAT_SUM),
    M(SOLAR_HEAT_SUM),
    M(ICE_HEAT_SUM),
    M(ESBR),
    M(ETBR),
    M(BRANCH_HEAT_CONTENT),
    M(UP_HEAD_HEAT_STEP),
    M(DOWN_HEAD_HEAT_STEP),
    M(UP_HEAD_MASS_STEP),
    M(DOWN_HEAD_MASS_STEP),
    M(UP_HEAD_FLOW),
    M(DOWN_HEAD_FLOW),
    M(Z),
    M(SEGMENT_RESTART_REAL),
    M(ELWS),
    M(SAVED_SURF_LOWER_SPACING),
    M(KT),
    M(SEGMENT_SURFACE_LAYER),
    M(SEGMENT_RESTART_INT),
    M(SAVED_SURFACE_CELL_AUX),
    M(SEGMENT_ICE_COVERED),
    M(ICETH),
    M(HORIZONTAL_VELOCITY),
    M(VERTICAL_VELOCITY),
    M(SAVED_HORIZ_VELOCITY),
    M(SAVED_VERT_VELOCITY),
    M(VERTICAL_VISCOSITY),
    M(SAVED_HYDRO_FIELD_6),
    M(T2),
    M(TEMPERATURE),
    M(CONSTITUENT_CONC_NEW),
    M(CONSTITUENT_CONC),
    M(CONSTITUENT_CONC_OLD),
    M(EPI_BIOMASS),
    M(SEDIMENT),
    M(KINETIC_FLUX_SUMS),
    M(STEP_LIMIT_COUNT),
    M(CONSTITUENT_KIN_RATE),
    C(OUTFLOW_FILE_DATE_INDEX),
    C(NEXT_OUTFLOW_FILE_DAY),
    C(ICE_SEASON_SWITCH),
    C(MIN_ACTIVE_CELLS),
    C(MAX_ACTIVE_CELLS),
    C(CELL_DENSITY),
    C(DEPTH_TO_LAYER_BOTTOM),
    C(DEPTH_TO_LAYER_MIDDLE),
    C(SURFACE_CELL_AREA_OLD),
    C(SURFACE_FACE_AREA_OLD),
    C(DO_PRESENT_SWITCH),
    C(EPI_CONCENTRATION),
    C(KINETIC_FLUX),
    C(DERIVED_VALUES),
    C(EPI_TEMP_MULT),
    C(EPI_RISE_FACTOR),
    C(EPI_FALL_FACTOR),
    C(PIPE_LAST_FLOW),
    C(PIPE_SOLVER_SAVE),
    C(PIPE_NODE_TABLE_1),
    C(PIPE_NODE_TABLE_2),
    C(PIPE_NODE_TABLE_3),
    C(PIPE_NODE_TABLE_4),
    C(PIPE_FIRST_SOLUTION),
    C(PIPE_RESTART_PROFILE),
    C(PIPE_MAX_VELOCITY),
    C(OUTPUT_FILE_LENGTH),
    C(TIME_SERIES_FILE_LENGTH),
    C(OUTFLOW_FILE_LENGTH),
    };
    return table;
}
#undef M
#undef C

// The values each item holds, by record and item in the file's order.
std::vector<std::vector<std::vector<double>>> held(const Model& m,
                                                   const RestartContinuation& c) {
    std::vector<std::vector<std::vector<double>>> out;
    for (const auto& record : file_layout()) {
        out.emplace_back();
        for (const Item& it : record) out.back().push_back(items_by_name().at(it.name)(m, c));
    }
    return out;
}

TEST(RestartGolden, every_item_of_a_file_in_the_format_order_lands_in_its_own_place) {
    ScratchDir dir(ScratchDir::ChangeInto);
    dir.write("golden.opt", golden_text(true));
    auto m = small_model_restarting_from("golden.opt");
    UnitTable units;
    RestartContinuation c;
    read_restart_file(*m, units, &c);
    ASSERT_TRUE(c.present);

    const auto layout = file_layout();
    const auto got = held(*m, c);
    ASSERT_EQ(got.size(), layout.size());
    for (std::size_t r = 0; r < layout.size(); ++r) {
        ASSERT_EQ(got[r].size(), layout[r].size()) << "record " << r + 1;
        for (std::size_t k = 0; k < layout[r].size(); ++k) {
            const Item& it = layout[r][k];
            ASSERT_EQ(got[r][k].size(), static_cast<std::size_t>(it.count)) << it.name;
            const double want = it.kind == R   ? code(r, k) + 0.5
                                : it.kind == I ? code(r, k)
                                               : (code(r, k) % 2 ? 1.0 : 0.0);
            for (double v : got[r][k]) EXPECT_EQ(v, want) << "record " << r + 1 << " " << it.name;
        }
    }

    // The writer gives the same values in the same order: read back, its file holds the codes.
    write_restart_file(*m, units, "again.opt");
    auto back = small_model_restarting_from("again.opt");
    RestartContinuation cb;
    read_restart_file(*back, units, &cb);
    const auto again = held(*back, cb);
    for (std::size_t r = 0; r < 12; ++r) EXPECT_EQ(again[r], got[r]) << "record " << r + 1;
    // Record 13 of the writer holds the state it was written from (no output file is open).
    for (std::size_t k = 0; k + 3 < layout[12].size(); ++k)
        EXPECT_EQ(again[12][k].size(), got[12][k].size()) << layout[12][k].name;
    for (double v : again[12][26]) EXPECT_EQ(v, -1.0) << "no output file was open";
}

TEST(RestartGolden, a_file_of_the_twelve_records_alone_still_reads) {
    ScratchDir dir(ScratchDir::ChangeInto);
    dir.write("old.opt", golden_text(false));
    auto m = small_model_restarting_from("old.opt");
    UnitTable units;
    RestartContinuation c;
    c.present = true;
    read_restart_file(*m, units, &c);
    EXPECT_FALSE(c.present);
    EXPECT_EQ(m->NIT, 101);
    EXPECT_EQ(m->CONSTITUENT_KIN_RATE(3, 4, 15), 1210.5);
}

// A value the loop steps or divides with that is not above 0, or any real that is not a finite
// number, is refused with the record and the item; a DLT of 0 would make the run take steps of
// 0 s for ever, a NaN would spread through every later value.
TEST(RestartGolden, non_finite_values_and_step_lengths_not_above_zero_are_refused) {
    ScratchDir dir(ScratchDir::ChangeInto);
    struct Case {
        std::size_t record, item;  // 0-based, in the file's order
        const char* text;
        const char* field;
        const char* why;
    };
    const Case cases[] = {
        {2, 4, "0.", "DLT", "a time step must be above 0 s"},
        {2, 4, "-300.", "DLT", "a time step must be above 0 s"},
        {2, 5, "0", "DLTAV", "a time step must be above 0 s"},
        {2, 6, "0.0", "PREVIOUS_DLT", "a time step must be above 0 s"},
        {2, 7, "-1e-3", "MINDLT", "a time step must be above 0 s"},
        {2, 9, "0.", "STABLE_DLT_LIMIT", "a time step must be above 0 s"},
        {2, 4, "NaN", "DLT", "not a finite number"},
        {2, 0, "Infinity", "JDAY", "not a finite number"},
        {11, 0, "NaN", "T2(entry 1)", "not a finite number"},
        {7, 0, "-Inf", "Z(entry 1)", "not a finite number"},
        {12, 5, "nan", "CELL_DENSITY(entry 1)", "not a finite number"},
    };
    for (const Case& k : cases) {
        // The golden file with the first value of the item replaced.
        std::string text = golden_text(true);
        std::string value = " ";
        value += std::to_string(code(k.record, k.item));
        if (file_layout()[k.record][k.item].kind == R) value += ".5";
        const std::size_t at = text.find(value);
        ASSERT_NE(at, std::string::npos) << k.field;
        text.replace(at + 1, value.size() - 1, k.text);
        dir.write("bad.opt", text);
        auto m = small_model_restarting_from("bad.opt");
        UnitTable units;
        try {
            read_restart_file(*m, units);
            ADD_FAILURE() << k.field << " = " << k.text << " was accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(e.card(), "restart record " + std::to_string(k.record + 1)) << e.what();
            EXPECT_EQ(e.field(), k.field) << e.what();
            EXPECT_NE(std::string(e.what()).find(k.why), std::string::npos) << e.what();
        } catch (const IoError& e) {
            ADD_FAILURE() << k.field << " = " << k.text << ": " << e.what();
        }
    }
}

// A date index of the second record outside its list (two dates here) is refused once the file
// is read, with that record and the item's name, below the list and beyond it.
TEST(RestartGolden, date_indices_outside_their_lists_are_refused_with_the_second_record) {
    const struct {
        const char* field;
        int value;
    } cases[] = {
        {"TIMESTEP_WINDOW_INDEX", 0}, {"TIME_SERIES_DATE_INDEX", 3}, {"RESTART_DATE_INDEX", 0},
        {"RESTART_DATE_INDEX", 3},    {"SNAPSHOT_DATE_INDEX(1)", -1},
    };
    // Every list holds two dates, and the other restored items lie within their ranges.
    auto restored_model = [] {
        auto m = small_model_restarting_from("rso.opt");
        m->KLIM = m->ILIM = 1;
        m->KT(1) = 2;  // the one surface layer of three layers
        m->TIMESTEP_WINDOW_COUNT = m->TIME_SERIES_DATE_COUNT = m->RESTART_DATE_COUNT = 2;
        for (auto* a : {&m->SNAPSHOT_DATE_COUNT, &m->VECTOR_PLOT_DATE_COUNT, &m->PROFILE_DATE_COUNT,
                        &m->CONTOUR_PLOT_DATE_COUNT, &m->SPREADSHEET_DATE_COUNT, &m->SCREEN_DATE_COUNT,
                        &m->FLUX_OUTPUT_DATE_COUNT})
            a->fill(2);
        return m;
    };
    for (const auto& k : cases) {
        auto m = restored_model();
        int* scalar[] = {&m->TIMESTEP_WINDOW_INDEX, &m->TIME_SERIES_DATE_INDEX, &m->RESTART_DATE_INDEX};
        for (int* p : scalar) *p = 1;
        for (auto* a : {&m->SNAPSHOT_DATE_INDEX, &m->VECTOR_PLOT_DATE_INDEX, &m->PROFILE_DATE_INDEX,
                        &m->CONTOUR_PLOT_DATE_INDEX, &m->SPREADSHEET_DATE_INDEX, &m->SCREEN_DATE_INDEX,
                        &m->FLUX_OUTPUT_DATE_INDEX})
            a->fill(1);
        const std::string f = k.field;
        if (f == "TIMESTEP_WINDOW_INDEX") m->TIMESTEP_WINDOW_INDEX = k.value;
        if (f == "TIME_SERIES_DATE_INDEX") m->TIME_SERIES_DATE_INDEX = k.value;
        if (f == "RESTART_DATE_INDEX") m->RESTART_DATE_INDEX = k.value;
        if (f == "SNAPSHOT_DATE_INDEX(1)") m->SNAPSHOT_DATE_INDEX(1) = k.value;
        try {
            check_restored_indices(*m);
            ADD_FAILURE() << k.field << " = " << k.value << " was accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(e.card(), "restart record 2") << e.what();
            EXPECT_EQ(e.field(), k.field) << e.what();
            EXPECT_EQ(e.value(), std::to_string(k.value)) << e.what();
        }
    }
    // Indices within their lists pass.
    auto m = restored_model();
    m->TIMESTEP_WINDOW_INDEX = m->TIME_SERIES_DATE_INDEX = m->RESTART_DATE_INDEX = 2;
    for (auto* a : {&m->SNAPSHOT_DATE_INDEX, &m->VECTOR_PLOT_DATE_INDEX, &m->PROFILE_DATE_INDEX,
                    &m->CONTOUR_PLOT_DATE_INDEX, &m->SPREADSHEET_DATE_INDEX, &m->SCREEN_DATE_INDEX,
                    &m->FLUX_OUTPUT_DATE_INDEX})
        a->fill(2);
    EXPECT_NO_THROW(check_restored_indices(*m));
}

}  // namespace
}  // namespace kx
