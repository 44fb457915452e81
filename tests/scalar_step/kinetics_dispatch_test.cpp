// The kinetics dispatch: the member routine of every constituent position, the air pressure of a
// branch, and what an update step sets.
#include "scalar_step/kinetics_dispatch.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "init/init_model.hpp"
#include "kinetics/rate_multipliers.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "scalar_step/temperature_step.hpp"

namespace kx::test {
namespace {

using M = KineticsMember;

// Two groups of every kind: positions 1 dissolved solids, 2-3 generic, 4-5 solids, 6-15 the ten
// single constituents, 16-17 BOD, 18-19 algae, 20 DO, 21 TIC, 22 alkalinity, 23 zooplankton.
TEST(KineticsDispatch, every_position_has_the_member_routine_of_its_layout_row) {
    SmallCounts counts;
    counts.generic = counts.solids = counts.algae = counts.bod = 2;
    auto p = small_model(counts);
    const Model& m = *p;
    ASSERT_EQ(m.CONSTITUENT_COUNT, 23);
    struct Row {
        int JC;
        M member;
        int group;
    };
    const Row rows[] = {{1, M::None, 0},
                        {2, M::Generic, 1},
                        {3, M::Generic, 2},
                        {4, M::SuspendedSolids, 1},
                        {5, M::SuspendedSolids, 2},
                        {6, M::Phosphate, 0},
                        {7, M::Ammonium, 0},
                        {8, M::Nitrate, 0},
                        {9, M::DissolvedSilica, 0},
                        {10, M::ParticulateSilica, 0},
                        {11, M::Iron, 0},
                        {12, M::LabileDom, 0},
                        {13, M::RefractoryDom, 0},
                        {14, M::LabilePom, 0},
                        {15, M::RefractoryPom, 0},
                        {16, M::Cbod, 1},
                        {17, M::Cbod, 2},
                        {18, M::Algae, 1},
                        {19, M::Algae, 2},
                        {20, M::DissolvedOxygen, 0},
                        {21, M::None, 0},
                        {22, M::None, 0},
                        {23, M::Zooplankton, 0}};
    for (const Row& r : rows) {
        const KineticsCall call = kinetics_member(m, r.JC);
        EXPECT_EQ(call.member, r.member) << "position " << r.JC;
        EXPECT_EQ(call.group, r.group) << "position " << r.JC;
    }

    // No generic, solids or algal group: the first generic position is phosphate's.
    SmallCounts none;
    none.generic = none.solids = none.algae = none.bod = 0;
    auto q = small_model(none);
    EXPECT_EQ(kinetics_member(*q, 2).member, M::Phosphate);
    EXPECT_EQ(kinetics_member(*q, q->ZOOPLANKTON_INDEX).member, M::Zooplankton);
}

TEST(KineticsDispatch, air_pressure_follows_the_surface_of_the_middle_segment) {
    auto p = small_model();
    Model& m = *p;
    m.KT(1) = 3;
    m.BRANCH_SLOPE_COSINE(1) = 0.5;
    // Branch 1 runs 2..5: the middle segment is 3.
    m.LAYER_TOP_ELEVATION(3, 3) = 443.0 + 0.5 * 2.0;
    m.Z(3) = 2.0;
    EXPECT_NEAR(branch_altitude_pressure_ratio(m, 1, 1), std::pow(1.0 - 443.0 / 44300.0, 5.25),
                1e-12);
    m.LAYER_TOP_ELEVATION(3, 3) = 1.0;  // surface at 0 m
    EXPECT_DOUBLE_EQ(branch_altitude_pressure_ratio(m, 1, 1), 1.0);
}

TEST(KineticsDispatch, an_update_step_sets_the_pressure_and_walks_the_active_list) {
    auto p = small_model();
    Model& m = *p;
    WaterQualityKinetics kinetics;
    kinetics.allocate(m);
    m.KT(1) = 2;
    m.BRANCH_SLOPE_COSINE(1) = 1.0;
    m.LAYER_TOP_ELEVATION(2, 3) = 886.0;
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 1;
    m.ACTIVE_CONST_LIST(2) = m.ALKALINITY_INDEX;  // no member routine: nothing else runs
    m.ALTITUDE_PRESSURE_RATIO = -1.0;
    m.CURRENT_CONSTITUENT = 0;

    select_scalar_branch(m, 1, 1);
    m.KINETICS_UPDATE_STEP = false;
    kinetics_dispatch(m, kinetics);
    EXPECT_EQ(m.ALTITUDE_PRESSURE_RATIO, -1.0);  // not an update step: nothing recomputed
    EXPECT_EQ(m.CURRENT_CONSTITUENT, 0);

    m.KINETICS_UPDATE_STEP = true;
    kinetics_dispatch(m, kinetics);
    EXPECT_NEAR(m.ALTITUDE_PRESSURE_RATIO, std::pow(0.98, 5.25), 1e-12);
    EXPECT_EQ(m.CURRENT_CONSTITUENT, m.ALKALINITY_INDEX);
}

}  // namespace
}  // namespace kx::test
