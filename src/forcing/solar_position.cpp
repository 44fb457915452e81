// Position of the sun over a water body.
#include "forcing/solar_position.hpp"

#include <cmath>

#include "state/model.hpp"

namespace kx {

int solar_day_number(double day) {
    const int Y = static_cast<int>(day * 0.0027397260273972603);  // whole years of 365 days
    return static_cast<int>(day - 365.0 * Y) + Y / 4;
}

double equation_of_time(int day_number) {
    const double D = day_number;
    return 0.17 * std::sin((D - 80.0) * PI * 0.010723860589812333) -
           0.129 * std::sin((D - 8.0) * PI * 0.005633802816901409);
}

SunDay sun_day(int day_number, double latitude) {
    SunDay d{};
    const int D = day_number;
    d.equation_of_time = equation_of_time(D);
    const double A = (D - 1) * PI * 0.005479452054794521;  // day angle [rad]
    d.declination = 0.006918 - 0.399912 * std::cos(A) + 0.070257 * std::sin(A) -
                    0.006758 * std::cos(2.0 * A) + 0.000907 * std::sin(2.0 * A) -
                    0.002697 * std::cos(3.0 * A) + 0.00148 * std::sin(3.0 * A);
    const double f = latitude * 0.0174533;
    d.sines = std::sin(f) * std::sin(d.declination);
    d.cosines = std::cos(f) * std::cos(d.declination);
    return d;
}

SunPosition sun_position(const SunDay& d, double day, double longitude) {
    SunPosition sun{};
    const double H = 24.0 * (day - static_cast<int>(day));  // hour of the day [h]

    sun.equation_of_time = d.equation_of_time;

    // Offset of the water body from its zone meridian; INT truncates toward zero, so a
    // longitude of -122.3 has its meridian at -120 and an offset of -2.3 degrees.
    const double L = longitude;
    const double zone_meridian = 15.0 * static_cast<int>(L * 0.06666666666666667);
    sun.hour_angle = (H - (L - zone_meridian) * 0.0666667 + sun.equation_of_time) * 0.261799 - 3.141588;

    sun.declination = d.declination;
    sun.altitude = std::asin(d.sines + d.cosines * std::cos(sun.hour_angle)) * 57.2957795;
    return sun;
}

SunPosition sun_position(double day, double latitude, double longitude) {
    return sun_position(sun_day(solar_day_number(day), latitude), day, longitude);
}

double sun_azimuth(const SunPosition& sun, double latitude) {
    const double a = sun.altitude * 0.0174532925239284;
    const double q = latitude * 0.017453;  // the shading's shorter degree factor
    double X = (std::cos(q) * std::sin(sun.declination) -
                std::cos(sun.hour_angle) * std::cos(sun.declination) * std::sin(q)) /
               std::cos(a);
    if (X > 1.0) X = 1.0;
    if (X < -1.0) X = -1.0;
    return sun.hour_angle < 0.0 ? std::acos(X) : 2.0 * PI - std::acos(X);
}

SunPosition stored_sun_position(const Model& m, int JW) {
    SunPosition sun{};
    sun.equation_of_time = equation_of_time(solar_day_number(m.JDAY));
    sun.hour_angle = m.SUN_HOUR_ANGLE(JW);
    sun.declination = m.SUN_DECLINATION(JW);
    sun.altitude = m.SUN_ALTITUDE(JW);
    return sun;
}

void store_sun_position(Model& m, int JW, const SunPosition& sun) {
    // The equation of time is used only inside the hour angle; the state keeps the three
    // per-water-body values that shading reads.
    m.SUN_HOUR_ANGLE(JW) = sun.hour_angle;
    m.SUN_DECLINATION(JW) = sun.declination;
    m.SUN_ALTITUDE(JW) = sun.altitude;
}

}  // namespace kx
