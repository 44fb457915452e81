// Shading of a segment by the night, the topographic horizon and the bank vegetation.
#include "forcing/shading.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kx {
namespace {

constexpr double SURFACE = 100.0;  // water-surface elevation of the test segment [m]

// Sun at altitude `altitude_deg` due south at solar noon for a water body at 80 N (the azimuth
// cosine is clamped to -1, so the azimuth is 2 PI - acos(-1), pi up to the model's PI).
SunPosition sun_due_south(double altitude_deg) {
    SunPosition s{};
    s.altitude = altitude_deg;
    s.hour_angle = 0.0;
    s.declination = 0.0;
    return s;
}
constexpr double LATITUDE = 80.0;

// A segment with a flat horizon, vegetation 10 m above the water 15 m from the centre line on
// the left bank and vegetation below the water on the right bank.
SegmentShadeData left_bank_vegetation() {
    SegmentShadeData d{};
    d.veg_top_left = SURFACE + 10.0;
    d.veg_top_right = SURFACE - 1.0;
    d.veg_distance_left = 15.0;
    d.veg_distance_right = 15.0;
    d.density_left_in_period = 1.0;
    d.density_left = 1.0;
    d.density_right_in_period = 1.0;
    d.density_right = 1.0;
    d.period_start_day = 0.0;
    d.period_end_day = 0.0;
    d.horizon.fill(0.0);
    return d;
}

TEST(Shading, NightGivesFullShade) {
    const SegmentShadeData d = left_bank_vegetation();
    EXPECT_EQ(shade_factor(sun_due_south(-0.01), LATITUDE, PI / 2, SURFACE, 20.0, 150, d), 0.0);
    EXPECT_EQ(shade_factor(sun_due_south(-60.0), LATITUDE, PI / 2, SURFACE, 20.0, 150, d), 0.0);
}

TEST(Shading, SunOnOrBelowTheHorizonAngleLeavesATenth) {
    SegmentShadeData d = left_bank_vegetation();
    // Altitude exactly 0 is not night; a horizon angle of 0 hides the sun.
    EXPECT_NEAR(shade_factor(sun_due_south(0.0), LATITUDE, PI / 2, SURFACE, 20.0, 150, d), 0.1, 1e-12);
    // A sun exactly at the interpolated horizon angle counts as hidden.
    const SunPosition s = sun_due_south(30.0);
    const double a = 30.0 * 0.0174532925239284;
    d.horizon.fill(a);
    EXPECT_NEAR(shade_factor(s, LATITUDE, PI / 2, SURFACE, 20.0, 150, d), 0.1, 1e-12);
    d.horizon.fill(a - 1e-9);
    EXPECT_GT(shade_factor(s, LATITUDE, PI / 2, SURFACE, 20.0, 150, d), 0.1 + 1e-6);
}

TEST(Shading, WorkedCaseOfBankVegetation) {
    // Vegetation 10 m high, 15 m from the centre of a 20 m wide east-flowing segment (orientation
    // pi/2), sun due south at 30 degrees: shadow 17.3205 m long, 5 m from the water's edge, so
    // 12.3205 m of the width lie in shade and the factor is 1 - 12.3205 / 20.
    const SegmentShadeData d = left_bank_vegetation();
    const double shade = shade_factor(sun_due_south(30.0), LATITUDE, PI / 2, SURFACE, 20.0, 150, d);
    const double L = 10.0 / std::tan(30.0 * 0.0174532925239284);
    EXPECT_NEAR(L - 5.0, 12.3205, 1e-4);
    EXPECT_NEAR(shade, 1.0 - (L - 5.0) / 20.0, 1e-9);
    EXPECT_NEAR(shade, 0.38397, 1e-5);
}

TEST(Shading, VegetationCasesOfTheChosenBank) {
    struct Case { const char* what; double top_above_water, distance, width, expected; };
    const double L = 10.0 / std::tan(30.0 * 0.0174532925239284);
    const Case cases[] = {
        {"water above the vegetation", -0.5, 15.0, 20.0, 1.0},
        {"vegetation inside half the width shades from the edge", 10.0, 5.0, 20.0, 1.0 - L / 20.0},
        {"shadow falls short of the water", 10.0, 40.0, 20.0, 1.0},
        {"shadow wider than the channel", 100.0, 15.0, 20.0, 0.0},
        {"no surface width: nothing to shade", 10.0, 15.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SegmentShadeData d = left_bank_vegetation();
        d.veg_top_left = SURFACE + c.top_above_water;
        d.veg_distance_left = c.distance;
        EXPECT_NEAR(shade_factor(sun_due_south(30.0), LATITUDE, PI / 2, SURFACE, c.width, 150, d), c.expected, 1e-9)
            << c.what;
    }
    // A shadow wider than the channel removes the bank's density.
    SegmentShadeData d = left_bank_vegetation();
    d.veg_top_left = SURFACE + 100.0;
    d.density_left = 0.3;
    EXPECT_NEAR(shade_factor(sun_due_south(30.0), LATITUDE, PI / 2, SURFACE, 20.0, 150, d), 0.7, 1e-12);
}

TEST(Shading, VegetationPeriodSwitchDays) {
    // Inside density 1 after day 100 up to day 200 inclusive, outside density 0.5.
    SegmentShadeData d = left_bank_vegetation();
    d.density_left_in_period = 1.0;
    d.density_left = 0.5;
    d.period_start_day = 100.0;
    d.period_end_day = 200.0;
    const double L = 10.0 / std::tan(30.0 * 0.0174532925239284);
    const double covered = (L - 5.0) / 20.0;
    struct Case { int day; double density; };
    for (const Case c : {Case{99, 0.5}, Case{100, 0.5}, Case{101, 1.0}, Case{200, 1.0}, Case{201, 0.5}}) {
        EXPECT_NEAR(shade_factor(sun_due_south(30.0), LATITUDE, PI / 2, SURFACE, 20.0, c.day, d),
                    1.0 - c.density * covered, 1e-12)
            << "day " << c.day;
    }
    // A start on or after the end: the outside density all year.
    d.period_start_day = 200.0;
    d.period_end_day = 200.0;
    EXPECT_NEAR(shade_factor(sun_due_south(30.0), LATITUDE, PI / 2, SURFACE, 20.0, 200, d), 1.0 - 0.5 * covered, 1e-12);
}

TEST(Shading, HorizonAngleOnSectorBoundariesAndAtTwoPi) {
    std::array<double, SHADE_SECTOR_COUNT> h{};
    for (int j = 0; j < SHADE_SECTOR_COUNT; ++j) h[j] = 0.01 * (j + 1);  // direction j+1 -> 0.01 (j+1)
    const double s = 2.0 * PI / 18.0;
    // On a direction d(j+1) the interval that ends there applies: the angle of direction j+1.
    for (int j = 2; j <= SHADE_SECTOR_COUNT; ++j) {
        EXPECT_NEAR(horizon_angle_toward(horizon_direction(j), h), 0.01 * j, 1e-12) << "direction " << j;
    }
    // Midway between two directions the angles are averaged.
    EXPECT_NEAR(horizon_angle_toward(horizon_direction(3) + 0.5 * s, h), 0.035, 1e-12);
    // Beyond the last direction the interval wraps to direction 1; 2 pi is direction 1.
    EXPECT_NEAR(horizon_angle_toward(horizon_direction(18) + 0.5 * s, h), 0.5 * (0.18 + 0.01), 1e-12);
    EXPECT_NEAR(horizon_angle_toward(2.0 * PI, h), 0.01, 1e-12);
    // Azimuth exactly 0 (due north in the morning) looks toward direction 1 as well.
    EXPECT_EQ(horizon_angle_toward(0.0, h), 0.01);
}

TEST(Shading, SunDueNorthAtTwoPiSeesTheHorizonOfDirectionOne) {
    // Southern site, sun due north after noon: azimuth exactly 2 pi. A high horizon toward
    // north hides it; a high horizon toward south does not.
    SunPosition s{};
    s.altitude = 30.0;
    s.hour_angle = 0.0;
    s.declination = 0.4;
    ASSERT_EQ(sun_azimuth(s, -89.0), 2.0 * PI);
    SegmentShadeData d = left_bank_vegetation();
    d.veg_top_left = d.veg_top_right = SURFACE - 1.0;  // no vegetation shade
    d.horizon.fill(0.0);
    d.horizon[0] = 0.6;  // toward north, 34.4 degrees
    EXPECT_NEAR(shade_factor(s, -89.0, PI / 2, SURFACE, 20.0, 150, d), 0.1, 1e-12);
    d.horizon[0] = 0.0;
    d.horizon[9] = 0.6;  // toward south
    EXPECT_EQ(shade_factor(s, -89.0, PI / 2, SURFACE, 20.0, 150, d), 1.0);
}

TEST(Shading, BankFacingTheSun) {
    const double P = PI;
    struct Case { double J, AZ; ShadingBank bank; };
    const Case cases[] = {
        // East-flowing segment: left bank when the sun lies on (J, J + pi].
        {P / 2, P, ShadingBank::left},
        {P / 2, 1.25 * P, ShadingBank::left},
        {P / 2, P / 4, ShadingBank::right},
        {P / 2, 1.75 * P, ShadingBank::right},
        {P / 2, 0.0, ShadingBank::right},      // due north, morning
        {P / 2, 2.0 * P, ShadingBank::right},  // due north, afternoon
        // West-flowing segment: right bank when the sun lies on [J - pi, J).
        {1.5 * P, P, ShadingBank::right},
        {1.5 * P, 1.75 * P, ShadingBank::left},
        {1.5 * P, 0.25 * P, ShadingBank::left},
        {1.5 * P, 2.0 * P, ShadingBank::left},
        // Sun along the axis, either way.
        {P / 2, P / 2, ShadingBank::along_axis},
        {P / 2, 1.5 * P, ShadingBank::along_axis},
        {1.5 * P, P / 2, ShadingBank::along_axis},
        {1.5 * P, 1.5 * P, ShadingBank::along_axis},
        {P, 2.0 * P, ShadingBank::along_axis},
        // Orientations outside (0, 2 pi] are taken modulo 2 pi: 0 is north, -pi/2 is west.
        {0.0, 1.5 * P, ShadingBank::right},
        {0.0, 0.5 * P, ShadingBank::left},
        {-0.5 * P, P, ShadingBank::right},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shading_bank(c.J, c.AZ), c.bank) << "J " << c.J << " AZ " << c.AZ;
    }
}

TEST(Shading, SunAlongTheSegmentAxisCastsNoBankShadow) {
    const SunPosition s = sun_due_south(30.0);
    const double az = sun_azimuth(s, LATITUDE);
    SegmentShadeData d = left_bank_vegetation();
    d.veg_top_right = SURFACE + 10.0;
    EXPECT_EQ(shade_factor(s, LATITUDE, az, SURFACE, 20.0, 150, d), 1.0);
    EXPECT_EQ(shade_factor(s, LATITUDE, az + PI, SURFACE, 20.0, 150, d), 1.0);
}

// An oblique sun: the shadow of bank vegetation reaches across the channel by its length times
// |sin(J - AZ)|, the angle between the segment's axis J and the sun's azimuth AZ, and falls on
// the water only where that reach passes the gap to the water's edge. Both banks carry the same
// vegetation, 10 m high, 14 m from the centre of a 20 m wide segment (a gap of 4 m).
TEST(Shading, AnObliqueSunShadesByTheShadowsReachAcrossTheChannel) {
    SunPosition s = sun_due_south(30.0);
    s.hour_angle = -0.6;
    s.declination = 0.2;
    const double lat = 45.0;
    const double AZ = sun_azimuth(s, lat);
    ASSERT_GT(std::fabs(std::sin(2.0 * AZ)), 0.3);  // away from the axes: the cases below differ
    SegmentShadeData d = left_bank_vegetation();
    d.veg_top_right = d.veg_top_left;
    d.veg_distance_left = d.veg_distance_right = 14.0;
    const double L = 10.0 / std::tan(30.0 * 0.0174532925239284);
    for (const double J : {PI - AZ, AZ + PI / 3.0, AZ + 2.0 * PI / 3.0, AZ + 0.25}) {
        const double reach = L * std::fabs(std::sin(J - AZ));
        const double shadow = reach > 4.0 ? std::min(reach - 4.0, 20.0) : 0.0;
        EXPECT_NEAR(shade_factor(s, lat, J, SURFACE, 20.0, 150, d), 1.0 - shadow / 20.0, 1e-9)
            << "J - AZ = " << J - AZ;
    }
}

}  // namespace
}  // namespace kx
