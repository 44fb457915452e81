// Placement of the upstream inflow by density: the half-volume fill of the first segment.
#include "hydro/velocities.hpp"

#include <gtest/gtest.h>

#include "hydro/hydro_passes_fixture.hpp"
#include "timeloop/inflow_placement.hpp"

namespace kx::test {
namespace {

struct FillCase {
    const char* name;
    int start;      // first layer at least as dense as the inflow
    double volume;  // inflow volume of the step [m3]
    double f4, f5, f6;
    int top, bottom;
};

class HalfVolumeFill : public ::testing::TestWithParam<FillCase> {};

// Column 2 of a 10 m wide channel, 500 m long, bottom layer 6: the surface cell (KT = 4) holds
// 6500 m3, layers 5 and 6 hold 5000 m3 each; every layer takes at most half its volume.
TEST_P(HalfVolumeFill, shares_follow_the_half_volumes_of_the_column) {
    const FillCase c = GetParam();
    ChannelSpec s;
    s.width = [](int k, int) { return k <= 6 ? 10.0 : 0.0; };
    auto p = make_channel(s);
    Model& m = *p;
    ASSERT_EQ(m.KT(1), 4);
    ASSERT_NEAR(m.SURFACE_CELL_VOLUME(2), 6500.0, 1e-9);
    const FillRange r = fill_by_half_volumes(m, 2, c.start, 4, c.volume, m.UP_INFLOW_FRACTION, 1);
    EXPECT_NEAR(m.UP_INFLOW_FRACTION(4, 1), c.f4, 1e-14);
    EXPECT_NEAR(m.UP_INFLOW_FRACTION(5, 1), c.f5, 1e-14);
    EXPECT_NEAR(m.UP_INFLOW_FRACTION(6, 1), c.f6, 1e-14);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.bottom, c.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Inflows, HalfVolumeFill,
    ::testing::Values(
        // Lighter than the surface: half the surface cell, then downwards.
        FillCase{"light_overflows_downwards", 4, 8000.0, 0.40625, 0.3125, 0.28125, 4, 6},
        // Denser than every layer: from the bottom up to the surface, the rest to the surface.
        FillCase{"dense_climbs_and_the_rest_joins_the_surface", 6, 20000.0, 0.75, 0.125, 0.125, 4,
                 6},
        // A small inflow stays in its layer; no flow at all puts the whole share there.
        FillCase{"small_stays_in_its_layer", 5, 1000.0, 0.0, 1.0, 0.0, 5, 5},
        FillCase{"no_flow", 5, 0.0, 0.0, 1.0, 0.0, 5, 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kx::test
