// Short-wave radiation, saturation vapour pressure, heat-loss terms and equilibrium temperature.
#include "forcing/surface_heat_exchange.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kx {
namespace {

constexpr double WATER_HEAT_CAPACITY = 4186000.0;  // J m-3 degC-1

TEST(ShortWave, ClearSkyValuesAndCloudFactor) {
    // Clear-sky radiation at 30, 60 and 90 degrees of altitude [W m-2].
    struct Case { double altitude, clear; };
    for (const Case c : {Case{30.0, 390.41444189663997}, Case{60.0, 795.41347521024}, Case{90.0, 939.04721781984}}) {
        EXPECT_NEAR(net_short_wave(c.altitude, 0.0), c.clear, 1e-9) << c.altitude;
        // Cloud factor 24 - 0.156 C^2 of the clear-sky 24: overcast keeps 8.4 / 24.
        EXPECT_NEAR(net_short_wave(c.altitude, 10.0), c.clear * 8.4 / 24.0, 1e-9) << c.altitude;
        EXPECT_NEAR(net_short_wave(c.altitude, 5.0), c.clear * (24.0 - 3.9) / 24.0, 1e-9) << c.altitude;
    }
    // A cloud cover beyond about 12.4 turns it negative; no clamp.
    EXPECT_LT(net_short_wave(60.0, 13.0), 0.0);
}

TEST(ShortWave, ZeroAtNight) {
    for (double altitude : {0.0, -0.001, -45.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(net_short_wave(altitude, 0.0), 0.0) << altitude;
    }
    EXPECT_GT(net_short_wave(0.001, 0.0), 0.0);
}

TEST(SaturationVapourPressure, MatchesPublishedTables) {
    // Vapour pressure of water [mm Hg] from the handbook table; the formula is within 0.1 %.
    struct Case { double T, table; };
    for (const Case c : {Case{0.0, 4.579}, Case{10.0, 9.209}, Case{20.0, 17.535}, Case{30.0, 31.824}}) {
        EXPECT_NEAR(saturation_vapour_pressure(c.T), c.table, 0.001 * c.table) << c.T;
    }
    // Over ice at -10: the table gives 1.950 mm Hg; the model's ice form gives 1.9457, 0.22 %
    // low. The formula's own value holds.
    EXPECT_NEAR(saturation_vapour_pressure(-10.0), 1.9457270232875332, 1e-12);
    EXPECT_NEAR(saturation_vapour_pressure(-10.0), 1.950, 0.0025 * 1.950);
}

TEST(SaturationVapourPressure, IceFormUpToZeroAndWaterFormAbove) {
    // At 0 both forms meet at exp(1.52178834); 0.001 already takes the water form.
    EXPECT_DOUBLE_EQ(saturation_vapour_pressure(0.0), std::exp(1.52178834));
    EXPECT_NEAR(saturation_vapour_pressure(0.0), 4.5804, 1e-4);
    EXPECT_DOUBLE_EQ(saturation_vapour_pressure(0.001), std::exp(2.3026 * 7.5 * 0.001 / 237.301 + 1.52178834));
    EXPECT_DOUBLE_EQ(saturation_vapour_pressure(-0.001), std::exp(2.3026 * 9.5 * -0.001 / 265.499 + 1.52178834));
}

TEST(WindAtTwoMetres, LogarithmicProfile) {
    EXPECT_DOUBLE_EQ(wind_at_two_metres(3.0, 1.0, 2.0), 3.0);
    EXPECT_NEAR(wind_at_two_metres(5.0, 1.0, 10.0), 4.007956198787084, 1e-12);
    EXPECT_NEAR(wind_at_two_metres(5.0, 0.5, 10.0), 0.5 * 4.007956198787084, 1e-12);
}

TEST(SurfaceHeatTerms, WorkedCaseWithBuiltInWindFunction) {
    // Surface at 20, air at 25 with dew point 15, 3 m/s at 2 m.
    const SurfaceHeatTerms t = surface_heat_terms(20.0, 25.0, 15.0, 3.0, {true, 0.0, 0.0, 0.0});
    EXPECT_NEAR(t.wind_function, 14.969426030644923, 1e-10);
    EXPECT_NEAR(t.evaporation, 71.04638172195534, 1e-9);
    EXPECT_NEAR(t.conduction, -35.17815117201557, 1e-9);
    EXPECT_NEAR(t.back_radiation, 406.9220211472823, 1e-9);
    // Back radiation is a grey body of emissivity 0.97 (Stefan-Boltzmann 5.670374e-8).
    EXPECT_NEAR(t.back_radiation, 0.97 * 5.670374e-8 * std::pow(293.15, 4), 0.002 * t.back_radiation);
}

TEST(SurfaceHeatTerms, WorkedCaseOfWarmWaterUnderColdAir) {
    // Surface at 25, air at 10 with dew point 5, 1 m/s at 2 m: the virtual temperatures of the
    // surface (301.563 K) and the air (283.924 K) differ by 17.639 K, far above the floor
    // 0.0084 U^3, so the free-convection part 3.59 x 17.639^0.3333 drives the wind function.
    const SurfaceHeatTerms t = surface_heat_terms(25.0, 10.0, 5.0, 1.0, {true, 0.0, 0.0, 0.0});
    EXPECT_NEAR(t.wind_function, 13.604260346159336, 1e-10);
    EXPECT_NEAR(t.evaporation, 234.16626761070512, 1e-9);
    EXPECT_NEAR(t.conduction, 95.91003544042331, 1e-9);
}

TEST(SurfaceHeatTerms, WorkedCaseWithOwnWindFunction) {
    // a + b U2^c = 9.2 + 0.46 x 2^2 = 11.04; surface at 20, air at 15, dew point 10.
    const SurfaceHeatTerms t = surface_heat_terms(20.0, 15.0, 10.0, 2.0, {false, 9.2, 0.46, 2.0});
    EXPECT_NEAR(t.wind_function, 11.04, 1e-12);
    EXPECT_NEAR(t.evaporation, 11.04 * (saturation_vapour_pressure(20.0) - saturation_vapour_pressure(10.0)), 1e-10);
    EXPECT_NEAR(t.evaporation, 91.91705975884372, 1e-9);
    EXPECT_NEAR(t.conduction, 11.04 * 5.0 * 0.47, 1e-10);
    EXPECT_NEAR(t.back_radiation, 406.9220211472823, 1e-9);
}

TEST(SurfaceHeatTerms, CalmAirOverColderWaterExchangesNothing) {
    const SurfaceHeatTerms t = surface_heat_terms(10.0, 20.0, 15.0, 0.0, {true, 0.0, 0.0, 0.0});
    EXPECT_EQ(t.wind_function, 0.0);
    EXPECT_EQ(t.evaporation, 0.0);
    EXPECT_EQ(t.conduction, 0.0);
    EXPECT_GT(t.back_radiation, 0.0);
}

TEST(EquilibriumTemperature, WorkedCases) {
    // Wind function 9.2 + 0.46 U^2, wind measured at 2 m, no shade. The last case oscillates
    // and is stopped after ten accepted estimates; ET and CSHE then belong to the tenth.
    struct Case { double tair, tdew, u2, sron, a, b, c, ET, CSHE; int estimates; };
    const Case cases[] = {
        {20, 10, 3, 200, 9.2, 0.46, 2, 21.441474825134122, 5.156268992812251e-06, 4},
        {25, 15, 2, 300, 9.2, 0.46, 2, 29.857344135079543, 5.484278523381567e-06, 5},
        {5, 0, 5, 50, 9.2, 0.46, 2, 2.7999718047794175, 5.023792671280238e-06, 2},
        {30, 20, 1, 600, 9.2, 0.46, 2, 43.19966837244479, 6.58239386488349e-06, 8},
        {40, 30, 5, 1000, 0.0, 1.0, 1, 69.40245546745973, 6.24602704957099e-06, 10},
    };
    for (const Case& c : cases) {
        SurfaceHeatExchange she;
        const EquilibriumResult r = she.equilibrium(c.tair, c.tdew, c.sron, 1.0, c.u2, c.a, c.b, c.c, WATER_HEAT_CAPACITY);
        EXPECT_NEAR(r.ET, c.ET, 1e-9) << c.tair;
        EXPECT_NEAR(r.CSHE, c.CSHE, 1e-18) << c.tair;
        EXPECT_EQ(r.accepted_estimates, c.estimates) << c.tair;
    }
}

TEST(EquilibriumTemperature, CapStopsAnUnsettledSequenceAtTheTenthEstimate) {
    // The capped case has not settled: the tenth estimate still moves by 0.13 degF, and the
    // eleventh, never accepted, would give 157.054 degF (69.474 C).
    SurfaceHeatExchange she;
    const EquilibriumResult r = she.equilibrium(40, 30, 1000, 1.0, 5, 0.0, 1.0, 1.0, WATER_HEAT_CAPACITY);
    EXPECT_EQ(r.accepted_estimates, SurfaceHeatExchange::MAX_EQUILIBRIUM_ESTIMATES);
    EXPECT_NEAR(r.ET * 1.8 + 32.0, 156.9244198414275, 1e-9);
    EXPECT_NEAR(r.CSHE * WATER_HEAT_CAPACITY / 0.23659, 110.51130322289262, 1e-9);
}

// The result of the call before is given again only for the very same arguments: after a change
// of any one of them the result is that of a fresh computation.
TEST(EquilibriumTemperature, RepeatedCallReusesTheResultOnlyForTheSameArguments) {
    struct Args { double tair, tdew, sron, shade, u2, a, b, c, heat_capacity; };
    const Args base{20, 10, 500, 0.8, 3, 9.2, 0.46, 2, WATER_HEAT_CAPACITY};
    auto call = [](SurfaceHeatExchange& she, const Args& x) {
        return she.equilibrium(x.tair, x.tdew, x.sron, x.shade, x.u2, x.a, x.b, x.c, x.heat_capacity);
    };
    std::vector<Args> changed(9, base);  // each with one argument changed
    changed[0].tair = 21;
    changed[1].tdew = 11;
    changed[2].sron = 0;
    changed[3].shade = 1.0;
    changed[4].u2 = 4;
    changed[5].a = 9.0;
    changed[6].b = 0.5;
    changed[7].c = 1;
    changed[8].heat_capacity = 4.0e6;
    for (std::size_t k = 0; k < changed.size(); ++k) {
        SurfaceHeatExchange kept;
        const EquilibriumResult first = call(kept, base);
        const EquilibriumResult again = call(kept, base);
        EXPECT_EQ(again.ET, first.ET);
        EXPECT_EQ(again.CSHE, first.CSHE);
        const EquilibriumResult r = call(kept, changed[k]);
        SurfaceHeatExchange fresh;
        const EquilibriumResult expected = call(fresh, changed[k]);
        EXPECT_TRUE(r.ET != first.ET || r.CSHE != first.CSHE) << "argument " << k;
        EXPECT_EQ(r.ET, expected.ET) << "argument " << k;
        EXPECT_EQ(r.CSHE, expected.CSHE) << "argument " << k;
        EXPECT_EQ(r.accepted_estimates, expected.accepted_estimates) << "argument " << k;
    }
}

TEST(EquilibriumTemperature, NoShortWaveUnderFullShade) {
    SurfaceHeatExchange she;
    const EquilibriumResult shaded = she.equilibrium(20, 10, 500, 0.0, 3, 9.2, 0.46, 2, WATER_HEAT_CAPACITY);
    const EquilibriumResult dark = she.equilibrium(20, 10, 0, 1.0, 3, 9.2, 0.46, 2, WATER_HEAT_CAPACITY);
    EXPECT_EQ(shaded.ET, dark.ET);
    EXPECT_EQ(shaded.CSHE, dark.CSHE);
    const EquilibriumResult sunny = she.equilibrium(20, 10, 500, 1.0, 3, 9.2, 0.46, 2, WATER_HEAT_CAPACITY);
    EXPECT_GT(sunny.ET, dark.ET + 5.0);
}

TEST(EquilibriumTemperature, WindMultiplierIsSharedAndKeptForOtherExponents) {
    SurfaceHeatExchange she;
    // Before any exponent of 1 or 2 the multiplier is 0: the wind term drops out.
    const EquilibriumResult none = she.equilibrium(20, 10, 200, 1.0, 3, 9.2, 0.46, 1.5, WATER_HEAT_CAPACITY);
    const EquilibriumResult calm = she.equilibrium(20, 10, 200, 1.0, 3, 9.2, 0.0, 1.5, WATER_HEAT_CAPACITY);
    EXPECT_EQ(she.wind_unit_multiplier(), 0.0);
    EXPECT_EQ(none.ET, calm.ET);

    she.equilibrium(20, 10, 200, 1.0, 3, 9.2, 0.46, 2.0, WATER_HEAT_CAPACITY);
    EXPECT_EQ(she.wind_unit_multiplier(), 1.520411);
    she.equilibrium(20, 10, 200, 1.0, 3, 9.2, 0.46, 1.0, WATER_HEAT_CAPACITY);  // another water body
    EXPECT_EQ(she.wind_unit_multiplier(), 3.401062);
    // An exponent of 1.5 keeps the multiplier the last exponent-1 call left.
    const EquilibriumResult stale = she.equilibrium(20, 10, 200, 1.0, 3, 9.2, 0.46, 1.5, WATER_HEAT_CAPACITY);
    EXPECT_EQ(she.wind_unit_multiplier(), 3.401062);
    EXPECT_NE(stale.ET, none.ET);
}

}  // namespace
}  // namespace kx
