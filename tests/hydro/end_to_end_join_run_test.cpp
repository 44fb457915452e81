// A river flowing into a lake through an end-to-end join, with a flood passing through the joint,
// everything at one temperature: once as two water bodies whose layers do not line up, once as
// two branches of one water body whose columns reach different bottom layers. The water that
// leaves the river through its last face is the water that enters the lake, so the storage of
// the whole system changes by the external inflow minus the outflow alone, and water of 12 C
// entering water of 12 C leaves every cell at 12 C.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/run_simulation.hpp"
#include "state/model.hpp"
#include "support/deck_builder.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

constexpr double TEMP = 12.0;         // of the initial water, the inflow and the sediment [C]
constexpr double SURFACE = 111.2;     // initial water surface of every segment [m]
constexpr double RIVER_WIDTH = 20.0;  // [m]
constexpr double LAKE_WIDTH = 200.0;  // [m]

struct Joint {
    const char* name;
    bool two_water_bodies;
    int lake_head_bottom;  // bottom layer of the lake's first segment
};
void PrintTo(const Joint& c, std::ostream* os) {
    *os << c.name;
}

// River: branch 1, segments 2-6, 20 m wide, its bed near 102 m. Lake: branch 2, segments 9-14,
// 200 m wide, bottom at 97 m (layer 11), drained by an outlet of 5 m3/s; its first segment ends
// in layer `lake_head_bottom`: below the river's bed, or on a sill above it. The river takes
// 5 m3/s, rising to 20 m3/s at day 100.75 and back to 5 m3/s at day 101.25. As two water bodies
// the river has 1 m layers (bed at 102 m, layer 11) and the lake 1.5 m layers (the layer faces
// meet only at 112 m); as one water body both have the lake's 1.5 m layers, the river's bed at
// 101.5 m (layer 8).
Deck river_into_lake(const Joint& c) {
    Deck d;
    d.layer_count = 12;
    d.start_day = 100.0;
    d.end_day = 102.0;
    d.branches.resize(2);
    Branch& river = d.branches[0];
    river.up_segment = 2;
    river.down_segment = 6;
    river.down_join = 9;
    river.inflow = {
        {100.0, {5.0}}, {100.25, {5.0}}, {100.75, {20.0}}, {101.25, {5.0}}, {200.0, {5.0}}};
    river.inflow_temp = {{100.0, {TEMP}}, {200.0, {TEMP}}};
    Branch& lake = d.branches[1];
    lake.up_segment = 9;
    lake.down_segment = 14;
    lake.up_join = 6;
    lake.outlets = {{ON, 2, 11, "    LINE", 100.0, 10.0}};
    lake.outflow = {{100.0, {5.0}}, {200.0, {5.0}}};

    if (c.two_water_bodies) {
        d.water_bodies.resize(2);
        d.water_bodies[0].first_branch = d.water_bodies[0].last_branch = 1;
        d.water_bodies[0].downstream_branch = 1;
        d.water_bodies[0].bottom_elevation = 102.0;
        d.water_bodies[1].first_branch = d.water_bodies[1].last_branch = 2;
        d.water_bodies[1].downstream_branch = 2;
        d.water_bodies[1].bottom_elevation = 97.0;
        d.water_bodies[1].layer_thickness = std::vector<double>(12, 1.5);
    } else {
        d.water_bodies[0].first_branch = 1;
        d.water_bodies[0].last_branch = 2;
        d.water_bodies[0].downstream_branch = 2;
        d.water_bodies[0].bottom_elevation = 97.0;
        d.water_bodies[0].layer_thickness = std::vector<double>(12, 1.5);
    }
    for (WaterBody& w : d.water_bodies) {
        w.initial_temp = TEMP;
        w.heat_exchange = OFF;
        w.sed_heat_exch_coef = 0.0;
        w.sed_temp = TEMP;
        w.met = {{100.0, {TEMP, TEMP, 0.0, 0.0, 0.0}}, {200.0, {TEMP, TEMP, 0.0, 0.0, 0.0}}};
        w.volume_balance = ON;
        w.energy_balance = ON;
    }

    const int river_bottom = c.two_water_bodies ? 11 : 8;
    d.segments.resize(15);
    for (int i = 1; i <= 15; ++i) {
        SegmentGeometry& g = d.segments[static_cast<std::size_t>(i - 1)];
        g.elws = SURFACE;
        std::vector<double> w(12, 0.0);
        if (i >= 2 && i <= 6)
            for (int k = 2; k <= river_bottom; ++k)
                w[static_cast<std::size_t>(k - 1)] = RIVER_WIDTH;
        const int lake_bottom = i == 9 ? c.lake_head_bottom : 11;
        if (i >= 9 && i <= 14)
            for (int k = 2; k <= lake_bottom; ++k) w[static_cast<std::size_t>(k - 1)] = LAKE_WIDTH;
        g.widths = w;
    }
    return d;
}

// Volume of the branch segments of the deck below the initial surface [m3].
double initial_storage(const Deck& d, const Joint& c) {
    double v = 0.0;
    for (std::size_t b = 0; b < d.branches.size(); ++b) {
        const std::size_t wb = c.two_water_bodies ? b : 0;
        const std::vector<double> h = d.layer_thickness(wb);
        for (int i = d.branches[b].up_segment; i <= d.branches[b].down_segment; ++i) {
            const std::vector<double> w = d.widths(i);
            double bottom = d.water_bodies[wb].bottom_elevation;  // of layer k [m]
            for (int k = d.layer_count - 1; k >= 2; --k) {
                const double top = bottom + h[static_cast<std::size_t>(k - 1)];
                const double wet = std::min(top, SURFACE) - bottom;
                if (wet > 0) v += w[static_cast<std::size_t>(k - 1)] * wet * 1000.0;
                bottom = top;
            }
        }
    }
    return v;
}

// Volume of every cell of every branch [m3].
double storage(const Model& m) {
    double v = 0.0;
    for (int w = 1; w <= m.WB_COUNT; ++w) {
        const int KT = m.KT(w);
        for (int b = m.WB_FIRST_BRANCH(w); b <= m.WB_LAST_BRANCH(w); ++b)
            for (int i = m.BRANCH_UP_SEGMENT(b); i <= m.BRANCH_DOWN_SEGMENT(b); ++i) {
                double a = m.SURFACE_CELL_AREA_NEW(i);
                for (int k = KT + 1; k <= m.SEGMENT_BOTTOM_LAYER(i); ++k) a += m.CELL_AREA(k, i);
                v += a * m.SEGMENT_LENGTH(i);
            }
    }
    return v;
}

class RiverIntoLake : public ::testing::TestWithParam<Joint> {};

// Round-off of a step is about 1e-16 of the flows and volumes it moves; over some 600 steps it
// stays orders of magnitude below 1e-9 of the storage (about 1.9e7 m3; a closed balance misses
// by about 1e-8 m3), while a joint that loses water misses by hundreds of cubic metres (1e-5).
// The same holds for the temperature: round-off leaves it within about 1e-12 of 12 C, a volume
// that does not match the face flows moves the lake's last segment by hundredths of a degree or
// more.
TEST_P(RiverIntoLake, passes_the_flood_through_the_joint_without_loss_or_warming) {
    const Joint c = GetParam();
    ScratchDir dir(ScratchDir::ChangeInto);
    const Deck deck = river_into_lake(c);
    deck.write(dir.path());
    auto model = std::make_unique<Model>();
    run_simulation(*model);
    const Model& m = *model;
    ASSERT_TRUE(m.END_OF_RUN);
    ASSERT_EQ(m.WB_COUNT, c.two_water_bodies ? 2 : 1);
    ASSERT_TRUE(m.BRANCH_UP_MUTUAL_JOIN(2));

    // The flood passed: more water entered than left, and the lake rose.
    const double inflow = m.INFLOW_VOLUME_SUM(1);     // through the river's upstream end [m3]
    const double outflow = -m.OUTFLOW_VOLUME_SUM(2);  // through the lake's outlet [m3]
    const double v0 = initial_storage(deck, c);
    EXPECT_GT(inflow - outflow, 5.0e5);
    const double v = storage(m);
    EXPECT_NEAR(v, v0 + inflow - outflow, 1e-9 * v)
        << "storage " << v << " expected " << v0 + inflow - outflow;

    double worst = 0.0;
    int worst_k = 0, worst_i = 0;
    for (int w = 1; w <= m.WB_COUNT; ++w)
        for (int b = m.WB_FIRST_BRANCH(w); b <= m.WB_LAST_BRANCH(w); ++b)
            for (int i = m.BRANCH_UP_SEGMENT(b); i <= m.BRANCH_DOWN_SEGMENT(b); ++i)
                for (int k = m.KT(w); k <= m.SEGMENT_BOTTOM_LAYER(i); ++k) {
                    const double e = std::fabs(m.T2(k, i) - TEMP);
                    if (!(e <= worst)) {
                        worst = e;
                        worst_k = k;
                        worst_i = i;
                    }
                }
    EXPECT_LT(worst, 1e-9) << "cell " << worst_k << "," << worst_i << " at "
                           << m.T2(worst_k, worst_i) << " C";
}

INSTANTIATE_TEST_SUITE_P(AcrossAndWithin, RiverIntoLake,
                         ::testing::Values(Joint{"two_water_bodies", true, 11},
                                           Joint{"two_water_bodies_sill", true, 5},
                                           Joint{"one_water_body", false, 11},
                                           Joint{"one_water_body_sill", false, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kx::test
