// The entries of the surface heat exchange and the shading on the model state: what they read,
// what they write and for which water body and segment.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "forcing/shading.hpp"
#include "forcing/solar_position.hpp"
#include "forcing/surface_heat_exchange.hpp"
#include "state/constituent_layout.hpp"
#include "state/model.hpp"

namespace kx {
namespace {

// Two water bodies, one branch, four segments of four layers.
std::unique_ptr<Model> small_model() {
    auto m = std::make_unique<Model>();
    m->WB_COUNT = 2;
    m->BRANCH_COUNT = 1;
    m->SEGMENT_COUNT = 4;
    m->LAYER_COUNT = 4;
    m->MAX_DATE_ENTRIES = 1;
    derive_counts(*m);
    m->allocate_state();
    for (int JW = 1; JW <= 2; ++JW) {
        m->LATITUDE(JW) = 45.0;
        m->LONGITUDE(JW) = 120.0;
        m->WIND_HEIGHT(JW) = 2.0;
    }
    for (int I = 1; I <= 4; ++I) {
        m->WIND_SHELTERING(I) = 1.0;
        m->SHADE(I) = 1.0;
    }
    m->BRANCH_SLOPE_COSINE(1) = 1.0;
    return m;
}

TEST(HeatExchangeEntries, ShortWaveRadiationWritesTheCurrentWaterBodyOnly) {
    auto m = small_model();
    SurfaceHeatExchange she;
    m->CURRENT_WB = 2;
    m->CLOUD(2) = 5.0;
    she.short_wave_radiation(*m, 172.5);
    const SunPosition sun = sun_position(172.5, 45.0, 120.0);
    EXPECT_EQ(m->SUN_HOUR_ANGLE(2), sun.hour_angle);
    EXPECT_EQ(m->SUN_DECLINATION(2), sun.declination);
    EXPECT_EQ(m->SUN_ALTITUDE(2), sun.altitude);
    EXPECT_EQ(m->SRON(2), net_short_wave(sun.altitude, 5.0));
    EXPECT_GT(m->SRON(2), 600.0);
    EXPECT_EQ(m->SRON(1), 0.0);
    EXPECT_EQ(m->SUN_ALTITUDE(1), 0.0);

    // At midnight the sun position is still written, the radiation is zero.
    she.short_wave_radiation(*m, 173.0);
    EXPECT_LT(m->SUN_ALTITUDE(2), 0.0);
    EXPECT_EQ(m->SRON(2), 0.0);
}

// The sun's terms of a day are kept from one short-wave computation to the next: through the
// hours of a day, into the next day, and between water bodies at other latitudes, every sun is
// the one computed afresh for its day and water body, bit for bit.
TEST(HeatExchangeEntries, ShortWaveRadiationFollowsTheDayAndTheLatitude) {
    auto m = small_model();
    m->LATITUDE(2) = 30.0;
    m->LONGITUDE(2) = 95.0;
    SurfaceHeatExchange she;
    const struct {
        int JW;
        double day;
    } steps[] = {{1, 172.25}, {1, 172.5}, {1, 172.75}, {1, 173.375}, {2, 173.5}, {1, 173.5},
                 {1, 174.5},  {2, 174.5}};
    for (const auto& s : steps) {
        m->CURRENT_WB = s.JW;
        she.short_wave_radiation(*m, s.day);
        const SunPosition sun = sun_position(s.day, m->LATITUDE(s.JW), m->LONGITUDE(s.JW));
        EXPECT_EQ(m->SUN_HOUR_ANGLE(s.JW), sun.hour_angle) << s.JW << ", " << s.day;
        EXPECT_EQ(m->SUN_DECLINATION(s.JW), sun.declination) << s.JW << ", " << s.day;
        EXPECT_EQ(m->SUN_ALTITUDE(s.JW), sun.altitude) << s.JW << ", " << s.day;
        EXPECT_EQ(m->SRON(s.JW), net_short_wave(sun.altitude, m->CLOUD(s.JW))) << s.JW << ", " << s.day;
    }
}

TEST(HeatExchangeEntries, SurfaceHeatFluxesUseShelteredWindOfTheSegment) {
    auto m = small_model();
    SurfaceHeatExchange she;
    m->CURRENT_WB = 1;
    m->CURRENT_SEGMENT = 3;
    m->TAIR(1) = 25.0;
    m->TDEW(1) = 15.0;
    m->WIND_SPEED(1) = 6.0;
    m->WIND_SHELTERING(3) = 0.5;  // 3 m/s at 2 m
    m->EVAP_DEFAULT_WIND_FUNC(1) = 1;
    she.surface_heat_fluxes(*m, 20.0);
    EXPECT_NEAR(m->EVAP_HEAT_FLUX(3), 71.04638172195534, 1e-9);
    EXPECT_NEAR(m->CONDUCTION_HEAT_FLUX(3), -35.17815117201557, 1e-9);
    EXPECT_NEAR(m->BACK_RADIATION_FLUX(3), 406.9220211472823, 1e-9);
    EXPECT_EQ(m->EVAP_HEAT_FLUX(2), 0.0);

    // The water body's own wind function.
    m->EVAP_DEFAULT_WIND_FUNC(1) = 0;
    m->EVAP_WIND_CONST(1) = 9.2;
    m->EVAP_WIND_COEF(1) = 0.46;
    m->EVAP_WIND_EXP(1) = 2.0;
    she.surface_heat_fluxes(*m, 20.0);
    EXPECT_NEAR(m->CONDUCTION_HEAT_FLUX(3), (9.2 + 0.46 * 9.0) * -5.0 * 0.47, 1e-10);
}

TEST(HeatExchangeEntries, EquilibriumTemperatureOfTheCurrentSegment) {
    auto m = small_model();
    SurfaceHeatExchange she;
    m->CURRENT_WB = 1;
    m->CURRENT_SEGMENT = 2;
    m->TAIR(1) = 20.0;
    m->TDEW(1) = 10.0;
    m->WIND_SPEED(1) = 3.0;
    m->SRON(1) = 400.0;
    m->SHADE(2) = 0.5;  // 200 W/m2 reach the water
    m->EVAP_DEFAULT_WIND_FUNC(1) = 1;  // the equilibrium uses a + b W^c all the same
    m->EVAP_WIND_CONST(1) = 9.2;
    m->EVAP_WIND_COEF(1) = 0.46;
    m->EVAP_WIND_EXP(1) = 2.0;
    she.equilibrium_temperature(*m);
    EXPECT_NEAR(m->ET(2), 21.441474825134122, 1e-9);
    EXPECT_NEAR(m->CSHE(2), 5.156268992812251e-06, 1e-18);
    EXPECT_EQ(m->ET(1), 0.0);
    EXPECT_EQ(she.wind_unit_multiplier(), 1.520411);

    // A second water body with exponent 1 switches the shared multiplier.
    m->CURRENT_WB = 2;
    m->EVAP_WIND_EXP(2) = 1.0;
    she.equilibrium_temperature(*m);
    EXPECT_EQ(she.wind_unit_multiplier(), 3.401062);
}

// Segment 2 of the small model with the worked vegetation case: water surface at 100 m, surface
// cell 20 m wide, vegetation 10 m high 15 m from the centre on the left bank.
void set_worked_shading(Model& m) {
    const int I = 2;
    m.CURRENT_WB = 1;
    m.CURRENT_BRANCH = 1;
    m.CURRENT_SEGMENT = I;
    m.CURRENT_SURFACE_LAYER = 2;
    m.LAYER_TOP_ELEVATION(2, I) = 100.3;
    m.Z(I) = 0.3;
    m.SEGMENT_SURFACE_LAYER(I) = 3;
    m.CELL_WIDTH(2, I) = 50.0;  // not the surface cell's width
    m.CELL_WIDTH(3, I) = 20.0;
    m.SEGMENT_ORIENTATION(I) = PI / 2;
    m.VEG_TOP_ELEV_LEFT(I) = 110.0;
    m.VEG_DISTANCE_LEFT(I) = 15.0;
    m.VEG_DENSITY_LEFT_IN_PERIOD(I) = 1.0;
    m.VEG_DENSITY_LEFT(I) = 0.5;
    m.VEG_PERIOD_START_DAY(I) = 100.0;
    m.VEG_PERIOD_END_DAY(I) = 200.0;
    m.VEG_TOP_ELEV_RIGHT(I) = 90.0;
    m.SEGMENT_DYNAMIC_SHADE(I) = 1;
}

TEST(HeatExchangeEntries, SegmentShadingOfTheWorkedCaseFromTheStoredSun) {
    auto m = small_model();
    set_worked_shading(*m);
    m->LATITUDE(1) = 80.0;
    m->SUN_ALTITUDE(1) = 30.0;  // due south at noon
    m->SUN_HOUR_ANGLE(1) = 0.0;
    m->SUN_DECLINATION(1) = 0.0;
    const double covered = (10.0 / std::tan(30.0 * 0.0174532925239284) - 5.0) / 20.0;

    m->DAY_OF_YEAR = 150;
    segment_shading(*m);
    EXPECT_NEAR(m->SHADE(2), 1.0 - covered, 1e-9);
    EXPECT_NEAR(m->SHADE(2), 0.38397, 1e-5);
    m->DAY_OF_YEAR = 100;
    segment_shading(*m);
    EXPECT_NEAR(m->SHADE(2), 1.0 - 0.5 * covered, 1e-9);
    EXPECT_EQ(m->SHADE(1), 1.0);  // other segments untouched
    for (int j = 1; j <= SHADE_SECTOR_COUNT; ++j) {
        EXPECT_DOUBLE_EQ(m->SHADE_SECTOR_DIRECTION(j), (j - 1) * PI / 9.0);
    }
}

// The segment's horizon angles of all directions reach the shading: a low midnight sun a little
// west of north, behind the horizon that rises from direction 18 to direction 1.
TEST(HeatExchangeEntries, SegmentShadingSeesTheHorizonOfEveryDirection) {
    auto m = small_model();
    set_worked_shading(*m);
    m->SEGMENT_DYNAMIC_SHADE(2) = 1;
    m->LATITUDE(1) = 80.0;
    m->SUN_ALTITUDE(1) = 3.0;
    m->SUN_HOUR_ANGLE(1) = 3.0;
    m->SUN_DECLINATION(1) = 0.4;
    SegmentShadeData d{110.0, 90.0, 15.0, 0.0, 1.0, 0.5, 0.0, 0.0, 100.0, 200.0, {}};
    for (int j = 1; j <= SHADE_SECTOR_COUNT; ++j) {
        d.horizon[j - 1] = j == 1 ? 0.5 : 0.0;
        m->TOPO_SHADE_ANGLE(2, j) = d.horizon[j - 1];
    }
    m->DAY_OF_YEAR = 172;
    segment_shading(*m);
    const double expected = shade_factor(stored_sun_position(*m, 1), 80.0, PI / 2, 100.0, 20.0, 172, d);
    EXPECT_EQ(m->SHADE(2), expected);
    EXPECT_NEAR(expected, 0.1, 1e-12);  // behind the horizon a tenth of the light is left
    SegmentShadeData open = d;
    open.horizon.fill(0.0);
    EXPECT_NE(expected, shade_factor(stored_sun_position(*m, 1), 80.0, PI / 2, 100.0, 20.0, 172, open))
        << "the horizon of direction 1 must shade this sun";
}

// A morning sun in the north-east shades the water from the right bank: the segment's right-bank
// vegetation (30 m high, 12 m from the centre) reaches the shading.
TEST(HeatExchangeEntries, SegmentShadingSeesTheRightBankVegetation) {
    auto m = small_model();
    set_worked_shading(*m);
    m->VEG_TOP_ELEV_RIGHT(2) = 130.0;
    m->VEG_DISTANCE_RIGHT(2) = 12.0;
    m->VEG_DENSITY_RIGHT_IN_PERIOD(2) = 0.8;
    m->VEG_DENSITY_RIGHT(2) = 0.6;
    m->SUN_ALTITUDE(1) = 20.0;
    m->SUN_HOUR_ANGLE(1) = -2.0;  // azimuth about 0.95 rad
    m->SUN_DECLINATION(1) = 0.4;
    m->DAY_OF_YEAR = 150;
    segment_shading(*m);
    const SegmentShadeData d{110.0, 130.0, 15.0, 12.0, 1.0, 0.5, 0.8, 0.6, 100.0, 200.0, {}};
    const double expected = shade_factor(stored_sun_position(*m, 1), 45.0, PI / 2, 100.0, 20.0, 150, d);
    EXPECT_EQ(m->SHADE(2), expected);
    EXPECT_LT(expected, 1.0);
}

TEST(HeatExchangeEntries, ShadingComputesTheSunWhereRadiationComesFromTheMetFile) {
    auto m = small_model();
    set_worked_shading(*m);
    m->SOLAR_FROM_MET_FILE(1) = 1;
    m->DAY_OF_YEAR = 172;
    m->JDAY = 172.0;  // midnight: night
    segment_shading(*m);
    EXPECT_EQ(m->SHADE(2), 0.0);
    EXPECT_EQ(m->SUN_ALTITUDE(1), sun_position(172.0, 45.0, 120.0).altitude);

    m->JDAY = 172.5;  // noon at 45 N: sun at 68 degrees, nearly due south
    m->VEG_TOP_ELEV_LEFT(2) = 130.0;  // 30 m high: a 12 m shadow reaches 7 m onto the water
    segment_shading(*m);
    const SunPosition sun = sun_position(172.5, 45.0, 120.0);
    EXPECT_EQ(m->SUN_ALTITUDE(1), sun.altitude);
    EXPECT_EQ(m->SUN_HOUR_ANGLE(1), sun.hour_angle);
    EXPECT_EQ(m->SHADE(2), shade_factor(sun, 45.0, PI / 2, 100.0, 20.0, 172,
                                        SegmentShadeData{130.0, 90.0, 15.0, 0.0, 1.0, 0.5, 0.0, 0.0, 100.0, 200.0, {}}));
    EXPECT_LT(m->SHADE(2), 1.0);
    EXPECT_GT(m->SHADE(2), 0.5);
}

TEST(HeatExchangeEntries, ShadingAfterShortWaveSeesTheSameSun) {
    auto m = small_model();
    set_worked_shading(*m);
    SurfaceHeatExchange she;
    m->JDAY = 172.4;
    she.short_wave_radiation(*m, m->JDAY);
    const double altitude = m->SUN_ALTITUDE(1);
    m->SUN_ALTITUDE(2) = -5.0;  // the other water body's sun does not matter
    segment_shading(*m);
    EXPECT_EQ(m->SUN_ALTITUDE(1), altitude);
    EXPECT_EQ(m->SHADE(2), shade_factor(sun_position(172.4, 45.0, 120.0), 45.0, PI / 2, 100.0, 20.0, 0,
                                        SegmentShadeData{110.0, 90.0, 15.0, 0.0, 1.0, 0.5, 0.0, 0.0, 100.0, 200.0, {}}));
}

}  // namespace
}  // namespace kx
