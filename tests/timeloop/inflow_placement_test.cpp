#include "timeloop/inflow_placement.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "timeloop/structure_flows_fixture.hpp"

namespace kx {
namespace {

using test::Channel;

// One tributary into segment 8 (branch 2), whose column is stratified from 25 degrees at the
// surface (layer 2) to 15 degrees at the bottom (layer 7), 2 degrees per layer.
struct Tributary : Channel {
    Tributary() : Channel(counts()) {
        for (int K = 2; K <= test::CHANNEL_KB; ++K) set_temperature(K, 8, 25.0 - 2.0 * (K - 2));
        m.INFLOW_ITEMS_IN_USE = 1;
        m.INFLOW_ITEM_SEGMENT(1) = 8;
        m.INFLOW_ITEM_BRANCH(1) = 2;
        m.CURRENT_WB = 1;
        m.CURRENT_BRANCH = 2;
        m.CURRENT_SURFACE_LAYER = 2;
    }
    static test::SmallCounts counts() {
        test::SmallCounts c;
        c.tribs = 1;
        return c;
    }
    // Places an inflow of temperature T whose volume in the pass is `volume` [m3].
    void by_density(double T, double volume) {
        m.INFLOW_PLACE_DENSITY(1) = 1;
        m.TTR(1) = T;
        m.DLT = 100.0;
        m.QTR(1) = volume / m.DLT;
        place_branch_inflow_items(m);
    }
    std::vector<double> fractions() const {
        std::vector<double> f;
        for (int K = 2; K <= test::CHANNEL_KB; ++K) f.push_back(m.INFLOW_LAYER_FRACTION(K, 1));
        return f;
    }
    void expect_range_and_volume(int top, int bottom) const {
        EXPECT_EQ(m.INFLOW_ITEM_TOP_LAYER(1), top);
        EXPECT_EQ(m.INFLOW_ITEM_BOTTOM_LAYER(1), bottom);
        double sum = 0.0;
        for (int K = 1; K <= m.LAYER_COUNT; ++K) sum += m.INFLOW_LAYER_FRACTION(K, 1);
        EXPECT_NEAR(sum, 1.0, 1e-14);
        EXPECT_NEAR(segment_volume_source(8), m.QTR(1), 1e-12);
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            if (K < top || K > bottom) {
                EXPECT_DOUBLE_EQ(m.CELL_VOLUME_SOURCE(K, 8), 0.0) << K;
            }
        }
    }
};

TEST(InflowPlacement, DensityPlacesWarmWaterOnTopAndColdWaterAtDepth) {
    // Every full cell holds 1000 m3 and takes at most half of it.
    struct Case {
        double T, volume;
        int top, bottom;
        std::vector<double> fractions;  // layers 2..7
        const char* what;
    } cases[] = {
        {28.0, 60.0, 2, 2, {1, 0, 0, 0, 0, 0}, "warm: the surface layer"},
        {28.0,
         1200.0,
         2,
         4,
         {5.0 / 12, 5.0 / 12, 2.0 / 12, 0, 0, 0},
         "warm overflow continues downwards"},
        {20.0,
         60.0,
         5,
         5,
         {0, 0, 0, 1, 0, 0},
         "20 degrees: the first layer at least as dense (19)"},
        {20.0,
         1200.0,
         3,
         5,
         {0, 2.0 / 12, 5.0 / 12, 5.0 / 12, 0, 0},
         "matching layer, then upwards"},
        {10.0, 60.0, 7, 7, {0, 0, 0, 0, 0, 1}, "cold: the bottom layer"},
        {10.0,
         4000.0,
         2,
         7,
         {0.375, 0.125, 0.125, 0.125, 0.125, 0.125},
         "a full column: the remainder joins the surface layer"},
    };
    for (const Case& c : cases) {
        Tributary t;
        t.by_density(c.T, c.volume);
        const auto f = t.fractions();
        for (std::size_t n = 0; n < f.size(); ++n)
            EXPECT_NEAR(f[n], c.fractions[n], 1e-14) << c.what << n;
        t.expect_range_and_volume(c.top, c.bottom);
    }
}

TEST(InflowPlacement, SpecifiedRangeIsClampedToTheWaterColumn) {
    // Tops of layers 2..7 at 100, 99, ..., 95 m: the range runs from the first layer whose top is
    // at or below the upper elevation to the deepest whose top is at or above the lower one.
    struct Case {
        double top_elev, bottom_elev;
        int top, bottom;
        const char* what;
        int kb = test::CHANNEL_KB;  // bottom layer of the tributary's segment
    } cases[] = {
        {97.5, 95.5, 5, 6, "inside the column"},
        {110.0, 105.0, 2, 2, "above the water surface: the surface layer"},
        {80.0, 70.0, 7, 7, "below the bottom: the bottom layer"},
        {95.5, 97.5, 7, 7, "inverted: the single layer at the top of the range"},
        {97.5, 95.5, 5, 5, "reaching below a raised bottom: down to that bottom", 5},
        {80.0, 70.0, 4, 4, "wholly below a raised bottom: its bottom layer", 4},
    };
    for (const Case& c : cases) {
        Tributary t;
        t.m.SEGMENT_BOTTOM_LAYER(8) = c.kb;
        t.m.INFLOW_PLACE_SPECIFY(1) = 1;
        t.m.INFLOW_ITEM_TOP_ELEV(1) = c.top_elev;
        t.m.INFLOW_ITEM_BOT_ELEV(1) = c.bottom_elev;
        t.m.QTR(1) = 3.0;
        place_branch_inflow_items(t.m);
        for (int K = c.top; K <= c.bottom; ++K)
            EXPECT_NEAR(t.m.INFLOW_LAYER_FRACTION(K, 1), 1.0 / (c.bottom - c.top + 1), 1e-14)
                << c.what;
        t.expect_range_and_volume(c.top, c.bottom);
    }
}

TEST(InflowPlacement, WithoutAWordTheWholeColumnSharesByArea) {
    // The surface cell, half full, counts with its own area; an item whose segment lies above the
    // branch's first active segment enters that segment.
    Tributary t;
    t.m.Z(8) = 0.5;
    t.set_surface_cell(8);
    t.m.INFLOW_ITEM_SEGMENT(1) = 7;
    t.m.BRANCH_UP_SEGMENT(2) = 8;
    t.m.QTR(1) = 5.5;
    place_branch_inflow_items(t.m);
    EXPECT_NEAR(t.m.INFLOW_LAYER_FRACTION(2, 1), 5.0 / 55.0, 1e-14);
    for (int K = 3; K <= 7; ++K) EXPECT_NEAR(t.m.INFLOW_LAYER_FRACTION(K, 1), 10.0 / 55.0, 1e-14);
    t.expect_range_and_volume(2, 7);
    EXPECT_NEAR(t.m.CELL_VOLUME_SOURCE(2, 8), 0.5, 1e-12);

    // The junction lateral flow takes the item's magnitude in the same shares.
    t.m.QTR(1) = -5.5;
    inflow_junction_lateral_flow(t.m);
    EXPECT_NEAR(t.m.JUNCTION_LATERAL_FLOW(2, 8), 0.5, 1e-12);
    EXPECT_NEAR(t.m.JUNCTION_LATERAL_FLOW(7, 8), 1.0, 1e-12);
}

}  // namespace
}  // namespace kx
