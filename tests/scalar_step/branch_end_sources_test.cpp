// The heat and mass that cross the ends of a branch: each end term takes the temperature and the
// concentration of the cell the water comes from, over the layers of the column it crosses, and
// an internal head hands the previous step's transfer to its joined segment over the layers of
// the head column (heat) or of the branch's first column (mass). The columns have different
// bottom layers and every cell its own value, so a term that reads the wrong cell or runs over
// the wrong column's layers shows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "init/init_model.hpp"
#include "scalar_step/branch_sources.hpp"
#include "scalar_step/constituent_step.hpp"
#include "scalar_step/temperature_step.hpp"
#include "structures/water_body_coupling.hpp"

namespace kx::test {
namespace {

constexpr int JC = 2;  // the one active constituent

// One water body of two branches (segments 2..5 and 7..10, boundary columns 1, 6 and 11), surface
// layer 2; the bottom layer differs between every end column and its neighbour, and every
// per-layer flow is set in all layers, below the bottoms too.
std::unique_ptr<Model> end_model() {
    auto p = small_model();
    Model& m = *p;
    m.KT(1) = 2;
    m.DLT = 20.0;
    const int kb[] = {0, 4, 6, 7, 5, 5, 7, 4, 6, 6, 5, 3, 3};
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        m.SEGMENT_BOTTOM_LAYER(I) = kb[I];
        m.SURFACE_FACE_AREA_NEW(I) = 30.0 + I;
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            m.TEMPERATURE(K, I) = 4.0 + I + 0.1 * K;
            m.T2(K, I) = m.TEMPERATURE(K, I);
            const double c = 50.0 + 3.0 * I - 0.7 * K;
            m.CONSTITUENT_CONC_OLD(K, I, JC) = m.CONSTITUENT_CONC_NEW(K, I, JC) = c;
            m.CONSTITUENT_CONC(K, I, JC) = c;
            m.INTERFACE_AREA(K, I) = 10.0 + K;
            m.HORIZONTAL_VELOCITY(K, I) = ((K + I) % 2 == 0 ? 0.1 : -0.1) * (1.0 + 0.1 * K);
        }
    }
    for (int jb = 1; jb <= 2; ++jb) {
        m.QIN(jb) = 2.0 + jb;
        m.TIN(jb) = 15.0 + jb;
        m.CIN(JC, jb) = 70.0 + jb;
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            m.UP_INFLOW_FRACTION(K, jb) = 0.05 * K;
            m.QOUT(K, jb) = 0.3 + 0.1 * K + jb;
            m.UP_HEAD_FLUX_WORK(K, jb) = (K % 2 == 0 ? 1.0 : -1.0) * (0.2 + 0.01 * K);
            m.DOWN_HEAD_FLUX_WORK(K, jb) = (K % 2 == 0 ? -1.0 : 1.0) * (0.3 + 0.02 * K);
            m.UP_HEAD_HEAT_STEP(K, jb) = 100.0 + 10.0 * K + jb;
            m.DOWN_HEAD_HEAT_STEP(K, jb) = 200.0 + 10.0 * K + jb;
            m.UP_HEAD_MASS_STEP(K, JC, jb) = 300.0 + 10.0 * K + jb;
            m.DOWN_HEAD_MASS_STEP(K, JC, jb) = 400.0 + 10.0 * K + jb;
            m.UP_HEAD_FLOW(K, jb) = 5.0 + K;
            m.DOWN_HEAD_FLOW(K, jb) = 6.0 + K;
        }
    }
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = JC;
    return p;
}

// Branch 2's upstream end an internal head on segment 4 of branch 1, branch 1's downstream end an
// internal head on segment 8 of branch 2; `end_to_end` joins them at their facing ends instead.
void internal_heads(Model& m, bool end_to_end) {
    m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
    m.BRANCH_UP_HEAD_BRANCH(2) = 1;
    m.BRANCH_UP_JOIN_SEGMENT(2) = end_to_end ? 5 : 4;
    m.BRANCH_DN_INTERNAL_HEAD(1) = 1;
    m.BRANCH_DN_HEAD_BRANCH(1) = 2;
    m.BRANCH_DOWN_JOIN_SEGMENT(1) = end_to_end ? 7 : 8;
    m.BRANCH_DOWN_JOIN_WORK(1) = m.BRANCH_DOWN_JOIN_SEGMENT(1);
}

// The expected heat source h and mass source e of every cell, built from the rule of one end.
struct Planes {
    Array<double, 2> h, e;
};
using Ends = std::function<void(Model&)>;
using Rule = std::function<void(const Model&, int JB, Planes&)>;

struct EndCase {
    const char* name;
    Ends set;
    Rule expect;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

double T(const Model& m, int K, int I) { return m.TEMPERATURE(K, I); }
double C(const Model& m, int K, int I) { return m.CONSTITUENT_CONC_OLD(K, I, JC); }

const EndCase end_cases[] = {
    {"downstream_outflow_leaves_at_the_boundary_temperature_and_the_last_cells_concentration",
     [](Model& m) { m.BRANCH_DN_FLOW_BC(1) = m.BRANCH_DN_FLOW_BC(2) = 1; },
     [](const Model& m, int JB, Planes& p) {
         const int ID = m.BRANCH_DOWN_SEGMENT(JB);
         for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(ID); ++K) {
             p.h(K, ID) -= m.QOUT(K, JB) * T(m, K, ID + 1);
             p.e(K, ID) -= m.QOUT(K, JB) * C(m, K, ID);
         }
     }},
    {"external_inflow_enters_at_its_own_values",
     [](Model& m) { m.BRANCH_UP_FLOW_BC(1) = m.BRANCH_UP_FLOW_BC(2) = 1; },
     [](const Model& m, int JB, Planes& p) {
         const int IU = m.BRANCH_UP_SEGMENT(JB);
         for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(IU); ++K) {
             const double q = m.UP_INFLOW_FRACTION(K, JB) * m.QIN(JB);
             p.h(K, IU) += q * m.TIN(JB);
             p.e(K, IU) += q * m.CIN(JC, JB);
         }
     }},
    {"a_linked_outflow_leaves_at_the_first_cells_values",
     [](Model& m) {
         for (int jb = 1; jb <= 2; ++jb) m.BRANCH_UP_FLOW_BC(jb) = m.BRANCH_UP_LINK_OUTFLOW(jb) = 1;
     },
     [](const Model& m, int JB, Planes& p) {
         const int IU = m.BRANCH_UP_SEGMENT(JB);
         for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(IU); ++K) {
             const double q = m.UP_INFLOW_FRACTION(K, JB) * m.QIN(JB);
             p.h(K, IU) += q * T(m, K, IU);
             p.e(K, IU) += q * C(m, K, IU);
         }
     }},
    {"branches_joined_end_to_end_exchange_the_upwind_values_of_their_boundary_face",
     [](Model& m) {
         for (int jb = 1; jb <= 2; ++jb) m.BRANCH_UP_FLOW_BC(jb) = m.BRANCH_UP_MUTUAL_JOIN(jb) = 1;
     },
     [](const Model& m, int JB, Planes& p) {
         const int IU = m.BRANCH_UP_SEGMENT(JB);
         for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(IU); ++K) {
             const double u = m.HORIZONTAL_VELOCITY(K, IU - 1);
             const double q =
                 u * (K == 2 ? m.SURFACE_FACE_AREA_NEW(IU - 1) : m.INTERFACE_AREA(K, IU - 1));
             const int c = u >= 0.0 ? IU - 1 : IU;
             p.h(K, IU) += q * m.T2(K, c);
             p.e(K, IU) += q * C(m, K, c);
         }
     }},
    {"head_faces_carry_the_upwind_values",
     [](Model& m) {
         for (int jb = 1; jb <= 2; ++jb) m.BRANCH_UP_HEAD_BC(jb) = m.BRANCH_DN_HEAD_BC(jb) = 1;
     },
     [](const Model& m, int JB, Planes& p) {
         const int IU = m.BRANCH_UP_SEGMENT(JB);
         const int ID = m.BRANCH_DOWN_SEGMENT(JB);
         for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(IU); ++K) {
             const double q = m.UP_HEAD_FLUX_WORK(K, JB);  // into the branch
             const int c = q >= 0.0 ? IU - 1 : IU;
             p.h(K, IU) += q * T(m, K, c);
             p.e(K, IU) += q * C(m, K, c);
         }
         for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(ID + 1); ++K) {
             const double q = m.DOWN_HEAD_FLUX_WORK(K, JB);  // out of the branch
             const int c = q >= 0.0 ? ID : ID + 1;
             p.h(K, ID) -= q * T(m, K, c);
             p.e(K, ID) -= q * C(m, K, c);
         }
     }},
    {"internal_heads_hand_the_previous_steps_transfer_to_the_joined_segment",
     [](Model& m) { internal_heads(m, false); },
     [](const Model& m, int JB, Planes& p) {
         const double rdlt = 1.0 / m.DLT;
         if (JB == 2) {  // upstream internal head on segment 4; branch 2 begins at 7
             for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(6); ++K)
                 p.h(K, 4) -= m.UP_HEAD_HEAT_STEP(K, 2) * rdlt;
             for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(7); ++K)
                 p.e(K, 4) -= m.UP_HEAD_MASS_STEP(K, JC, 2) * rdlt;
         } else {  // downstream internal head on segment 8; branch 1 ends at 5
             for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(6); ++K) {
                 p.h(K, 8) += m.DOWN_HEAD_HEAT_STEP(K, 1) * rdlt;
                 p.e(K, 8) += m.DOWN_HEAD_MASS_STEP(K, JC, 1) * rdlt;
             }
         }
     }},
    {"internal_heads_joined_end_to_end_hand_nothing_to_the_joined_segment",
     [](Model& m) { internal_heads(m, true); }, [](const Model&, int, Planes&) {}},
};

class BranchEndSources : public testing::TestWithParam<EndCase> {};

TEST_P(BranchEndSources, each_end_takes_the_values_of_the_cell_the_water_comes_from) {
    const EndCase& c = GetParam();
    auto p = end_model();
    Model& m = *p;
    c.set(m);
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    sources_of_branches(m, coupling, 2);
    Planes want;
    want.h.allocate(m.LAYER_COUNT, m.SEGMENT_COUNT);
    want.e.allocate(m.LAYER_COUNT, m.SEGMENT_COUNT);
    for (int jb = 1; jb <= 2; ++jb) c.expect(m, jb, want);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            EXPECT_NEAR(m.HEAT_SOURCE(K, I), want.h(K, I), 1e-12 * (1.0 + std::abs(want.h(K, I))))
                << "heat, layer " << K << ", segment " << I;
            EXPECT_NEAR(m.CONSTITUENT_EXT_SOURCE(K, I, JC), want.e(K, I),
                        1e-12 * (1.0 + std::abs(want.e(K, I))))
                << "mass, layer " << K << ", segment " << I;
        }

    // Every heat term is paired with its heat sum: what the cells gain over the step is what the
    // sums of the energy balance record.
    double sums = 0.0, gained = 0.0;
    for (int jb = 1; jb <= 2; ++jb)
        sums += m.INFLOW_HEAT_SUM(jb) + m.OUTFLOW_HEAT_SUM(jb) + m.UP_HEAD_HEAT_SUM(jb) +
                m.DOWN_HEAD_HEAT_SUM(jb);
    for (double v : m.HEAT_SOURCE) gained += v * m.DLT;
    EXPECT_NEAR(sums, gained, 1e-12 * (1.0 + std::abs(gained)));
}

INSTANTIATE_TEST_SUITE_P(Ends, BranchEndSources, testing::ValuesIn(end_cases),
                         [](const testing::TestParamInfo<EndCase>& i) {
                             return std::string(i.param.name);
                         });

// The surface waters of a branch add their volumes to the sums of the water balance: evaporation
// takes, precipitation and a distributed tributary bring (a negative one takes), DLT x flow.
TEST(BranchWaterSums, surface_waters_add_their_volumes) {
    auto p = end_model();
    Model& m = *p;
    m.EVAPORATION_ON(1) = m.PRECIPITATION_ON(1) = 1;
    m.BRANCH_DIST_TRIB_ON(1) = m.BRANCH_DIST_TRIB_ON(2) = 1;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        m.SEGMENT_EVAPORATION(I) = 0.001 * I;
        m.PR(I) = 0.002 * I;
        m.DIST_TRIB_INFLOW(I) = 0.05 * (I % 3 == 0 ? -1.0 : 1.0) * I;
    }
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    for (int jb = 1; jb <= 2; ++jb) {
        select_scalar_branch(m, 1, jb);
        temperature_sources(m, coupling);
        double evaporation = 0.0, rain = 0.0, trib = 0.0;
        for (int I = m.BRANCH_UP_SEGMENT(jb); I <= m.BRANCH_DOWN_SEGMENT(jb); ++I) {
            evaporation += m.SEGMENT_EVAPORATION(I);
            rain += m.PR(I);
            trib += m.DIST_TRIB_INFLOW(I);
        }
        EXPECT_NEAR(m.VOLEV(jb), -m.DLT * evaporation, 1e-12) << jb;
        EXPECT_NEAR(m.PRECIP_VOLUME_SUM(jb), m.DLT * rain, 1e-12) << jb;
        EXPECT_NEAR(m.DIST_TRIB_VOLUME_SUM(jb), m.DLT * trib, 1e-12) << jb;
    }
}

}  // namespace
}  // namespace kx::test
