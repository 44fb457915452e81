// Tests of the kinetic flux sums and of the pH/carbonate equilibrium.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "init/init_model.hpp"
#include "kinetics/flux_sums_ph.hpp"
#include "kinetics/water_quality_kinetics.hpp"

namespace kx {
namespace {

// One water body, branch 1 on segments 2..5, surface layer 2, segment I with bottom layer 3 + I.
std::unique_ptr<Model> column_model() {
    test::SmallCounts c;
    c.branches = 1;
    c.segments = 7;
    c.layers = 10;
    auto m = test::small_model(c);
    m->KT(1) = 2;
    m->CURRENT_WB = 1;
    m->CURRENT_BRANCH = 1;
    m->CURRENT_SURFACE_LAYER = 2;
    m->CURRENT_FIRST_SEGMENT = 2;
    m->CURRENT_LAST_SEGMENT = 5;
    for (int I = 1; I <= 7; ++I) m->SEGMENT_BOTTOM_LAYER(I) = std::min(3 + I, 9);
    return m;
}

TEST(KineticFluxSums, AddFluxTimesVolumeTimesStepForTheSelectedFluxesOnly) {
    auto mp = column_model();
    Model& m = *mp;
    m.DLT = 120.0;
    m.SELECTED_FLUX_COUNT(1) = 2;
    m.SELECTED_FLUX_LIST(1, 1) = 16;
    m.SELECTED_FLUX_LIST(2, 1) = 68;
    for (int I = 1; I <= 7; ++I) {
        m.SURFACE_CELL_VOLUME(I) = 1000.0 + I;
        for (int K = 1; K <= 10; ++K) {
            m.CELL_VOLUME(K, I) = 500.0 * K + I;
            for (int f = 1; f <= FLUX_COUNT; ++f) m.KINETIC_FLUX(K, I, f) = 1e-6 * (K + 10 * I + 0.01 * f);
        }
    }
    m.KINETIC_FLUX_SUMS(3, 4, 16) = 7.0;  // a running sum continues from its value
    WaterQualityKinetics kin;
    kin.allocate(m);
    kin.accumulate_kinetic_fluxes(m);
    kin.accumulate_kinetic_fluxes(m);  // two steps

    for (int f = 1; f <= FLUX_COUNT; ++f)
        for (int I = 1; I <= 7; ++I)
            for (int K = 1; K <= 10; ++K) {
                const bool selected = f == 16 || f == 68;
                const bool in_column = I >= 2 && I <= 5 && K >= 2 && K <= m.SEGMENT_BOTTOM_LAYER(I);
                double expected = (K == 3 && I == 4 && f == 16) ? 7.0 : 0.0;
                if (selected && in_column) {
                    const double volume = K == 2 ? m.SURFACE_CELL_VOLUME(I) : m.CELL_VOLUME(K, I);
                    expected += 2.0 * m.KINETIC_FLUX(K, I, f) * volume * m.DLT;  // g
                }
                ASSERT_NEAR(m.KINETIC_FLUX_SUMS(K, I, f), expected, 1e-12 * (1.0 + expected))
                    << "K " << K << " I " << I << " flux " << f;
            }
    EXPECT_EQ(m.CURRENT_SEGMENT, 6);

    // A water body with no selected fluxes adds nothing.
    m.SELECTED_FLUX_COUNT(1) = 0;
    const double before = m.KINETIC_FLUX_SUMS(2, 3, 16);
    kin.accumulate_kinetic_fluxes(m);
    EXPECT_EQ(m.KINETIC_FLUX_SUMS(2, 3, 16), before);
}

// The equilibrium constants and the activity coefficients at 25 deg C.
TEST(CarbonateEquilibrium, ConstantsAndActivityCoefficientsAtTwentyFiveDegrees) {
    const CarbonateConstants k = carbonate_constants(298.15);
    EXPECT_NEAR(k.Kw, 1.001e-14, 0.001e-14);
    EXPECT_NEAR(k.K1, 4.448e-07, 0.001e-07);
    EXPECT_NEAR(k.K2, 4.690e-11, 0.001e-11);
    const ActivityCoefficients g = activity_coefficients(0.0);
    EXPECT_NEAR(g.g1, 1.0110, 1e-4);
    EXPECT_NEAR(g.g2, 1.0282, 1e-4);
    EXPECT_DOUBLE_EQ(g.gC, 1.0);
    const CarbonateConstants c = conditional_constants(k, g);
    EXPECT_NEAR(c.Kw, 9.902e-15, 0.001e-15);
    EXPECT_NEAR(c.K1, 4.399e-07, 0.001e-07);
    EXPECT_NEAR(c.K2, 4.611e-11, 0.001e-11);
}

// The root of the charge balance in pH, found by bisection on log10 H.
double root_ph(double tic, double alk, double T, double I) {
    const ActivityCoefficients g = activity_coefficients(I);
    const CarbonateConstants kc = conditional_constants(carbonate_constants(T + 273.15), g);
    const double C = tic / 12000.0, A = alk / 50000.0;
    double lo = -14.0, hi = 0.0;  // F > 0 at lo, F < 0 at hi
    for (int n = 0; n < 200; ++n) {
        const double mid = 0.5 * (lo + hi);
        (charge_balance_residual(std::pow(10.0, mid), C, A, kc, g.g1) > 0.0 ? lo : hi) = mid;
    }
    return -0.5 * (lo + hi);
}

struct PhCase {
    double tic, alk, T, dissolved_solids;
    bool fresh;
    double previous_ph;
    double ph;  // worked result of the search
};

TEST(CarbonateEquilibrium, SearchEndsOnTheGridPointJustAboveTheRoot) {
    const PhCase cases[] = {
        {12.0, 50.0, 25.0, 0.0, true, 0.0, 8.31},
        {24.0, 50.0, 25.0, 0.0, true, 0.0, 6.36},
        {12.0, 50.0, 25.0, 250.0, true, 0.0, 8.24},  // I = 0.00625
        {0.0, 50.0, 25.0, 0.0, true, 0.0, 11.01},
        {12.0, 50.0, 25.0, 0.0, true, 5.0, 7.10},  // starts at 7.1, below the root
        {12.0, 50.0, 25.0, 0.0, true, 8.0, -1.0},  // starts at 10.1: reaches the root
        {30.0, 120.0, 10.0, 120.0, true, 7.5, -1.0},
    };
    for (const PhCase& p : cases) {
        auto mp = column_model();
        Model& m = *mp;
        m.FRESH_WATER(1) = p.fresh;
        for (int I = 2; I <= 5; ++I)
            for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(I); ++K) {
                m.TIC_CONC(K, I) = p.tic;
                m.ALKALINITY_CONC(K, I) = p.alk;
                m.T2(K, I) = p.T;
                m.DISSOLVED_SOLIDS_CONC(K, I) = p.dissolved_solids;
                m.PH_VALUE(K, I) = p.previous_ph;
            }
        WaterQualityKinetics kin;
        kin.allocate(m);
        kin.ph_carbonate_equilibrium(m);
        const double root = root_ph(p.tic, p.alk, p.T, 2.5e-05 * p.dissolved_solids);
        const double ph = m.PH_VALUE(3, 4);
        if (p.ph > 0.0) {
            EXPECT_NEAR(ph, p.ph, 1e-9) << "TIC " << p.tic << " previous " << p.previous_ph;
        }
        if (p.previous_ph <= 0.0 || p.previous_ph + 2.1 > root) {
            // From a start above the root the result is the 0.01-grid point at or just above it.
            EXPECT_GE(ph, root - 1e-12);
            EXPECT_LT(ph, root + 0.01 + 1e-9);
        }
        // The species add up to TIC; the cells outside the branch are untouched.
        EXPECT_NEAR(m.CO2_CONC(3, 4) + m.HCO3_CONC(3, 4) + m.CO3_CONC(3, 4), p.tic, 1e-9 * (1.0 + p.tic));
        EXPECT_EQ(m.PH_VALUE(3, 6), 0.0);
        EXPECT_EQ(m.PH_VALUE(m.SEGMENT_BOTTOM_LAYER(4) + 1, 4), 0.0);
        EXPECT_EQ(m.CURRENT_SEGMENT, 6);
    }
}

TEST(CarbonateEquilibrium, SpeciesAtTheWorkedCellAndRepeatedCallsConverge) {
    auto mp = column_model();
    Model& m = *mp;
    m.FRESH_WATER(1) = 1;
    m.TIC_CONC(2, 2) = 12.0;
    m.ALKALINITY_CONC(2, 2) = 50.0;
    m.T2(2, 2) = 25.0;
    WaterQualityKinetics kin;
    kin.allocate(m);
    kin.ph_carbonate_equilibrium(m);
    EXPECT_NEAR(m.PH_VALUE(2, 2), 8.31, 1e-9);
    EXPECT_NEAR(m.CO2_CONC(2, 2), 0.1309, 0.0005);
    EXPECT_NEAR(m.HCO3_CONC(2, 2), 11.758, 0.001);
    EXPECT_NEAR(m.CO3_CONC(2, 2), 0.1107, 0.0005);
    // The next call starts 2.1 above the last pH and comes back to the same grid point.
    kin.ph_carbonate_equilibrium(m);
    EXPECT_NEAR(m.PH_VALUE(2, 2), 8.31, 1e-9);
}

TEST(CarbonateEquilibrium, IonicStrengthOfSaltWaterAndOfAWaterBodyWithoutDissolvedSolids) {
    // Salt water: I from the salinity; the pH matches the root at that ionic strength.
    auto mp = column_model();
    Model& m = *mp;
    m.SALT_WATER(1) = 1;
    for (int I = 2; I <= 5; ++I)
        for (int K = 2; K <= m.SEGMENT_BOTTOM_LAYER(I); ++K) {
            m.TIC_CONC(K, I) = 24.0;
            m.ALKALINITY_CONC(K, I) = 115.0;
            m.T2(K, I) = 20.0;
            m.DISSOLVED_SOLIDS_CONC(K, I) = 30.0;
        }
    WaterQualityKinetics kin;
    kin.allocate(m);
    kin.ph_carbonate_equilibrium(m);
    const double I_salt = 0.00147 + 0.019885 * 30.0 + 3.8e-05 * 900.0;
    EXPECT_DOUBLE_EQ(kin.PH_IONIC_STRENGTH, I_salt);
    const double root = root_ph(24.0, 115.0, 20.0, I_salt);
    EXPECT_GE(m.PH_VALUE(2, 2), root - 1e-12);
    EXPECT_LT(m.PH_VALUE(2, 2), root + 0.01 + 1e-9);

    // Neither fresh nor salt: the last ionic strength stands.
    m.SALT_WATER(1) = 0;
    std::fill(m.PH_VALUE.begin(), m.PH_VALUE.end(), 0.0);
    kin.ph_carbonate_equilibrium(m);
    EXPECT_DOUBLE_EQ(kin.PH_IONIC_STRENGTH, I_salt);
    EXPECT_GE(m.PH_VALUE(2, 2), root - 1e-12);
    EXPECT_LT(m.PH_VALUE(2, 2), root + 0.01 + 1e-9);
}

}  // namespace
}  // namespace kx
