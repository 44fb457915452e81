// Water-surface equation of one branch: continuity of a uniform channel, the solved system and
// the once-per-run warning.
#include <gtest/gtest.h>

#include <cmath>

#include "hydro/hydro_passes_fixture.hpp"
#include "init/message_files.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

// A uniform rectangular channel, 10 m wide down to layer 6, without friction or dispersion.
std::unique_ptr<Model> uniform_channel() {
    ChannelSpec s;
    s.segments = 5;
    s.width = [](int k, int) { return k <= 6 ? 10.0 : 0.0; };
    auto p = make_channel(s);
    for (int i = 1; i <= p->SEGMENT_COUNT; ++i) p->SEGMENT_FRICTION(i) = 0.0;
    return p;
}

double face_area_old(const Model& m, int k, int i) {
    return k == m.KT(1) ? m.SURFACE_FACE_AREA_OLD(i) : m.INTERFACE_AREA(k, i);
}

TEST(UniformChannel, steady_inflow_passes_every_face_and_leaves_the_surface_alone) {
    auto p = uniform_channel();
    Model& m = *p;
    const int KT = m.KT(1);
    const double Q0 = 5.0;
    double total = 0.0;  // face area [m2]
    for (int k = KT; k <= 6; ++k) total += face_area_old(m, k, 3);
    for (int i = 1; i <= 6; ++i)
        for (int k = KT; k <= 6; ++k) m.HORIZONTAL_VELOCITY(k, i) = Q0 / total;
    m.QIN(1) = Q0;
    m.BRANCH_IN_FLOW_SERIES(1) = Q0;  // the head boundary takes the inflow from its series
    m.BRANCH_IN_TEMP_SERIES(1) = m.TEMPERATURE(KT, 2);
    for (int k = KT; k <= 6; ++k) m.QOUT(k, 1) = Q0 * face_area_old(m, k, 6) / total;
    const Array<double, 1> Z0 = m.Z;
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);

    for (int n = 0; n < 50; ++n) hydro_step(m, units, coupling);

    for (int i = 2; i <= 6; ++i) EXPECT_NEAR(m.Z(i), Z0(i), 1e-12) << "segment " << i;
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(face_flow(m, i, 6), Q0, 1e-10) << "face " << i;
        EXPECT_NEAR(m.HORIZONTAL_VELOCITY(KT, i), Q0 / total, 1e-12) << "face " << i;
    }
}

TEST(UniformChannel, inflow_into_water_at_rest_fills_the_channel_by_continuity) {
    auto p = uniform_channel();
    Model& m = *p;
    const double QIN = 4.0;
    m.QIN(1) = QIN;
    m.BRANCH_IN_FLOW_SERIES(1) = QIN;  // the head boundary takes the inflow from its series
    m.BRANCH_IN_TEMP_SERIES(1) = m.TEMPERATURE(m.KT(1), 2);
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    hydrodynamic_pass_one(m, coupling, eddy_viscosity_formulations(m));
    hydrodynamic_pass_two(m, units, coupling);

    // The solved deviations satisfy every row of the system.
    for (int i = 2; i <= 6; ++i) {
        const double lhs = m.WS_LOWER_COEF(i) * m.Z(i - 1) + m.WS_DIAGONAL(i) * m.Z(i) +
                           m.WS_UPPER_COEF(i) * m.Z(i + 1);
        EXPECT_NEAR(lhs, m.WS_VOLUME_TERM(i), 1e-12 * std::fabs(m.WS_VOLUME_TERM(i)))
            << "row " << i;
    }
    // By hand: the inflow face carries QIN, and every face carries what reaches it minus what
    // the columns upstream of it stored; the closed outlet face carries nothing.
    double q = QIN;
    double stored = 0.0;  // volume stored by the branch in the step [m3]
    EXPECT_NEAR(face_flow(m, 1, 6), QIN, 1e-12);
    for (int i = 2; i <= 6; ++i) {
        const double dv =
            (m.SURFACE_CELL_AREA_NEW(i) - m.SURFACE_CELL_AREA_OLD(i)) * m.SEGMENT_LENGTH(i);
        stored += dv;
        q -= dv / m.DLT;
        if (i < 6) {
            EXPECT_NEAR(face_flow(m, i, 6), q, 1e-11) << "face " << i;
        }
        // The surface stands highest at the inflow (Z is positive downwards).
        if (i > 2) {
            EXPECT_LT(m.Z(i - 1), m.Z(i)) << "segment " << i;
        }
    }
    EXPECT_EQ(face_flow(m, 6, 6), 0.0);
    // Each raised surface cell is as thick as its layer less the deviation; the spacing to the
    // layer below is half the two thicknesses and its area the width times the thickness.
    const int KT = m.KT(1);
    const double H = m.LAYER_THICKNESS(KT, 1);
    const double H_BELOW = m.LAYER_THICKNESS(KT + 1, 1);
    for (int i = 2; i <= 6; ++i) {
        const double th = H - m.Z(i);
        EXPECT_DOUBLE_EQ(m.SURFACE_THICKNESS_NEW(i), th) << "segment " << i;
        EXPECT_DOUBLE_EQ(m.SURFACE_LOWER_SPACING(i), 0.5 * (th + H_BELOW)) << "segment " << i;
        EXPECT_NEAR(m.SURFACE_CELL_AREA_NEW(i), 10.0 * th, 1e-12 * 10.0 * th) << "segment " << i;
    }
    EXPECT_NEAR(stored, QIN * m.DLT, 1e-9);
    EXPECT_NEAR(m.BRANCH_STEP_VOLUME(1), QIN * m.DLT, 1e-9);
}

TEST(WaterSurfaceWarning, surface_above_layer_two_is_reported_once_per_run) {
    ScratchDir dir(ScratchDir::ChangeInto);
    ChannelSpec s;
    s.surface = [](int) { return 106.5; };  // 0.5 m above the top of layer 2
    auto p = make_channel(s);
    Model& m = *p;
    ASSERT_EQ(m.KT(1), 2);
    m.JDAY = 12.5;
    UnitTable units;
    open_message_files(units);
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    for (int n = 0; n < 3; ++n) hydro_step(m, units, coupling);
    units.close_all();
    EXPECT_EQ(dir.read("kx.wrn"),
              "Water surface is above the top of layer 2 in segment 2 at day 12.500\n");
    EXPECT_TRUE(m.KEEP_WARNINGS);
}

}  // namespace
}  // namespace kx::test
