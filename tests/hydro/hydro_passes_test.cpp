// The two hydrodynamic passes over many steps: physical laws of a channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "hydro/hydro_passes_fixture.hpp"
#include "state/constants.hpp"

namespace kx::test {
namespace {

// Irregular widths and bottoms: the bottom layer of segment i is 5, 6 or 7.
double irregular_width(int k, int i) {
    const int kb = 5 + i % 3;
    return k <= kb ? 10.0 + i - 0.5 * k : 0.0;
}

// Two copies of the channel `make` builds, each with its coupling, taken through `steps` whole
// steps and pass one of the next; a test changes one copy and compares the two after pass two.
struct TwinChannels {
    template <typename Make>
    TwinChannels(Make make, int steps) : a(make()), b(make()) {
        ca.allocate(*a);
        cb.allocate(*b);
        for (int n = 0; n < steps; ++n) {
            hydro_step(*a, units, ca);
            hydro_step(*b, units, cb);
        }
        hydrodynamic_pass_one(*a, ca, eddy_viscosity_formulations(*a));
        hydrodynamic_pass_one(*b, cb, eddy_viscosity_formulations(*b));
    }

    std::unique_ptr<Model> a, b;
    UnitTable units;
    WaterBodyCoupling ca, cb;
};

struct RestCase {
    const char* name;
    bool implicit_viscosity;
    bool manning;
};

class LakeAtRest : public ::testing::TestWithParam<RestCase> {};

TEST_P(LakeAtRest, stratified_lake_with_a_level_surface_stays_at_rest) {
    const RestCase c = GetParam();
    ChannelSpec s;
    s.segments = 7;
    s.width = irregular_width;
    s.length = [](int i) { return 400.0 + 50.0 * i; };
    s.temperature = [](int k) { return 24.0 - 2.0 * k; };  // stable, horizontally uniform
    auto p = make_channel(s);
    Model& m = *p;
    m.IMPLICIT_VERT_VISCOSITY(1) = c.implicit_viscosity;
    m.MANNING_ON(1) = c.manning;
    if (c.manning)
        for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.SEGMENT_FRICTION(i) = 0.03;
    m.HORIZ_EDDY_VISCOSITY(1) = 1.0;
    Array<double, 1> Z0 = m.Z;
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);

    for (int n = 0; n < 1000; ++n) hydro_step(m, units, coupling);

    // Nominal-thickness pressure differences of a horizontally uniform density are exactly zero
    // and the level surface balances itself; only round-off may move anything.
    double umax = 0.0, wmax = 0.0, dz = 0.0;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        dz = std::max(dz, std::fabs(m.Z(i) - Z0(i)));
        for (int k = 1; k <= CHANNEL_LAYERS; ++k) {
            umax = std::max(umax, std::fabs(m.HORIZONTAL_VELOCITY(k, i)));
            wmax = std::max(wmax, std::fabs(m.VERTICAL_VELOCITY(k, i)));
        }
    }
    EXPECT_LT(umax, 1e-12);
    EXPECT_LT(wmax, 1e-12);
    EXPECT_LT(dz, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Friction, LakeAtRest,
                         ::testing::Values(RestCase{"chezy_explicit", false, false},
                                           RestCase{"chezy_implicit", true, false},
                                           RestCase{"manning_implicit", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A closed channel whose surface is tilted down towards the outlet end.
std::unique_ptr<Model> tilted_closed_channel() {
    ChannelSpec s;
    s.segments = 8;
    s.dlt = 30.0;
    s.width = irregular_width;
    s.surface = [](int i) { return 104.35 - 0.1 * (i - 2) / 7.0; };
    return make_channel(s);
}

TEST(ClosedChannel, tilted_surface_drives_flow_downhill) {
    auto p = tilted_closed_channel();
    Model& m = *p;
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    hydro_step(m, units, coupling);
    for (int i = 2; i <= 8; ++i) {
        EXPECT_GT(m.Q(i), 0.0) << "face " << i;
        EXPECT_GT(m.HORIZONTAL_VELOCITY(m.KT(1), i), 0.0) << "face " << i;
    }
    // The closed ends carry nothing.
    EXPECT_EQ(face_flow(m, 1, m.SEGMENT_BOTTOM_LAYER(2)), 0.0);
    EXPECT_EQ(face_flow(m, 9, m.SEGMENT_BOTTOM_LAYER(9)), 0.0);
}

TEST(ClosedChannel, volume_is_conserved_and_the_tilt_decays) {
    auto p = tilted_closed_channel();
    Model& m = *p;
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    const double v0 = branch_volume(m, false);
    auto range = [&] {
        double lo = 1e30, hi = -1e30;
        for (int i = 2; i <= 9; ++i) {
            lo = std::min(lo, m.ELWS(i));
            hi = std::max(hi, m.ELWS(i));
        }
        return hi - lo;
    };
    const double tilt0 = range();
    for (int n = 0; n < 2000; ++n) {
        hydro_step(m, units, coupling);
        // Round-off of the sums is about 1e-16 of the volume per step.
        ASSERT_NEAR(m.BRANCH_STEP_VOLUME(1), 0.0, 1e-12 * v0) << "step " << n;
    }
    EXPECT_NEAR(branch_volume(m), v0, 1e-12 * v0);
    EXPECT_LT(range(), 0.2 * tilt0);  // friction and the implicit surface damp the seiche
}

// A face beside a column without cells has its bottom above the surface layer: whatever its
// surface velocity, the continuity correction finds no flow and no open area through it, and the
// momentum pass takes no advection or dispersion there.
TEST(ClosedChannel, a_face_with_its_bottom_above_the_surface_layer_carries_no_face_flow) {
    auto p = tilted_closed_channel();
    Model& m = *p;
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    const int KT = m.KT(1);
    m.INTERFACE_BOTTOM_LAYER(5) = KT - 1;
    m.HORIZONTAL_VELOCITY(KT, 5) = 0.3;
    // Nor are advection and dispersion along the branch taken at it.
    m.MOMENTUM_ADVECTION_X(KT, 5) = 7.0;
    m.MOMENTUM_DISPERSION_X(KT, 5) = 9.0;
    hydro_step(m, units, coupling);
    EXPECT_EQ(m.FACE_VELOCITY_FLOW(5), 0.0);
    EXPECT_EQ(m.MOMENTUM_ADVECTION_X(KT, 5), 7.0);
    EXPECT_EQ(m.MOMENTUM_DISPERSION_X(KT, 5), 9.0);
    EXPECT_NE(m.FACE_VELOCITY_FLOW(4), 0.0);
}

// A closed channel with an external head at one end, above the level lake of uniform
// temperature: irregular widths and lengths, the last column deeper than the one before it.
std::unique_ptr<Model> head_channel(bool upstream, double head, double lake = 104.3, double slope = 0.0,
                                    double layer_thickness = 1.0) {
    ChannelSpec s;
    s.layer_thickness = layer_thickness;
    s.surface = [=](int) { return lake; };
    s.slope = slope;
    s.segments = 6;
    s.dlt = 30.0;
    s.up_head = upstream;
    s.dn_head = !upstream;
    s.head_elevation = head;
    s.width = irregular_width;
    s.length = [](int i) { return 400.0 + 60.0 * i; };
    auto p = make_channel(s);
    p->HORIZ_EDDY_VISCOSITY(1) = 1.0;
    return p;
}

// From rest, the head pushes the water of every layer below the surface cell alike (the push is
// barotropic: the same pressure difference over every face below the surface, and no friction at
// rest), at the head face down to the bottom of the head column and at every interior face; the
// flows through the head face are stored layer by layer.
TEST(HeadChannel, first_step_from_rest_moves_every_layer_below_the_surface_alike) {
    for (const bool upstream : {true, false}) {
        SCOPED_TRACE(upstream ? "upstream head" : "downstream head");
        auto p = head_channel(upstream, 104.34);
        Model& m = *p;
        UnitTable units;
        WaterBodyCoupling coupling;
        coupling.allocate(m);
        hydro_step(m, units, coupling);
        const int KT = m.KT(1);
        const int head_face = upstream ? 1 : 7, head_column = upstream ? 1 : 8;
        // The column before the last is shallower than the last and its head column.
        ASSERT_LT(m.SEGMENT_BOTTOM_LAYER(6), m.SEGMENT_BOTTOM_LAYER(8));
        for (int i = 1; i <= 7; ++i) {
            const int kb = i == head_face ? m.SEGMENT_BOTTOM_LAYER(head_column) : m.INTERFACE_BOTTOM_LAYER(i);
            const double u = m.HORIZONTAL_VELOCITY(KT + 1, i);
            if (i == head_face) {
                EXPECT_GT(std::fabs(u), 1e-4);
            }
            for (int k = KT + 2; k <= kb; ++k)
                EXPECT_NEAR(m.HORIZONTAL_VELOCITY(k, i), u, 1e-12) << "face " << i << ", layer " << k;
        }
        // Water enters through the head face.
        EXPECT_GT(upstream ? m.HORIZONTAL_VELOCITY(KT + 1, 1) : -m.HORIZONTAL_VELOCITY(KT + 1, 7), 0.0);
        for (int k = KT; k <= m.SEGMENT_BOTTOM_LAYER(head_column); ++k) {
            const double area = face_area_new(m, k, head_face);
            const double flow = upstream ? m.UP_HEAD_FLUX_WORK(k, 1) : m.DOWN_HEAD_FLUX_WORK(k, 1);
            EXPECT_DOUBLE_EQ(flow, m.HORIZONTAL_VELOCITY(k, head_face) * area) << "layer " << k;
        }
    }
}

// With a head at either end (the continuity correction then marches from the other end) and
// unequal sources in the columns, every column's volume change is the flow through its two faces
// plus its sources, step after step, and the branch gains what enters through the head face.
TEST(HeadChannel, every_column_balances_with_a_head_at_either_end) {
    struct Case {
        bool upstream;
        double lake, head;  // surface elevations [m]
        int surface_layer;  // the surface layer of the first column after the run
    };
    // A head a little above the lake; a lake just below the top of layer 3 filled past it; a
    // lake just above the top of layer 4 drained below it.
    const Case cases[] = {{true, 104.3, 104.36, 3},  {false, 104.3, 104.36, 3}, {true, 104.97, 105.3, 2},
                          {false, 104.97, 105.3, 2}, {true, 104.03, 103.7, 4},  {false, 104.03, 103.7, 4}};
    for (const Case& c : cases) {
        const bool upstream = c.upstream;
        SCOPED_TRACE(testing::Message() << (upstream ? "upstream head " : "downstream head ") << c.head
                                        << " over a lake at " << c.lake);
        auto p = head_channel(upstream, c.head, c.lake);
        Model& m = *p;
        UnitTable units;
        WaterBodyCoupling coupling;
        coupling.allocate(m);
        const int KT = m.KT(1);
        m.CELL_VOLUME_SOURCE(KT + 1, 3) = 0.3;
        m.CELL_VOLUME_SOURCE(KT + 2, 4) = -0.2;
        m.CELL_VOLUME_SOURCE(KT, 6) = 0.5;
        for (int n = 0; n < 40; ++n) {
            hydrodynamic_pass_one(m, coupling, eddy_viscosity_formulations(m));
            hydrodynamic_pass_two(m, units, coupling);
            double gain = 0.0;
            for (int i = 2; i <= 7; ++i) {
                const int kb = m.SEGMENT_BOTTOM_LAYER(i);
                const double dlx = m.SEGMENT_LENGTH(i);
                double source = 0.0;
                for (int k = KT; k <= kb; ++k) source += m.CELL_VOLUME_SOURCE(k, i);
                const double dv = (m.SURFACE_CELL_AREA_NEW(i) - m.SURFACE_CELL_AREA_OLD(i)) * dlx / m.DLT;
                const double in = face_flow(m, i - 1, std::max(kb, m.SEGMENT_BOTTOM_LAYER(i - 1)));
                const double out = face_flow(m, i, std::max(kb, m.SEGMENT_BOTTOM_LAYER(i + 1)));
                const double scale = 4e-13 * m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(i), i) * dlx / m.DLT;
                EXPECT_NEAR(dv, in - out + source, scale) << "step " << n << ", column " << i;
                gain += dv - source;
            }
            double head = 0.0;
            for (int k = KT; k <= CHANNEL_LAYERS; ++k)
                head += upstream ? m.UP_HEAD_FLUX_WORK(k, 1) : -m.DOWN_HEAD_FLUX_WORK(k, 1);
            EXPECT_NEAR(gain, head, 1e-11) << "step " << n;
            // Each surface face of the branch is the mean of its two surface cells; the face past
            // the downstream boundary column is that column's cell.
            for (int i = 1; i <= 7; ++i)
                EXPECT_DOUBLE_EQ(m.SURFACE_FACE_AREA_NEW(i),
                                 0.5 * (m.SURFACE_CELL_AREA_NEW(i) + m.SURFACE_CELL_AREA_NEW(i + 1)))
                    << "face " << i;
            EXPECT_EQ(m.SURFACE_FACE_AREA_NEW(8), m.SURFACE_CELL_AREA_NEW(8));
            advance_surface(m);
        }
        EXPECT_EQ(m.SEGMENT_SURFACE_LAYER(upstream ? 2 : 7), c.surface_layer);
    }
}

// The explicit velocity update adds every momentum term of a cell with its sign over the cell's
// face area (the surface face's at the step's end for the surface cell) and the junction
// momentum over the cell's thickness: the same step taken twice from the same state, once with
// one term of face 4 raised by d, moves that layer's velocity against the others of the face by
// sign x d x DLT / area. Vertical momentum advection leaves through the cell's lower interface
// into the layer below.
TEST(VelocityUpdate, each_momentum_term_moves_its_own_layer_by_the_term_over_the_face_area) {
    struct Term {
        const char* name;
        View<double, 2> Model::*field;  // the term's array, or null for the junction momentum
        double sign;
    };
    auto tilted = [] {
        ChannelSpec s;
        s.segments = 6;
        s.dlt = 30.0;
        s.width = irregular_width;
        s.surface = [](int i) { return 104.35 - 0.01 * i; };
        return make_channel(s);
    };
    const int I = 4;
    for (const int K : {4, 5}) {  // the surface layer and one below (face 4 reaches layer 6)
        for (int t = 0; t < 8; ++t) {
            TwinChannels twins(tilted, 3);
            Model& A = *twins.a;
            Model& B = *twins.b;
            UnitTable& units = twins.units;
            WaterBodyCoupling& ca = twins.ca;
            WaterBodyCoupling& cb = twins.cb;
            ASSERT_EQ(A.KT(1), 4);
            const double d = 1e-3;
            double sign = 0.0;
            const char* name = "";
            switch (t) {
                case 0: name = "cell top shear"; B.CELL_TOP_SHEAR(K, I) += d; sign = 1; break;
                case 1: name = "bottom shear"; B.INTERNAL_SHEAR(K, I) += d; sign = -1; break;
                case 2: name = "advection along"; B.MOMENTUM_ADVECTION_X(K, I) += d; sign = -1; break;
                case 3: name = "dispersion"; B.MOMENTUM_DISPERSION_X(K, I) += d; sign = 1; break;
                case 4: name = "advection across"; B.MOMENTUM_ADVECTION_Z(K, I) += d; sign = -1; break;
                case 5: name = "slope gravity"; B.SLOPE_GRAVITY_FORCE(K, I) += d; sign = 1; break;
                case 6: name = "junction"; B.JUNCTION_X_MOMENTUM(K, I) += d; sign = 1; break;
                default: name = "none"; sign = 0; break;
            }
            SCOPED_TRACE(testing::Message() << name << ", layer " << K);
            const double thickness = K == 4 ? A.SURFACE_THICKNESS_OLD(I) : A.LAYER_THICKNESS(K, 1);
            // The pass-two surface solve reads only the pass-one sums, so the surface is the same;
            // the pressure gradient is rebuilt from it in pass two.
            hydrodynamic_pass_two(A, units, ca);
            hydrodynamic_pass_two(B, units, cb);
            ASSERT_EQ(A.Z(I), B.Z(I));
            double area = K == 4 ? A.SURFACE_FACE_AREA_NEW(I) : A.INTERFACE_AREA(K, I);
            if (t == 6) area *= thickness;  // the junction momentum is per metre of thickness
            const int other = K == 5 ? 4 : (t == 4 ? 6 : 5);  // a layer of the face no term reaches
            const double shift = (B.HORIZONTAL_VELOCITY(K, I) - A.HORIZONTAL_VELOCITY(K, I)) -
                                 (B.HORIZONTAL_VELOCITY(other, I) - A.HORIZONTAL_VELOCITY(other, I));
            const double expected = sign * d * A.DLT / area;
            EXPECT_NEAR(shift, expected, 1e-9 * std::fabs(expected) + 1e-16);
            if (t == 4) {  // what leaves the cell's lower interface enters the layer below
                const double below = (B.HORIZONTAL_VELOCITY(K + 1, I) - A.HORIZONTAL_VELOCITY(K + 1, I)) -
                                     (B.HORIZONTAL_VELOCITY(other, I) - A.HORIZONTAL_VELOCITY(other, I));
                EXPECT_NEAR(below, d * A.DLT / A.INTERFACE_AREA(K + 1, I), 1e-9 * d * A.DLT / A.INTERFACE_AREA(K + 1, I));
            }
        }
    }
}

// On a sloping branch the head elevation stands at the end face; the head column's surface, half a
// segment beyond it, lies lower by half a segment's drop downstream of the branch and higher
// upstream of it.
TEST(HeadChannel, head_column_surface_on_a_sloping_branch_is_the_head_moved_along_the_slope) {
    for (const bool upstream : {true, false}) {
        SCOPED_TRACE(upstream ? "upstream head" : "downstream head");
        const double slope = 1e-4, head = 104.31;
        auto p = head_channel(upstream, head, 104.3, slope);
        Model& m = *p;
        UnitTable units;
        WaterBodyCoupling coupling;
        coupling.allocate(m);
        hydrodynamic_pass_one(m, coupling, eddy_viscosity_formulations(m));
        hydrodynamic_pass_two(m, units, coupling);
        const int KT = m.KT(1), column = upstream ? 1 : 8, end = upstream ? 2 : 7;
        const double sine = m.BRANCH_SLOPE_SINE(1), cosine = m.BRANCH_SLOPE_COSINE(1);
        ASSERT_NEAR(sine, slope / std::sqrt(1.0 + slope * slope), 1e-15);
        const double surface = m.LAYER_TOP_ELEVATION(KT, column) - m.Z(column) * cosine;
        const double half_drop = 0.5 * sine * m.SEGMENT_LENGTH(end);
        EXPECT_NEAR(surface, upstream ? head + half_drop : head - half_drop, 1e-11);
    }
}

// After pass two every column of the branch, the head column included, holds the hydrostatic
// pressure of its new surface: each cell adds g x density x thickness (the surface cell its new
// thickness).
TEST(HeadChannel, every_column_holds_the_hydrostatic_pressure_of_its_new_surface) {
    for (const bool upstream : {true, false}) {
        SCOPED_TRACE(upstream ? "upstream head" : "downstream head");
        auto p = head_channel(upstream, 104.36, 104.3, 0.0, 1.25);  // layers 1.25 m thick
        Model& m = *p;
        UnitTable units;
        WaterBodyCoupling coupling;
        coupling.allocate(m);
        for (int n = 0; n < 3; ++n) hydro_step(m, units, coupling);
        hydrodynamic_pass_one(m, coupling, eddy_viscosity_formulations(m));
        hydrodynamic_pass_two(m, units, coupling);
        const int KT = m.KT(1);
        for (int i = upstream ? 1 : 2; i <= (upstream ? 7 : 8); ++i) {
            double pressure = 0.0;
            for (int k = KT; k <= m.SEGMENT_BOTTOM_LAYER(i); ++k) {
                const double h = k == KT ? m.SURFACE_THICKNESS_NEW(i) : m.LAYER_THICKNESS(k, 1);
                pressure += GRAVITY * m.CELL_DENSITY(k, i) * h;
                EXPECT_NEAR(m.HYDROSTATIC_PRESSURE(k, i), pressure, 1e-9) << "column " << i << ", layer " << k;
            }
        }
    }
}

// An inflow placed by its density enters through the upstream face in the layers it fills and
// in no other, with its whole flow: here a small inflow as dense as layer 6 of a stratified lake.
TEST(UpstreamInflow, placed_by_density_enters_only_the_layers_it_fills_with_its_whole_flow) {
    ChannelSpec s;
    s.segments = 4;
    s.temperature = [](int k) { return 20.0 - 1.5 * k; };
    auto p = make_channel(s);
    Model& m = *p;
    m.UP_INFLOW_BY_DENSITY(1) = 1;
    m.BRANCH_IN_FLOW_SERIES(1) = 0.5;
    m.BRANCH_IN_TEMP_SERIES(1) = 20.0 - 1.5 * 6;
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    hydrodynamic_pass_one(m, coupling, eddy_viscosity_formulations(m));
    hydrodynamic_pass_two(m, units, coupling);
    ASSERT_EQ(m.QIN(1), 0.5);
    const int KT = m.KT(1);
    double flow = 0.0;
    for (int k = KT; k <= m.SEGMENT_BOTTOM_LAYER(2); ++k) {
        const double q = m.HORIZONTAL_VELOCITY(k, 1) * face_area_new(m, k, 1);
        if (k == 6)
            EXPECT_GT(q, 0.0);
        else
            EXPECT_EQ(q, 0.0) << "layer " << k;
        flow += q;
    }
    EXPECT_NEAR(flow, 0.5, 1e-15);
}

// The inflow of a branch linked to another's structure enters the layers of the link, clipped
// to the surface layer and to the first segment's bottom, shared by the cells' areas.
TEST(UpstreamInflow, linked_inflow_is_shared_by_cell_area_over_the_link_layers) {
    ChannelSpec s;
    s.segments = 4;
    s.width = [](int k, int) { return k <= 6 ? 14.0 - k : 0.0; };
    auto p = make_channel(s);
    Model& m = *p;
    m.BRANCH_UP_LINK_INFLOW(1) = 1;
    m.LINK_TARGET_TOP_LAYER = 3;  // above the surface layer 4
    m.LINK_TARGET_BOT_LAYER = 5;
    m.BRANCH_IN_FLOW_SERIES(1) = 0.8;
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    hydrodynamic_pass_one(m, coupling, eddy_viscosity_formulations(m));
    hydrodynamic_pass_two(m, units, coupling);
    const int KT = m.KT(1);
    ASSERT_EQ(KT, 4);
    const double a4 = m.SURFACE_CELL_AREA_NEW(2), a5 = m.CELL_AREA(5, 2);
    const double expected[] = {0, 0, 0, 0, 0.8 * a4 / (a4 + a5), 0.8 * a5 / (a4 + a5), 0.0};
    for (int k = KT; k <= m.SEGMENT_BOTTOM_LAYER(2); ++k)
        EXPECT_NEAR(m.HORIZONTAL_VELOCITY(k, 1) * face_area_new(m, k, 1), expected[k], 1e-15) << "layer " << k;
    EXPECT_EQ(m.BRANCH_UP_LINK_TOP_LAYER(1), 4);
    EXPECT_EQ(m.BRANCH_UP_LINK_BOT_LAYER(1), 5);
}

// Two branches of one water body, level: branch 1 on segments 2..5, closed at both ends, and
// branch 2 on segments 8..11 whose upstream end is an internal head on segment 4 of branch 1.
std::unique_ptr<Model> internal_head_channel(double surface, double slope = 0.0) {
    auto p = make_grid_model({.water_bodies = 1, .branches = 2, .segments = 12, .layers = CHANNEL_LAYERS});
    Model& m = *p;
    m.WB_FIRST_BRANCH(1) = 1;
    m.WB_LAST_BRANCH(1) = 2;
    m.WB_DOWNSTREAM_BRANCH(1) = 1;
    m.WB_BOTTOM_ELEVATION(1) = 100.0;
    for (int k = 1; k <= CHANNEL_LAYERS; ++k) m.LAYER_THICKNESS(k, 1) = 1.0;
    m.BRANCH_INPUT_UP_SEGMENT(1) = 2;
    m.BRANCH_DOWN_SEGMENT(1) = 5;
    m.BRANCH_INPUT_UP_SEGMENT(2) = 8;
    m.BRANCH_DOWN_SEGMENT(2) = 11;
    for (int b = 1; b <= 2; ++b) m.BRANCH_MIN_LAYERS(b) = 1;
    m.BRANCH_SLOPE(2) = slope;
    if (slope != 0.0) m.WB_ZERO_SLOPE(1) = 0;
    set_branch_angles(m);
    m.BRANCH_UP_FLOW_BC(1) = m.BRANCH_DN_FLOW_BC(1) = 1;
    m.BRANCH_DN_FLOW_BC(2) = 1;
    m.BRANCH_UP_HEAD_BC(2) = m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
    m.BRANCH_UP_JOIN_SEGMENT(2) = 4;
    for (int i = 1; i <= 12; ++i) {
        m.SEGMENT_LENGTH(i) = 400.0 + 30.0 * i;
        m.ELWS(i) = surface;
        for (int k = 2; k <= 7; ++k) m.CELL_WIDTH(k, i) = (i >= 2 && i <= 5) || (i >= 8 && i <= 11) ? 12.0 + 0.5 * i - k : 0.0;
    }
    compute_grid_geometry(m);
    settle_still_water(m, 30.0, [](int) { return 10.0; });
    return p;
}

// The boundary column of an internal head stands at the water surface of the joined segment,
// lowered on a sloping branch by the drop over the distance to the branch's first centre: its
// surface elevation and surface layer follow that segment, at rest and while the water moves.
TEST(InternalHead, boundary_column_stands_at_the_joined_segment_surface) {
    struct Case {
        double surface, slope;
    };
    for (const Case c : {Case{104.3, 0.0}, Case{104.95, 0.0}, Case{104.3, 2e-4}}) {
        SCOPED_TRACE(testing::Message() << "surface " << c.surface << ", slope " << c.slope);
        auto p = internal_head_channel(c.surface, c.slope);
        Model& m = *p;
        ASSERT_EQ(m.BRANCH_UP_HEAD_BRANCH(2), 1);
        UnitTable units;
        WaterBodyCoupling coupling;
        coupling.allocate(m);
        m.CELL_VOLUME_SOURCE(m.KT(1) + 1, 3) = 0.5;  // water enters branch 1: its surface moves
        for (int n = 0; n < 5; ++n) {
            hydrodynamic_pass_one(m, coupling, eddy_viscosity_formulations(m));
            hydrodynamic_pass_two(m, units, coupling);
            const int KT = m.KT(1);
            const double joined = m.LAYER_TOP_ELEVATION(KT, 4) - m.Z(4);
            const double drop = m.BRANCH_SLOPE_SINE(2) * m.SEGMENT_CENTRE_DISTANCE(7);
            EXPECT_NEAR(m.ELWS(7), joined - drop, 1e-12) << "step " << n;
            if (c.slope == 0.0) {
                EXPECT_EQ(m.SEGMENT_SURFACE_LAYER(7), m.SEGMENT_SURFACE_LAYER(4)) << "step " << n;
            }
            for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
                m.SURFACE_THICKNESS_OLD(i) = m.SURFACE_THICKNESS_NEW(i);
                m.SURFACE_CELL_AREA_OLD(i) = m.SURFACE_CELL_AREA_NEW(i);
                m.SURFACE_FACE_AREA_OLD(i) = m.SURFACE_FACE_AREA_NEW(i);
            }
        }
    }
}

// Water entering branch 1 spreads through the internal head into branch 2, closed at its other
// end: over every step branch 2 gains exactly the water that its head face passed, and after
// twenty minutes it stands within a millimetre of the joined segment's rising level. (The joined
// segment gives that water up through the time loop's withdrawals one step later, outside the
// hydrodynamic passes.)
TEST(InternalHead, branch_fed_through_an_internal_head_gains_the_water_its_head_face_passes) {
    auto p = internal_head_channel(104.3);
    Model& m = *p;
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    const double source = 0.5;  // [m3 s-1]
    auto volume = [&m](int first, int last) {
        const int KT = m.KT(1);
        double v = 0.0;
        for (int i = first; i <= last; ++i) {
            double a = m.SURFACE_CELL_AREA_NEW(i);
            for (int k = KT + 1; k <= m.SEGMENT_BOTTOM_LAYER(i); ++k) a += m.CELL_AREA(k, i);
            v += a * m.SEGMENT_LENGTH(i);
        }
        return v;
    };
    double passed_total = 0.0;
    for (int n = 0; n < 40; ++n) {
        m.CELL_VOLUME_SOURCE(m.KT(1) + 1, 3) = source;
        const double v2 = volume(8, 11);
        hydrodynamic_pass_one(m, coupling, eddy_viscosity_formulations(m));
        hydrodynamic_pass_two(m, units, coupling);
        double passed = 0.0;  // through the head face, into branch 2 [m3 s-1]
        for (int k = m.KT(1); k <= m.SEGMENT_BOTTOM_LAYER(8); ++k) passed += m.UP_HEAD_FLUX_WORK(k, 2);
        passed_total += passed * m.DLT;
        const double d2 = volume(8, 11) - v2;
        EXPECT_NEAR(d2, passed * m.DLT, 1e-9 * (1.0 + std::abs(d2))) << "step " << n;
        advance_surface(m);
    }
    EXPECT_GT(m.ELWS(4), 104.32);  // 40 steps of 30 s have raised branch 1 by about 3 cm
    EXPECT_NEAR(m.ELWS(8), m.ELWS(4), 1e-3);
    EXPECT_NEAR(m.ELWS(11), m.ELWS(4), 3e-3);
    EXPECT_GT(passed_total, 0.0);
}

// The implicit vertical viscosity under shear: a tilted channel with a level bottom runs until
// friction has sheared its velocity profiles; then one step is taken twice from the same state,
// with the implicit viscosity and without. The difference of the two velocities of a face is
// what the viscosity moved between its layers: each layer gains the viscous stress from the
// interface above less that into the interface below, tau(K) = width x AZ(K) x (U(K) - U(K+1))
// / spacing (the surface interface with the surface face's width plus the width below, over the
// two columns' surface spacings; the others with the mean interface width over the layer
// spacing). The face's flow is the same both ways: the viscosity only moves momentum.
struct ShearCase {
    const char* name;
    std::function<double(int k, int i)> width;
    std::function<double(int k)> thickness = nullptr;  // layers 1 m thick when not given
};

class ImplicitViscosity : public ::testing::TestWithParam<ShearCase> {};

// The stepped bottom has faces over a column deeper than its downstream neighbour, solved down to
// the neighbour's bottom only.
TEST_P(ImplicitViscosity, moves_momentum_between_the_layers_of_a_sheared_face_by_the_interface_stresses) {
    const ShearCase c = GetParam();
    auto make = [&c] {
        ChannelSpec s;
        s.segments = 6;
        s.dlt = 30.0;
        s.width = c.width;
        s.thickness = c.thickness;
        s.length = [](int i) { return 350.0 + 40.0 * i; };
        s.surface = [](int i) { return 104.4 - 0.03 * i; };
        auto p = make_channel(s);
        p->IMPLICIT_VERT_VISCOSITY(1) = 1;
        p->HORIZ_EDDY_VISCOSITY(1) = 1.0;
        return p;
    };
    TwinChannels twins(make, 30);
    Model& A = *twins.a;
    Model& B = *twins.b;
    UnitTable& units = twins.units;
    WaterBodyCoupling& ca = twins.ca;
    WaterBodyCoupling& cb = twins.cb;
    B.IMPLICIT_VERT_VISCOSITY(1) = 0;
    hydrodynamic_pass_two(A, units, ca);
    hydrodynamic_pass_two(B, units, cb);

    const int KT = A.KT(1);
    const double dlt = A.DLT;
    double largest_shift = 0.0;
    for (int i = 2; i <= 6; ++i) {
        SCOPED_TRACE(testing::Message() << "face " << i);
        const int kb = A.SEGMENT_BOTTOM_LAYER(i);
        const int kface = A.INTERFACE_BOTTOM_LAYER(i);
        ASSERT_GE(kface, KT + 1);
        const auto& U = A.HORIZONTAL_VELOCITY;
        auto tau = [&](int k) {  // viscous stress through the lower interface of layer k
            if (k < KT || k >= kb) return 0.0;
            const double shear = A.VERTICAL_VISCOSITY(k, i) * (U(k, i) - U(k + 1, i));
            if (k == KT) {
                const double top_width = A.SURFACE_FACE_AREA_NEW(i) / A.SURFACE_FACE_THICKNESS(i);
                return (top_width + A.INTERFACE_WIDTH(KT + 1, i)) * shear /
                       (A.SURFACE_LOWER_SPACING(i) + A.SURFACE_LOWER_SPACING(i + 1));
            }
            return (A.INTERFACE_WIDTH(k, i) + A.INTERFACE_WIDTH(k + 1, i)) * shear /
                   (2.0 * A.LAYER_INTERFACE_SPACING(k, 1));
        };
        // A face shallower than its column also drags its bottom layer on the still water below
        // the neighbour's bottom; the flow it loses so comes back through the continuity
        // correction, the same velocity in every layer. A face as deep as its column loses none.
        const double correction =
            A.HORIZONTAL_VELOCITY(KT, i) - B.HORIZONTAL_VELOCITY(KT, i) -
            dlt * (tau(KT - 1) - tau(KT)) / face_area_new(A, KT, i);
        if (kface == kb) {
            EXPECT_NEAR(correction, 0.0, 1e-12);
        } else {
            EXPECT_GT(std::fabs(correction), 1e-9);
        }
        for (int k = kface + 1; k <= kb; ++k) EXPECT_EQ(U(k, i), 0.0) << "layer " << k;
        double flow_a = 0.0, flow_b = 0.0;
        for (int k = KT; k <= kface; ++k) {
            const double area = face_area_new(A, k, i);
            const double shift =
                A.HORIZONTAL_VELOCITY(k, i) - B.HORIZONTAL_VELOCITY(k, i) - correction;
            largest_shift = std::max(largest_shift, std::fabs(shift));
            if (k < kface || kface == kb) {
                EXPECT_NEAR(area * shift / dlt, tau(k - 1) - tau(k), 1e-12 * area)
                    << "layer " << k;
            }
            flow_a += area * A.HORIZONTAL_VELOCITY(k, i);
            flow_b += area * B.HORIZONTAL_VELOCITY(k, i);
        }
        EXPECT_NEAR(flow_a, flow_b, 1e-12 * std::fabs(flow_a) + 1e-15);
    }
    EXPECT_GT(largest_shift, 1e-6);  // the profiles were sheared enough to show the viscosity
}

INSTANTIATE_TEST_SUITE_P(
    Bottoms, ImplicitViscosity,
    ::testing::Values(
        ShearCase{"level", [](int k, int i) { return 12.0 + 1.5 * i - 0.7 * k; }},
        // Columns 4 and 6 end above the others: faces 3 and 5 reach only to their bottoms.
        ShearCase{"stepped",
                  [](int k, int i) {
                      if ((i == 4 || i == 6) && k >= 7) return 0.0;
                      return 12.0 + 1.5 * i - 0.7 * k;
                  }},
        // Layers of different thicknesses: each interface has its own spacing.
        ShearCase{"stepped_uneven_layers",
                  [](int k, int i) {
                      if ((i == 4 || i == 6) && k >= 7) return 0.0;
                      return 12.0 + 1.5 * i - 0.7 * k;
                  },
                  [](int k) {
                      const double h[] = {1.0, 1.0, 1.0, 0.9, 1.1, 0.8, 1.2, 0.7};
                      return h[k - 1];
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Every column's volume change is the flow through its faces plus its sources, and the vertical
// velocities carry exactly that: each cell below the surface balances, the bottom face carries
// nothing.
TEST(ChannelContinuity, face_and_vertical_flows_close_every_cell) {
    ChannelSpec s;
    s.segments = 6;
    s.width = irregular_width;
    s.surface = [](int i) { return 104.3 + 0.01 * i; };
    auto p = make_channel(s);
    Model& m = *p;
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    const int KT = m.KT(1);
    m.QIN(1) = 3.0;
    for (int k = KT; k <= m.SEGMENT_BOTTOM_LAYER(7); ++k) m.QOUT(k, 1) = 0.5;
    m.CELL_VOLUME_SOURCE(5, 3) = -0.8;  // a withdrawal
    m.CELL_VOLUME_SOURCE(KT, 5) = 0.6;  // an inflow at the surface
    m.CELL_VOLUME_SOURCE(6, 6) = 0.4;   // an inflow near the bottom

    for (int n = 0; n < 20; ++n) {
        hydrodynamic_pass_one(m, coupling, eddy_viscosity_formulations(m));
        hydrodynamic_pass_two(m, units, coupling);
        const auto& U = m.HORIZONTAL_VELOCITY;
        const auto& W = m.VERTICAL_VELOCITY;
        for (int i = 2; i <= 7; ++i) {
            const int kb = m.SEGMENT_BOTTOM_LAYER(i);
            const double dlx = m.SEGMENT_LENGTH(i);
            double source = 0.0;
            for (int k = KT; k <= kb; ++k) source += m.CELL_VOLUME_SOURCE(k, i);
            const double dv =
                (m.SURFACE_CELL_AREA_NEW(i) - m.SURFACE_CELL_AREA_OLD(i)) * dlx / m.DLT;
            const double in = face_flow(m, i - 1, kb);
            const double out = face_flow(m, i, kb);
            // The surface cell's area comes from elevations near 104 m, whose last bit is about
            // 1.4e-14 m: allow 30 such bits of surface over the column's plan area per step.
            const double scale = 4e-13 * m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(i), i) * dlx / m.DLT;
            EXPECT_NEAR(dv, in - out + source, scale) << "column " << i;
            // The surface cell: its faces, its source and the flow down through its bottom.
            const double down = W(KT, i) * m.CELL_BOTTOM_WIDTH(KT, i) * dlx;
            EXPECT_NEAR(dv,
                        U(KT, i - 1) * face_area_new(m, KT, i - 1) -
                            U(KT, i) * face_area_new(m, KT, i) + m.CELL_VOLUME_SOURCE(KT, i) - down,
                        scale)
                << "surface cell " << i;
            for (int k = KT + 1; k <= kb; ++k) {
                const double net = m.INTERFACE_AREA(k, i - 1) * U(k, i - 1) -
                                   m.INTERFACE_AREA(k, i) * U(k, i) + m.CELL_VOLUME_SOURCE(k, i) +
                                   (W(k - 1, i) * m.CELL_BOTTOM_WIDTH(k - 1, i) -
                                    W(k, i) * m.CELL_BOTTOM_WIDTH(k, i)) *
                                       dlx;
                EXPECT_NEAR(net, 0.0, scale) << "cell " << k << "," << i;
            }
            EXPECT_EQ(W(kb, i), 0.0) << "bottom of column " << i;
        }
        advance_surface(m);
    }
}

}  // namespace
}  // namespace kx::test
