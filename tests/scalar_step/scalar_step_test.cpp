// The whole scalar step on one straight branch: heat and mass are conserved through a step, an
// inflow or a source adds exactly what it carries, the kinetic rate is applied as DLT x rate, a
// uniform field under uniform sources stays uniform, and derived values are not transported.
#include "scalar_step/scalar_step.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "forcing/surface_heat_exchange.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "structures/water_body_coupling.hpp"
#include "transport/channel.hpp"

namespace kx::test {
namespace {

// A branch of 6 segments and 5 layers with its components; constituents: one generic (position
// 2) active besides dissolved solids (position 1), the rest inactive.
struct Step {
    Channel c;
    SurfaceHeatExchange heat;
    WaterQualityKinetics kinetics;
    WaterBodyCoupling coupling;
    Model& m;

    explicit Step(Scheme scheme, double theta = 0.5)
        : c(6, 5, 40.0, 1.0, 6.0, scheme, 2), m(c.m()) {
        // One inflow item and one outflow item: the channel is built without them.
        m.TRIB_COUNT = m.INFLOW_ITEM_COUNT = 1;
        m.WITHDRAWAL_COUNT = m.OUTFLOW_ITEM_COUNT = 1;
        for (Array<int, 1>* a :
             {&m.INFLOW_ITEM_BRANCH, &m.INFLOW_ITEM_SEGMENT, &m.INFLOW_ITEM_TOP_LAYER,
              &m.INFLOW_ITEM_BOTTOM_LAYER, &m.OUTFLOW_ITEM_BRANCH, &m.OUTFLOW_ITEM_SEGMENT,
              &m.OUTFLOW_ZONE_TOP, &m.OUTFLOW_ZONE_BOTTOM})
            a->allocate(1);
        m.QTR.allocate(1);
        m.TTR.allocate(1);
        m.QWD.allocate(1);
        m.CTR.allocate(m.CONSTITUENT_COUNT, 1);
        m.INFLOW_LAYER_FRACTION.allocate(m.LAYER_COUNT, 1);
        m.QSW.allocate(m.LAYER_COUNT, 1);
        kinetics.allocate(m);
        coupling.allocate(m);
        c.solver.transport_grid_weights(m);
        m.VERTICAL_IMPLICIT_WEIGHT(1) = theta;
        m.HEAT_EXCHANGE_OFF(1) = 1;  // no surface terms: the sources are the test's alone
        m.CONSTITUENTS_ON = true;
        m.ACTIVE_CONSTITUENT_COUNT = 2;
        m.ACTIVE_CONST_LIST(1) = 1;
        m.ACTIVE_CONST_LIST(2) = 2;
        m.DLT = 45.0;
    }

    void run() {
        c.select_branch(m.DLT);
        scalar_step(m, heat, c.solver, kinetics, coupling);
    }
    double heat_new() { return c.content(m.T2.view(), true); }
    double heat_old() { return c.content(m.TEMPERATURE, false); }
    double mass_new(int jc) { return c.content(m.CONSTITUENT_CONC_NEW.slab(jc), true); }
    double mass_old(int jc) { return c.content(m.CONSTITUENT_CONC_OLD.slab(jc), false); }
};

// Closed ends, a stepped bottom, random velocities, diffusivities and surface areas: the heat
// content and the mass of every active constituent stay the same to round-off.
class ClosedBranch : public testing::TestWithParam<Scheme> {};

TEST_P(ClosedBranch, keeps_its_heat_and_mass_through_a_step) {
    Step s(GetParam(), 0.6);
    Model& m = s.m;
    std::mt19937 gen(99);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    const int bottoms[] = {6, 6, 4, 6, 2, 5, 6, 6};
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) s.c.set_bottom(I, bottoms[I - 1]);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        m.SURFACE_CELL_AREA_OLD(I) = 6.0 * (1.0 + 0.2 * uni(gen));
        m.SURFACE_CELL_AREA_NEW(I) = 6.0 * (1.0 + 0.2 * uni(gen));
        m.SURFACE_THICKNESS_NEW(I) = m.SURFACE_CELL_AREA_NEW(I) / 6.0;
        m.SURFACE_LOWER_SPACING(I) = 0.5 * (m.SURFACE_THICKNESS_NEW(I) + 1.0);
        const int face_bottom = I < m.SEGMENT_COUNT ? std::min(bottoms[I - 1], bottoms[I]) : 0;
        for (int K = s.c.KT(); K <= m.LAYER_COUNT; ++K) {
            const bool face = K <= face_bottom;
            m.HORIZONTAL_VELOCITY(K, I) = face ? 0.3 * uni(gen) : 0.0;
            m.HORIZ_DIFFUSIVITY(K, I) = face ? 1.0 + uni(gen) : 0.0;
            m.VERTICAL_VELOCITY(K, I) = K < bottoms[I - 1] ? 1e-3 * uni(gen) : 0.0;
            m.VERT_DIFFUSIVITY(K, I) = K < bottoms[I - 1] ? 1e-3 * (1.0 + uni(gen)) : 0.0;
            m.VERT_DIFFUSIVITY_CAPPED(K, I) = std::min(m.VERT_DIFFUSIVITY(K, I), 1e-4);
            m.TEMPERATURE(K, I) = m.T2(K, I) = 12.0 + 4.0 * uni(gen);
            for (int jc = 1; jc <= 2; ++jc)
                m.CONSTITUENT_CONC_OLD(K, I, jc) = m.CONSTITUENT_CONC_NEW(K, I, jc) =
                    5.0 + uni(gen);
        }
    }
    const double heat0 = s.heat_old(), mass1 = s.mass_old(1), mass2 = s.mass_old(2);
    s.run();
    EXPECT_NEAR(s.heat_new(), heat0, 1e-13 * heat0);
    EXPECT_NEAR(s.mass_new(1), mass1, 1e-13 * mass1);
    EXPECT_NEAR(s.mass_new(2), mass2, 1e-13 * mass2);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ClosedBranch,
                         testing::Values(Scheme::Upwind, Scheme::Quickest, Scheme::Ultimate));

// A tributary of flow Q at temperature T and concentration c into two layers of segment 4 (with
// diffusion and a circulation that does not cross the ends): the heat grows by exactly
// Q x T x DLT and the mass by Q x c x DLT; a withdrawal takes the content of its cells.
TEST(ScalarStep, an_inflow_adds_exactly_its_heat_and_mass) {
    Step s(Scheme::Quickest);
    Model& m = s.m;
    s.c.set_horizontal(0.0, 0.5);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = s.c.KT(); K <= s.c.bottom(); ++K) {
            m.VERT_DIFFUSIVITY(K, I) = K < s.c.bottom() ? 2e-3 : 0.0;
            m.TEMPERATURE(K, I) = m.T2(K, I) = 10.0 + 0.5 * K + 0.1 * I;
            m.CONSTITUENT_CONC_OLD(K, I, 2) = m.CONSTITUENT_CONC_NEW(K, I, 2) = 2.0 + 0.3 * K;
        }
    // The inflow water makes room for itself: the surface cell of segment 4 grows by its volume.
    const double Q = 0.8, T = 25.0, C = 40.0;
    m.INFLOW_ITEMS_PRESENT = true;
    m.INFLOW_ITEMS_IN_USE = 1;
    m.INFLOW_ITEM_BRANCH(1) = 1;
    m.INFLOW_ITEM_SEGMENT(1) = 4;
    m.INFLOW_ITEM_TOP_LAYER(1) = 2;
    m.INFLOW_ITEM_BOTTOM_LAYER(1) = 3;
    m.INFLOW_LAYER_FRACTION(2, 1) = 0.4;
    m.INFLOW_LAYER_FRACTION(3, 1) = 0.6;
    m.QTR(1) = Q;
    m.TTR(1) = T;
    m.CTR(2, 1) = C;
    const double heat0 = s.heat_old(), mass0 = s.mass_old(2);
    s.run();
    EXPECT_NEAR(s.heat_new() - heat0, Q * T * m.DLT, 1e-11 * heat0);
    EXPECT_NEAR(s.mass_new(2) - mass0, Q * C * m.DLT, 1e-11 * mass0);
    EXPECT_DOUBLE_EQ(m.TRIB_HEAT_SUM(1), Q * T * m.DLT);

    // A withdrawal of the same layers instead: heat and mass leave at the cells' own values.
    Step w(Scheme::Quickest);
    Model& n = w.m;
    for (int I = 1; I <= n.SEGMENT_COUNT; ++I)
        for (int K = w.c.KT(); K <= w.c.bottom(); ++K) {
            n.TEMPERATURE(K, I) = n.T2(K, I) = 10.0 + 0.5 * K;
            n.CONSTITUENT_CONC_OLD(K, I, 2) = n.CONSTITUENT_CONC_NEW(K, I, 2) = 2.0 + 0.3 * K;
        }
    n.OUTFLOW_ITEMS_PRESENT = true;
    n.OUTFLOW_ITEMS_IN_USE = 1;
    n.OUTFLOW_ITEM_BRANCH(1) = 1;
    n.OUTFLOW_ITEM_SEGMENT(1) = 4;
    n.OUTFLOW_ZONE_TOP(1) = 2;
    n.OUTFLOW_ZONE_BOTTOM(1) = 3;
    n.QSW(2, 1) = 0.1;
    n.QSW(3, 1) = 0.3;
    n.QWD(1) = 0.4;
    const double h0 = w.heat_old(), c0 = w.mass_old(2);
    w.run();
    EXPECT_NEAR(w.heat_new() - h0, -(0.1 * 11.0 + 0.3 * 11.5) * n.DLT, 1e-12 * h0);
    EXPECT_NEAR(w.mass_new(2) - c0, -(0.1 * 2.6 + 0.3 * 2.9) * n.DLT, 1e-12 * c0);
}

// A constituent source and a kinetic rate in a still branch: the source adds exactly its mass,
// the rate adds DLT x rate to every cell; temperature gets no rate.
TEST(ScalarStep, the_rate_is_added_as_dlt_times_rate_and_a_source_adds_its_mass) {
    Step s(Scheme::Ultimate);
    Model& m = s.m;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = s.c.KT(); K <= s.c.bottom(); ++K) {
            m.VERT_DIFFUSIVITY(K, I) = K < s.c.bottom() ? 1e-3 : 0.0;
            m.TEMPERATURE(K, I) = m.T2(K, I) = 9.0;
            m.CONSTITUENT_CONC_OLD(K, I, 1) = m.CONSTITUENT_CONC_NEW(K, I, 1) = 3.0;
            m.CONSTITUENT_KIN_RATE(K, I, 1) = 2e-4;
            m.CONSTITUENT_KIN_RATE(K, I, 2) = 1e-2;  // rate of a constituent with a source
        }
    // A distributed tributary that brings mass but, at the field's temperature and constituent 1's
    // concentration, no change per volume: with the surface cells grown by the water, the
    // temperature stays at 9 and constituent 1 changes by its rate alone.
    m.BRANCH_DIST_TRIB_ON(1) = 1;
    m.TDTR(1) = 9.0;
    m.CDT(1, 1) = 3.0;
    m.CDT(2, 1) = 50.0;
    double q_total = 0.0;
    for (int I = s.c.first(); I <= s.c.last(); ++I) {
        m.DIST_TRIB_INFLOW(I) = 1e-3 * I;
        q_total += m.DIST_TRIB_INFLOW(I);
        m.SURFACE_CELL_AREA_NEW(I) =
            m.SURFACE_CELL_AREA_OLD(I) + m.DIST_TRIB_INFLOW(I) * m.DLT / m.SEGMENT_LENGTH(I);
    }
    const double mass0 = s.mass_old(2);
    double volume_new = 0.0;
    for (int I = s.c.first(); I <= s.c.last(); ++I) {
        volume_new += m.SURFACE_CELL_AREA_NEW(I) * m.SEGMENT_LENGTH(I);
        for (int K = s.c.KT() + 1; K <= s.c.bottom(); ++K)
            volume_new += m.CELL_AREA(K, I) * m.SEGMENT_LENGTH(I);
    }
    s.run();
    for (int I = s.c.first(); I <= s.c.last(); ++I)
        for (int K = s.c.KT(); K <= s.c.bottom(); ++K) {
            EXPECT_NEAR(m.T2(K, I), 9.0, 1e-12);
            EXPECT_NEAR(m.CONSTITUENT_CONC_NEW(K, I, 1), 3.0 + m.DLT * 2e-4, 1e-12);
        }
    EXPECT_NEAR(s.mass_new(2) - mass0, q_total * 50.0 * m.DLT + volume_new * m.DLT * 1e-2,
                1e-11 * mass0);
}

// A through-flow: uniform velocity, inflow at the upstream end at the field's temperature and
// concentration, the same outflow at the downstream end, a uniform rate: the fields stay uniform.
class ThroughFlow : public testing::TestWithParam<Scheme> {};

TEST_P(ThroughFlow, a_uniform_field_with_uniform_sources_stays_uniform) {
    Step s(GetParam());
    Model& m = s.m;
    const double u = 0.2;
    s.c.set_horizontal(u, 0.8);
    const int nlay = s.c.nlay;
    const double face_flow = u * s.c.H * s.c.width;  // flow of one layer [m3 s-1]
    m.BRANCH_UP_FLOW_BC(1) = m.BRANCH_DN_FLOW_BC(1) = 1;
    m.QIN(1) = face_flow * nlay;
    m.TIN(1) = 14.0;
    m.CIN(2, 1) = 6.0;
    m.CIN(1, 1) = 1.5;
    for (int K = s.c.KT(); K <= s.c.bottom(); ++K) {
        m.UP_INFLOW_FRACTION(K, 1) = 1.0 / nlay;
        m.QOUT(K, 1) = face_flow;
    }
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = s.c.KT(); K <= s.c.bottom(); ++K) {
            m.VERT_DIFFUSIVITY(K, I) = K < s.c.bottom() ? 1e-3 : 0.0;
            m.TEMPERATURE(K, I) = m.T2(K, I) = 14.0;
            m.CONSTITUENT_CONC_OLD(K, I, 2) = m.CONSTITUENT_CONC_NEW(K, I, 2) = 6.0;
            m.CONSTITUENT_CONC(K, I, 2) = 6.0;
            m.CONSTITUENT_CONC_OLD(K, I, 1) = m.CONSTITUENT_CONC_NEW(K, I, 1) = 1.5;
            m.CONSTITUENT_KIN_RATE(K, I, 2) = -1e-4;
        }
    s.run();
    for (int I = s.c.first(); I <= s.c.last(); ++I)
        for (int K = s.c.KT(); K <= s.c.bottom(); ++K) {
            EXPECT_NEAR(m.T2(K, I), 14.0, 1e-12) << K << ", " << I;
            EXPECT_NEAR(m.CONSTITUENT_CONC_NEW(K, I, 1), 1.5, 1e-12) << K << ", " << I;
            EXPECT_NEAR(m.CONSTITUENT_CONC_NEW(K, I, 2), 6.0 - m.DLT * 1e-4, 1e-12)
                << K << ", " << I;
        }
    EXPECT_NEAR(m.INFLOW_HEAT_SUM(1), 14.0 * m.QIN(1) * m.DLT, 1e-9);
    EXPECT_NEAR(m.OUTFLOW_HEAT_SUM(1), -14.0 * m.QIN(1) * m.DLT, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThroughFlow,
                         testing::Values(Scheme::Upwind, Scheme::Quickest, Scheme::Ultimate));

// Inactive constituents and derived values keep their values through a step with flow; with
// constituents off nothing but temperature moves.
TEST(ScalarStep, derived_values_and_inactive_constituents_are_not_transported) {
    for (bool constituents : {true, false}) {
        Step s(Scheme::Quickest);
        Model& m = s.m;
        m.CONSTITUENTS_ON = constituents;
        s.c.set_horizontal(0.1, 1.0);
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                m.TEMPERATURE(K, I) = m.T2(K, I) = 10.0 + I;
                for (int jc = 1; jc <= m.CONSTITUENT_COUNT; ++jc)
                    m.CONSTITUENT_CONC_OLD(K, I, jc) = m.CONSTITUENT_CONC_NEW(K, I, jc) =
                        1.0 + I * jc;
                for (int d = 1; d <= DERIVED_COUNT; ++d) m.DERIVED_VALUES(K, I, d) = 100.0 * d + I;
            }
        m.ACTIVE_CONST_LIST(2) = 3;  // positions 1 and 3 active, 2 not
        s.run();
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                for (int d = 1; d <= DERIVED_COUNT; ++d)
                    EXPECT_EQ(m.DERIVED_VALUES(K, I, d), 100.0 * d + I);
                EXPECT_EQ(m.CONSTITUENT_CONC_NEW(K, I, 2), 1.0 + 2 * I);
                if (!constituents) {
                    EXPECT_EQ(m.CONSTITUENT_CONC_NEW(K, I, 1), 1.0 + I);
                }
            }
        // The temperature moved with the flow, and so did constituent 3 when constituents are on.
        EXPECT_NE(m.T2(3, 4), 14.0);
        if (constituents) {
            EXPECT_NE(m.CONSTITUENT_CONC_NEW(3, 4, 3), 1.0 + 4 * 3);
        }
    }
}

}  // namespace
}  // namespace kx::test
