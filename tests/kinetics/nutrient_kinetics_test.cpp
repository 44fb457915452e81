// Tests of the generic, suspended-solids and inorganic-nutrient terms: worked cells from given
// process rates and concentrations, the preference of ammonium uptake, the switches of the
// sediment releases and of oxic settling, and the mass balance of settling through a column.
#include <gtest/gtest.h>

#include <cmath>

#include "kinetics/kinetic_column.hpp"
#include "kinetics/nutrient_kinetics.hpp"
#include "kinetics/water_quality_kinetics.hpp"

namespace kx {
namespace {

using test::expect_close;
using test::KineticColumn;

constexpr int GENERICS = 2;  // generic constituents in the column

// Process rates and concentrations of a worked cell, the same in every water cell of the
// column; layer 3 is anoxic, layers 2 and 4 oxic.
void set_worked_rates(KineticColumn& c) {
    Model& m = c.m();
    m.ALGAL_P_FRACTION(1) = 0.01;
    m.ALGAL_P_FRACTION(2) = 0.02;
    m.ALGAL_N_FRACTION(1) = 0.08;
    m.ALGAL_N_FRACTION(2) = 0.07;
    m.ALGAL_SI_FRACTION(1) = 0.1;
    m.ALGAL_SI_FRACTION(2) = 0.2;
    m.ALGAL_N_HALF_SAT(1) = 0.01;  // group 2 has no nitrogen limitation: it takes up no nitrogen
    m.ALGAL_NH4_PREF_FORMULA(1) = 1;
    m.EPI_P_FRACTION(1) = 0.005;
    m.EPI_N_FRACTION(1) = 0.06;
    m.EPI_SI_FRACTION(1) = 0.05;
    m.EPI_NH4_PREF_FORMULA(1) = 2;
    m.EPI_NH4_PREF_HALF_SAT(1) = 0.2;
    m.ZOO_P_FRACTION = 0.015;
    m.ZOO_N_FRACTION = 0.07;
    m.CBOD_P_RATIO(1) = 0.004;
    m.CBOD_P_RATIO(2) = 0.002;
    m.CBOD_N_RATIO(1) = 0.05;
    m.CBOD_N_RATIO(2) = 0.06;
    m.OM_P_FRACTION(1) = 0.005;
    m.OM_N_FRACTION(1) = 0.08;
    m.OM_SI_FRACTION(1) = 0.1;
    m.PO4_PARTITION_COEFF(1) = 0.1;
    m.PO4_SOD_RELEASE(1) = 0.01;
    m.NH4_SOD_RELEASE(1) = 0.05;
    m.NO3_SEDIMENT_UPTAKE(1) = 1e-6;
    m.DSI_PARTITION_COEFF(1) = 0.2;
    m.DSI_SOD_RELEASE(1) = 0.02;
    m.PBSI_DECAY_RATE(1) = 1e-6;
    m.PBSI_SETTLING(1) = 1e-5;
    m.FE_SETTLING(1) = 2e-5;
    m.FE_SOD_RELEASE(1) = 0.03;
    for (int I = 2; I <= 3; ++I) {
        for (int K = KineticColumn::KT; K <= KineticColumn::KB; ++K) {
            m.ALGAE_CONC(K, I, 1) = 2.0;
            m.ALGAE_CONC(K, I, 2) = 1.0;
            m.ALGAL_GROWTH_TERM(K, I, 1) = 1e-5;
            m.ALGAL_GROWTH_TERM(K, I, 2) = 2e-5;
            m.ALGAL_RESP_TERM(K, I, 1) = 1e-6;
            m.ALGAL_RESP_TERM(K, I, 2) = 3e-6;
            m.ALGAL_MORTALITY_TERM(K, I, 1) = 1e-6;
            m.ALGAL_MORTALITY_TERM(K, I, 2) = 2e-6;
            m.EPI_CONCENTRATION(K, I, 1) = 5.0;
            m.EPI_GROWTH_TERM(K, I, 1) = 4e-6;
            m.EPI_RESP_TERM(K, I, 1) = 1e-6;
            m.ZOOPLANKTON_CONC(K, I) = 0.5;
            m.ZOO_RESP_TERM(K, I) = 2e-6;
            m.BOD_CONC(K, I, 1) = 4.0;
            m.BOD_CONC(K, I, 2) = 1.0;
            m.CBOD_DECAY_TERM(K, I, 1) = 1e-6;
            m.CBOD_DECAY_TERM(K, I, 2) = 2e-6;
            c.flux(44, K, I) = 1e-6;
            c.flux(46, K, I) = 2e-7;
            c.flux(49, K, I) = 3e-6;
            c.flux(51, K, I) = 4e-7;
            c.flux(74, K, I) = 2e-6;
            c.flux(78, K, I) = 5e-6;
            c.flux(16, K, I) = 4e-7;
            c.flux(29, K, I) = 1e-7;
            c.flux(1, K, I) = K == KineticColumn::KT ? 0.0 : 1e-5;
            c.flux(2, K, I) = 2e-5;
            m.PARTICLE_SETTLING_IN(K, I) = K == KineticColumn::KT ? 0.0 : 2e-5;
            m.PARTICLE_SETTLING_OUT(K, I) = 3e-5;
            m.FE_CONC(K, I) = 1.0;
            m.NH4_CONC(K, I) = 0.3;
            m.NO3_CONC(K, I) = 0.1;
            m.PBSI_CONC(K, I) = 0.5;
            const bool anoxic = K == 3;
            m.OXIC_SWITCH(K, I) = anoxic ? 0.0 : 1.0;
            m.ANOXIC_SWITCH(K, I) = anoxic ? 1.0 : 0.0;
            c.kinetics.NO3_DECAY_TEMP_MULT(K, I) = 0.5;
        }
        m.PO4_CONC(2, I) = 0.05;
        m.PO4_CONC(3, I) = 0.04;
        m.PO4_CONC(4, I) = 0.03;
        m.TOTAL_SUSPENDED_SOLIDS(2, I) = 9.0;
        m.TOTAL_SUSPENDED_SOLIDS(3, I) = 4.0;
        m.TOTAL_SUSPENDED_SOLIDS(4, I) = 4.0;
        m.DSI_CONC(2, I) = 3.0;
        m.DSI_CONC(3, I) = 2.0;
        m.DSI_CONC(4, I) = 1.0;
    }
}

TEST(GenericConstituentKinetics, DecaysAndSettlesWithTheTemperatureCoefficient) {
    struct Case {
        double theta, temperature, surface, middle;
    };
    // c = 2, 3, 4 g/m3 in layers 2..4; k0 = 1e-6 g/m3/s, k1 = 1e-5 /s, w = 1e-4 m/s.
    // theta 1.05 at 25 deg C: phi = 1.05^5 = 1.2762815625.
    // surface: -(1e-6 + 1e-5 phi 2 + 1e-4 x 2 x 10 / 8); middle: 1e-4 (2 - 3) - (1e-6 + 1e-5 phi 3).
    // theta 0: phi = 1 whatever the temperature.
    const Case cases[] = {{1.05, 25.0, -2.7652563125e-4, -1.39288446875e-4},
                          {0.0, 5.0, -2.71e-4, -1.31e-4}};
    for (const Case& t : cases) {
        KineticColumn c(GENERICS);
        Model& m = c.m();
        m.GENERIC_TEMP_COEFF(2) = t.theta;
        m.GENERIC_ZERO_ORDER_RATE(2) = 1e-6;
        m.GENERIC_FIRST_ORDER_RATE(2) = 1e-5;
        m.GENERIC_SETTLING(2) = 1e-4;
        for (int I = 2; I <= 3; ++I) {
            for (int K = 2; K <= 4; ++K) {
                m.GENERIC_CONC(K, I, 2) = K;
                m.T2(K, I) = t.temperature;
            }
        }
        c.kinetics.generic_constituent_kinetics(m, 2);
        expect_close(m.GENERIC_KIN_RATE(2, 3, 2), t.surface);
        expect_close(m.GENERIC_KIN_RATE(3, 3, 2), t.middle);
        EXPECT_EQ(m.GENERIC_KIN_RATE(3, 3, 1), 0.0);  // the other generic constituent is untouched
        EXPECT_EQ(m.CURRENT_SEGMENT, 4);
    }
}

TEST(SuspendedSolidsKinetics, SettlingOnlyAndNothingWithoutVelocity) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    m.SOLIDS_SETTLING(1) = 2e-5;
    for (int K = 2; K <= 4; ++K) {
        m.SOLIDS_CONC(K, 2, 1) = 10.0 * K;
        m.SOLIDS_CONC(K, 2, 2) = 10.0 * K;
    }
    c.kinetics.suspended_solids_kinetics(m, 1);
    c.kinetics.suspended_solids_kinetics(m, 2);
    expect_close(m.SOLIDS_KIN_RATE(2, 2, 1), -2e-5 * 20.0 * 10.0 / 8.0);
    expect_close(m.SOLIDS_KIN_RATE(4, 2, 1), 2e-5 * (30.0 - 40.0) / 1.0);
    for (int K = 2; K <= 4; ++K) EXPECT_EQ(m.SOLIDS_KIN_RATE(K, 2, 2), 0.0);
    EXPECT_EQ(m.CURRENT_SEGMENT, m.CURRENT_LAST_SEGMENT + 1);  // one past the branch, as every entry
}

// In a column of constant width, the mass that the rates move out of the top K cells equals what
// settles through the bottom of cell K: what leaves one cell enters the one below.
TEST(SettlingMassBalance, WhatLeavesACellEntersTheCellBelow) {
    KineticColumn c(GENERICS, KineticColumn::Widths::UNIFORM);
    Model& m = c.m();
    const double w = 3e-5;  // [m s-1]
    m.SOLIDS_SETTLING(1) = w;
    m.GENERIC_SETTLING(1) = w;
    m.PBSI_SETTLING(1) = w;
    m.FE_SETTLING(1) = w;
    const int I = 2;
    for (int K = 2; K <= 4; ++K) {
        const double conc = 1.0 + 0.7 * K;
        m.SOLIDS_CONC(K, I, 1) = conc;
        m.GENERIC_CONC(K, I, 1) = conc;
        m.PBSI_CONC(K, I) = conc;
        m.FE_CONC(K, I) = conc;
        m.OXIC_SWITCH(K, I) = 1.0;
    }
    c.kinetics.suspended_solids_kinetics(m, 1);
    c.kinetics.generic_constituent_kinetics(m, 1);
    c.kinetics.particulate_silica_kinetics(m);
    c.kinetics.iron_kinetics(m);
    const View<double, 2> rates[] = {m.SOLIDS_KIN_RATE.slab(1), m.GENERIC_KIN_RATE.slab(1), m.PBSI_KIN_RATE,
                                     m.FE_KIN_RATE};
    for (const View<double, 2>& R : rates) {
        double moved = 0.0;  // mass rate into the top cells [g s-1]
        for (int K = 2; K <= 4; ++K) {
            moved += R(K, I) * c.volume(K, I);
            const double through_bottom = w * m.SOLIDS_CONC(K, I, 1) * 10.0 * KineticColumn::DLX;
            EXPECT_NEAR(moved, -through_bottom, 1e-12 * through_bottom) << "layer " << K;
        }
    }
}

TEST(PhosphateKinetics, WorkedCell) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_worked_rates(c);
    c.kinetics.phosphate_kinetics(m);
    const int K = 3, I = 2;
    expect_close(c.kinetics.CBOD_P_RELEASE(K, I), 1e-6 * 4 * 0.004 + 2e-6 * 1 * 0.002);  // 2e-8
    expect_close(c.flux(4, K, I), 6e-7);    // 1e-5 x 2 x 0.01 + 2e-5 x 1 x 0.02
    expect_close(c.flux(3, K, I), 8e-8);    // 1e-6 x 2 x 0.01 + 3e-6 x 1 x 0.02
    expect_close(c.flux(5, K, I), -5.2e-7);
    expect_close(c.flux(7, K, I), 1e-7);    // 4e-6 x 5 x 0.005
    expect_close(c.flux(6, K, I), 2.5e-8);  // 1e-6 x 5 x 0.005
    expect_close(c.flux(8, K, I), -7.5e-8);
    expect_close(c.flux(15, K, I), 1.5e-8);  // 0.015 x 2e-6 x 0.5
    expect_close(c.flux(9, K, I), 1.7e-8);   // (3e-6 + 4e-7) x 0.005
    expect_close(c.flux(10, K, I), 6e-9);    // (1e-6 + 2e-7) x 0.005
    expect_close(c.flux(11, K, I), 2.3e-8);
    expect_close(c.flux(12, K, I), 1e-8);    // 2e-6 x 0.005
    expect_close(c.flux(13, K, I), 5e-8);    // anoxic: 0.01 x 5e-6
    // Sorbed share settles: Kd (in x PO4(2) / (Kd (Fe + TSS)(2) + 1) - out x PO4(3) / (Kd TSS(3) + 1)),
    // iron sorbs only in oxic layer 2.
    const double settling = 0.1 * (2e-5 * 0.05 / (0.1 * 10.0 + 1.0) - 3e-5 * 0.04 / (0.1 * 4.0 + 1.0));
    expect_close(c.flux(14, K, I), settling);
    expect_close(m.PO4_KIN_RATE(K, I), 2e-8 - 5.2e-7 - 7.5e-8 + 1.5e-8 + 2.3e-8 + 1e-8 + 5e-8 + settling);
    // The oxic surface cell releases nothing from the sediment and receives no settling.
    EXPECT_EQ(c.flux(13, 2, I), 0.0);
    expect_close(c.flux(14, 2, I), -0.1 * 3e-5 * 0.05 / (0.1 * 10.0 + 1.0));
}

TEST(AmmoniumPreference, FormulasAndTheSavedValue) {
    struct Case {
        int formula;
        double nh4, no3, half_sat, previous, expected;
    };
    const Case cases[] = {
        {1, 0.3, 0.1, 0.0, 9.0, 0.75},                                   // share of ammonium
        {2, 0.3, 0.1, 0.2, 9.0, 0.3 * 0.1 / (0.3 * 0.5) + 0.3 * 0.2 / (0.3 * 0.4)},  // 0.2 + 0.5
        {1, 0.0, 0.0, 0.0, 9.0, 0.0},                                    // no nitrogen: all from nitrate
        {3, 0.3, 0.1, 0.2, 0.42, 0.42},                                  // other numbers keep the last value
        {0, 0.3, 0.1, 0.2, 0.42, 0.42},
    };
    for (const Case& t : cases) {
        expect_close(ammonium_preference(t.formula, t.nh4, t.no3, t.half_sat, t.previous), t.expected);
    }
}

TEST(AmmoniumAndNitrateKinetics, WorkedCellAndUptakeSplitByPreference) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_worked_rates(c);
    c.kinetics.ammonium_kinetics(m);
    c.kinetics.nitrate_kinetics(m);
    const int K = 3, I = 2;
    // Algal group 1 (formula 1): P = 0.3 / 0.4 = 0.75; group 2 has no half-saturation and takes up
    // nothing, but its respiration still releases ammonium. Epiphyton (formula 2, Km 0.2): P = 0.7.
    expect_close(c.kinetics.CBOD_N_RELEASE(K, I), 3.2e-7);  // 1e-6 x 4 x 0.05 + 2e-6 x 1 x 0.06
    expect_close(c.flux(18, K, I), 1.2e-6);                 // 1e-5 x 2 x 0.08 x 0.75
    expect_close(c.flux(17, K, I), 3.7e-7);                 // 1e-6 x 2 x 0.08 + 3e-6 x 1 x 0.07
    expect_close(c.flux(19, K, I), -8.3e-7);
    expect_close(c.flux(21, K, I), 8.4e-7);                 // 4e-6 x 5 x 0.06 x 0.7
    expect_close(c.flux(20, K, I), 3e-7);
    expect_close(c.flux(22, K, I), -5.4e-7);
    expect_close(c.flux(28, K, I), 7e-8);                   // 0.07 x 2e-6 x 0.5
    expect_close(c.flux(24, K, I), 9.6e-8);                 // 1.2e-6 x 0.08
    expect_close(c.flux(23, K, I), 2.72e-7);                // 3.4e-6 x 0.08
    expect_close(c.flux(25, K, I), 3.68e-7);
    expect_close(c.flux(26, K, I), 1.6e-7);
    expect_close(c.flux(27, K, I), 2.5e-7);                 // anoxic: 0.05 x 5e-6
    expect_close(m.NH4_KIN_RATE(K, I), 3.2e-7 - 8.3e-7 - 5.4e-7 + 7e-8 + 3.68e-7 + 1.6e-7 + 2.5e-7 - 4e-7);
    EXPECT_EQ(c.flux(27, 2, I), 0.0);                       // oxic cell: no release

    expect_close(c.flux(30, K, I), 4e-7);    // 1e-5 x 2 x 0.25 x 0.08
    expect_close(c.flux(31, K, I), 3.6e-7);  // 4e-6 x 5 x 0.3 x 0.06
    // Bottom strip between widths 8 and 6 m: (8 - 6) x 1e-6 x 0.1 x 0.5 / 8.
    expect_close(c.flux(32, K, I), 1.25e-8);
    expect_close(m.NO3_KIN_RATE(K, I), 4e-7 - 1e-7 - 4e-7 - 3.6e-7 - 1.25e-8);
    // Growth takes nitrogen in proportion to the biomass whatever the preference.
    expect_close(c.flux(18, K, I) + c.flux(30, K, I), 1e-5 * 2 * 0.08);
    expect_close(c.flux(21, K, I) + c.flux(31, K, I), 4e-6 * 5 * 0.06);
}

// Each algal preference formula splits the group's uptake between ammonium and nitrate, in every
// cell of the column, whatever formula the other groups take.
TEST(AmmoniumAndNitrateKinetics, AlgalUptakeSplitByEitherFormula) {
    for (const int formula : {1, 2}) {
        KineticColumn c(GENERICS);
        Model& m = c.m();
        set_worked_rates(c);
        m.ALGAL_NH4_PREF_FORMULA(1) = formula;
        m.ALGAL_NH4_PREF_HALF_SAT(1) = 0.2;
        c.kinetics.ammonium_kinetics(m);
        c.kinetics.nitrate_kinetics(m);
        const double P = formula == 1 ? 0.75 : 0.7;  // 0.3 / 0.4, or 0.3 x 0.1 / (0.3 x 0.5) + 0.3 x 0.2 / (0.3 x 0.4)
        for (int I = 2; I <= 3; ++I)
            for (int K = KineticColumn::KT; K <= KineticColumn::KB; ++K) {
                SCOPED_TRACE(testing::Message() << "formula " << formula << " cell " << K << "," << I);
                expect_close(c.flux(18, K, I), 1e-5 * 2 * 0.08 * P);
                expect_close(c.flux(30, K, I), 1e-5 * 2 * (1.0 - P) * 0.08);
            }
    }
}

// One algal group takes its sums in the cell loops of phosphate, ammonium, nitrate, labile DOM
// and oxygen:
// every flux and rate is, bit for bit, that of the same column with a second, empty group, for
// either preference formula and without a nitrogen limitation.
TEST(NutrientKinetics, OneAlgalGroupGivesTheSumsOfTheGroupByGroupPath) {
    struct Case {
        int formula;
        double half_sat;
    };
    for (const Case t : {Case{1, 0.01}, Case{2, 0.01}, Case{1, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "formula " << t.formula << " half-saturation " << t.half_sat);
        KineticColumn one(GENERICS, KineticColumn::Widths::NARROWING, 1);
        KineticColumn two(GENERICS);
        for (KineticColumn* c : {&one, &two}) {
            Model& m = c->m();
            m.ALGAL_P_FRACTION(1) = 0.01;
            m.ALGAL_N_FRACTION(1) = 0.08;
            m.ALGAL_N_HALF_SAT(1) = t.half_sat;
            m.ALGAL_NH4_PREF_FORMULA(1) = t.formula;
            m.ALGAL_NH4_PREF_HALF_SAT(1) = 0.2;
            m.ALGAL_GROWTH_O2_RATIO(1) = 1.4;
            m.ALGAL_RESP_O2_RATIO(1) = 1.1;
            m.ALGAL_POM_FRACTION(1) = 0.8;
            m.EPI_NH4_PREF_FORMULA(1) = 1;
            m.OM_P_FRACTION(1) = 0.005;
            m.OM_N_FRACTION(1) = 0.08;
            m.PO4_PARTITION_COEFF(1) = 0.1;
            m.OM_DECAY_O2_RATIO(1) = 1.4;
            for (int I = 2; I <= 3; ++I) {
                m.SEGMENT_ICE_COVERED(I) = 1;
                for (int K = KineticColumn::KT; K <= KineticColumn::KB; ++K) {
                    m.ALGAE_CONC(K, I, 1) = 2.0 + 0.1 * K + 0.3 * I;
                    m.ALGAL_GROWTH_TERM(K, I, 1) = 1e-5 * K;
                    m.ALGAL_RESP_TERM(K, I, 1) = 1e-6 * I;
                    m.ALGAL_MORTALITY_TERM(K, I, 1) = 2e-6 * K;
                    m.ALGAL_EXCRETION_TERM(K, I, 1) = 3e-7 * I;
                    m.NH4_CONC(K, I) = 0.3 / K;
                    m.NO3_CONC(K, I) = 0.1 * I;
                    m.PO4_CONC(K, I) = 0.05 / I;
                    m.LPOM_CONC(K, I) = 0.5;
                    c->flux(44, K, I) = 1e-6 * K;
                }
            }
            c->kinetics.phosphate_kinetics(m);
            c->kinetics.ammonium_kinetics(m);
            c->kinetics.nitrate_kinetics(m);
            c->kinetics.labile_dom_kinetics(m);
            for (int I = 2; I <= 3; ++I) c->kinetics.dissolved_oxygen_column(m, I, 9.0);
        }
        const Model& a = one.m();
        const Model& b = two.m();
        for (int I = 2; I <= 3; ++I)
            for (int K = KineticColumn::KT; K <= KineticColumn::KB; ++K) {
                for (int n = 1; n <= a.KINETIC_FLUX.extent(3); ++n)
                    EXPECT_EQ(one.flux(n, K, I), two.flux(n, K, I)) << "flux " << n << " cell " << K << "," << I;
                EXPECT_EQ(a.PO4_KIN_RATE(K, I), b.PO4_KIN_RATE(K, I));
                EXPECT_EQ(a.NH4_KIN_RATE(K, I), b.NH4_KIN_RATE(K, I));
                EXPECT_EQ(a.NO3_KIN_RATE(K, I), b.NO3_KIN_RATE(K, I));
                EXPECT_EQ(a.DO_KIN_RATE(K, I), b.DO_KIN_RATE(K, I));
                EXPECT_EQ(a.LDOM_KIN_RATE(K, I), b.LDOM_KIN_RATE(K, I));
            }
        EXPECT_NE(a.NH4_KIN_RATE(3, 2), 0.0);
        EXPECT_NE(a.LDOM_KIN_RATE(3, 2), 0.0);
        // with a nitrogen limitation the group takes up nitrate, without one none
        if (t.half_sat > 0.0) {
            EXPECT_GT(one.flux(30, 3, 2), 0.0);
        } else {
            EXPECT_EQ(one.flux(30, 3, 2), 0.0);
        }
    }
}

TEST(NitrateKinetics, SedimentUptakeOfTheSurfaceBottomAndSingleLayerCells) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_worked_rates(c);
    m.SEGMENT_ONE_LAYER(3) = 1;
    m.SEGMENT_BOTTOM_LAYER(3) = KineticColumn::KT;
    c.kinetics.nitrate_kinetics(m);
    expect_close(c.flux(32, 2, 2), (10.0 - 8.0) * 1e-6 * 0.1 * 0.5 / 8.0);  // surface strip over A_s
    expect_close(c.flux(32, 4, 2), 1e-6 * 0.1 * 0.5 / 1.0);                 // the whole bottom
    expect_close(c.flux(32, 2, 3), 10.0 * 1e-6 * 0.1 * 0.5 / 8.0);          // one layer: whole width
}

TEST(NitrogenPreference, OtherFormulaNumbersReuseTheLastPreference) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_worked_rates(c);
    m.ALGAL_N_HALF_SAT(2) = 0.01;
    m.ALGAL_NH4_PREF_FORMULA(2) = 5;       // takes the preference of the group before it
    m.EPI_NH4_PREF_FORMULA(1) = 5;
    c.kinetics.ammonium_kinetics(m);
    c.kinetics.nitrate_kinetics(m);
    expect_close(c.flux(18, 3, 2), (1e-5 * 2 * 0.08 + 2e-5 * 1 * 0.07) * 0.75);
    expect_close(c.flux(30, 3, 2), (1e-5 * 2 * 0.08 + 2e-5 * 1 * 0.07) * 0.25);
    expect_close(c.kinetics.NH4_PREFERENCE, 0.75);
    expect_close(c.kinetics.NO3_PREFERENCE, 0.25);
}

// A group whose nitrogen half-saturation is 0 has no nitrogen limitation and takes up neither
// ammonium nor nitrate, nor does it set the preference that later groups reuse: the uptake is
// that of a column where the group does not grow. Group 1 reuses the last preference (formula 5,
// which sends the sums cell by cell) or has its own (formula 1, group by group); group 2 has a
// preference formula of its own, which it must not use.
TEST(NitrogenPreference, AGroupWithoutNitrogenLimitationTakesNoNitrogen) {
    for (const int formula1 : {1, 5}) {
        SCOPED_TRACE(testing::Message() << "group 1 formula " << formula1);
        double uptake[2][2] = {};
        for (int grows = 0; grows <= 1; ++grows) {
            KineticColumn c(GENERICS);
            Model& m = c.m();
            set_worked_rates(c);
            m.ALGAL_NH4_PREF_FORMULA(1) = formula1;
            m.ALGAL_NH4_PREF_HALF_SAT(1) = 0.2;
            m.ALGAL_N_HALF_SAT(2) = 0.0;
            m.ALGAL_NH4_PREF_FORMULA(2) = 1;
            m.ALGAL_NH4_PREF_HALF_SAT(2) = 0.05;
            // the epiphyton's own preference, which group 1 with formula 5 reuses in the next cell
            m.EPI_NH4_PREF_FORMULA(1) = 2;
            for (int I = 2; I <= 3; ++I)
                for (int K = KineticColumn::KT; K <= KineticColumn::KB; ++K)
                    m.ALGAL_GROWTH_TERM(K, I, 2) = grows ? 2e-5 : 0.0;
            c.kinetics.ammonium_kinetics(m);
            c.kinetics.nitrate_kinetics(m);
            uptake[grows][0] = c.flux(18, 3, 2);
            uptake[grows][1] = c.flux(30, 3, 2);
        }
        EXPECT_GT(uptake[1][0] + uptake[1][1], 0.0);
        EXPECT_EQ(uptake[1][0], uptake[0][0]);
        EXPECT_EQ(uptake[1][1], uptake[0][1]);
    }

    // Without epiphyton the preference kept after the column is that of the last group with a
    // nitrogen limitation in its bottom cell: group 1, not group 2.
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_worked_rates(c);
    m.EPIPHYTON_GROUP_COUNT = 0;
    m.ALGAL_NH4_PREF_HALF_SAT(1) = 0.2;
    m.ALGAL_N_HALF_SAT(2) = 0.0;
    m.ALGAL_NH4_PREF_FORMULA(2) = 2;
    m.ALGAL_NH4_PREF_HALF_SAT(2) = 0.05;
    c.kinetics.ammonium_kinetics(m);
    c.kinetics.nitrate_kinetics(m);
    const double kept = ammonium_preference(1, 0.3, 0.1, 0.2, 0.0);
    expect_close(c.kinetics.NH4_PREFERENCE, kept);
    expect_close(c.kinetics.NO3_PREFERENCE, 1.0 - kept);
}

// A kinetics update begins every sum over the groups afresh: a second update of the same state
// gives the same fluxes and rates as the first, on either path of the sums (group 2 with a
// preference formula of its own, or reusing group 1's in the same cell, cell by cell).
TEST(NutrientKinetics, ASecondUpdateOfTheSameStateGivesTheSameRates) {
    for (const int formula2 : {2, 5}) {
        SCOPED_TRACE(testing::Message() << "group 2 formula " << formula2);
        KineticColumn c(GENERICS);
        Model& m = c.m();
        set_worked_rates(c);
        m.ALGAL_NH4_PREF_HALF_SAT(1) = 0.2;
        m.ALGAL_N_HALF_SAT(2) = 0.02;
        m.ALGAL_NH4_PREF_FORMULA(2) = formula2;
        m.ALGAL_NH4_PREF_HALF_SAT(2) = 0.05;
        auto update = [&] {
            c.kinetics.phosphate_kinetics(m);
            c.kinetics.ammonium_kinetics(m);
            c.kinetics.nitrate_kinetics(m);
        };
        update();
        const Array<double, 3> flux = m.KINETIC_FLUX;
        const Array<double, 3> rates = m.CONSTITUENT_KIN_RATE;
        update();
        for (int I = 2; I <= 3; ++I)
            for (int K = KineticColumn::KT; K <= KineticColumn::KB; ++K) {
                for (int n = 1; n <= flux.extent(3); ++n)
                    EXPECT_EQ(m.KINETIC_FLUX(K, I, n), flux(K, I, n)) << n << " " << K << "," << I;
                for (int jc = 1; jc <= rates.extent(3); ++jc)
                    EXPECT_EQ(m.CONSTITUENT_KIN_RATE(K, I, jc), rates(K, I, jc)) << jc;
            }
    }
}

// The preferences kept after the nitrogen terms are those of the last cell and its last group:
// the bottom cell of the last segment and the epiphyton group.
TEST(NitrogenPreference, TheLastCellsPreferenceIsKept) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_worked_rates(c);
    m.NH4_CONC(KineticColumn::KB, 3) = 0.1;
    c.kinetics.ammonium_kinetics(m);
    c.kinetics.nitrate_kinetics(m);
    expect_close(c.kinetics.NH4_PREFERENCE, ammonium_preference(2, 0.1, 0.1, 0.2, 0.0));
    EXPECT_NE(c.kinetics.NH4_PREFERENCE, ammonium_preference(2, 0.3, 0.1, 0.2, 0.0));
    expect_close(c.kinetics.NO3_PREFERENCE, 1.0 - ammonium_preference(2, 0.1, 0.1, 0.2, 0.0));
}

TEST(SilicaKinetics, DissolvedAndParticulateWorkedCell) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_worked_rates(c);
    c.kinetics.dissolved_silica_kinetics(m);
    c.kinetics.particulate_silica_kinetics(m);
    const int K = 3, I = 2;
    expect_close(c.flux(33, K, I), 6e-6);    // 1e-5 x 2 x 0.1 + 2e-5 x 1 x 0.2
    expect_close(c.flux(34, K, I), 1e-6);    // 4e-6 x 5 x 0.05
    expect_close(c.flux(35, K, I), 5e-7);    // 1e-6 x 0.5
    expect_close(c.flux(36, K, I), 2e-7);    // 2e-6 x 0.1
    expect_close(c.flux(37, K, I), 1e-7);    // anoxic: 0.02 x 5e-6
    expect_close(c.flux(38, K, I), -2e-6);   // 0.2 (1e-5 x 3 - 2e-5 x 2)
    expect_close(m.DSI_KIN_RATE(K, I), 5e-7 + 2e-7 + 1e-7 - 2e-6 - 6e-6 - 1e-6);
    expect_close(c.flux(38, 2, I), -0.2 * 2e-5 * 3.0);
    EXPECT_EQ(c.flux(37, 2, I), 0.0);

    expect_close(c.flux(39, K, I), 6e-7);    // 1e-6 x 2 x 0.1 + 2e-6 x 1 x 0.2
    expect_close(c.flux(41, K, I), 5e-7);
    // Settling out of oxic cells only: layer 3 is anoxic, so it keeps its silica and layer 4
    // receives nothing from it.
    expect_close(c.flux(40, 2, I), -1e-5 * 0.5 * 10.0 / 8.0);
    expect_close(c.flux(40, 3, I), 1e-5 * 0.5);
    expect_close(c.flux(40, 4, I), -1e-5 * 0.5);
    expect_close(m.PBSI_KIN_RATE(K, I), 1e-5 * 0.5 + 6e-7 - 5e-7);
}

TEST(IronKinetics, OxicSettlingAndAnoxicRelease) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_worked_rates(c);
    c.kinetics.iron_kinetics(m);
    const int I = 3;
    expect_close(c.flux(42, 2, I), -2e-5 * 1.0 * 10.0 / 8.0);
    expect_close(c.flux(42, 3, I), 2e-5);
    expect_close(c.flux(42, 4, I), -2e-5);
    expect_close(c.flux(43, 3, I), 0.03 * 5e-6);
    EXPECT_EQ(c.flux(43, 2, I), 0.0);
    expect_close(m.FE_KIN_RATE(3, I), 2e-5 + 1.5e-7);
    EXPECT_EQ(m.CURRENT_SEGMENT, 4);
}

// Fluxes summed over the groups start from zero on every call, also in cells below the bottom.
TEST(NutrientKinetics, GroupSumsAreClearedOverTheWholeDepth) {
    KineticColumn c(GENERICS);
    Model& m = c.m();
    set_worked_rates(c);
    c.flux(4, 5, 2) = 7.0;
    c.kinetics.phosphate_kinetics(m);
    c.kinetics.phosphate_kinetics(m);
    expect_close(c.flux(4, 3, 2), 6e-7);
    EXPECT_EQ(c.flux(4, 5, 2), 0.0);
}

// The group sums of a cell that leaves the active layers (the surface moving down, the bottom
// moving up) are 0 at the next run, and a cell that comes back is computed again.
TEST(NutrientKinetics, GroupSumsOfCellsLeftByTheSurfaceOrTheBottomAreClearedAgain) {
    struct Case {
        const char* name;
        void (WaterQualityKinetics::*entry)(Model&);
        int flux;  // a sum over the algal groups that the entry forms
    };
    const Case cases[] = {
        {"phosphate", &WaterQualityKinetics::phosphate_kinetics, 4},
        {"ammonium", &WaterQualityKinetics::ammonium_kinetics, 18},
        {"nitrate", &WaterQualityKinetics::nitrate_kinetics, 30},
        {"labile DOM", &WaterQualityKinetics::labile_dom_kinetics, 47},  // algal mortality and excretion
        {"labile POM", &WaterQualityKinetics::labile_pom_kinetics, 52},  // algal mortality
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        KineticColumn c(GENERICS);
        Model& m = c.m();
        set_worked_rates(c);
        m.ALGAL_POM_FRACTION(1) = 0.6;
        const int I = 2;
        (c.kinetics.*t.entry)(m);
        const double top = c.flux(t.flux, 2, I);
        const double bottom = c.flux(t.flux, 4, I);
        ASSERT_NE(top, 0.0);
        ASSERT_NE(bottom, 0.0);
        m.CURRENT_SURFACE_LAYER = 3;
        for (int J = 2; J <= 3; ++J) m.SEGMENT_BOTTOM_LAYER(J) = 3;
        (c.kinetics.*t.entry)(m);
        EXPECT_EQ(c.flux(t.flux, 2, I), 0.0);
        EXPECT_EQ(c.flux(t.flux, 4, I), 0.0);
        EXPECT_NE(c.flux(t.flux, 3, I), 0.0);
        m.CURRENT_SURFACE_LAYER = 2;
        for (int J = 2; J <= 3; ++J) m.SEGMENT_BOTTOM_LAYER(J) = 4;
        (c.kinetics.*t.entry)(m);
        EXPECT_EQ(c.flux(t.flux, 2, I), top);
        EXPECT_EQ(c.flux(t.flux, 4, I), bottom);
    }
}

}  // namespace
}  // namespace kx
