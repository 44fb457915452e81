// Grid geometry: the flat worked grid checked value by value against a computation by hand, the
// surface-layer table, sloped branches, internal heads against the same and another water body,
// dry columns and bounded searches, and the volume of the grid against the bathymetry.
#include "init/grid_geometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/io_error.hpp"
#include "init/grid_geometry_fixture.hpp"

namespace kx {
namespace {

using test::make_grid_model;
using test::make_worked_grid;
using test::set_widths;

constexpr double kTol = 1e-9;  // every value is a short sum of exact decimals

// The flat worked grid: layer tops 107, 106, 105, 104, 102, 100; surface at 105.4 in every
// segment, so KF = 3 (top of layer 3 at 105 is the first at or below it), Z = 105 - 105.4 =
// -0.4, surface layer 2 and KT = 3; -0.4 is not below -0.8 x H(2) so KT stays.
TEST(GridGeometry, flat_worked_grid_matches_the_hand_computation) {
    auto p = make_worked_grid();
    Model& m = *p;
    compute_grid_geometry(m);

    const double EL[] = {107, 106, 105, 104, 102, 100};
    for (int i = 1; i <= 5; ++i)
        for (int k = 1; k <= 6; ++k)
            EXPECT_NEAR(m.LAYER_TOP_ELEVATION(k, i), EL[k - 1], kTol) << k << "," << i;

    // Surface
    EXPECT_EQ(m.KT(1), 3);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NEAR(m.Z(i), -0.4, kTol);
        EXPECT_EQ(m.SEGMENT_SURFACE_LAYER(i), 2);
    }
    EXPECT_NEAR(m.WB_MAX_DEVIATION(1), -0.4, kTol);
    EXPECT_EQ(m.WB_MAX_DEV_SEGMENT(1), 1) << "equal deviations keep the first segment, a boundary";
    EXPECT_NEAR(m.ELKT(1), 105.4, kTol);
    EXPECT_DOUBLE_EQ(m.MIN_LAYER_HEIGHT, 1.0);
    EXPECT_DOUBLE_EQ(m.MAX_LAYER_HEIGHT, 2.0);
    EXPECT_DOUBLE_EQ(m.MAX_LAYER_THICKNESS_SQ, 4.0);

    // Bottom layers, first active segment, faces and distances
    const int KB[] = {4, 4, 5, 5, 5};
    const int IBL[] = {4, 4, 5, 5, 5};
    const double SCD[] = {1000, 1100, 1300, 1400, 1400};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(i), KB[i - 1]) << i;
        EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(i), IBL[i - 1]) << i;
        EXPECT_NEAR(m.SEGMENT_CENTRE_DISTANCE(i), SCD[i - 1], kTol) << i;
    }
    EXPECT_EQ(m.SEGMENT_START_BOTTOM(1), 4);
    EXPECT_EQ(m.SPREADSHEET_MAX_LAYER(1), 5);
    EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
    EXPECT_DOUBLE_EQ(m.MIN_SEGMENT_LENGTH, 1000);
    EXPECT_DOUBLE_EQ(m.MAX_SEGMENT_LENGTH, 1400);

    // Widths: below-bottom fills repeat the bottom width; the boundary copies its neighbour up to
    // layer 5, and its layer 6 keeps its own (zero) fill.
    const double B1[] = {10, 10, 8, 6, 6, 0};
    const double B2[] = {10, 10, 8, 6, 6, 6};
    for (int k = 1; k <= 6; ++k) {
        EXPECT_DOUBLE_EQ(m.CELL_WIDTH(k, 1), B1[k - 1]) << k;
        EXPECT_DOUBLE_EQ(m.CELL_WIDTH(k, 2), B2[k - 1]) << k;
    }
    EXPECT_DOUBLE_EQ(m.CELL_WIDTH(6, 3), 4);
    EXPECT_DOUBLE_EQ(m.CELL_WIDTH(6, 4), 4);

    // Areas of segment 2: B x H, and layer 6 repeats layer 5
    const double A2[] = {10, 10, 8, 12, 12, 12};
    for (int k = 1; k <= 6; ++k) EXPECT_DOUBLE_EQ(m.CELL_AREA(k, 2), A2[k - 1]) << k;

    // Surface cell: thickness 1 + 0.4; area 0.4 x B(2) + A(3)
    const double AS[] = {12, 12, 14.8};
    for (int i = 2; i <= 4; ++i) {
        EXPECT_NEAR(m.SURFACE_THICKNESS_OLD(i), 1.4, kTol);
        EXPECT_NEAR(m.SURFACE_THICKNESS_NEW(i), 1.4, kTol);
        EXPECT_NEAR(m.SURFACE_CELL_AREA_OLD(i), AS[i - 2], kTol) << i;
        EXPECT_NEAR(m.SURFACE_CELL_AREA_NEW(i), AS[i - 2], kTol) << i;
        EXPECT_NEAR(m.SURFACE_LOWER_SPACING(i), 1.7, kTol);
    }
    EXPECT_NEAR(m.SURFACE_CELL_AUX(2), 12.0 / 1.4, kTol);
    EXPECT_NEAR(m.SURFACE_FACE_AREA_OLD(3), 13.4, kTol);
    EXPECT_NEAR(m.SURFACE_FACE_AREA_NEW(3), 13.4, kTol);
    EXPECT_NEAR(m.SURFACE_FACE_THICKNESS(3), 1.4, kTol);
    EXPECT_DOUBLE_EQ(m.INTERFACE_WIDTH(5, 2), 5);
    EXPECT_DOUBLE_EQ(m.INTERFACE_AREA(5, 2), 0.5 * (12 + 8));
    // The last boundary's face takes its own values
    EXPECT_DOUBLE_EQ(m.INTERFACE_WIDTH(5, 5), m.CELL_WIDTH(5, 5));
    EXPECT_NEAR(m.SURFACE_FACE_AREA_OLD(5), m.SURFACE_CELL_AREA_OLD(5), kTol);
    EXPECT_DOUBLE_EQ(m.LAYER_INTERFACE_SPACING(3, 1), 1.5);

    // Volumes and depths
    const double VS[] = {12000, 14400, 20720};
    for (int i = 2; i <= 4; ++i) EXPECT_NEAR(m.SURFACE_CELL_VOLUME(i), VS[i - 2], 1e-6) << i;
    EXPECT_DOUBLE_EQ(m.CELL_VOLUME(4, 2), 12000);
    EXPECT_DOUBLE_EQ(m.SURFACE_CELL_VOLUME(1), 0) << "no upstream head: no volume at the boundary";
    const double DM[] = {0.7, 2.4, 4.4, 6.4};
    const double DB[] = {1.4, 3.4, 5.4, 7.4};
    for (int k = 3; k <= 6; ++k) {
        EXPECT_NEAR(m.DEPTH_TO_LAYER_MIDDLE(k, 2), DM[k - 3], kTol) << k;
        EXPECT_NEAR(m.DEPTH_TO_LAYER_BOTTOM(k, 2), DB[k - 3], kTol) << k;
    }

    // Counts, fetches, factors
    EXPECT_EQ(m.MAX_ACTIVE_CELLS, 8);
    EXPECT_EQ(m.MIN_ACTIVE_CELLS, 8);
    const double FU[] = {1000, 2200, 3600};
    const double FD[] = {3600, 2600, 1400};
    for (int i = 2; i <= 4; ++i) {
        EXPECT_DOUBLE_EQ(m.FETCH_FROM_UPSTREAM(i, 1), FU[i - 2]);
        EXPECT_DOUBLE_EQ(m.FETCH_FROM_DOWNSTREAM(i, 1), FD[i - 2]);
    }
    EXPECT_DOUBLE_EQ(m.FETCH_FROM_UPSTREAM(1, 1), 0);
    EXPECT_DOUBLE_EQ(m.FETCH_FROM_DOWNSTREAM(5, 1), 0);
    EXPECT_NEAR(m.PRESSURE_GRADIENT_FACTOR(2), 4.5454545454545e-7, 1e-18);
    EXPECT_DOUBLE_EQ(m.PRESSURE_GRADIENT_FACTOR(1), 0) << "no upstream head";
    EXPECT_EQ(m.CURRENT_WB, 2);
}

// The width of a cell's lower face is the mean of the widths of the cell and the one below; the
// grid's top layer repeats layer 2 and the layers below a flat column's bottom repeat its bottom
// width, so the bottom cell's lower face is as wide as the cell.
TEST(GridGeometry, cell_bottom_widths_of_the_flat_worked_grid) {
    auto p = make_worked_grid();
    Model& m = *p;
    compute_grid_geometry(m);
    const double segment2[] = {10, 9, 7, 6, 6};   // widths 10 10 8 6 | 6 6
    const double segment4[] = {12, 11, 9, 6, 4};  // widths 12 12 10 8 4 | 4
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(m.CELL_BOTTOM_WIDTH(k, 2), segment2[k - 1], kTol) << k;
        EXPECT_NEAR(m.CELL_BOTTOM_WIDTH(k, 4), segment4[k - 1], kTol) << k;
    }
}

TEST(GridGeometry, too_few_layers_move_the_first_active_segment) {
    auto p = make_worked_grid();
    Model& m = *p;
    m.BRANCH_MIN_LAYERS(1) = 3;
    m.BRANCH_UP_EXTERNAL_HEAD(1) = 1;
    m.BRANCH_UP_HEAD_BC(1) = 1;
    compute_grid_geometry(m);
    EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 3) << "segment 2 has 2 active layers, 3 needed";
    EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(2), 5) << "the external head copies CUS into CUS-1";
    EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(1), 4) << "the given boundary keeps its copy";
    EXPECT_EQ(m.MAX_ACTIVE_CELLS, 6);
    // With an upstream head the boundary gets a volume and a pressure-gradient factor
    EXPECT_NEAR(m.SURFACE_CELL_VOLUME(1), 1000 * m.SURFACE_CELL_AREA_OLD(1), 1e-6);
    EXPECT_NEAR(m.PRESSURE_GRADIENT_FACTOR(1), 0.5 / (1100 * 1000.0), 1e-18);
}

// Surface at 105.4, 105.9, 105.0 and 105.9 with a vertical profile on the worked grid; 106.9
// pins the case where the surface layer cannot move above 2; 105.3 and 106.1 on a grid of
// layers 1.1 .. 1.7 m over 100 m (tops 108.7, 107.5, 106.2, 104.8, 103.3, 101.7).
struct SurfaceCase {
    double elws;
    bool vertical_profile;
    int KT;
    double Z;
    int SSL;
    double thickness;
};

TEST(GridGeometry, surface_layer_table) {
    const SurfaceCase cases[] = {
        {105.4, false, 3, -0.4, 2, 1.4},
        {105.9, false, 2, 0.1, 2, 0.9},   // -0.9 < -0.8: KT moves up to 2 and Z gains H(2)
        {105.0, false, 3, 0.0, 2, 1.0},   // a top exactly at the surface stops the search
        {105.9, true, 3, -0.9, 2, 1.9},   // a vertical profile keeps KT
        {106.9, false, 2, -0.9, 2, 1.9},  // KT is 2 already: nothing moves, no water is lost
    };
    for (const auto& c : cases) {
        auto p = make_worked_grid(c.elws);
        Model& m = *p;
        m.VERT_PROFILE_USED(1) = c.vertical_profile;
        compute_grid_geometry(m);
        EXPECT_EQ(m.KT(1), c.KT) << c.elws;
        EXPECT_NEAR(m.Z(3), c.Z, kTol) << c.elws;
        EXPECT_EQ(m.SEGMENT_SURFACE_LAYER(3), c.SSL) << c.elws;
        EXPECT_NEAR(m.SURFACE_THICKNESS_OLD(3), c.thickness, kTol) << c.elws;
        EXPECT_NEAR(m.ELKT(1), c.elws, kTol) << c.elws;
    }
}

TEST(GridGeometry, deviations_are_referred_to_the_deepest_surface_layer) {
    test::GridCounts counts;
    counts.layers = 8;
    auto p = make_grid_model(counts);
    Model& m = *p;
    m.WB_FIRST_BRANCH(1) = m.WB_LAST_BRANCH(1) = m.WB_DOWNSTREAM_BRANCH(1) = 1;
    m.WB_BOTTOM_ELEVATION(1) = 100;
    m.BRANCH_INPUT_UP_SEGMENT(1) = 2;
    m.BRANCH_DOWN_SEGMENT(1) = 4;
    for (int k = 1; k <= 8; ++k) m.LAYER_THICKNESS(k, 1) = 1.0 + 0.1 * k;
    for (int i = 2; i <= 4; ++i) set_widths(m, i, {0, 5, 5, 5, 5, 5, 5, 0});
    for (int i = 1; i <= 5; ++i) m.SEGMENT_LENGTH(i) = 100;
    for (int i = 1; i <= 5; ++i) m.ELWS(i) = 105.3;
    m.ELWS(4) = 104.0;  // KF = 6 there, so KT = 6
    compute_grid_geometry(m);
    EXPECT_NEAR(m.LAYER_TOP_ELEVATION(7, 3), 101.7, kTol);
    EXPECT_NEAR(m.LAYER_TOP_ELEVATION(6, 3), 103.3, kTol);
    EXPECT_EQ(m.KT(1), 6);
    EXPECT_EQ(m.SEGMENT_SURFACE_LAYER(3), 4);
    EXPECT_NEAR(m.Z(3), -2.0, kTol) << "105.3 lies 2.0 m above the top of layer 6";
    EXPECT_NEAR(m.SURFACE_THICKNESS_OLD(3), 3.6, kTol);
    // Surface cell: 0.5 m of layer 4 plus layers 5 and 6, mean width over 3.6 m
    EXPECT_NEAR(m.SURFACE_CELL_AREA_OLD(3), 5 * 0.5 + 5 * 1.5 + 5 * 1.6, kTol);
    EXPECT_NEAR(m.SURFACE_CELL_AUX(3), 5.0, kTol);

    auto q = make_grid_model(counts);
    Model& n = *q;
    n.WB_FIRST_BRANCH(1) = n.WB_LAST_BRANCH(1) = n.WB_DOWNSTREAM_BRANCH(1) = 1;
    n.WB_BOTTOM_ELEVATION(1) = 100;
    n.BRANCH_INPUT_UP_SEGMENT(1) = 2;
    n.BRANCH_DOWN_SEGMENT(1) = 4;
    for (int k = 1; k <= 8; ++k) n.LAYER_THICKNESS(k, 1) = 1.0 + 0.1 * k;
    for (int i = 2; i <= 4; ++i) set_widths(n, i, {0, 5, 5, 5, 5, 5, 5, 0});
    for (int i = 1; i <= 5; ++i) n.SEGMENT_LENGTH(i) = 100, n.ELWS(i) = 106.1;
    compute_grid_geometry(n);
    EXPECT_EQ(n.KT(1), 4) << "-1.3 < -0.8 x 1.4: the surface layer moves up";
    EXPECT_NEAR(n.Z(3), 0.1, kTol);
}

TEST(GridGeometry, restart_keeps_the_surface_of_the_restart_file) {
    auto p = make_worked_grid();
    Model& m = *p;
    m.RESTART_IN_ON = true;
    m.KT(1) = 3;
    for (int i = 1; i <= 5; ++i) m.Z(i) = -0.25, m.SEGMENT_SURFACE_LAYER(i) = 2;
    compute_grid_geometry(m);
    EXPECT_EQ(m.KT(1), 3);
    EXPECT_DOUBLE_EQ(m.Z(3), -0.25);
    EXPECT_DOUBLE_EQ(m.WB_MAX_DEVIATION(1), -1000);
    EXPECT_NEAR(m.ELKT(1), 105.25, kTol) << "ELKT is computed anew from the restored Z";
    EXPECT_NEAR(m.SURFACE_THICKNESS_OLD(3), 1.25, kTol);
}

// Slope 0.01 on the worked grid: the bottom line rises upstream from the reference boundary by
// half the sum of each pair of lengths times the sine; layers are H x cosine thick.
TEST(GridGeometry, sloped_branch_walks_its_bottom_upstream) {
    auto p = make_worked_grid();
    Model& m = *p;
    const double angle = std::atan(0.01);
    const double SINA = std::sin(angle), COSA = std::cos(angle);
    m.WB_ZERO_SLOPE(1) = 0;
    m.BRANCH_SLOPE(1) = 0.01;
    m.BRANCH_SLOPE_SINE(1) = SINA;
    m.BRANCH_SLOPE_COSINE(1) = COSA;
    m.BRANCH_UP_HEAD_BC(1) = 1;  // the upstream boundary is extrapolated
    compute_grid_geometry(m);
    auto& EL = m.LAYER_TOP_ELEVATION;
    EXPECT_NEAR(EL(6, 5), 100, kTol);
    EXPECT_NEAR(EL(6, 4), 100, kTol);
    EXPECT_NEAR(EL(6, 3), 100 + 1300 * SINA, kTol);
    EXPECT_NEAR(EL(6, 2), 100 + 2400 * SINA, kTol);
    EXPECT_NEAR(EL(5, 2), EL(6, 2) + 2 * COSA, kTol);
    EXPECT_NEAR(EL(3, 1), EL(3, 2) + SINA * 1000, kTol) << "head boundary: extrapolated";
    EXPECT_NEAR(EL(3, 5), EL(3, 4), kTol) << "flow boundary: copied";
    EXPECT_DOUBLE_EQ(m.CELL_WIDTH(5, 2), 0.01) << "below the bottom of a sloped branch";
    EXPECT_DOUBLE_EQ(m.CELL_WIDTH(6, 3), 0.01);
    // The deviation is measured along the branch normal
    EXPECT_NEAR(m.Z(4), (EL(m.KT(1), 4) - 105.4) / COSA, kTol);
}

// One water body of ten segments with two branches, A (segments 2..a_down) and B (segments
// 7..9), whose slope is not zero; the slopes, junctions, layers and cells are the caller's.
std::unique_ptr<Model> two_branches(int a_down) {
    test::GridCounts counts;
    counts.branches = 2;
    counts.segments = 10;
    auto p = make_grid_model(counts);
    Model& m = *p;
    m.WB_FIRST_BRANCH(1) = 1;
    m.WB_LAST_BRANCH(1) = 2;
    m.WB_ZERO_SLOPE(1) = 0;
    m.BRANCH_INPUT_UP_SEGMENT(1) = 2;  // A
    m.BRANCH_DOWN_SEGMENT(1) = a_down;
    m.BRANCH_INPUT_UP_SEGMENT(2) = 7;  // B
    m.BRANCH_DOWN_SEGMENT(2) = 9;
    return p;
}

// One sloped water body of two branches, A (segments 2..a_down) and B (segments 7..9), with
// slope sines sine_a and sine_b; bottom at 50 m, six layers 2 m thick, every surface at 58 m,
// cells 10 m wide in layers 2..5 of segments 2..9. The junction and the lengths are the test's.
std::unique_ptr<Model> two_sloped_branches(int a_down, double sine_a, double sine_b) {
    auto p = two_branches(a_down);
    Model& m = *p;
    m.WB_BOTTOM_ELEVATION(1) = 50;
    const double sine[] = {0.0, sine_a, sine_b};
    for (int b = 1; b <= 2; ++b) {
        m.BRANCH_SLOPE(b) = sine[b];
        m.BRANCH_SLOPE_SINE(b) = sine[b];
        m.BRANCH_SLOPE_COSINE(b) = std::sqrt(1 - sine[b] * sine[b]);
    }
    for (int k = 1; k <= 6; ++k) m.LAYER_THICKNESS(k, 1) = 2;
    for (int i = 1; i <= 10; ++i) m.ELWS(i) = 58;
    for (int i = 2; i <= 9; ++i) set_widths(m, i, {0, 10, 10, 10, 10, 0});
    return p;
}

// A tributary (branch 2, segments 7..9) joins segment 3 of the main branch (2..5) at its
// downstream end: case (a) of the walk. Sine 0.002, lengths 1400 (joined) and 2200 m (last of
// the tributary): its bottom starts 0.5 x 3600 x 0.002 = 3.6 m above the joined bottom.
TEST(GridGeometry, sloped_tributary_starts_above_its_joined_segment) {
    auto p = two_sloped_branches(4, 0.002, 0.002);
    Model& m = *p;
    m.WB_DOWNSTREAM_BRANCH(1) = 1;
    m.BRANCH_DOWN_JOIN_SEGMENT(2) = 3;
    m.BRANCH_DN_INTERNAL_HEAD(2) = 1;
    m.BRANCH_DN_HEAD_BC(2) = 1;
    for (int i = 1; i <= 10; ++i) m.SEGMENT_LENGTH(i) = 1000;
    m.SEGMENT_LENGTH(3) = 1400;
    m.SEGMENT_LENGTH(9) = 2200;
    compute_grid_geometry(m);
    auto& EL = m.LAYER_TOP_ELEVATION;
    EXPECT_NEAR(EL(6, 9), EL(6, 3) + 3.6, 1e-9) << "the walk starts from DS+1 = joined + 3.6";
    EXPECT_NEAR(EL(6, 10), EL(6, 9) - 0.002 * 2200, 1e-9)
        << "then the head boundary is extrapolated";
    EXPECT_NEAR(EL(6, 8), EL(6, 9) + 0.5 * (1000 + 2200) * 0.002, 1e-9);
    EXPECT_EQ(m.BRANCH_ELEVATION_SET(1), 1);
    EXPECT_EQ(m.BRANCH_ELEVATION_SET(2), 1);
    EXPECT_EQ(m.BRANCH_DN_HEAD_BRANCH(2), 1);
}

// The other three junctions of the walk, each with a main branch A (segments 2..5, slope sine
// 0.002) and a branch B (segments 7..9, sine 0.005), lengths 1000 + 100 I m. The bottom of the
// branch whose elevations follow starts half a segment beyond the junction, at its own slope
// over its own segment and at the other branch's slope over the other's, and walks from there.
TEST(GridGeometry, sloped_junctions_of_every_kind_place_the_next_branch) {
    enum Kind { FeedsUpstreamEnd, LeavesFromTheMiddle, JoinsTheMiddle };
    const double sa = 0.002, sb = 0.005;
    for (const Kind kind : {FeedsUpstreamEnd, LeavesFromTheMiddle, JoinsTheMiddle}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto p = two_sloped_branches(5, sa, sb);
        Model& m = *p;
        if (kind == FeedsUpstreamEnd) {  // A, the reference, ends in the upstream end of B
            m.WB_DOWNSTREAM_BRANCH(1) = 2;
            m.BRANCH_UP_JOIN_SEGMENT(2) = 5;
        } else if (kind == LeavesFromTheMiddle) {  // B, the reference, leaves A at segment 3
            m.WB_DOWNSTREAM_BRANCH(1) = 2;
            m.BRANCH_UP_JOIN_SEGMENT(2) = 3;
        } else {  // B leaves A, the reference, at segment 3
            m.WB_DOWNSTREAM_BRANCH(1) = 1;
            m.BRANCH_UP_JOIN_SEGMENT(2) = 3;
        }
        for (int i = 1; i <= 10; ++i) m.SEGMENT_LENGTH(i) = 1000 + 100 * i;
        compute_grid_geometry(m);
        auto& EL = m.LAYER_TOP_ELEVATION;
        auto L = [&](int i) { return m.SEGMENT_LENGTH(i); };
        const double tol = 1e-9;
        if (kind == FeedsUpstreamEnd) {
            EXPECT_NEAR(EL(6, 5), EL(6, 7) + 0.5 * (sa * L(5) + sb * L(7)), tol);
            EXPECT_NEAR(EL(6, 4), EL(6, 5) + 0.5 * (L(4) + L(5)) * sa, tol);
            EXPECT_NEAR(EL(6, 2), EL(6, 3) + 0.5 * (L(2) + L(3)) * sa, tol);
        } else if (kind == LeavesFromTheMiddle) {
            EXPECT_NEAR(EL(6, 3), EL(6, 7) + 0.5 * sb * L(7), tol);
            EXPECT_NEAR(EL(6, 4), EL(6, 3) - 0.5 * (L(3) + L(4)) * sa, tol);  // downstream of 3
            EXPECT_NEAR(EL(6, 5), EL(6, 4) - 0.5 * (L(4) + L(5)) * sa, tol);
            EXPECT_NEAR(EL(6, 2), EL(6, 3) + 0.5 * (L(2) + L(3)) * sa, tol);  // upstream of 3
        } else {
            EXPECT_NEAR(EL(6, 7), EL(6, 3) - 0.5 * sb * L(7), tol);
            EXPECT_NEAR(EL(6, 8), EL(6, 7) - 0.5 * (L(7) + L(8)) * sb, tol);
        }
        // Every layer top of a column lies its layers' thickness (along the normal) above the next.
        for (int i : {2, 4, 7, 9})
            EXPECT_NEAR(EL(5, i), EL(6, i) + 2 * m.BRANCH_SLOPE_COSINE(i < 6 ? 1 : 2), tol) << i;
        EXPECT_EQ(m.BRANCH_ELEVATION_SET(1), 1);
        EXPECT_EQ(m.BRANCH_ELEVATION_SET(2), 1);
    }
}

// Two sloped branches of one water body that no junction joins (segments 2..4 and 7..9), the
// given one downstream: the elevations of the other cannot be set.
std::unique_ptr<Model> unjoined_sloped_branches(int downstream) {
    auto p = two_branches(4);
    Model& m = *p;
    m.WB_DOWNSTREAM_BRANCH(1) = downstream;
    for (int k = 1; k <= 6; ++k) m.LAYER_THICKNESS(k, 1) = 1;
    return p;
}

// The refusal names the branch that no junction reaches, not the reference branch whose
// elevations are set, whichever of the two is downstream.
TEST(GridGeometry, the_refused_sloped_branch_is_the_one_without_a_junction) {
    for (const auto& [downstream, refused] : {std::pair{2, "1"}, std::pair{1, "2"}}) {
        SCOPED_TRACE(downstream);
        auto p = unjoined_sloped_branches(downstream);
        try {
            set_layer_elevations(*p);
            ADD_FAILURE() << "the unjoined branch was accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(e.field(), "branch");
            EXPECT_EQ(e.value(), refused);
        }
    }
}

// Two water bodies on one grid: water body 1 is branch 1 (segments 2..4), water body 2 is
// branch 2 (segments 7..9) with a bottom 1.5 m higher. Branch 2's upstream end takes its head
// from segment 4 of water body 1 (an internal head in another water body).
std::unique_ptr<Model> two_water_bodies(double bottom2) {
    test::GridCounts counts;
    counts.water_bodies = 2;
    counts.branches = 2;
    counts.segments = 10;
    auto p = make_grid_model(counts);
    Model& m = *p;
    for (int w = 1; w <= 2; ++w) {
        m.WB_FIRST_BRANCH(w) = m.WB_LAST_BRANCH(w) = m.WB_DOWNSTREAM_BRANCH(w) = w;
        for (int k = 1; k <= 6; ++k) m.LAYER_THICKNESS(k, w) = (k <= 3) ? 1.0 : 2.0;
    }
    m.WB_BOTTOM_ELEVATION(1) = 100;
    m.WB_BOTTOM_ELEVATION(2) = bottom2;
    m.BRANCH_INPUT_UP_SEGMENT(1) = 2;
    m.BRANCH_DOWN_SEGMENT(1) = 4;
    m.BRANCH_INPUT_UP_SEGMENT(2) = 7;
    m.BRANCH_DOWN_SEGMENT(2) = 9;
    m.BRANCH_UP_JOIN_SEGMENT(2) = 4;
    m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
    m.BRANCH_UP_HEAD_BC(2) = 1;
    for (int i = 1; i <= 10; ++i) m.SEGMENT_LENGTH(i) = 1000, m.ELWS(i) = 105.4;
    for (int i = 2; i <= 4; ++i) set_widths(m, i, {0, 10, 8, 6, 4, 0});  // bottom layer 5
    for (int i = 7; i <= 9; ++i) set_widths(m, i, {0, 20, 20, 20, 20, 0});
    return p;
}

// Joined segment 4 of water body 1 (tops 107, 106, 105, 104, 102, 100). The boundary takes the
// neighbour's bottom layer when that layer's top lies at or above the top E of the joined
// bottom layer, else the first layer from KT whose top is at or below E.
TEST(GridGeometry, internal_head_in_another_water_body_takes_the_bottom_by_elevation) {
    {
        // Bottom 101.5: tops 108.5, 107.5, 106.5, 105.5, 103.5, 101.5; KT 4 after the move up.
        // Joined bottom layer 5 tops at 102 <= 103.5, the top of the neighbour's bottom layer 5.
        auto p = two_water_bodies(101.5);
        Model& m = *p;
        compute_grid_geometry(m);
        EXPECT_EQ(m.KT(2), 4);
        EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(6), 5);
        EXPECT_EQ(m.BRANCH_UP_HEAD_BRANCH(2), 1);
    }
    {
        // Bottom 100.5: tops 107.5, 106.5, 105.5, 104.5, 102.5, 100.5; surface 105.4 gives KF 4,
        // Z -0.9 < -0.8, so KT 3. The joined bottom layer 3 tops at E = 105: layer 5 tops at
        // 102.5 < 105, so the search from KT runs 105.5 (no), 104.5 (<= 105): bottom layer 4.
        auto p = two_water_bodies(100.5);
        Model& m = *p;
        set_widths(m, 4, {0, 10, 8, 0, 0, 0});
        m.BRANCH_MIN_LAYERS(1) = 1;
        compute_grid_geometry(m);
        EXPECT_EQ(m.KT(2), 3);
        EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(4), 3);
        EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(7), 5);
        EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(6), 4);
        EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(6), 4);
    }
}

// Matched widths at that head: the boundary layer K spans EL(K, 7)..EL(K+1, 7) of water body 2
// (level branches, no offsets) against the joined segment 4's layers. Water body 2 bottom at
// 101.5: its layers 2 (107.5..106.5), 3 (106.5..105.5), 4 (105.5..103.5), 5 (103.5..101.5).
// Joined layers: 2 (106..105, width 10), 3 (105..104, 8), 4 (104..102, 6), 5 (102..100, 4).
TEST(GridGeometry, matched_widths_against_another_water_body) {
    auto p = two_water_bodies(101.5);
    Model& m = *p;
    compute_grid_geometry(m);
    auto& B = m.CELL_WIDTH;
    EXPECT_DOUBLE_EQ(B(1, 6), 10) << "above the joined top: layer-2 width";
    EXPECT_DOUBLE_EQ(B(2, 6), 10) << "top 107.5 above the joined top 106";
    // Layer 3: 106.5..105.5 -> top above 106: layer-2 width
    EXPECT_DOUBLE_EQ(B(3, 6), 10);
    // Layer 4: 105.5..103.5: 0.5 m of joined layer 2 (10), 1 m of layer 3 (8), 0.5 m of
    // layer 4 (6), over 2 m
    EXPECT_NEAR(B(4, 6), (0.5 * 10 + 1.0 * 8 + 0.5 * 6) / 2.0, 1e-12);
    // Layer 5: 103.5..101.5 overlaps 1.5 m of joined layer 4 (6) and 0.5 m of layer 5 (4), the
    // joined bottom layer and the last above the grid bottom (layer KMX-1).
    EXPECT_NEAR(B(5, 6), (1.5 * 6 + 0.5 * 4) / 2.0, 1e-12);
}

// A boundary layer that reaches below the bottom of the joined grid averages the join widths
// over the part the joined layers span, not over its whole thickness. Water body 2 at 99.5:
// layer 5 (101.5..99.5) overlaps 1.5 m of joined layer 5 (102..100, 4 m wide) and nothing below.
TEST(GridGeometry, matched_width_below_the_joined_bottom_is_the_mean_over_the_overlap) {
    auto p = two_water_bodies(99.5);
    Model& m = *p;
    compute_grid_geometry(m);
    EXPECT_NEAR(m.CELL_WIDTH(5, 6), 4.0, 1e-12);
}

// A boundary layer that lies wholly below the joined column's bottom overlaps none of its
// layers: it keeps the width it has, never 0/0. Joined segment 4 ends with layer 3
// (105..104); the boundary column of water body 2 at 100.5 has layers down to 100.5.
TEST(GridGeometry, a_boundary_layer_below_the_joined_bottom_keeps_a_width) {
    auto p = two_water_bodies(100.5);
    Model& m = *p;
    set_widths(m, 4, {0, 10, 8, 0, 0, 0});
    m.BRANCH_MIN_LAYERS(1) = 1;
    compute_grid_geometry(m);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(std::isfinite(m.CELL_WIDTH(k, 6))) << k;
        EXPECT_GT(m.CELL_WIDTH(k, 6), 0.0) << k;
    }
}

TEST(GridGeometry, internal_head_in_the_same_water_body_copies_the_joined_column) {
    test::GridCounts counts;
    counts.branches = 2;
    counts.segments = 10;
    auto p = make_grid_model(counts);
    Model& m = *p;
    m.WB_FIRST_BRANCH(1) = 1;
    m.WB_LAST_BRANCH(1) = 2;
    m.WB_DOWNSTREAM_BRANCH(1) = 1;
    m.WB_BOTTOM_ELEVATION(1) = 100;
    const double H[] = {1, 1, 1, 2, 2, 2};
    for (int k = 1; k <= 6; ++k) m.LAYER_THICKNESS(k, 1) = H[k - 1];
    m.BRANCH_INPUT_UP_SEGMENT(1) = 2;
    m.BRANCH_DOWN_SEGMENT(1) = 4;
    m.BRANCH_INPUT_UP_SEGMENT(2) = 7;
    m.BRANCH_DOWN_SEGMENT(2) = 9;
    m.BRANCH_UP_JOIN_SEGMENT(2) = 3;
    m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
    m.BRANCH_UP_HEAD_BC(2) = 1;
    for (int i = 1; i <= 10; ++i) m.SEGMENT_LENGTH(i) = 1000, m.ELWS(i) = 105.4;
    set_widths(m, 2, {0, 10, 8, 6, 4, 0});
    set_widths(m, 3, {0, 9, 7, 5, 0, 0});  // joined segment: bottom layer 4
    set_widths(m, 4, {0, 10, 8, 6, 4, 0});
    for (int i = 7; i <= 9; ++i) set_widths(m, i, {0, 20, 20, 20, 20, 0});
    compute_grid_geometry(m);
    EXPECT_EQ(m.BRANCH_UP_HEAD_BRANCH(2), 1);
    EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(6), 4) << "min of the joined (4) and the first segment (5)";
    const double B3[] = {9, 9, 7, 5, 5};  // joined column with its filled layers 1 and 5
    for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(m.CELL_WIDTH(k, 6), B3[k - 1]) << k;
    EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(6), 4);
}

TEST(GridGeometry, items_and_joins_find_their_branches) {
    test::GridCounts counts;
    counts.branches = 2;
    counts.segments = 10;
    counts.tribs = 2;
    counts.withdrawals = 1;
    auto p = make_grid_model(counts);
    Model& m = *p;
    m.WB_FIRST_BRANCH(1) = 1;
    m.WB_LAST_BRANCH(1) = 2;
    m.WB_DOWNSTREAM_BRANCH(1) = 1;
    m.WB_BOTTOM_ELEVATION(1) = 100;
    for (int k = 1; k <= 6; ++k) m.LAYER_THICKNESS(k, 1) = 1;
    m.BRANCH_INPUT_UP_SEGMENT(1) = 2;
    m.BRANCH_DOWN_SEGMENT(1) = 5;
    m.BRANCH_INPUT_UP_SEGMENT(2) = 7;
    m.BRANCH_DOWN_SEGMENT(2) = 9;
    m.BRANCH_DOWN_JOIN_SEGMENT(2) = 2;
    m.BRANCH_DOWN_JOIN_WORK(2) = 2;
    m.BRANCH_DN_INTERNAL_HEAD(2) = 1;
    m.INFLOW_ITEMS_PRESENT = m.OUTFLOW_ITEMS_PRESENT = true;
    m.INFLOW_ITEM_SEGMENT(1) = 8;
    m.INFLOW_ITEM_SEGMENT(2) = 6;  // a boundary segment: no branch
    m.OUTFLOW_ITEM_SEGMENT(1) = 3;
    for (int i = 1; i <= 10; ++i) m.SEGMENT_LENGTH(i) = 100, m.ELWS(i) = 104.5;
    set_widths(m, 2, {0, 5, 0, 0, 0, 0});  // too shallow: the first active segment is 3
    for (int i = 3; i <= 9; ++i) set_widths(m, i, {0, 5, 5, 5, 5, 0});
    m.LINK_TARGET_BRANCH = 1;
    m.LINK_TARGET_BOT_LAYER = 5;
    compute_grid_geometry(m);
    EXPECT_EQ(m.INFLOW_ITEM_BRANCH(1), 2);
    EXPECT_EQ(m.INFLOW_ITEM_BRANCH(2), 0);
    EXPECT_EQ(m.OUTFLOW_ITEM_BRANCH(1), 1);
    EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 3);
    EXPECT_EQ(m.BRANCH_DOWN_JOIN_WORK(2), 3) << "a join above the first active segment moves down";
    EXPECT_EQ(m.LINK_TARGET_BOT_LAYER, 2);

    m.BRANCH_DOWN_JOIN_SEGMENT(2) = 6;  // lies in no branch
    EXPECT_THROW(set_grid_totals(m), InputError);
}

// A dry column (layer-2 width 0) and a surface below every layer top: no read outside the
// arrays (the test build checks every index), bottom layer 0, no active cells there.
TEST(GridGeometry, dry_column_and_deep_surface_stay_inside_the_arrays) {
    auto p = make_worked_grid();
    Model& m = *p;
    set_widths(m, 3, {0, 0, 0, 0, 0, 0});
    m.ELWS(4) = 101.0;  // inside layer 5, below the top of layer KMX-1
    ASSERT_NO_THROW(compute_grid_geometry(m));
    EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(3), 0);
    for (int k = 1; k <= 6; ++k) EXPECT_DOUBLE_EQ(m.CELL_WIDTH(k, 3), 0) << k;
    EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(2), 0);
    EXPECT_LE(m.KT(1), m.LAYER_COUNT - 1);
    EXPECT_EQ(m.KT(1), 5);
    EXPECT_NEAR(m.Z(4), 1.0, kTol) << "the surface lies 1 m below the top of layer 5";
}

// The water of the initial grid equals the water between the bathymetry and the surface:
// per segment the integral of the width over depth from the surface to the bottom.
TEST(GridGeometry, grid_volume_equals_the_bathymetry_volume) {
    for (double elws : {105.4, 105.9, 104.3, 105.95}) {
        auto p = make_worked_grid(elws);
        Model& m = *p;
        const Array<double, 2> B0 = m.CELL_WIDTH;  // the widths as read
        compute_grid_geometry(m);
        double grid = 0, bathymetry = 0;
        const double tops[] = {107, 106, 105, 104, 102, 100};
        for (int i = m.BRANCH_UP_SEGMENT(1); i <= 4; ++i) {
            grid += m.SURFACE_CELL_VOLUME(i);
            for (int k = m.KT(1) + 1; k <= m.SEGMENT_BOTTOM_LAYER(i); ++k)
                grid += m.CELL_VOLUME(k, i);
            for (int k = 2; k <= 5; ++k) {
                const double wet = std::min(tops[k - 1], elws) - tops[k];
                if (wet > 0) bathymetry += B0(k, i) * wet * m.SEGMENT_LENGTH(i);
            }
        }
        EXPECT_NEAR(grid, bathymetry, 1e-6 * bathymetry) << elws;
    }
}

}  // namespace
}  // namespace kx
