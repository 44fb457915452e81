// Heat sources of a branch: every term lands in HEAT_SOURCE and, times DLT, in its heat sum;
// water leaving takes the temperature of its cell; internal heads hand the previous step's heat
// to the joined segment.
#include "scalar_step/temperature_step.hpp"

#include <gtest/gtest.h>

#include <random>

#include "init/init_model.hpp"
#include "scalar_step/branch_sources.hpp"
#include "scalar_step/constituent_step.hpp"
#include "structures/water_body_coupling.hpp"

namespace kx::test {
namespace {

// One water body of two branches (segments 2..5 and 7..10, boundary segments 1, 6, 11), layers
// 2..6 active, one tributary and one withdrawal; every field random.
std::unique_ptr<Model> source_model(unsigned seed) {
    SmallCounts counts;
    counts.tribs = 1;
    counts.withdrawals = 1;
    auto p = small_model(counts);
    Model& m = *p;
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    m.KT(1) = 2;
    m.DLT = 37.0;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        m.SEGMENT_BOTTOM_LAYER(I) = 6;
        m.SEGMENT_EVAPORATION(I) = 0.01 * uni(gen);
        m.PR(I) = 0.02 * uni(gen);
        m.DIST_TRIB_INFLOW(I) = 0.1 * (uni(gen) - 0.3);  // some segments lose water
        m.SURFACE_FACE_AREA_NEW(I) = 20.0 + uni(gen);
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            m.TEMPERATURE(K, I) = 5.0 + 10.0 * uni(gen);
            m.T2(K, I) = m.TEMPERATURE(K, I);
            m.HORIZONTAL_VELOCITY(K, I) = 0.2 * (uni(gen) - 0.5);
            m.INTERFACE_AREA(K, I) = 10.0 + uni(gen);
        }
    }
    for (int jb = 1; jb <= 2; ++jb) {
        m.PRECIP_TEMP(jb) = 3.0 + uni(gen);
        m.TDTR(jb) = 8.0 + uni(gen);
        m.QIN(jb) = 2.0 + uni(gen);
        m.TIN(jb) = 11.0 + uni(gen);
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            m.UP_INFLOW_FRACTION(K, jb) = 0.2;
            m.QOUT(K, jb) = uni(gen);
            m.UP_HEAD_FLUX_WORK(K, jb) = uni(gen) - 0.5;
            m.DOWN_HEAD_FLUX_WORK(K, jb) = uni(gen) - 0.5;
            m.UP_HEAD_HEAT_STEP(K, jb) = 100.0 * uni(gen);
            m.DOWN_HEAD_HEAT_STEP(K, jb) = 100.0 * uni(gen);
            m.UP_HEAD_FLOW(K, jb) = 10.0 * uni(gen);
            m.DOWN_HEAD_FLOW(K, jb) = 10.0 * uni(gen);
        }
    }
    m.EVAPORATION_ON(1) = 1;
    m.PRECIPITATION_ON(1) = 1;
    m.BRANCH_DIST_TRIB_ON(1) = m.BRANCH_DIST_TRIB_ON(2) = 1;
    // Tributary into branch 2 at segment 6, upstream of its first segment 7: it enters segment 7.
    m.INFLOW_ITEMS_PRESENT = true;
    m.INFLOW_ITEMS_IN_USE = 1;
    m.INFLOW_ITEM_BRANCH(1) = 2;
    m.INFLOW_ITEM_SEGMENT(1) = 6;
    m.INFLOW_ITEM_TOP_LAYER(1) = 3;
    m.INFLOW_ITEM_BOTTOM_LAYER(1) = 4;
    m.INFLOW_LAYER_FRACTION(3, 1) = 0.25;
    m.INFLOW_LAYER_FRACTION(4, 1) = 0.75;
    m.QTR(1) = 1.5;
    m.TTR(1) = 20.0;
    // Withdrawal from branch 1 at segment 4, layers 2..5.
    m.OUTFLOW_ITEMS_PRESENT = true;
    m.OUTFLOW_ITEMS_IN_USE = 1;
    m.OUTFLOW_ITEM_BRANCH(1) = 1;
    m.OUTFLOW_ITEM_SEGMENT(1) = 4;
    m.OUTFLOW_ZONE_TOP(1) = 2;
    m.OUTFLOW_ZONE_BOTTOM(1) = 5;
    m.QWD(1) = 0.0;
    for (int K = 2; K <= 5; ++K) {
        m.QSW(K, 1) = 0.1 * K;
        m.QWD(1) += m.QSW(K, 1);
    }
    return p;
}

double heat_sums(const Model& m) {
    double s = 0.0;
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb)
        s += m.EVAP_HEAT_SUM(jb) + m.PRECIP_HEAT_SUM(jb) + m.TRIB_HEAT_SUM(jb) +
             m.DIST_TRIB_HEAT_SUM(jb) + m.WITHDRAWAL_HEAT_SUM(jb) + m.INFLOW_HEAT_SUM(jb) +
             m.OUTFLOW_HEAT_SUM(jb) + m.UP_HEAD_HEAT_SUM(jb) + m.DOWN_HEAD_HEAT_SUM(jb);
    return s;
}

double source_total(const Model& m) {
    double s = 0.0;
    for (double v : m.HEAT_SOURCE) s += v;
    return s;
}

void run_sources(Model& m) {
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) {
        select_scalar_branch(m, 1, jb);
        temperature_sources(m, coupling);
    }
}

// The boundary configurations of the two branches: flow ends of every kind, head ends, and
// branch 2's upstream end an internal head joined to segment 4 of branch 1 (not end to end);
// branch 1's downstream end an internal head into segment 8 of branch 2.
struct BoundaryCase {
    const char* name;
    bool link_out, mutual, up_head, dn_head, internal;
};

class HeatSources : public testing::TestWithParam<BoundaryCase> {};

TEST_P(HeatSources, every_heat_term_is_paired_with_its_heat_sum) {
    const BoundaryCase bc = GetParam();
    auto p = source_model(7);
    Model& m = *p;
    for (int jb = 1; jb <= 2; ++jb) {
        m.BRANCH_UP_FLOW_BC(jb) = !bc.up_head;
        m.BRANCH_DN_FLOW_BC(jb) = !bc.dn_head;
        m.BRANCH_UP_HEAD_BC(jb) = bc.up_head;
        m.BRANCH_DN_HEAD_BC(jb) = bc.dn_head;
        m.BRANCH_UP_LINK_OUTFLOW(jb) = bc.link_out;
        m.BRANCH_UP_MUTUAL_JOIN(jb) = bc.mutual;
    }
    if (bc.internal) {
        m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
        m.BRANCH_UP_JOIN_SEGMENT(2) = 4;
        m.BRANCH_UP_HEAD_BRANCH(2) = 1;
        m.BRANCH_DN_INTERNAL_HEAD(1) = 1;
        m.BRANCH_DN_HEAD_BRANCH(1) = 2;
        m.BRANCH_DOWN_JOIN_SEGMENT(1) = 8;
        m.BRANCH_DOWN_JOIN_WORK(1) = 8;
    }
    run_sources(m);
    const double total = source_total(m) * m.DLT;
    EXPECT_NEAR(heat_sums(m), total, 1e-12 * (std::abs(total) + 1e3));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HeatSources,
    testing::Values(BoundaryCase{"external_inflow", false, false, false, false, false},
                    BoundaryCase{"link_outflow", true, false, false, false, false},
                    BoundaryCase{"joined_end_to_end", false, true, false, false, false},
                    BoundaryCase{"heads", false, false, true, true, false},
                    BoundaryCase{"internal_heads", false, false, true, true, true}),
    [](const testing::TestParamInfo<BoundaryCase>& i) { return std::string(i.param.name); });

TEST(HeatSources, an_inflow_adds_its_heat_and_water_drawn_out_leaves_at_the_cells_temperature) {
    auto p = source_model(3);
    Model& m = *p;
    m.EVAPORATION_ON(1) = m.PRECIPITATION_ON(1) = 0;
    m.BRANCH_DIST_TRIB_ON(1) = m.BRANCH_DIST_TRIB_ON(2) = 0;
    run_sources(m);
    // The tributary enters segment 7 (its own segment 6 lies upstream of the branch).
    EXPECT_DOUBLE_EQ(m.HEAT_SOURCE(3, 7), 20.0 * 1.5 * 0.25);
    EXPECT_DOUBLE_EQ(m.HEAT_SOURCE(4, 7), 20.0 * 1.5 * 0.75);
    EXPECT_DOUBLE_EQ(m.HEAT_SOURCE(3, 6), 0.0);
    EXPECT_DOUBLE_EQ(m.TRIB_HEAT_SUM(2), 20.0 * 1.5 * m.DLT);
    EXPECT_DOUBLE_EQ(m.TRIB_VOLUME_SUM(2), 1.5 * m.DLT);
    for (int K = 2; K <= 5; ++K)
        EXPECT_DOUBLE_EQ(m.HEAT_SOURCE(K, 4), -m.TEMPERATURE(K, 4) * 0.1 * K);
    EXPECT_DOUBLE_EQ(m.WITHDRAWAL_VOLUME_SUM(1), -m.QWD(1) * m.DLT);

    // A negative tributary leaves at each cell's temperature; a withdrawal of no flow adds nothing.
    auto q = source_model(3);
    Model& n = *q;
    n.EVAPORATION_ON(1) = n.PRECIPITATION_ON(1) = 0;
    n.BRANCH_DIST_TRIB_ON(1) = n.BRANCH_DIST_TRIB_ON(2) = 0;
    n.QTR(1) = -1.5;
    n.QWD(1) = 0.0;
    run_sources(n);
    EXPECT_DOUBLE_EQ(n.HEAT_SOURCE(3, 7), -n.TEMPERATURE(3, 7) * 1.5 * 0.25);
    EXPECT_DOUBLE_EQ(n.HEAT_SOURCE(4, 7), -n.TEMPERATURE(4, 7) * 1.5 * 0.75);
    for (int K = 2; K <= 5; ++K) EXPECT_EQ(n.HEAT_SOURCE(K, 4), 0.0);
    EXPECT_EQ(n.WITHDRAWAL_VOLUME_SUM(1), 0.0);
}

TEST(HeatSources, the_joined_segment_loses_the_previous_steps_head_heat_whatever_the_step) {
    for (double dlt : {10.0, 250.0}) {
        auto p = source_model(11);
        Model& m = *p;
        m.EVAPORATION_ON(1) = m.PRECIPITATION_ON(1) = 0;
        m.BRANCH_DIST_TRIB_ON(1) = m.BRANCH_DIST_TRIB_ON(2) = 0;
        m.INFLOW_ITEMS_PRESENT = m.OUTFLOW_ITEMS_PRESENT = false;
        m.DLT = dlt;
        m.BRANCH_UP_HEAD_BC(2) = 1;
        m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
        m.BRANCH_UP_JOIN_SEGMENT(2) = 4;
        m.BRANCH_UP_HEAD_BRANCH(2) = 1;
        run_sources(m);
        for (int K = 2; K <= 6; ++K) {
            EXPECT_NEAR(m.HEAT_SOURCE(K, 4) * dlt, -m.UP_HEAD_HEAT_STEP(K, 2),
                        1e-12 * m.UP_HEAD_HEAT_STEP(K, 2));
            // Upwind through the head face: the boundary cell for inflow, the first cell for
            // outflow.
            const double q = m.UP_HEAD_FLUX_WORK(K, 2);
            EXPECT_DOUBLE_EQ(m.UP_HEAD_HEAT_FLUX(K, 2), q * m.TEMPERATURE(K, q >= 0.0 ? 6 : 7));
        }
        double step = 0.0, flow = 0.0;
        for (int K = 2; K <= 6; ++K) {
            step += m.UP_HEAD_HEAT_STEP(K, 2);
            flow += m.UP_HEAD_FLOW(K, 2);
        }
        EXPECT_NEAR(m.UP_HEAD_HEAT_SUM(1), -step, 1e-12 * step);
        EXPECT_NEAR(m.UP_HEAD_VOLUME_SUM(1), -flow, 1e-12 * flow);
    }

    // Joined end to end (the joined segment is the other branch's last, which joins back): no
    // transfer through the joined segment.
    auto p = source_model(11);
    Model& m = *p;
    m.EVAPORATION_ON(1) = m.PRECIPITATION_ON(1) = 0;
    m.BRANCH_DIST_TRIB_ON(1) = m.BRANCH_DIST_TRIB_ON(2) = 0;
    m.INFLOW_ITEMS_PRESENT = m.OUTFLOW_ITEMS_PRESENT = false;
    m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
    m.BRANCH_UP_JOIN_SEGMENT(2) = 5;
    m.BRANCH_UP_HEAD_BRANCH(2) = 1;
    m.BRANCH_DOWN_JOIN_SEGMENT(1) = 7;
    run_sources(m);
    for (double v : m.HEAT_SOURCE) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(m.UP_HEAD_HEAT_SUM(1), 0.0);
}

// With every concentration equal to the temperature and every inflow concentration equal to the
// inflow temperature, mass and heat sources agree term for term, except where they differ on
// purpose: evaporation takes no mass, and the downstream outflow leaves at the last segment's own
// concentration (heat at the boundary column's temperature).
TEST(HeatSources, constituent_sources_follow_the_heat_sources) {
    auto p = source_model(5);
    Model& m = *p;
    m.EVAPORATION_ON(1) = 0;
    const int JC = 2;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = JC;
    for (int jb = 1; jb <= 2; ++jb) {
        m.BRANCH_UP_FLOW_BC(jb) = 1;
        m.BRANCH_DN_FLOW_BC(jb) = 1;
        m.BRANCH_UP_HEAD_BC(jb) = 0;
        m.CDT(JC, jb) = m.TDTR(jb);
        m.PRECIP_CONC(JC, jb) = m.PRECIP_TEMP(jb);
        m.CIN(JC, jb) = m.TIN(jb);
        // The boundary columns hold the last segments' values.
        const int ID = m.BRANCH_DOWN_SEGMENT(jb);
        for (int K = 1; K <= m.LAYER_COUNT; ++K) m.TEMPERATURE(K, ID + 1) = m.TEMPERATURE(K, ID);
    }
    m.CTR(JC, 1) = m.TTR(1);
    m.QTR(1) = -1.0;  // drawn out: the new-level concentration, equal to the old one here
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            m.T2(K, I) = m.TEMPERATURE(K, I);
            m.CONSTITUENT_CONC_OLD(K, I, JC) = m.TEMPERATURE(K, I);
            m.CONSTITUENT_CONC_NEW(K, I, JC) = m.TEMPERATURE(K, I);
        }
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    sources_of_branches(m, coupling, 2);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = 1; K <= m.LAYER_COUNT; ++K)
            EXPECT_NEAR(m.CONSTITUENT_EXT_SOURCE(K, I, JC), m.HEAT_SOURCE(K, I), 1e-12)
                << K << ", " << I;
    // The other planes are untouched: only active constituents get sources.
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = 1; K <= m.LAYER_COUNT; ++K) EXPECT_EQ(m.CONSTITUENT_EXT_SOURCE(K, I, 1), 0.0);
    EXPECT_EQ(m.CURRENT_CONSTITUENT, JC);
}

}  // namespace
}  // namespace kx::test
