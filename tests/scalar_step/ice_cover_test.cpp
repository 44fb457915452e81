// Tests of the ice cover: formation, growth and melt by the detailed heat balance and by the
// simple growth formula, the column and branch flags and the ice-season rule.
#include <gtest/gtest.h>

#include <cmath>

#include "scalar_step/surface_heat_column.hpp"
#include "state/constants.hpp"

namespace kx {
namespace {

using test::expect_close;
using test::HeatColumn;
using test::long_wave_of_air;

constexpr double RHO_C = WATER_VOL_HEAT_CAPACITY;
constexpr double ICE_PER_HEAT = 3.273403726963929e-09;  // m of ice per J m-2

// A branch with the detailed ice method, segment 2 carrying `thickness` of ice (none when 0).
HeatColumn detailed_ice(double thickness) {
    HeatColumn c;
    Model& m = c.m();
    m.ICE_CALC_ON(1) = 1;
    m.ICE_DETAIL_ON(1) = 1;
    m.DLT = 3600.0;
    m.ICETH(2) = thickness;
    m.SEGMENT_ICE_COVERED(2) = thickness > 0.0;
    return c;
}

// Net flux at an ice surface at Ts under the column's weather [W m-2].
double ice_surface_flux(const Model& m, double Ts) {
    const double u2 = wind_at_two_metres(m.WIND_SPEED(1), 1.0, m.WIND_HEIGHT(1));
    const SurfaceHeatTerms t =
        surface_heat_terms(Ts, m.TAIR(1), m.TDEW(1), u2, {true, 0.0, 0.0, 0.0});
    return (1.0 - m.ICE_ALBEDO(1)) * m.SHADE(2) * m.SRON(1) / 0.94 * m.ICE_SURFACE_SOLAR_FRAC(1) +
           long_wave_of_air(m.TAIR(1), m.CLOUD(1)) - t.back_radiation - t.evaporation -
           t.conduction;
}

// Supercooled surface water freezes when the ice it makes is at least 5 mm thick; the latent
// heat released warms the surface cell by exactly the heat that the ice holds.
TEST(IceFormation, supercooled_surface_freezes_only_into_ice_of_at_least_five_millimetres) {
    struct Case {
        double T, ice;
    };
    // dF = -T rho h 4186 x ICE_PER_HEAT with rho 1000 kg m-3 and h 0.8 m.
    const Case cases[] = {
        {-0.5, 0.5 * 1000.0 * 0.8 * 1.3702468001071006e-05}, {-0.4, 0.0}, {0.0, 0.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.T);
        HeatColumn c = detailed_ice(0.0);
        Model& m = c.m();
        m.TEMPERATURE(2, 2) = k.T;
        ice_cover(m, c.heat);
        expect_close(m.ICETH(2), k.ice);
        EXPECT_EQ(m.SEGMENT_ICE_COVERED(2) != 0, k.ice > 0.0);
        EXPECT_EQ(m.WIND_ICE_FACTOR(2), k.ice > 0.0 ? 0.0 : 1.0);
        // Latent heat of the new ice over the plane area, as a source over the step.
        const double latent = k.ice / ICE_PER_HEAT * 10.0 * HeatColumn::DLX / RHO_C / m.DLT;
        expect_close(m.HEAT_SOURCE(2, 2), latent, 1e-11);
        expect_close(m.ICE_HEAT_SUM(1), latent * m.DLT, 1e-11);
        EXPECT_EQ(m.ICETH(3), 0.0);  // the warm segment stays open
    }
    EXPECT_NEAR(cases[0].ice, 0.0054809872004284, 1e-15);
}

// G = -Ts 2.12 / h + net flux; below -1 at the first pass, Ts moves once by 0.002 G and the ice
// grows by the conduction through it at that temperature.
TEST(IceGrowth, strongly_cooled_ice_surface_takes_one_iteration_and_grows_by_conduction) {
    HeatColumn c = detailed_ice(2.0);
    Model& m = c.m();
    m.TAIR(1) = -20.0;
    m.TDEW(1) = -25.0;
    m.CLOUD(1) = 0.0;
    m.SRON(1) = 0.0;
    c.set_temperature(0.0);
    water_body_radiation(m, c.heat);
    ice_cover(m, c.heat);

    const double net = ice_surface_flux(m, -20.0);
    const double G = 20.0 * 2.12 / 2.0 + net;
    ASSERT_LT(G, -1.0);
    const double Ts = -20.0 + 0.002 * G;
    expect_close(m.NET_SURFACE_HEAT_FLUX(2), net);
    expect_close(m.ICETH(2), 2.0 + (0.0 - Ts * 2.12) / 2.0 * m.DLT * ICE_PER_HEAT);
    EXPECT_EQ(m.WIND_ICE_FACTOR(2), 0.0);
    EXPECT_EQ(m.HEAT_SOURCE(2, 2), 0.0);  // no sun and water at 0 degC: nothing to the water
}

TEST(IceGrowth, ice_surface_temperature_settles_where_conduction_balances_the_surface_flux) {
    HeatColumn c = detailed_ice(0.2);
    Model& m = c.m();
    m.TAIR(1) = -20.0;
    m.TDEW(1) = -25.0;
    m.SRON(1) = 100.0;
    c.set_temperature(0.0);
    water_body_radiation(m, c.heat);
    ice_cover(m, c.heat);

    const double growth = m.ICETH(2) - 0.2;
    ASSERT_GT(growth, 0.0);
    const double Ts =
        -growth / (2.12 / 0.2 * m.DLT * ICE_PER_HEAT);  // ice-surface temperature reached
    EXPECT_GT(Ts, -20.0);                               // warmed from the air temperature
    const double G = -Ts * 2.12 / 0.2 + ice_surface_flux(m, Ts);
    EXPECT_LE(std::fabs(G), 1.0 + 1e-6);
}

// Under ice the surface cell gets the short-wave radiation that passes the ice and loses the
// heat that melts the ice from below, in place of the open-water exchange and penetration.
TEST(IceCover, covered_segment_exchanges_heat_with_the_ice_in_place_of_the_air) {
    HeatColumn c = detailed_ice(0.5);
    Model& m = c.m();
    m.SHADE(2) = 0.8;
    m.SRON(1) = 300.0;
    c.set_temperature(3.0);
    c.surface_step();
    ice_cover(m, c.heat);

    const double B = 10.0, DLX = HeatColumn::DLX;
    const double q_sw =
        (1.0 - 0.6) * DLX * 300.0 / (RHO_C * 0.94) * 0.8 * (1.0 - 0.25) * std::exp(-0.07 * 0.5) * B;
    const double q_melt = (0.0 - 3.0) * 10.0 * B * DLX * 2.392e-07;
    expect_close(m.HEAT_SOURCE(2, 2), q_sw + q_melt);
    for (int K = 3; K <= 5; ++K) EXPECT_EQ(m.HEAT_SOURCE(K, 2), 0.0);
    expect_close(m.ICE_HEAT_SUM(1), (q_sw + q_melt) * m.DLT);
    // The open segment has its open-water exchange and penetration only.
    EXPECT_NE(m.HEAT_SOURCE(3, 3), 0.0);
    EXPECT_EQ(m.WIND_ICE_FACTOR(3), 1.0);
}

// Water under the ice gives up heat to melt it from below as soon as it is above freezing, by
// 10 W m-2 K-1 over the surface width; water at 0 C gives none.
TEST(IceCover, water_above_freezing_melts_the_ice_from_below) {
    for (const double T : {0.5, 0.05, 0.0}) {
        HeatColumn c = detailed_ice(0.5);
        Model& m = c.m();
        m.SHADE(2) = 0.8;
        m.SRON(1) = 300.0;
        c.set_temperature(T);
        c.surface_step();
        ice_cover(m, c.heat);
        const double B = 10.0, DLX = HeatColumn::DLX;
        const double q_sw = (1.0 - 0.6) * DLX * 300.0 / (RHO_C * 0.94) * 0.8 * (1.0 - 0.25) *
                            std::exp(-0.07 * 0.5) * B;
        const double q_melt = (0.0 - T) * 10.0 * B * DLX * 2.392e-07;
        expect_close(m.HEAT_SOURCE(2, 2), q_sw + q_melt);
    }
}

// Warm air and warm water: the surface melts by the heat stored in the whole ice thickness at
// the surface temperature, the water melts it from below, and the ice is gone once thinner
// than 5 mm.
TEST(IceMelt, warm_air_melts_the_ice_back_to_zero) {
    HeatColumn c = detailed_ice(0.1);
    Model& m = c.m();
    m.TAIR(1) = 15.0;
    m.TDEW(1) = 10.0;
    m.SRON(1) = 500.0;
    c.set_temperature(4.0);
    water_body_radiation(m, c.heat);
    ice_cover(m, c.heat);

    // First step by hand: one iteration (G < -1), Ts > 0.
    const double G = -15.0 * 2.12 / 0.1 + ice_surface_flux(m, 15.0);
    ASSERT_LT(G, -1.0);
    const double Ts = 15.0 + 0.002 * G;
    ASSERT_GT(Ts, 0.0);
    const double dS = -(Ts * 0.1 * 958594.0 * ICE_PER_HEAT);
    const double dF = -(m.DLT * 10.0 * 4.0 * ICE_PER_HEAT);
    expect_close(m.ICETH(2), 0.1 + dS + dF);

    int steps = 1;
    double last = m.ICETH(2);
    while (m.ICETH(2) > 0.0 && steps < 1000) {
        EXPECT_TRUE(m.SEGMENT_ICE_COVERED(2));
        EXPECT_EQ(m.WIND_ICE_FACTOR(2), 0.0);
        ice_cover(m, c.heat);
        ++steps;
        EXPECT_LT(m.ICETH(2), last);
        last = m.ICETH(2);
    }
    EXPECT_EQ(m.ICETH(2), 0.0);
    EXPECT_FALSE(m.SEGMENT_ICE_COVERED(2));
    EXPECT_EQ(m.WIND_ICE_FACTOR(2), 1.0);
    EXPECT_LT(steps, 1000);
}

TEST(IceSeason, ice_over_a_warm_column_of_a_partly_covered_branch_goes_in_the_season) {
    struct Case {
        bool season;
        double other_ice;  // ice on segment 3 [m]
        bool warm_layer;   // segment 2 holds a layer above ICE_FORM_TEMP
        bool removed;
    };
    const Case cases[] = {{true, 0.0, true, true},
                          {true, 0.3, true, false},
                          {true, 0.0, false, false},
                          {false, 0.0, true, false}};
    for (const Case& k : cases) {
        HeatColumn c = detailed_ice(0.3);
        Model& m = c.m();
        m.ICE_SEASON_SWITCH = k.season;
        m.ICETH(3) = k.other_ice;
        m.SEGMENT_ICE_COVERED(3) = k.other_ice > 0.0;
        m.TAIR(1) = -5.0;
        m.TDEW(1) = -8.0;
        c.set_temperature(0.0);
        if (k.warm_layer) m.TEMPERATURE(5, 2) = 4.0;
        water_body_radiation(m, c.heat);
        ice_cover(m, c.heat);
        EXPECT_EQ(m.SEGMENT_COLD_COLUMN(2) != 0, !k.warm_layer);
        EXPECT_TRUE(m.SEGMENT_COLD_COLUMN(3));
        EXPECT_EQ(m.BRANCH_ICE_COVERED(1) != 0, k.other_ice >= 0.05);
        if (k.removed) {
            EXPECT_EQ(m.ICETH(2), 0.0);
            EXPECT_FALSE(m.SEGMENT_ICE_COVERED(2));
        } else {
            EXPECT_GT(m.ICETH(2), 0.29);
            EXPECT_TRUE(m.SEGMENT_ICE_COVERED(2));
        }
    }
}

// Simple method: dh = ((0 - ET) / (5.65e-8 / (0.2367 CSHE) + h / 2.12) - T) DLT x ICE_PER_HEAT,
// never below 0; the wind stays on under ice.
TEST(SimpleIce, thickness_follows_the_growth_formula_and_never_goes_negative) {
    HeatColumn c;
    Model& m = c.m();
    m.ICE_CALC_ON(1) = 1;
    m.DLT = 3600.0;
    m.ET(2) = -10.0;
    m.CSHE(2) = 5e-6;
    m.ICETH(2) = 0.1;
    m.SEGMENT_ICE_COVERED(2) = 1;
    m.TEMPERATURE(2, 2) = 0.5;
    m.ET(3) = 20.0;
    m.CSHE(3) = 5e-6;
    m.ICETH(3) = 0.001;
    m.SEGMENT_ICE_COVERED(3) = 1;
    ice_cover(m, c.heat);

    const double R = 5.65e-08 / (5e-6 * 0.2367) + 0.1 * 0.4716981132075471;
    expect_close(m.ICETH(2), 0.1 + (10.0 / R - 0.5) * 3600.0 * ICE_PER_HEAT);
    EXPECT_TRUE(m.SEGMENT_ICE_COVERED(2));
    EXPECT_EQ(m.WIND_ICE_FACTOR(2), 1.0);
    expect_close(m.HEAT_SOURCE(2, 2), -0.5 * 10.0 * HeatColumn::DLX * 2.392e-07);

    EXPECT_EQ(m.ICETH(3), 0.0);
    EXPECT_FALSE(m.SEGMENT_ICE_COVERED(3));
    EXPECT_EQ(m.WIND_ICE_FACTOR(3), 1.0);
    EXPECT_EQ(m.HEAT_SOURCE(2, 3), 0.0);
    expect_close(m.ICE_HEAT_SUM(1), m.HEAT_SOURCE(2, 2) * 3600.0);
}

// Water at the freezing point under an equilibrium temperature below it: ice forms in the first
// step, grows ever more slowly as it insulates the water, and melts back to nothing once the
// equilibrium temperature is above freezing.
TEST(SimpleIce, ice_forms_below_freezing_equilibrium_grows_and_melts_back_to_zero) {
    HeatColumn c;
    Model& m = c.m();
    m.ICE_CALC_ON(1) = 1;
    m.DLT = 3600.0;
    m.CSHE(2) = 5e-6;
    m.ET(2) = -8.0;
    c.set_temperature(0.0);
    ice_cover(m, c.heat);
    const double R_air = 5.65e-08 / (5e-6 * 0.2367);
    expect_close(m.ICETH(2), 8.0 / R_air * 3600.0 * ICE_PER_HEAT);
    EXPECT_TRUE(m.SEGMENT_ICE_COVERED(2));

    double growth = m.ICETH(2);
    for (int step = 0; step < 20; ++step) {
        const double before = m.ICETH(2);
        ice_cover(m, c.heat);
        const double dh = m.ICETH(2) - before;
        EXPECT_GT(dh, 0.0);
        EXPECT_LT(dh, growth);
        growth = dh;
    }

    m.ET(2) = 5.0;
    int steps = 0;
    while (m.ICETH(2) > 0.0 && steps < 1000) {
        ice_cover(m, c.heat);
        ++steps;
    }
    EXPECT_EQ(m.ICETH(2), 0.0);
    EXPECT_FALSE(m.SEGMENT_ICE_COVERED(2));
    EXPECT_LT(steps, 1000);
    ice_cover(m, c.heat);
    EXPECT_EQ(m.ICETH(2), 0.0);
}

// After the transport, a covered surface cell below 0 deg C freezes its supercooling onto the
// ice with the thickness per degree of the formation from open water, with the new surface
// thickness, and is set to 0 deg C; the sum takes what the heat content of the cell gains. Open
// water, water at or above 0 deg C and a water body without ice or heat exchange stay as they
// are.
TEST(IceCover, supercooled_water_under_the_ice_freezes_onto_it_and_is_left_at_zero) {
    struct Case {
        const char* name;
        double ice, T;  // of segment 2: thickness at entry [m], surface temperature [deg C]
        bool ice_on, exchange_off;
        double grown;  // [m]
    };
    // -T x 999.8 kg m-3 x 0.6 m x 4186 x ICE_PER_HEAT.
    const double grown = 0.12 * 999.8 * 0.6 * 1.3702468001071006e-05;
    const Case cases[] = {
        {"covered and supercooled", 0.2, -0.12, true, false, grown},
        {"open water", 0.0, -0.12, true, false, 0.0},
        {"covered at 0 deg C", 0.2, 0.0, true, false, 0.0},
        {"covered and above 0 deg C", 0.2, 0.3, true, false, 0.0},
        {"no ice computation", 0.2, -0.12, false, false, 0.0},
        {"no heat exchange", 0.2, -0.12, true, true, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HeatColumn c = detailed_ice(k.ice);
        Model& m = c.m();
        m.ICE_CALC_ON(1) = k.ice_on;
        m.HEAT_EXCHANGE_OFF(1) = k.exchange_off;
        m.CELL_DENSITY(2, 2) = 999.8;
        m.SURFACE_THICKNESS_NEW(2) = 0.6;
        m.SURFACE_CELL_AREA_NEW(2) = 6.1;
        m.ICE_HEAT_SUM(1) = 5.0;
        m.T2(2, 2) = k.T;
        m.T2(3, 2) = -0.05;  // below the surface cell: left to mix
        m.ICETH(3) = 0.2;    // the covered neighbour at 0 deg C
        m.SEGMENT_ICE_COVERED(3) = 1;
        m.CURRENT_SEGMENT = 7;
        freeze_under_ice(m, 1, 1);

        const bool freezes = k.grown > 0.0;
        expect_close(m.ICETH(2), k.ice + k.grown);
        EXPECT_EQ(m.T2(2, 2), freezes ? 0.0 : k.T);
        // The cell of 6.1 m2 x 100 m gains 0.12 deg C.
        expect_close(m.ICE_HEAT_SUM(1), freezes ? 5.0 + 0.12 * 6.1 * HeatColumn::DLX : 5.0);
        EXPECT_EQ(m.T2(3, 2), -0.05);
        EXPECT_EQ(m.ICETH(3), 0.2);
        EXPECT_EQ(m.SEGMENT_ICE_COVERED(2) != 0, k.ice > 0.0);
        EXPECT_EQ(m.CURRENT_SEGMENT, 7);
    }
    EXPECT_NEAR(grown, 9.8638e-4, 1e-8);
}

TEST(IceCover, water_body_without_ice_computation_keeps_its_ice_state) {
    HeatColumn c;
    Model& m = c.m();
    m.ICETH(2) = 0.2;
    m.SEGMENT_ICE_COVERED(2) = 1;
    m.WIND_ICE_FACTOR(2) = 0.0;
    c.set_temperature(-1.0);
    ice_cover(m, c.heat);
    EXPECT_EQ(m.ICETH(2), 0.2);
    EXPECT_EQ(m.ICETH(3), 0.0);
    EXPECT_EQ(m.WIND_ICE_FACTOR(2), 0.0);
    EXPECT_FALSE(m.SEGMENT_COLD_COLUMN(2));
    EXPECT_EQ(m.HEAT_SOURCE(2, 3), 0.0);
}

}  // namespace
}  // namespace kx
