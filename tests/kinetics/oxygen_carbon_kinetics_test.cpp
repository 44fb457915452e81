// Dissolved oxygen and inorganic carbon rates of a worked column: production, respiration and
// oxygen demand in every layer, reaeration and carbon-dioxide exchange in the surface cell only.
#include "kinetics/oxygen_carbon_kinetics.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "kinetics/rate_multipliers.hpp"
#include "kinetics/reaeration.hpp"
#include "kinetics/segment_kinetics_fixture.hpp"

namespace kx {
namespace {

// Segment 2 of a lake with one algal, epiphyton and BOD group; surface layer 2, bottom layer 3;
// surface width 10 m over a surface area of 20 m2; lake equation 1 at 5 m/s wind and 20 deg C
// gives a transfer velocity of 4.32 m/day = 5e-5 m/s.
class OxygenCarbonColumn : public test::SegmentKinetics {
protected:
    void SetUp() override {
        SegmentKinetics::SetUp();
        Model& s = *m;
        s.SEGMENT_BOTTOM_LAYER(2) = 3;
        s.CELL_WIDTH(2, 2) = 10.0;
        s.SURFACE_CELL_AREA_OLD(2) = 20.0;
        s.WIND_SPEED_10M(2) = 5.0;
        s.ALTITUDE_PRESSURE_RATIO = 1.0;
        s.REAERATION_TYPE_WORD(1) = Text<8>("    LAKE");
        s.REAERATION_EQUATION(1) = 1;
        kin.set_reaeration_formulas(s);

        s.OM_DECAY_O2_RATIO(1) = 1.4;
        s.NH4_DECAY_O2_RATIO(1) = 4.57;
        s.OM_C_FRACTION(1) = 0.45;
        s.TIC_SOD_RELEASE(1) = 0.3;
        s.ALGAL_GROWTH_O2_RATIO(1) = 1.4;
        s.ALGAL_RESP_O2_RATIO(1) = 1.1;
        s.EPI_GROWTH_O2_RATIO(1) = 1.4;
        s.EPI_RESP_O2_RATIO(1) = 1.1;
        s.ZOO_RESP_OXYGEN_RATIO = 1.1;
        s.CBOD_O2_FACTOR(1) = 1.0;
        s.CBOD_C_RATIO(1) = 0.32;
        s.ALGAL_C_FRACTION(1) = 0.45;
        s.EPI_C_FRACTION(1) = 0.45;
        s.ZOO_C_FRACTION = 0.45;
        for (int K = 2; K <= 3; ++K) {
            s.T2(K, 2) = 20.0;
            s.TEMPERATURE(K, 2) = 20.0;
            s.ALGAL_GROWTH_TERM(K, 2, 1) = 2e-5;
            s.ALGAL_RESP_TERM(K, 2, 1) = 1e-6;
            s.ALGAE_CONC(K, 2, 1) = 2.0;
            s.EPI_GROWTH_TERM(K, 2, 1) = 1e-5;
            s.EPI_RESP_TERM(K, 2, 1) = 2e-6;
            s.EPI_CONCENTRATION(K, 2, 1) = 3.0;
            s.ZOO_RESP_TERM(K, 2) = 1e-6;
            s.ZOOPLANKTON_CONC(K, 2) = 0.5;
            s.CBOD_DECAY_TERM(K, 2, 1) = 1e-5;
            s.BOD_CONC(K, 2, 1) = 2.0;
            s.KINETIC_FLUX(K, 2, 49) = 1e-6;
            s.KINETIC_FLUX(K, 2, 51) = 2e-6;
            s.KINETIC_FLUX(K, 2, 44) = 3e-6;
            s.KINETIC_FLUX(K, 2, 46) = 4e-6;
            s.KINETIC_FLUX(K, 2, 16) = 5e-6;
            s.KINETIC_FLUX(K, 2, 74) = 6e-6;
            s.KINETIC_FLUX(K, 2, 78) = 7e-6;
            s.DO_CONC(K, 2) = 7.0;
        }
        s.DO_PRESENT_SWITCH(2, 2) = 1.0;
        s.DO_PRESENT_SWITCH(3, 2) = 0.0;  // no oxygen left: no sediment oxygen demand
        s.KINETIC_FLUX(4, 2, 68) = 99.0;  // stale value below the bottom layer
    }
    double flux(int K, int n) const { return m->KINETIC_FLUX(K, 2, n); }
};

TEST_F(OxygenCarbonColumn, oxygen_rate_of_every_layer_and_reaeration_at_the_surface) {
    kin.dissolved_oxygen_column(*m, 2, 9.0);
    EXPECT_NEAR(flux(2, 58), 5.6e-5, 1e-18);
    EXPECT_NEAR(flux(2, 59), 4.2e-5, 1e-18);
    EXPECT_NEAR(flux(2, 60), 2.2e-6, 1e-18);
    EXPECT_NEAR(flux(2, 61), 6.6e-6, 1e-18);
    EXPECT_NEAR(flux(2, 62), 5.5e-7, 1e-18);
    EXPECT_NEAR(flux(2, 63), 4.2e-6, 1e-18);
    EXPECT_NEAR(flux(2, 64), 9.8e-6, 1e-18);
    EXPECT_NEAR(flux(2, 67), 2e-5, 1e-18);
    EXPECT_NEAR(flux(2, 65), 3.4e-5, 1e-18);
    EXPECT_NEAR(flux(2, 66), 2.285e-5, 1e-18);
    EXPECT_NEAR(flux(2, 69), 8.4e-6, 1e-18);
    EXPECT_NEAR(flux(2, 70), 7e-6, 1e-18);
    EXPECT_NEAR(flux(3, 70), 0.0, 1e-18);
    // Deficit 2 g/m3 x 5e-5 m/s x width 10 m / area 20 m2
    EXPECT_NEAR(m->SEGMENT_REAERATION_RATE(2), 5e-5, 1e-17);
    EXPECT_NEAR(flux(2, 68), 5e-5, 1e-17);
    EXPECT_EQ(flux(3, 68), 0.0);
    EXPECT_EQ(flux(4, 68), 0.0);
    // 98e-6 produced, 81.6e-6 consumed; the lower layer keeps its 7e-6 of SOD
    EXPECT_NEAR(m->DO_KIN_RATE(2, 2), 1.64e-5 + 5e-5, 1e-17);
    EXPECT_NEAR(m->DO_KIN_RATE(3, 2), 2.34e-5, 1e-17);
    EXPECT_DOUBLE_EQ(kin.DO_SATURATION, 9.0);
}

TEST_F(OxygenCarbonColumn, oxygen_above_saturation_escapes_and_ice_stops_reaeration) {
    m->DO_CONC(2, 2) = 11.0;
    kin.dissolved_oxygen_column(*m, 2, 9.0);
    EXPECT_NEAR(flux(2, 68), -5e-5, 1e-17);
    m->SEGMENT_ICE_COVERED(2) = 1;
    m->SEGMENT_REAERATION_RATE(2) = 0.0;
    kin.dissolved_oxygen_column(*m, 2, 9.0);
    EXPECT_EQ(flux(2, 68), 0.0);
    EXPECT_EQ(m->SEGMENT_REAERATION_RATE(2), 0.0);
    EXPECT_NEAR(m->DO_KIN_RATE(2, 2), 1.64e-5, 1e-17);
}

// When the surface rises a layer, the former surface cell is an inner cell and gains no
// reaeration; when it falls back, the cell it left holds none either.
TEST_F(OxygenCarbonColumn, reaeration_follows_the_surface_when_it_moves) {
    kin.dissolved_oxygen_column(*m, 2, 9.0);
    ASSERT_NEAR(flux(2, 68), 5e-5, 1e-17);
    m->CURRENT_SURFACE_LAYER = 1;
    m->CELL_WIDTH(1, 2) = 10.0;
    m->SEGMENT_SURFACE_LAYER(2) = 1;
    kin.dissolved_oxygen_column(*m, 2, 9.0);
    EXPECT_NE(flux(1, 68), 0.0);
    EXPECT_EQ(flux(2, 68), 0.0);
    m->CURRENT_SURFACE_LAYER = 2;
    m->SEGMENT_SURFACE_LAYER(2) = 2;
    kin.dissolved_oxygen_column(*m, 2, 9.0);
    EXPECT_EQ(flux(1, 68), 0.0);
    EXPECT_EQ(flux(1, 58), 0.0);
    EXPECT_NEAR(flux(2, 68), 5e-5, 1e-17);
}

TEST_F(OxygenCarbonColumn, oxygen_entry_takes_the_saturation_of_the_surface_cell) {
    kin.dissolved_oxygen_kinetics(*m);
    const double saturation = oxygen_saturation(20.0, 0.0, 1.0, false);
    EXPECT_NEAR(saturation, 9.0953, 1e-4);
    EXPECT_DOUBLE_EQ(kin.DO_SATURATION, saturation);
    EXPECT_NEAR(flux(2, 68), (saturation - 7.0) * 5e-5 * 10.0 / 20.0, 1e-17);
    EXPECT_EQ(m->CURRENT_SEGMENT, 3);
}

TEST_F(OxygenCarbonColumn, carbon_rate_of_every_layer_and_co2_exchange_at_the_surface) {
    m->CO2_CONC(2, 2) = 0.5;
    m->SEGMENT_REAERATION_RATE(2) = 4e-5;  // filled earlier: not recomputed
    kin.inorganic_carbon_kinetics(*m);
    EXPECT_NEAR(kin.CBOD_C_RELEASE(2, 2), 6.4e-6, 1e-18);
    EXPECT_NEAR(flux(2, 71), -1.71e-5, 1e-18);
    EXPECT_NEAR(flux(2, 72), -1.08e-5, 1e-18);
    EXPECT_NEAR(flux(2, 73), 2.25e-7, 1e-18);
    // 0.225 + 6.4 - 17.1 - 10.8 + 0.45 x 16 + 0.3 x 7 (e-6); no SOD release without oxygen
    const double column = -11.975e-6;
    EXPECT_NEAR(m->TIC_KIN_RATE(3, 2), column - 2.1e-6, 1e-17);
    const double co2_sat = 0.286 * std::exp(-0.628);
    EXPECT_NEAR(carbon_dioxide_saturation(20.0, 1.0), 0.1526, 1e-4);
    EXPECT_NEAR(m->TIC_KIN_RATE(2, 2), column + (co2_sat - 0.5) * 4e-5 * 10.0 * 0.923 / 20.0,
                1e-17);
    EXPECT_EQ(m->SEGMENT_REAERATION_RATE(2), 4e-5);
    EXPECT_EQ(m->CURRENT_SEGMENT, 3);
}

// The carbon sums of the cells outside the active layers hold 0, whatever they held before.
TEST_F(OxygenCarbonColumn, carbon_sums_outside_the_active_layers_are_cleared) {
    for (int K : {1, 4}) {
        m->KINETIC_FLUX(K, 2, 71) = 99.0;
        m->KINETIC_FLUX(K, 2, 72) = 99.0;
        kin.CBOD_C_RELEASE(K, 2) = 99.0;
    }
    kin.inorganic_carbon_kinetics(*m);
    for (int K : {1, 4}) {
        SCOPED_TRACE(K);
        EXPECT_EQ(flux(K, 71), 0.0);
        EXPECT_EQ(flux(K, 72), 0.0);
        EXPECT_EQ(kin.CBOD_C_RELEASE(K, 2), 0.0);
    }
}

TEST_F(OxygenCarbonColumn, carbon_fills_a_missing_transfer_velocity_and_skips_ice) {
    kin.inorganic_carbon_kinetics(*m);
    EXPECT_NEAR(m->SEGMENT_REAERATION_RATE(2), 5e-5, 1e-17);
    m->SEGMENT_ICE_COVERED(2) = 1;
    kin.inorganic_carbon_kinetics(*m);
    EXPECT_NEAR(m->TIC_KIN_RATE(2, 2), -11.975e-6, 1e-17);
}

TEST(CarbonDioxideSaturation, altitude_ratio_scales_the_temperature) {
    EXPECT_DOUBLE_EQ(carbon_dioxide_saturation(0.0, 1.0), 0.286);
    EXPECT_DOUBLE_EQ(carbon_dioxide_saturation(20.0, 0.5), carbon_dioxide_saturation(10.0, 1.0));
}

}  // namespace
}  // namespace kx
