// Tests of the gas transfer at spillways and gates.
#include <gtest/gtest.h>

#include <cmath>

#include "init/init_model.hpp"
#include "kinetics/gas_transfer.hpp"

namespace kx {
namespace {

std::unique_ptr<Model> structures_model() {
    test::SmallCounts c;
    c.spillways = 2;
    c.gates = 2;
    auto m = test::small_model(c);
    m->ALTITUDE_PRESSURE_RATIO = 0.9;
    return m;
}

double saturation(double T, double P) { return std::exp(7.7117 - 1.31403 * std::log(T + 45.93)) * P; }

struct TotalGasCase {
    int equation;
    double c1, c2, c3, flow;
    double factor;  // result over the saturation
};

TEST(StructureGasTransfer, TotalDissolvedGasFormsFromTheFlow) {
    const double Qk = 0.035313;  // thousands of cubic feet per second per m3 s-1
    const TotalGasCase cases[] = {
        {1, 0.0, 90.0, 0.0, 50.0, 1.0},                               // G = 90: saturation
        {1, 0.0, 110.0, 0.0, 5.0, 1.1},                               // 110 at any flow
        {1, 0.0, 110.0, 0.0, 500.0, 1.1},
        {1, 2.0, 100.0, 0.0, 10.0 / Qk, 1.2},                         // G = 100 + 2 x 10
        {1, 5.0, 100.0, 0.0, 12.0 / Qk, 1.45},                        // G = 160 is capped
        {2, 105.0, 10.0, -0.5, 2.0 / Qk, (105.0 + 10.0 * std::exp(-1.0)) / 100.0},
        {2, 80.0, 5.0, 0.1, 1.0 / Qk, 1.0},                           // G = 85.5
    };
    for (int kind : {0, 1}) {
        for (const TotalGasCase& c : cases) {
            auto mp = structures_model();
            Model& m = *mp;
            // The other kind's arrays hold a different form, which must not be read.
            if (kind == 0) {
                m.SPILLWAY_GAS_EQUATION(2) = c.equation;
                m.SPILLWAY_GAS_COEF_1(2) = c.c1;
                m.SPILLWAY_GAS_COEF_2(2) = c.c2;
                m.SPILLWAY_GAS_COEF_3(2) = c.c3;
                m.SPILLWAY_FLOW(2) = c.flow;
                m.GATE_GAS_EQUATION(2) = 3;
            } else {
                m.GATE_GAS_EQUATION(2) = c.equation;
                m.GATE_GAS_COEF_1(2) = c.c1;
                m.GATE_GAS_COEF_2(2) = c.c2;
                m.GATE_GAS_COEF_3(2) = c.c3;
                m.GATE_FLOW(2) = c.flow;
                m.SPILLWAY_GAS_EQUATION(2) = 3;
            }
            double conc = 3.0;  // not used by these forms
            structure_gas_transfer(m, kind == 0 ? 0 : 7, 2, 15.0, conc);
            EXPECT_NEAR(conc, c.factor * saturation(15.0, 0.9), 1e-12)
                << "kind " << kind << " equation " << c.equation << " c1 " << c.c1;
        }
    }
}

TEST(StructureGasTransfer, HeadBasedFormShrinksTheDeficitByTheDamReaerationRatio) {
    auto mp = structures_model();
    Model& m = *mp;
    m.ALTITUDE_PRESSURE_RATIO = 1.0;
    m.GATE_GAS_EQUATION(1) = 0;
    m.GATE_GAS_COEF_1(1) = 1.0;
    m.GATE_GAS_COEF_2(1) = 1.0;
    m.GATE_GAS_COEF_3(1) = 2.0;
    m.GATE_FLOW(1) = 30.0;
    const double Cs = saturation(20.0, 1.0);
    EXPECT_NEAR(Cs, 9.0953, 1e-4);

    // R = 1 + 0.38 x 2 x 0.78 x 1.92 = 2.138176: a deficit of 4 becomes 1.8708.
    double conc = Cs - 4.0;
    structure_gas_transfer(m, 1, 1, 20.0, conc);
    EXPECT_NEAR(Cs - conc, 4.0 / 2.138176, 1e-12);
    EXPECT_NEAR(Cs - conc, 1.8708, 1e-4);

    // Water above saturation: the excess shrinks by the same ratio.
    conc = Cs + 2.0;
    structure_gas_transfer(m, 1, 1, 20.0, conc);
    EXPECT_NEAR(conc - Cs, 2.0 / 2.138176, 1e-12);

    // No fall: the concentration passes unchanged.
    m.GATE_GAS_COEF_3(1) = 0.0;
    conc = 5.5;
    structure_gas_transfer(m, 1, 1, 20.0, conc);
    EXPECT_NEAR(conc, 5.5, 1e-12);

    // A fall so high that the ratio is no longer positive leaves the concentration as it was.
    m.GATE_GAS_COEF_3(1) = 12.0;  // R = 1 + 0.38 x 12 x (1 - 1.32) x 1.92 < 0
    conc = 5.5;
    structure_gas_transfer(m, 1, 1, 20.0, conc);
    EXPECT_EQ(conc, 5.5);
}

}  // namespace
}  // namespace kx
