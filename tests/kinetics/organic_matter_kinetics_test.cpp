// Tests of the organic-matter, algal, zooplankton and CBOD terms: a worked cell, the split of
// algal mortality, the zooplankton share of LPOM, settling through a column, and the balance of
// phosphorus and nitrogen between the nutrients, the algae, the zooplankton and organic matter.
#include <gtest/gtest.h>

#include <cmath>

#include "kinetics/kinetic_column.hpp"
#include "kinetics/organic_matter_kinetics.hpp"

namespace kx {
namespace {

using test::expect_close;
using test::KineticColumn;

constexpr int GENERICS = 2;  // generic constituents in the column

// Rates of the worked cell, the same in every water cell; LPOM and RPOM fall off with depth.
void set_organic_rates(KineticColumn& c) {
    Model& m = c.m();
    m.ALGAL_POM_FRACTION(1) = 0.8;
    m.ALGAL_POM_FRACTION(2) = 0.5;
    m.EPI_POM_FRACTION(1) = 0.4;
    m.POM_SETTLING(1) = 1e-5;
    m.ZOO_ASSIM_EFFICIENCY = 0.6;
    m.ZOO_POM_PREFERENCE = 0.5;
    const double lpom[] = {0, 0, 2.0, 1.0, 0.5};
    const double rpom[] = {0, 0, 1.0, 0.6, 0.3};
    for (int I = 2; I <= 3; ++I) {
        for (int K = 2; K <= 4; ++K) {
            m.ALGAE_CONC(K, I, 1) = 2.0;
            m.ALGAE_CONC(K, I, 2) = 1.0;
            m.ALGAL_GROWTH_TERM(K, I, 1) = 1e-5;
            m.ALGAL_RESP_TERM(K, I, 1) = 1e-6;
            m.ALGAL_MORTALITY_TERM(K, I, 1) = 1e-6;
            m.ALGAL_MORTALITY_TERM(K, I, 2) = 2e-6;
            m.ALGAL_EXCRETION_TERM(K, I, 1) = 5e-7;
            m.ALGAL_EXCRETION_TERM(K, I, 2) = 1e-6;
            m.ALGAL_SETTLING_IN(K, I, 1) = 3e-7;   // net settling
            m.ALGAL_SETTLING_OUT(K, I, 1) = 2e-7;  // grazing loss
            m.EPI_CONCENTRATION(K, I, 1) = 5.0;
            m.EPI_MORTALITY_TERM(K, I, 1) = 2e-6;
            m.EPI_EXCRETION_TERM(K, I, 1) = 1e-6;
            m.ZOOPLANKTON_CONC(K, I) = 0.5;
            m.ZOO_GRAZING_TERM(K, I) = 1e-5;
            m.ZOO_RESP_TERM(K, I) = 2e-6;
            m.ZOO_MORTALITY_TERM(K, I) = 1e-6;
            m.ZOO_SETTLING_TERM(K, I) = 1e-7;
            c.kinetics.ZOO_FOOD(K, I) = 2.0;
            m.LPOM_CONC(K, I) = lpom[K];
            m.RPOM_CONC(K, I) = rpom[K];
            m.BOD_CONC(K, I, 2) = 1.0;
            m.CBOD_DECAY_TERM(K, I, 2) = 2e-6;
            c.flux(44, K, I) = 1e-6;
            c.flux(45, K, I) = 5e-7;
            c.flux(46, K, I) = 2e-7;
            c.flux(49, K, I) = 3e-6;
            c.flux(50, K, I) = 4e-7;
            c.flux(51, K, I) = 3e-7;
        }
    }
}

void run_all(KineticColumn& c) {
    Model& m = c.m();
    c.kinetics.labile_dom_kinetics(m);
    c.kinetics.refractory_dom_kinetics(m);
    c.kinetics.labile_pom_kinetics(m);
    c.kinetics.refractory_pom_kinetics(m);
    c.kinetics.zooplankton_kinetics(m);
    for (int j = 1; j <= m.ALGAL_GROUP_COUNT; ++j) c.kinetics.algae_kinetics(m, j);
    for (int b = 1; b <= m.BOD_GROUP_COUNT; ++b) c.kinetics.cbod_kinetics(m, b);
}

TEST(OrganicMatterKinetics, WorkedCell) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_organic_rates(c);
    run_all(c);
    const int K = 3, I = 2;
    // ((1 - 0.8) 1e-6 + 5e-7) x 2 + ((1 - 0.5) 2e-6 + 1e-6) x 1
    expect_close(c.flux(47, K, I), 3.4e-6);
    expect_close(c.flux(48, K, I), 1.1e-5);  // ((1 - 0.4) 2e-6 + 1e-6) x 5
    expect_close(m.LDOM_KIN_RATE(K, I), 3.4e-6 + 1.1e-5 - 1e-6 - 5e-7);
    expect_close(m.RDOM_KIN_RATE(K, I), 5e-7 - 2e-7);
    expect_close(c.flux(52, K, I), 2.6e-6);  // 1e-6 x 2 x 0.8 + 2e-6 x 1 x 0.5
    // Unassimilated share a = 1 - (0.6 + 0.5 x 1 / 2) = 0.15; flux 56 = 0.5 (1e-6 + 1e-5 x 0.15).
    expect_close(c.flux(56, K, I), 1.25e-6);
    expect_close(c.flux(54, K, I), 1e-5 * (2.0 - 1.0));
    expect_close(c.flux(54, 2, I), -1e-5 * 2.0 * 10.0 / 8.0);
    expect_close(m.LPOM_KIN_RATE(K, I), 1e-5 + 2.6e-6 - 3e-6 - 4e-7 + 1.25e-6);
    expect_close(c.flux(55, K, I), 1e-5 * (1.0 - 0.6));
    expect_close(m.RPOM_KIN_RATE(K, I), 4e-6 + 4e-7 - 3e-7);
    // (growth - excretion - mortality - respiration) A + net settling - grazing loss
    expect_close(m.ALGAE_KIN_RATE(K, I, 1), (1e-5 - 5e-7 - 1e-6 - 1e-6) * 2.0 + 3e-7 - 2e-7);
    expect_close(m.ALGAE_KIN_RATE(K, I, 2), (-1e-6 - 2e-6) * 1.0);
    expect_close(m.ZOOPLANKTON_KIN_RATE(K, I), (0.6 * 1e-5 - 2e-6 - 1e-6) * 0.5 + 1e-7);
    expect_close(m.BOD_KIN_RATE(K, I, 2), -2e-6);
    EXPECT_EQ(m.BOD_KIN_RATE(K, I, 1), 0.0);
    EXPECT_EQ(m.CURRENT_SEGMENT, 4);
}

// Every segment of the branch, the last one too, gets the worked fluxes and rates, and the fluxes
// summed over the groups start from zero in every call: a second call gives the same values.
TEST(OrganicMatterKinetics, EverySegmentGetsTheWorkedTermsAndSummedFluxesStartAfresh) {
    KineticColumn c(GENERICS);
    set_organic_rates(c);
    run_all(c);
    run_all(c);
    for (int I = 2; I <= 3; ++I) {
        SCOPED_TRACE(testing::Message() << "segment " << I);
        expect_close(c.flux(47, 3, I), 3.4e-6);
        expect_close(c.flux(48, 3, I), 1.1e-5);
        expect_close(c.flux(52, 3, I), 2.6e-6);
        expect_close(c.flux(54, 3, I), 1e-5 * (2.0 - 1.0));
        expect_close(c.flux(55, 3, I), 1e-5 * (1.0 - 0.6));
        expect_close(c.flux(56, 3, I), 1.25e-6);
        expect_close(c.m().ALGAE_KIN_RATE(3, I, 1), (1e-5 - 5e-7 - 1e-6 - 1e-6) * 2.0 + 3e-7 - 2e-7);
        expect_close(c.m().ZOOPLANKTON_KIN_RATE(3, I), (0.6 * 1e-5 - 2e-6 - 1e-6) * 0.5 + 1e-7);
    }
}

TEST(OrganicMatterKinetics, AlgalMortalitySplitsByThePomFraction) {
    struct Case {
        double pom_fraction, ldom, lpom;
    };
    // Group 1 only (A = 2, mortality 1e-6, excretion 5e-7): excretion always goes to LDOM.
    const Case cases[] = {{1.0, 5e-7 * 2.0, 1e-6 * 2.0}, {0.0, (1e-6 + 5e-7) * 2.0, 0.0}};
    for (const Case& t : cases) {
        KineticColumn c(GENERICS);
        Model& m = c.m();
        set_organic_rates(c);
        m.ALGAL_POM_FRACTION(1) = t.pom_fraction;
        for (int K = 2; K <= 4; ++K) {
            m.ALGAE_CONC(K, 2, 2) = 0.0;
            m.EPI_CONCENTRATION(K, 2, 1) = 0.0;
        }
        run_all(c);
        expect_close(c.flux(47, 3, 2), t.ldom);
        expect_close(c.flux(52, 3, 2), t.lpom);
    }
}

TEST(OrganicMatterKinetics, ZooplanktonShareOfLpomWithoutFoodOrPreference) {
    struct Case {
        double food, preference, grazing, expected;
    };
    const Case cases[] = {
        {0.0, 0.5, 0.0, 0.5 * 1e-6},                      // no food: dead zooplankton only
        {2.0, 0.0, 1e-5, 0.5 * (1e-6 + 1e-5 * 0.4)},      // no POM preference: a = 1 - 0.6
    };
    for (const Case& t : cases) {
        KineticColumn c(GENERICS);
        Model& m = c.m();
        set_organic_rates(c);
        m.ZOO_POM_PREFERENCE = t.preference;
        for (int K = 2; K <= 4; ++K) {
            c.kinetics.ZOO_FOOD(K, 2) = t.food;
            m.ZOO_GRAZING_TERM(K, 2) = t.grazing;
        }
        c.kinetics.labile_pom_kinetics(m);
        expect_close(c.flux(56, 3, 2), t.expected);
    }
}

TEST(OrganicMatterKinetics, PomSettlingLeavesOnlyThroughTheBottomOfAUniformColumn) {
    KineticColumn c(GENERICS, KineticColumn::Widths::UNIFORM);
    Model& m = c.m();
    set_organic_rates(c);
    c.kinetics.labile_pom_kinetics(m);
    c.kinetics.refractory_pom_kinetics(m);
    const int I = 2;
    const double w = 1e-5, width = 10.0;
    double lpom_moved = 0.0, rpom_moved = 0.0;  // [g s-1]
    for (int K = 2; K <= 4; ++K) {
        lpom_moved += c.flux(54, K, I) * c.volume(K, I);
        rpom_moved += c.flux(55, K, I) * c.volume(K, I);
        const double lpom_out = w * m.LPOM_CONC(K, I) * width * KineticColumn::DLX;
        const double rpom_out = w * m.RPOM_CONC(K, I) * width * KineticColumn::DLX;
        EXPECT_NEAR(lpom_moved, -lpom_out, 1e-12 * lpom_out) << "layer " << K;
        EXPECT_NEAR(rpom_moved, -rpom_out, 1e-12 * rpom_out) << "layer " << K;
    }
    // Without settling velocity nothing settles.
    m.POM_SETTLING(1) = 0.0;
    c.kinetics.labile_pom_kinetics(m);
    c.kinetics.refractory_pom_kinetics(m);
    for (int K = 2; K <= 4; ++K) {
        EXPECT_EQ(c.flux(54, K, I), 0.0);
        EXPECT_EQ(c.flux(55, K, I), 0.0);
    }
}

// Without settling, zooplankton and epiphyton, the four organic pools change by what algae
// produce less what decays.
TEST(OrganicMatterKinetics, PoolsChangeByProductionLessDecay) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_organic_rates(c);
    m.POM_SETTLING(1) = 0.0;
    for (int K = 2; K <= 4; ++K) {
        m.ZOOPLANKTON_CONC(K, 2) = 0.0;
        m.EPI_CONCENTRATION(K, 2, 1) = 0.0;
    }
    run_all(c);
    const int K = 3, I = 2;
    const double pools = m.LDOM_KIN_RATE(K, I) + m.RDOM_KIN_RATE(K, I) + m.LPOM_KIN_RATE(K, I) + m.RPOM_KIN_RATE(K, I);
    expect_close(pools, c.flux(47, K, I) + c.flux(48, K, I) + c.flux(52, K, I) - c.flux(44, K, I) -
                            c.flux(46, K, I) - c.flux(49, K, I) - c.flux(51, K, I));
}

// Phosphorus and nitrogen moved by algal growth, respiration, excretion and mortality, by
// zooplankton grazing, respiration and mortality, and by organic-matter decay stay in the
// water: with one content fraction for algae, zooplankton and organic matter, the nutrient rates
// and the content of the biomass rates sum to zero.
TEST(NutrientMassBalance, PhosphorusAndNitrogenAreConserved) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_organic_rates(c);
    const double p = 0.012, n = 0.075;  // content fractions [-]
    m.POM_SETTLING(1) = 0.0;
    m.OM_P_FRACTION(1) = p;
    m.OM_N_FRACTION(1) = n;
    m.ZOO_P_FRACTION = p;
    m.ZOO_N_FRACTION = n;
    m.ZOO_ALGAL_PREFERENCE(1) = 0.7;
    m.ZOO_ALGAL_PREFERENCE(2) = 0.3;
    for (int j = 1; j <= 2; ++j) {
        m.ALGAL_P_FRACTION(j) = p;
        m.ALGAL_N_FRACTION(j) = n;
        m.ALGAL_N_HALF_SAT(j) = 0.02;
        m.ALGAL_NH4_PREF_FORMULA(j) = j;
        m.ALGAL_NH4_PREF_HALF_SAT(j) = 0.1;
    }
    const int I = 2;
    for (int K = 2; K <= 4; ++K) {
        m.ALGAL_GROWTH_TERM(K, I, 2) = 2e-5;
        m.ALGAL_RESP_TERM(K, I, 2) = 3e-6;
        m.EPI_CONCENTRATION(K, I, 1) = 0.0;
        m.BOD_CONC(K, I, 2) = 0.0;
        m.NH4_CONC(K, I) = 0.2;
        m.NO3_CONC(K, I) = 0.5;
        m.OXIC_SWITCH(K, I) = 1.0;
        c.flux(16, K, I) = 3e-7;  // nitrification moves nitrogen from NH4 to NO3
        // Grazing consistent with the food it draws on: algae lose what zooplankton take from them.
        const double Z = m.ZOOPLANKTON_CONC(K, I), G = m.ZOO_GRAZING_TERM(K, I);
        double food = m.ZOO_POM_PREFERENCE * m.LPOM_CONC(K, I);
        for (int j = 1; j <= 2; ++j) food += m.ZOO_ALGAL_PREFERENCE(j) * m.ALGAE_CONC(K, I, j);
        c.kinetics.ZOO_FOOD(K, I) = food;
        for (int j = 1; j <= 2; ++j) {
            m.ALGAL_SETTLING_IN(K, I, j) = 0.0;
            m.ALGAL_SETTLING_OUT(K, I, j) = G * Z * m.ZOO_ALGAL_PREFERENCE(j) * m.ALGAE_CONC(K, I, j) / food;
        }
        m.ZOO_SETTLING_TERM(K, I) = 0.0;
    }
    run_all(c);
    c.kinetics.phosphate_kinetics(m);
    c.kinetics.ammonium_kinetics(m);
    c.kinetics.nitrate_kinetics(m);
    for (int K = 2; K <= 4; ++K) {
        const double biomass = m.ALGAE_KIN_RATE(K, I, 1) + m.ALGAE_KIN_RATE(K, I, 2) + m.ZOOPLANKTON_KIN_RATE(K, I) +
                               m.LDOM_KIN_RATE(K, I) + m.RDOM_KIN_RATE(K, I) + m.LPOM_KIN_RATE(K, I) +
                               m.RPOM_KIN_RATE(K, I);
        const double scale = 1e-5 * 2.0 * n;  // size of the largest term [g m-3 s-1]
        EXPECT_NEAR(m.PO4_KIN_RATE(K, I) + p * biomass, 0.0, 1e-12 * scale) << "layer " << K;
        EXPECT_NEAR(m.NH4_KIN_RATE(K, I) + m.NO3_KIN_RATE(K, I) + n * biomass, 0.0, 1e-12 * scale) << "layer " << K;
    }
}

}  // namespace
}  // namespace kx
