// Tests of the derived constituents on a worked cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "init/init_model.hpp"
#include "kinetics/derived_constituents.hpp"
#include "kinetics/water_quality_kinetics.hpp"

namespace kx {
namespace {

// One water body, branch 1 on segments 2..5, surface layer 2 and bottom layer 3 everywhere; every
// cell of the branch holds the same worked water.
std::unique_ptr<Model> worked_model(int algae, int bod) {
    test::SmallCounts c;
    c.branches = 1;
    c.segments = 7;
    c.layers = 6;
    c.algae = algae;
    c.bod = bod;
    auto m = test::small_model(c);
    m->KT(1) = 2;
    m->BRANCH_SLOPE_COSINE(1) = 1.0;
    m->OM_C_FRACTION(1) = 0.45;
    m->OM_N_FRACTION(1) = 0.08;
    m->OM_P_FRACTION(1) = 0.005;
    m->OM_DECAY_O2_RATIO(1) = 1.4;
    m->ZOO_C_FRACTION = 0.45;
    m->ZOO_N_FRACTION = 0.08;
    m->ZOO_P_FRACTION = 0.015;
    m->LAYER_THICKNESS(3, 1) = 2.0;
    const double algal_c[] = {0.45, 0.5}, algal_n[] = {0.08, 0.09}, algal_p[] = {0.005, 0.006};
    const double chla[] = {65.0, 100.0}, growth[] = {2e-5, 1e-5}, resp[] = {5e-6, 1e-5};
    for (int j = 1; j <= algae; ++j) {
        m->ALGAL_C_FRACTION(j) = algal_c[j - 1];
        m->ALGAL_N_FRACTION(j) = algal_n[j - 1];
        m->ALGAL_P_FRACTION(j) = algal_p[j - 1];
        m->ALGAL_CHLA_RATIO(j) = chla[j - 1];
    }
    const double bod_c[] = {0.3, 0.4}, bod_n[] = {0.05, 0.06}, bod_p[] = {0.01, 0.02};
    for (int b = 1; b <= bod; ++b) {
        m->CBOD_C_RATIO(b) = bod_c[b - 1];
        m->CBOD_N_RATIO(b) = bod_n[b - 1];
        m->CBOD_P_RATIO(b) = bod_p[b - 1];
    }
    for (int I = 1; I <= 7; ++I) {
        m->SEGMENT_BOTTOM_LAYER(I) = 3;
        m->SURFACE_THICKNESS_OLD(I) = 0.8;
        for (int K = 2; K <= 3; ++K) {
            m->LDOM_CONC(K, I) = 2.0;
            m->RDOM_CONC(K, I) = 3.0;
            m->LPOM_CONC(K, I) = 1.0;
            m->RPOM_CONC(K, I) = 0.5;
            m->ZOOPLANKTON_CONC(K, I) = 0.2;
            m->NH4_CONC(K, I) = 0.1;
            m->NO3_CONC(K, I) = 0.5;
            m->PO4_CONC(K, I) = 0.02;
            m->TOTAL_SUSPENDED_SOLIDS(K, I) = 3.0;
            m->T2(K, I) = 20.0;
            m->DO_CONC(K, I) = 9.095;
            for (int j = 1; j <= algae; ++j) {
                m->ALGAE_CONC(K, I, j) = j;
                m->ALGAL_GROWTH_TERM(K, I, j) = growth[j - 1];
                m->ALGAL_RESP_TERM(K, I, j) = resp[j - 1];
            }
            for (int b = 1; b <= bod; ++b) m->BOD_CONC(K, I, b) = 2.0 * (b + 1);  // 4 and 6
        }
    }
    return m;
}

TEST(DerivedConstituents, WorkedCellWithTwoAlgalAndTwoBodGroups) {
    auto mp = worked_model(2, 2);
    Model& m = *mp;
    m.DERIVED_VALUES(2, 1, DERIVED_DOC) = 42.0;  // a boundary segment
    m.DERIVED_VALUES(2, 1, DERIVED_TOTAL_ALGAE) = 42.0;
    m.DERIVED_VALUES(4, 3, DERIVED_TSS) = 42.0;  // below the bottom layer
    WaterQualityKinetics kin;
    kin.allocate(m);
    kin.derived_constituents(m);

    const struct {
        int plane;
        double value;
    } expected[] = {
        {DERIVED_DOC, 5.85},     // 5 x 0.45 + 4 x 0.3 + 6 x 0.4
        {DERIVED_POC, 2.215},    // 1.5 x 0.45 + 0.45 x 0.2 + 1 x 0.45 + 2 x 0.5
        {DERIVED_TOC, 8.065},
        {DERIVED_DON, 0.96},     // 5 x 0.08 + 4 x 0.05 + 6 x 0.06
        {DERIVED_PON, 0.396},    // 1.5 x 0.08 + 0.08 + 0.18 + 0.08 x 0.2
        {DERIVED_TON, 1.356},
        {DERIVED_TKN, 1.456},
        {DERIVED_TN, 1.956},
        {DERIVED_DOP, 0.185},    // 5 x 0.005 + 4 x 0.01 + 6 x 0.02
        {DERIVED_POP, 0.0275},   // 1.5 x 0.005 + 0.005 + 0.012 + 0.015 x 0.2
        {DERIVED_TOP, 0.2125},
        {DERIVED_TP, 0.2325},
        {DERIVED_CHLOROPHYLL, 1.0 / 65.0 + 0.02},
        {DERIVED_TOTAL_ALGAE, 3.0},
        {DERIVED_TSS, 7.7},          // algae 3 + inorganic 3 + POM 1.5 + zooplankton 0.2
        {DERIVED_ISS, 3.0},
        {DERIVED_TOTAL_CBOD, 23.58},  // (5 + 1.5 + 3 + 0.2) x 1.4 + 10
    };
    for (int I = 2; I <= 5; ++I)
        for (int K = 2; K <= 3; ++K)
            for (const auto& e : expected)
                EXPECT_NEAR(m.DERIVED_VALUES(K, I, e.plane), e.value, 1e-12) << "plane " << e.plane;

    // Net algal production: (2e-5 - 5e-6) x 1 g/m3 per second over the cell's depth, per day; the
    // second group grows as fast as it respires.
    EXPECT_NEAR(m.DERIVED_VALUES(2, 3, DERIVED_ALGAL_PRODUCTION), 1.5e-5 * 0.8 * 86400.0, 1e-12);
    EXPECT_NEAR(m.DERIVED_VALUES(3, 3, DERIVED_ALGAL_PRODUCTION), 1.5e-5 * 2.0 * 86400.0, 1e-12);
    // The surface at elevation 0: pressure ratio 1, saturation 9.095 at 20 deg C.
    EXPECT_DOUBLE_EQ(m.ALTITUDE_PRESSURE_RATIO, 1.0);
    EXPECT_NEAR(m.DERIVED_VALUES(2, 4, DERIVED_DO_SATURATION), 100.0, 0.01);
    EXPECT_DOUBLE_EQ(kin.DOM_SUM(3, 5), 5.0);
    EXPECT_DOUBLE_EQ(kin.POM_SUM(3, 5), 1.5);

    // Outside the branch the accumulated planes are zero and the others keep their values.
    EXPECT_EQ(m.DERIVED_VALUES(2, 1, DERIVED_DOC), 42.0);
    EXPECT_EQ(m.DERIVED_VALUES(2, 1, DERIVED_TOTAL_ALGAE), 0.0);
    EXPECT_EQ(m.DERIVED_VALUES(4, 3, DERIVED_TSS), 0.0);
    EXPECT_EQ(m.CURRENT_WB, 1);
    EXPECT_EQ(m.CURRENT_BRANCH, 1);
    EXPECT_EQ(m.CURRENT_SURFACE_LAYER, 2);
}

// On a sloping branch the middle segment's surface elevation takes the deviation along the
// slope (times the slope's cosine): a deviation of 0.625 m at cosine 0.8 puts the surface at
// 1000 m, as in the level case.
TEST(DerivedConstituents, SaturationAltitudeOfASlopingBranch) {
    auto mp = worked_model(0, 1);
    Model& m = *mp;
    for (int I = 1; I <= 7; ++I) m.LAYER_TOP_ELEVATION(2, I) = 1000.5;
    m.Z(3) = 0.625;
    m.BRANCH_SLOPE_COSINE(1) = 0.8;
    WaterQualityKinetics kin;
    kin.allocate(m);
    kin.derived_constituents(m);
    EXPECT_NEAR(m.ALTITUDE_PRESSURE_RATIO, std::pow(1.0 - 2.257336343115124e-5 * 1000.0, 5.25), 1e-13);
}

// A plane computed alone, as the outputs ask for it, holds what the computation of every plane
// gives it, in every cell of the branch.
// Bit for bit, with two algal and two BOD groups, and with one algal group (with and without BOD
// groups), whose share some planes take in their own loop when computed alone.
TEST(DerivedConstituents, EachPlaneComputedAloneEqualsTheFullComputation) {
    for (const auto& [algal_groups, bod_groups] : {std::pair{2, 2}, std::pair{1, 0}, std::pair{1, 2}}) {
        auto full = worked_model(algal_groups, bod_groups);
        WaterQualityKinetics kin;
        kin.allocate(*full);
        kin.derived_constituents(*full);
        for (int d = 1; d <= DERIVED_TOTAL_CBOD; ++d) {
            SCOPED_TRACE(testing::Message() << "plane " << d << ", " << algal_groups << " algal and " << bod_groups
                                            << " BOD groups");
            auto alone = worked_model(algal_groups, bod_groups);
            WaterQualityKinetics k;
            k.allocate(*alone);
            DerivedSelection only;
            only.plane[static_cast<std::size_t>(d)] = true;
            k.derived_constituents(*alone, only);
            for (int I = 2; I <= 5; ++I)
                for (int K = 2; K <= 3; ++K)
                    EXPECT_EQ(alone->DERIVED_VALUES(K, I, d), full->DERIVED_VALUES(K, I, d)) << K << ", " << I;
        }
    }
}

TEST(DerivedConstituents, NoAlgaeAndTheSaturationAtAltitudeAndInSaltWater) {
    auto mp = worked_model(0, 1);
    Model& m = *mp;
    m.DERIVED_VALUES(2, 3, DERIVED_ALGAL_PRODUCTION) = 5.0;  // from an earlier call
    for (int I = 1; I <= 7; ++I) m.LAYER_TOP_ELEVATION(2, I) = 1000.5;
    m.Z(3) = 0.5;  // the middle segment's surface lies at 1000 m
    WaterQualityKinetics kin;
    kin.allocate(m);
    kin.derived_constituents(m);
    EXPECT_NEAR(m.ALTITUDE_PRESSURE_RATIO, 0.8870, 1e-4);
    for (const int p : {DERIVED_ALGAL_PRODUCTION, DERIVED_CHLOROPHYLL, DERIVED_TOTAL_ALGAE})
        EXPECT_EQ(m.DERIVED_VALUES(2, 3, p), 0.0);
    EXPECT_NEAR(m.DERIVED_VALUES(2, 3, DERIVED_POC), 1.5 * 0.45 + 0.45 * 0.2, 1e-12);
    EXPECT_NEAR(m.DERIVED_VALUES(3, 3, DERIVED_TSS), 3.0 + 1.5 + 0.2, 1e-12);
    EXPECT_NEAR(m.DERIVED_VALUES(2, 3, DERIVED_DO_SATURATION),
                100.0 * 9.095 / (9.0953 * m.ALTITUDE_PRESSURE_RATIO), 0.01);

    // Salt water of salinity 35 at 20 deg C: the saturation is about 7.398 g/m3.
    m.SALT_WATER(1) = 1;
    for (int I = 1; I <= 7; ++I) {
        m.Z(I) = 1000.5;
        for (int K = 2; K <= 3; ++K) {
            m.DISSOLVED_SOLIDS_CONC(K, I) = 35.0;
            m.DO_CONC(K, I) = 7.398;
        }
    }
    kin.derived_constituents(m);
    EXPECT_DOUBLE_EQ(m.ALTITUDE_PRESSURE_RATIO, 1.0);
    EXPECT_NEAR(m.DERIVED_VALUES(3, 4, DERIVED_DO_SATURATION), 100.0, 0.01);
}

// A step fills only the planes some output reads: each of them exactly as when every plane is
// filled, the others left as they were.
TEST(DerivedConstituents, ASelectionFillsItsPlanesBitForBitAndLeavesTheOthers) {
    const std::vector<std::vector<int>> cases = {
        {DERIVED_TN, DERIVED_TP, DERIVED_CHLOROPHYLL},
        {DERIVED_TOC},
        {DERIVED_TKN, DERIVED_TOTAL_CBOD},
        {DERIVED_ALGAL_PRODUCTION, DERIVED_TSS, DERIVED_DO_SATURATION},
        {DERIVED_DOP, DERIVED_TOTAL_ALGAE},
    };
    auto full = worked_model(2, 2);
    for (double& v : full->DERIVED_VALUES) v = 42.0;
    WaterQualityKinetics kin;
    kin.allocate(*full);
    kin.derived_constituents(*full);
    for (const auto& planes : cases) {
        auto mp = worked_model(2, 2);
        Model& m = *mp;
        for (double& v : m.DERIVED_VALUES) v = 42.0;
        for (const int p : planes) m.DERIVED_PRINT_ON(p, 1) = 1;
        const DerivedSelection want = DerivedSelection::printed(m);
        WaterQualityKinetics k;
        k.allocate(m);
        k.derived_constituents(m, want);
        EXPECT_EQ(m.ALTITUDE_PRESSURE_RATIO, full->ALTITUDE_PRESSURE_RATIO);
        for (int p = 1; p <= DERIVED_TOTAL_CBOD; ++p) {
            if (p == DERIVED_ISS) continue;  // filled by the kinetics, not here
            const bool selected = std::find(planes.begin(), planes.end(), p) != planes.end();
            EXPECT_EQ(want(p), selected) << "plane " << p;
            for (int I = 1; I <= 7; ++I)
                for (int K = 1; K <= 6; ++K) {
                    const double expected = selected ? full->DERIVED_VALUES(K, I, p) : 42.0;
                    EXPECT_EQ(m.DERIVED_VALUES(K, I, p), expected) << "plane " << p << " cell " << K << "," << I;
                }
        }
    }
}

// The planes accumulated over the cells with water.
constexpr int kAccumulatedPlanes[] = {DERIVED_ALGAL_PRODUCTION, DERIVED_CHLOROPHYLL, DERIVED_TOTAL_ALGAE,
                                      DERIVED_TSS};

// The accumulated planes hold 0 in a cell that the surface has left, and the cell's value again
// when the surface comes back.
TEST(DerivedConstituents, AccumulatedPlanesFollowTheSurfaceWhenItMoves) {
    auto mp = worked_model(2, 2);
    Model& m = *mp;
    WaterQualityKinetics kin;
    kin.allocate(m);
    kin.derived_constituents(m);
    const auto& planes = kAccumulatedPlanes;
    double before[4];
    for (int n = 0; n < 4; ++n) {
        before[n] = m.DERIVED_VALUES(2, 3, planes[n]);
        ASSERT_NE(before[n], 0.0) << "plane " << planes[n];
    }
    m.KT(1) = 3;
    kin.derived_constituents(m);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(m.DERIVED_VALUES(2, 3, planes[n]), 0.0) << "plane " << planes[n];
        EXPECT_NE(m.DERIVED_VALUES(3, 3, planes[n]), 0.0) << "plane " << planes[n];
    }
    m.KT(1) = 2;
    kin.derived_constituents(m);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(m.DERIVED_VALUES(2, 3, planes[n]), before[n]) << "plane " << planes[n];
}

// Head segments that leave the branch (its first segment moves down) hold 0 in every cell of the
// accumulated planes at every update while they are out; the other planes keep their values.
// Back in the branch they are filled again.
TEST(DerivedConstituents, AccumulatedPlanesOfHeadSegmentsOutOfTheBranchAreZero) {
    auto mp = worked_model(2, 2);
    Model& m = *mp;
    WaterQualityKinetics kin;
    kin.allocate(m);
    kin.derived_constituents(m);
    const auto& planes = kAccumulatedPlanes;
    double before[4];
    for (int n = 0; n < 4; ++n) before[n] = m.DERIVED_VALUES(3, 3, planes[n]);
    const double doc = m.DERIVED_VALUES(3, 3, DERIVED_DOC);

    // Out for two updates, segment 3 back for one, then out again.
    for (const int first : {4, 4, 3, 4}) {
        m.BRANCH_UP_SEGMENT(1) = first;
        kin.derived_constituents(m);
        SCOPED_TRACE(first);
        for (int I = 2; I <= 3; ++I)
            for (int K = 1; K <= m.LAYER_COUNT; ++K)
                for (int n = 0; n < 4; ++n) {
                    const double expected = I >= first && K == 3 ? before[n] : I >= first && K == 2 ? m.DERIVED_VALUES(2, 4, planes[n]) : 0.0;
                    EXPECT_EQ(m.DERIVED_VALUES(K, I, planes[n]), expected) << "plane " << planes[n] << ", cell " << K << " " << I;
                }
        EXPECT_EQ(m.DERIVED_VALUES(3, 3, DERIVED_DOC), doc);
        for (int n = 0; n < 4; ++n) EXPECT_EQ(m.DERIVED_VALUES(3, 4, planes[n]), before[n]);
    }

    m.BRANCH_UP_SEGMENT(1) = 2;
    kin.derived_constituents(m);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(m.DERIVED_VALUES(3, 2, planes[n]), before[n]) << "plane " << planes[n];
}

}  // namespace
}  // namespace kx
