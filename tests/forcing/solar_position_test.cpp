// Sun position against the model's own check values and against an independent solar
// calculation (the NOAA solar-position algorithm after Meeus, coded here from its published
// formulas).
#include "forcing/solar_position.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kx {
namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;

// Independent reference: NOAA solar-position algorithm for a Julian date (UT).
struct ReferenceSun {
    double declination_deg;
    double equation_of_time_min;
};

ReferenceSun noaa_sun(double julian_date) {
    const double T = (julian_date - 2451545.0) / 36525.0;
    const double L0 = std::fmod(280.46646 + T * (36000.76983 + T * 0.0003032), 360.0);
    const double M = 357.52911 + T * (35999.05029 - 0.0001537 * T);
    const double e = 0.016708634 - T * (0.000042037 + 0.0000001267 * T);
    const double C = std::sin(M * DEG) * (1.914602 - T * (0.004817 + 0.000014 * T)) +
                     std::sin(2 * M * DEG) * (0.019993 - 0.000101 * T) + std::sin(3 * M * DEG) * 0.000289;
    const double omega = 125.04 - 1934.136 * T;
    const double lambda = L0 + C - 0.00569 - 0.00478 * std::sin(omega * DEG);
    const double eps0 = 23.0 + (26.0 + (21.448 - T * (46.815 + T * (0.00059 - T * 0.001813))) / 60.0) / 60.0;
    const double eps = eps0 + 0.00256 * std::cos(omega * DEG);
    const double y = std::pow(std::tan(eps * DEG / 2), 2);
    ReferenceSun r{};
    r.declination_deg = std::asin(std::sin(eps * DEG) * std::sin(lambda * DEG)) / DEG;
    r.equation_of_time_min =
        4.0 / DEG *
        (y * std::sin(2 * L0 * DEG) - 2 * e * std::sin(M * DEG) +
         4 * e * y * std::sin(M * DEG) * std::cos(2 * L0 * DEG) - 0.5 * y * y * std::sin(4 * L0 * DEG) -
         1.25 * e * e * std::sin(2 * M * DEG));
    return r;
}

// Julian date of 0 h UT on 1 January of `year`.
double julian_date_jan1(int year) {
    const int y = year - 1;
    return 1721425.5 + 365.0 * y + y / 4 - y / 100 + y / 400;
}

// Time zone and hour of the day that the model's conventions imply: longitude west positive,
// zone meridian at 15 x INT(longitude / 15) degrees.
double zone_hours_behind_utc(double lon_west) { return static_cast<int>(lon_west / 15.0); }

TEST(SolarPosition, DayNumberDropsWholeYearsAndAddsLeapDays) {
    // Day 365 already counts as one whole year of 365 days, so it has day number 0 (the same
    // day angle as 365, one period earlier).
    struct Case { double day; int D; };
    for (const Case c : {Case{100.5, 100}, Case{400.25, 35}, Case{1500.0, 41}, Case{364.5, 364},
                         Case{365.0, 0}, Case{1.0, 1}}) {
        EXPECT_EQ(solar_day_number(c.day), c.D) << "day " << c.day;
    }
}

// One leap day is added for every four whole years, counted by integer division: none in the
// first three years, one from the fourth, two from the eighth.
TEST(SolarPosition, DayNumberAddsOneLeapDayPerFourWholeYears) {
    struct Case { double day; int D; };
    for (const Case c : {Case{1200.0, 105}, Case{1095.5, 0}, Case{1460.0, 1}, Case{2600.0, 46},
                         Case{2920.0, 2}, Case{3000.75, 82}}) {
        EXPECT_EQ(solar_day_number(c.day), c.D) << "day " << c.day;
    }
}

TEST(SolarPosition, EquationOfTimeTermsVanishOnTheirNodes) {
    const double k1 = PI * 0.010723860589812333;
    const double k2 = PI * 0.005633802816901409;
    EXPECT_DOUBLE_EQ(equation_of_time(80), -0.129 * std::sin(72 * k2));
    EXPECT_DOUBLE_EQ(equation_of_time(8), 0.17 * std::sin(-72 * k1));
}

TEST(SolarPosition, EquationOfTimeMatchesPublishedValues) {
    // Almanac values of apparent minus mean solar time [min]; the two-term series stays within
    // about a minute of them.
    struct Case { int D; double minutes; };
    for (const Case c : {Case{8, -6.6}, Case{35, -13.9}, Case{41, -14.2}, Case{80, -7.2}, Case{100, -1.4},
                         Case{135, 3.7}, Case{206, -6.5}, Case{305, 16.4}, Case{356, 1.6}}) {
        EXPECT_NEAR(equation_of_time(c.D) * 60.0, c.minutes, 1.5) << "day " << c.D;
    }
}

TEST(SolarPosition, HourAngleUsesWestLongitudeAndTruncatedZoneMeridian) {
    // Day 100.5 at 120 W lies on its zone meridian: solar time = clock time + E.
    const SunPosition on = sun_position(100.5, 45.0, 120.0);
    const double E = equation_of_time(100);
    EXPECT_DOUBLE_EQ(on.equation_of_time, E);
    EXPECT_DOUBLE_EQ(on.hour_angle, (12.0 - 0.0 + E) * 0.261799 - 3.141588);
    // 122.3 W is 2.3 degrees west of its meridian at 120 W: the sun is 9.2 minutes late.
    const SunPosition west = sun_position(100.5, 45.0, 122.3);
    EXPECT_NEAR(west.hour_angle, (12.0 - 2.3 * 0.0666667 + E) * 0.261799 - 3.141588, 1e-12);
    // A negative (east) longitude truncates toward zero: -122.3 has its meridian at -120.
    const SunPosition east = sun_position(100.5, 45.0, -122.3);
    EXPECT_NEAR(east.hour_angle, (12.0 + 2.3 * 0.0666667 + E) * 0.261799 - 3.141588, 1e-12);
}

TEST(SolarPosition, ModelCheckValues) {
    // Day 172.5 at 45 N, 120 W: near the summer solstice at about solar noon.
    const SunPosition s = sun_position(172.5, 45.0, 120.0);
    EXPECT_NEAR(s.equation_of_time, -0.023373544830519764, 1e-14);
    EXPECT_NEAR(s.hour_angle, -0.006119170663085427, 1e-13);
    EXPECT_NEAR(s.declination, 0.4093154203297194, 1e-14);
    EXPECT_NEAR(s.altitude, 68.45013224375992, 1e-10);
    EXPECT_NEAR(sun_position(355.5, 45.0, 120.0).altitude, 21.577279737555077, 1e-10);
    EXPECT_NEAR(sun_position(80.5, 0.0, 0.0).altitude, 88.14824056712256, 1e-10);
}

TEST(SolarPosition, SolsticesAndEquinoxAtSolarNoonMatchStandardValues) {
    // Standard values: declination +23.44 deg at the June solstice (21 June, day 172), -23.44
    // at the December solstice (21 December, day 355) and 0 at the March equinox (21 March,
    // day 80); the noon altitude is then 90 - |latitude - declination|.
    struct Case { int D; double declination_deg; };
    for (const Case c : {Case{172, 23.44}, Case{355, -23.44}, Case{80, 0.0}}) {
        for (double lon : {0.0, 120.0, 75.5}) {
            // Solar noon in local standard time from the published equation of time.
            const ReferenceSun ref = noaa_sun(julian_date_jan1(1975) + c.D - 1 + 0.5);
            const double offset = lon - 15.0 * static_cast<int>(lon / 15.0);
            const double noon_h = 12.0 + offset / 15.0 - ref.equation_of_time_min / 60.0;
            for (double lat : {0.0, 45.0, 60.0}) {
                const SunPosition s = sun_position(c.D + noon_h / 24.0, lat, lon);
                EXPECT_NEAR(s.declination / DEG, c.declination_deg, 0.3) << "day " << c.D;
                EXPECT_NEAR(s.altitude, 90.0 - std::fabs(lat - c.declination_deg), 0.3)
                    << "day " << c.D << " lat " << lat << " lon " << lon;
                EXPECT_NEAR(s.hour_angle, 0.0, 0.01) << "day " << c.D << " lon " << lon;
            }
        }
    }
}

TEST(SolarPosition, FollowsIndependentCalculationThroughTheYear) {
    // The series is fitted to one epoch; its day counter ignores the leap-year phase. Against
    // 1975 the declination stays within 0.2 deg and the equation of time within a minute.
    const double jd0 = julian_date_jan1(1975);
    for (int D = 1; D <= 365; ++D) {
        const ReferenceSun ref = noaa_sun(jd0 + D - 1 + 0.5);
        const SunPosition s = sun_position(D + 0.5, 0.0, 0.0);
        EXPECT_NEAR(s.declination / DEG, ref.declination_deg, 0.3) << "day " << D;
        EXPECT_NEAR(s.equation_of_time * 60.0, ref.equation_of_time_min, 1.5) << "day " << D;
    }
}

TEST(SolarPosition, AltitudeAndAzimuthThroughTheDayMatchIndependentCalculation) {
    // Altitude and azimuth from the reference declination, equation of time and hour angle for
    // sites west and east of Greenwich. Tolerance 0.4 deg: 0.2 deg of declination plus the
    // equation-of-time difference of up to 0.7 min (0.18 deg of hour angle).
    struct Site { double lat, lon_west; };
    const double jd0 = julian_date_jan1(1975);
    for (const Site site : {Site{45.0, 120.0}, Site{60.0, -10.5}, Site{0.0, 0.0}, Site{30.0, 75.2}}) {
        const double tz = zone_hours_behind_utc(site.lon_west);
        for (int D = 1; D <= 365; D += 11) {
            for (double hour : {7.0, 9.5, 12.0, 14.5, 17.0}) {
                const ReferenceSun ref = noaa_sun(jd0 + D - 1 + (hour + tz) / 24.0);
                const double solar_minutes = hour * 60.0 + ref.equation_of_time_min -
                                             4.0 * site.lon_west + 60.0 * tz;
                const double ha = (solar_minutes / 4.0 - 180.0) * DEG;
                const double phi = site.lat * DEG, dec = ref.declination_deg * DEG;
                const double sin_alt = std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(ha);
                const double alt = std::asin(sin_alt);
                const SunPosition s = sun_position(D + hour / 24.0, site.lat, site.lon_west);
                EXPECT_NEAR(s.altitude, alt / DEG, 0.4) << "day " << D << " hour " << hour;
                if (alt > 5.0 * DEG && alt < 85.0 * DEG) {
                    double az = std::acos((std::sin(dec) - std::sin(alt) * std::sin(phi)) /
                                          (std::cos(alt) * std::cos(phi)));
                    if (ha > 0) az = 2.0 * 3.14159265358979323846 - az;
                    EXPECT_NEAR(sun_azimuth(s, site.lat) / DEG, az / DEG, 1.0)
                        << "day " << D << " hour " << hour << " lat " << site.lat;
                }
            }
        }
    }
}

TEST(SolarPosition, AzimuthIsTwoPiWhenTheSunIsDueNorthAfterNoon) {
    // Hour angle 0 at a latitude south of the sun's path: the sun is due north; the afternoon
    // form gives exactly 2 pi, the morning form 0.
    SunPosition s{};
    s.declination = 0.4;
    s.altitude = 30.0;
    s.hour_angle = 0.0;
    EXPECT_EQ(sun_azimuth(s, -89.0), 2.0 * PI - std::acos(1.0));
    EXPECT_EQ(sun_azimuth(s, -89.0), 2.0 * PI);
    s.hour_angle = -1e-9;
    EXPECT_EQ(sun_azimuth(s, -89.0), 0.0);
}

}  // namespace
}  // namespace kx
