// The run, water-body, branch and segment families of the state: extents follow the dimension
// counts (with the extra slot of every date list), allocation leaves everything zero or blank,
// and the constants hold their fixed values.
#include <gtest/gtest.h>

#include <memory>

#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {
namespace {

std::unique_ptr<Model> small_model(int max_dates) {
    auto m = std::make_unique<Model>();
    // The grid sizes 2, 3, 9 and 5 are all different, so an array with two of these dimensions
    // exchanged gives a wrong extent.
    m->WB_COUNT = 2;
    m->BRANCH_COUNT = 3;
    m->SEGMENT_COUNT = 9;
    m->LAYER_COUNT = 5;
    m->MAX_STRUCT_PER_BRANCH = 2;
    m->GENERIC_COUNT = 1;
    m->ALGAL_GROUP_COUNT = 2;
    // Zero groups on purpose: this separates the arrays sized by the group count, which become
    // empty, from those sized by the slot count, which keep one slot.
    m->EPIPHYTON_GROUP_COUNT = 0;
    m->MAX_DATE_ENTRIES = max_dates;
    m->allocate_state();
    return m;
}

TEST(StateFamilies, every_date_list_and_window_table_has_one_slot_past_its_capacity) {
    // A capacity of one date makes the extra slot visible as extent 2. The second extent of the
    // two-dimensional lists is the number of water bodies.
    auto m = small_model(1);
    for (const Array<double, 2>* a :
         {&m->SNAPSHOT_DATES, &m->SNAPSHOT_FREQ, &m->SCREEN_DATES, &m->PROFILE_DATES,
          &m->SPREADSHEET_DATES, &m->CONTOUR_PLOT_DATES, &m->VECTOR_PLOT_DATES,
          &m->FLUX_OUTPUT_DATES, &m->FLUX_OUTPUT_FREQ}) {
        EXPECT_EQ(a->extent(1), 2);
        EXPECT_EQ(a->extent(2), 2);
    }
    for (const Array<double, 1>* a :
         {&m->TIME_SERIES_DATES, &m->TIME_SERIES_FREQ, &m->OUTFLOW_FILE_DATES, &m->RESTART_DATES,
          &m->RESTART_FREQ, &m->WINDOW_START_DAY, &m->WINDOW_MAX_DLT, &m->WINDOW_DLT_FRACTION})
        EXPECT_EQ(a->extent(1), 2);
    // The outflow-file values are indexed by segment entry, not by date: no extra slot.
    EXPECT_EQ(m->OUTFLOW_FILE_FLOW.extent(1), 1);
}

TEST(StateFamilies, extents_keep_the_index_order_of_each_array) {
    auto m = small_model(3);
    const int C = m->CONSTITUENT_COUNT;
    // small_model never calls derive_counts, so 18 here also shows that allocate_state derives the
    // total itself. The cases below use C as an extent, hence the assertion that stops the test.
    ASSERT_EQ(C, 1 + 2 + 15);
    struct Case {
        const char* name;
        std::array<int, 3> got;
        std::array<int, 3> want;
    };
    // Brings two-dimensional arrays to the same three-number form as the others, with 1 as filler,
    // so that one table and one comparison serve both. The filler has to be repeated in the
    // expected value.
    auto e2 = [](const auto& a) { return std::array<int, 3>{a.extent(1), a.extent(2), 1}; };
    auto e3 = [](const auto& a) { return std::array<int, 3>{a.extent(1), a.extent(2), a.extent(3)}; };
    const Case cases[] = {
        {"CONSTITUENT_WB_WORD", e2(m->CONSTITUENT_WB_WORD), {C, 2, 1}},
        {"HYDRO_PRINT_ON", e2(m->HYDRO_PRINT_ON), {15, 2, 1}},
        {"SELECTED_FLUX_LIST", e2(m->SELECTED_FLUX_LIST), {79, 2, 1}},
        {"DERIVED_SELECTED", e2(m->DERIVED_SELECTED), {23, 2, 1}},
        {"EPIPHYTON_CALC_ON", e2(m->EPIPHYTON_CALC_ON), {2, 1, 1}},   // W x max(1, groups)
        {"INITIAL_EPIPHYTON", e2(m->INITIAL_EPIPHYTON), {2, 1, 1}},
        {"VERT_PROFILE_EPI", e3(m->VERT_PROFILE_EPI), {5, 2, 0}},     // L x W x groups
        {"VERT_PROFILE_CONC", e3(m->VERT_PROFILE_CONC), {5, C, 2}},
        {"OUTPUT_UNIT_TABLE", e2(m->OUTPUT_UNIT_TABLE), {2, 7, 1}},
        {"SNAPSHOT_SEGMENTS", e2(m->SNAPSHOT_SEGMENTS), {9, 2, 1}},
        {"FETCH_FROM_UPSTREAM", e2(m->FETCH_FROM_UPSTREAM), {9, 3, 1}},
        {"STRUCT_SINK_WORD", e2(m->STRUCT_SINK_WORD), {2, 3, 1}},
        {"UP_HEAD_MASS_STEP", e3(m->UP_HEAD_MASS_STEP), {5, C, 3}},
        {"CMBRT", e2(m->CMBRT), {C, 3, 1}},
        {"TOPO_SHADE_ANGLE", e2(m->TOPO_SHADE_ANGLE), {9, 18, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_EQ(m->TIME_SERIES_DEPTH.extent(1), 5 * 9);  // one entry per cell of the grid
    EXPECT_EQ(m->SHADE_SECTOR_DIRECTION.extent(1), 18);
    // Ten title lines and one more, whatever the grid size.
    EXPECT_EQ(m->TITLE.extent(1), 11);
}

TEST(StateFamilies, allocation_leaves_numbers_zero_and_words_blank) {
    auto m = small_model(3);
    for (const Array<double, 2>* a : {&m->SNAPSHOT_DATES, &m->PROFILE_DATES, &m->FLUX_OUTPUT_DATES})
        for (double v : *a) EXPECT_EQ(v, 0.0);
    for (double v : m->RESTART_DATES) EXPECT_EQ(v, 0.0);
    for (double v : m->UP_HEAD_CONC_PROFILE) EXPECT_EQ(v, 0.0);
    for (const Text<8>& w : m->CONSTITUENT_WB_WORD) EXPECT_TRUE(w.blank());
    for (const Text<72>& f : m->BATHYMETRY_FILE) EXPECT_TRUE(f.blank());
    for (std::uint8_t s : m->BRANCH_UP_HEAD_BC) EXPECT_EQ(s, 0);
}

TEST(StateFamilies, the_title_is_created_first_and_survives_the_allocation) {
    auto m = std::make_unique<Model>();
    // The title records come before the dimension records in the control file, so the title needs
    // its storage while the counts are still unknown. allocate_state must then leave it alone:
    // creating it again would lose the text.
    m->reserve_title();
    m->TITLE(1) = "a title";
    m->WB_COUNT = 1;
    m->LAYER_COUNT = 3;
    m->allocate_state();
    EXPECT_EQ(m->TITLE(1).trimmed(), "a title");
    EXPECT_EQ(m->TITLE.extent(1), 11);
}

TEST(StateFamilies, negative_counts_give_empty_arrays) {
    auto m = std::make_unique<Model>();
    // Negative sizes count as 0 instead of wrapping to a huge unsigned size. The extra date slot
    // does not rescue a list: -5 + 1 is still negative, so the list stays empty.
    m->WB_COUNT = -1;
    m->BRANCH_COUNT = -2;
    m->SEGMENT_COUNT = 4;
    m->LAYER_COUNT = -3;
    m->MAX_DATE_ENTRIES = -5;
    m->allocate_state();
    EXPECT_EQ(m->KT.size(), 0u);
    EXPECT_EQ(m->QIN.size(), 0u);
    EXPECT_EQ(m->SNAPSHOT_DATES.size(), 0u);
    EXPECT_EQ(m->TIME_SERIES_SEGMENT.size(), 0u);  // -3 layers x 4 segments is no point at all
    // The segment count is valid, and an array sized by it alone keeps its four elements although
    // the other dimensions are negative.
    EXPECT_EQ(m->ELWS.size(), 4u);
}

TEST(StateFamilies, fixed_constants) {
    // Exact comparison is intended: the constants are fixed literals, and a change in the last
    // digit would alter computed results.
    EXPECT_EQ(PI, 3.14159265359);
    EXPECT_NE(PI, 3.14159265358979323846);  // 12 significant digits, not the full value
    EXPECT_EQ(GRAVITY, 9.81);
    EXPECT_EQ(WATER_VOL_HEAT_CAPACITY, 4186000.0);
    // This is 1 / 86400, the seconds of a day.
    EXPECT_EQ(PER_DAY_TO_PER_SECOND, 1.1574074074074073e-05);
}

}  // namespace
}  // namespace kx
