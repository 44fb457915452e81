// Temperature rate multipliers and oxygen saturation against hand values and published tables.
#include "kinetics/rate_multipliers.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "kinetics/kinetic_column.hpp"

namespace kx {
namespace {

double rising(double T, double T1, double T2, double K1, double K2) {
    return limb_factor(rising_limb_factor(T, T1, T2, K1, K2), K1);
}
double falling(double T, double T3, double T4, double K3, double K4) {
    return limb_factor(falling_limb_factor(T, T3, T4, K3, K4), K4);
}

struct LimbCase {
    double Tlow, Thigh, Klow, Khigh;
};

// The factors reach the fractions the limb is given at its two temperatures, with 0.98 at the
// optimum edge as the usual control files set it.
TEST(LimbFactors, reach_the_given_fractions_at_both_temperatures) {
    const LimbCase cases[] = {{5.0, 25.0, 0.1, 0.98}, {0.0, 10.0, 0.1, 0.98}, {2.0, 30.0, 0.05, 0.99},
                              {10.0, 12.0, 0.5, 0.9}};
    for (const LimbCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Tlow << ".." << c.Thigh);
        // rising limb: K1 at T1, K2 at T2, 1 far above, 0 far below
        EXPECT_NEAR(rising(c.Tlow, c.Tlow, c.Thigh, c.Klow, c.Khigh), c.Klow, 1e-12);
        EXPECT_NEAR(rising(c.Thigh, c.Tlow, c.Thigh, c.Klow, c.Khigh), c.Khigh, 1e-12);
        EXPECT_NEAR(rising(c.Thigh + 100.0, c.Tlow, c.Thigh, c.Klow, c.Khigh), 1.0, 1e-6);
        EXPECT_NEAR(rising(c.Tlow - 100.0, c.Tlow, c.Thigh, c.Klow, c.Khigh), 0.0, 1e-6);
        // falling limb with the fractions mirrored: K3 = 0.98 at the optimum T3, K4 at T4
        EXPECT_NEAR(falling(c.Tlow, c.Tlow, c.Thigh, c.Khigh, c.Klow), c.Khigh, 1e-12);
        EXPECT_NEAR(falling(c.Thigh, c.Tlow, c.Thigh, c.Khigh, c.Klow), c.Klow, 1e-12);
        EXPECT_NEAR(falling(c.Tlow - 100.0, c.Tlow, c.Thigh, c.Khigh, c.Klow), 1.0, 1e-6);
        // the unscaled limb is K1 at T1 and K4 at T4
        EXPECT_NEAR(rising_limb_factor(c.Tlow, c.Tlow, c.Thigh, c.Klow, c.Khigh), c.Klow, 1e-15);
        EXPECT_NEAR(falling_limb_factor(c.Thigh, c.Tlow, c.Thigh, c.Khigh, c.Klow), c.Klow, 1e-15);
    }
}

// Hand values: halfway up a 5..25 degC limb of fractions 0.1 and 0.99 the factor is
// 0.1 e^x / (1 + 0.1 (e^x - 1)) with x = ln(891) / 2, that is 0.7683375; the mirrored falling
// limb gives the same halfway; at 20 degC the product of a rising and a falling limb is 0.9476996.
TEST(LimbFactors, match_hand_values_inside_the_limbs) {
    EXPECT_NEAR(rising(15.0, 5.0, 25.0, 0.1, 0.99), 0.7683375209644598, 1e-13);
    EXPECT_NEAR(falling(32.5, 30.0, 35.0, 0.99, 0.1), 0.7683375209644598, 1e-13);
    EXPECT_NEAR(rising(20.0, 5.0, 25.0, 0.1, 0.99) * falling(20.0, 30.0, 35.0, 0.99, 0.1), 0.9476995972645844, 1e-13);
}

// Fresh water at standard pressure against the published solubility table (Standard Methods);
// the fit is good to about 0.005 g m-3.
TEST(OxygenSaturation, matches_the_published_fresh_water_table) {
    const struct {
        double T, table;
    } cases[] = {{0.0, 14.621}, {10.0, 11.288}, {20.0, 9.092}, {30.0, 7.559}};
    for (const auto& c : cases) EXPECT_NEAR(oxygen_saturation(c.T, 0.0, 1.0, false), c.table, 0.01) << c.T;
    EXPECT_NEAR(oxygen_saturation(20.0, 0.0, 1.0, false), std::exp(7.7117 - 1.31403 * std::log(65.93)), 1e-14);
}

TEST(OxygenSaturation, scales_with_pressure_and_falls_with_salinity) {
    const double fresh = oxygen_saturation(20.0, 0.0, 1.0, false);
    EXPECT_NEAR(oxygen_saturation(20.0, 0.0, 0.9, false), 0.9 * fresh, 1e-13);
    // in fresh water the dissolved solids do not enter
    EXPECT_EQ(oxygen_saturation(20.0, 35.0, 1.0, false), fresh);
    EXPECT_NEAR(oxygen_saturation(20.0, 0.0, 1.0, true), fresh, 1e-13);
    // sea water of salinity 35 at 20 degC: factor exp(-35 (0.017674 - 10.754/293.15 + 2140.7/293.15^2))
    const double sea = oxygen_saturation(20.0, 35.0, 1.0, true);
    EXPECT_NEAR(sea / fresh, 0.8134308247990366, 1e-12);
    EXPECT_NEAR(sea, 7.4, 0.05);
    // the pressure factor applies before the salinity correction: both scale the result
    EXPECT_NEAR(oxygen_saturation(20.0, 35.0, 0.9, true), 0.9 * sea, 1e-13);
}

class TemperatureMultipliers : public testing::Test {
protected:
    test::KineticColumn col;
    Model& m = col.m();

    void SetUp() override {
        // nitrification 0.1 at 5 degC, 0.98 at 25; the other rising limbs each their own
        m.NH4_DECAY_LOWER_TEMP(1) = 5.0, m.NH4_DECAY_OPT_TEMP(1) = 25.0;
        m.NH4_DECAY_LOWER_FRAC(1) = 0.1, m.NH4_DECAY_OPT_FRAC(1) = 0.98;
        m.NO3_DECAY_LOWER_TEMP(1) = 5.0, m.NO3_DECAY_OPT_TEMP(1) = 25.0;
        m.NO3_DECAY_LOWER_FRAC(1) = 0.1, m.NO3_DECAY_OPT_FRAC(1) = 0.99;
        m.OM_DECAY_LOWER_TEMP(1) = 4.0, m.OM_DECAY_OPT_TEMP(1) = 20.0;
        m.OM_DECAY_LOWER_FRAC(1) = 0.1, m.OM_DECAY_OPT_FRAC(1) = 0.98;
        m.SEDIMENT_LOWER_TEMP(1) = 4.0, m.SEDIMENT_OPT_TEMP(1) = 30.0;
        m.SEDIMENT_LOWER_FRAC(1) = 0.1, m.SEDIMENT_OPT_FRAC(1) = 0.98;
        // algal groups: 0.1 at 5, 0.98 at 20 and 25, 0.1 at 35 degC; group 2 colder
        for (int J = 1; J <= 2; ++J) {
            m.ALGAL_LOWER_TEMP(J) = 5.0 - 3.0 * (J - 1), m.ALGAL_LOW_OPT_TEMP(J) = 20.0 - 3.0 * (J - 1);
            m.ALGAL_HIGH_OPT_TEMP(J) = 25.0 - 3.0 * (J - 1), m.ALGAL_UPPER_TEMP(J) = 35.0 - 3.0 * (J - 1);
            m.ALGAL_LOWER_TEMP_FRAC(J) = 0.1, m.ALGAL_LOW_OPT_FRAC(J) = 0.98;
            m.ALGAL_HIGH_OPT_FRAC(J) = 0.98, m.ALGAL_UPPER_TEMP_FRAC(J) = 0.1;
        }
        m.EPI_LOWER_TEMP(1) = 5.0, m.EPI_LOW_OPT_TEMP(1) = 25.0, m.EPI_HIGH_OPT_TEMP(1) = 30.0;
        m.EPI_UPPER_TEMP(1) = 35.0, m.EPI_LOWER_TEMP_FRAC(1) = 0.1, m.EPI_LOW_OPT_FRAC(1) = 0.99;
        m.EPI_HIGH_OPT_FRAC(1) = 0.99, m.EPI_UPPER_TEMP_FRAC(1) = 0.1;
        m.ZOO_RISE_TEMP_LOW = 5.0, m.ZOO_RISE_TEMP_HIGH = 25.0, m.ZOO_RISE_MULT_LOW = 0.1, m.ZOO_RISE_MULT_HIGH = 0.99;
        m.ZOO_FALL_TEMP_LOW = 30.0, m.ZOO_FALL_TEMP_HIGH = 35.0, m.ZOO_FALL_MULT_LOW = 0.99, m.ZOO_FALL_MULT_HIGH = 0.1;
        // temperatures: the lower bound, the optimum and between the algal optima
        for (int I = 2; I <= 3; ++I) {
            m.T2(2, I) = 22.0;
            m.T2(3, I) = 20.0;
            m.T2(4, I) = 5.0;
        }
    }
};

TEST_F(TemperatureMultipliers, give_each_process_its_factor_per_cell) {
    const double sentinel = -7.0;
    col.kinetics.NH4_DECAY_TEMP_MULT(1, 2) = sentinel;  // above the surface layer
    col.kinetics.NH4_DECAY_TEMP_MULT(5, 3) = sentinel;  // below the bottom layer
    col.kinetics.NH4_DECAY_TEMP_MULT(2, 4) = sentinel;  // outside the branch
    col.kinetics.temperature_rate_multipliers(m);
    const WaterQualityKinetics& k = col.kinetics;
    for (int I = 2; I <= 3; ++I) {
        EXPECT_NEAR(k.NH4_DECAY_TEMP_MULT(4, I), 0.1, 1e-12);  // at the lower temperature
        EXPECT_NEAR(k.OM_DECAY_TEMP_MULT(3, I), 0.98, 1e-12);   // at the optimum
        EXPECT_NEAR(k.SEDIMENT_TEMP_MULT(4, I), rising(5.0, 4.0, 30.0, 0.1, 0.98), 1e-15);
        EXPECT_NEAR(k.NO3_DECAY_TEMP_MULT(3, I), 0.9476996093227181, 1e-13);  // hand value, 5..25 limb at 20 degC
        // algae: 0.98 at the low optimum, the product close to 1 between the optima
        EXPECT_NEAR(k.ALGAL_RISE_FACTOR(3, I, 1), 0.98, 1e-12);
        EXPECT_NEAR(k.ALGAL_TEMP_MULT(2, I, 1), 0.9877752564245482, 1e-13);
        EXPECT_NEAR(k.ALGAL_FALL_FACTOR(2, I, 2), 0.98, 1e-12);  // 22 degC is the high optimum of group 2
        EXPECT_NEAR(k.ALGAL_TEMP_MULT(2, I, 2), k.ALGAL_RISE_FACTOR(2, I, 2) * k.ALGAL_FALL_FACTOR(2, I, 2), 0.0);
        EXPECT_NEAR(k.EPI_TEMP_MULT(3, I, 1), 0.9476996093227181 * 0.9999999872764179, 1e-13);
        EXPECT_NEAR(k.EPI_RISE_FACTOR(4, I, 1), 0.1, 1e-12);
    }
    EXPECT_EQ(k.NH4_DECAY_TEMP_MULT(1, 2), sentinel);
    EXPECT_EQ(k.NH4_DECAY_TEMP_MULT(5, 3), sentinel);
    EXPECT_EQ(k.NH4_DECAY_TEMP_MULT(2, 4), sentinel);
    EXPECT_EQ(m.CURRENT_SEGMENT, 4);  // one past the last segment
}

TEST_F(TemperatureMultipliers, leave_the_zooplankton_factors_alone_while_zooplankton_are_off) {
    col.kinetics.ZOO_TEMP_MULT(3, 2) = 0.25;
    col.kinetics.ZOO_RISE_FACTOR(3, 2) = 0.5;
    col.kinetics.ZOO_FALL_FACTOR(3, 2) = 0.75;
    m.ZOOPLANKTON_ON = false;
    col.kinetics.temperature_rate_multipliers(m);
    EXPECT_EQ(col.kinetics.ZOO_TEMP_MULT(3, 2), 0.25);
    EXPECT_EQ(col.kinetics.ZOO_RISE_FACTOR(3, 2), 0.5);
    EXPECT_EQ(col.kinetics.ZOO_FALL_FACTOR(3, 2), 0.75);

    m.ZOOPLANKTON_ON = true;
    col.kinetics.temperature_rate_multipliers(m);
    EXPECT_NEAR(col.kinetics.ZOO_RISE_FACTOR(3, 2), 0.9476996093227181, 1e-13);
    EXPECT_NEAR(col.kinetics.ZOO_FALL_FACTOR(3, 2), 0.9999999872764179, 1e-13);
    EXPECT_NEAR(col.kinetics.ZOO_TEMP_MULT(3, 2), 0.9476995972645844, 1e-13);
    EXPECT_NEAR(col.kinetics.ZOO_RISE_FACTOR(4, 3), 0.1, 1e-12);
}

TEST(TemperatureMultipliersWithoutGroups, run_with_no_algal_or_epiphyton_group) {
    auto m = std::make_unique<Model>();
    m->WB_COUNT = 1, m->BRANCH_COUNT = 1, m->SEGMENT_COUNT = 4, m->LAYER_COUNT = 4, m->MAX_DATE_ENTRIES = 1;
    derive_counts(*m);
    m->allocate_state();
    WaterQualityKinetics k;
    k.allocate(*m);
    EXPECT_EQ(k.ALGAL_TEMP_MULT.size(), 0u);
    EXPECT_EQ(k.EPI_TEMP_MULT.size(), 0u);
    m->NH4_DECAY_LOWER_TEMP(1) = 5.0, m->NH4_DECAY_OPT_TEMP(1) = 25.0;
    m->NH4_DECAY_LOWER_FRAC(1) = 0.1, m->NH4_DECAY_OPT_FRAC(1) = 0.98;
    for (int I = 1; I <= 4; ++I) m->SEGMENT_BOTTOM_LAYER(I) = 3;
    m->T2(2, 2) = 25.0;
    m->CURRENT_WB = 1, m->CURRENT_SURFACE_LAYER = 2, m->CURRENT_FIRST_SEGMENT = 2, m->CURRENT_LAST_SEGMENT = 3;
    k.temperature_rate_multipliers(*m);
    EXPECT_NEAR(k.NH4_DECAY_TEMP_MULT(2, 2), 0.98, 1e-12);
}

}  // namespace
}  // namespace kx
