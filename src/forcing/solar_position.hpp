// Position of the sun over a water body: the day number of the solar series, the equation of
// time, the hour angle, the declination, the altitude and the azimuth.
//
// One routine serves the short-wave radiation of a water body and the shading of its segments,
// so both see the same sun. Longitude is positive WEST of Greenwich and the day is local
// standard time of the zone whose meridian is 15 x INT(longitude / 15) degrees (no daylight
// saving). The constants are the model's own (PI = 3.14159265359, the shortened 1/15, pi/12, pi
// and degree factors) and are used as written so results match the model's reference values.
#pragma once

#include "state/constants.hpp"

namespace kx {

struct Model;

// Sun position of one water body at one instant.
struct SunPosition {
    double equation_of_time;  // equation of time [h]
    double hour_angle;        // hour angle, negative before solar noon [rad]
    double declination;       // solar declination [rad]
    double altitude;          // altitude of the sun above the horizon [deg]
};

// Day number D used by the solar series: whole years of 365 days are taken off the day counter
// and one day is added back for every fourth of them (day 100.5 -> 100, 400.25 -> 35,
// 1500.0 -> 41).
int solar_day_number(double day);

// Equation of time of day number D [h]: the two-term sine approximation.
double equation_of_time(int day_number);

// Sun position at `day` (day counter with the time of day as its fraction) for a water body at
// `latitude` (deg, north positive) and `longitude` (deg, WEST positive).
SunPosition sun_position(double day, double latitude, double longitude);

// The terms of the sun's position that change only with the day number and the latitude.
struct SunDay {
    double equation_of_time;  // equation of time [h]
    double declination;       // solar declination [rad]
    double sines;             // sin(latitude) sin(declination)
    double cosines;           // cos(latitude) cos(declination)
};
SunDay sun_day(int day_number, double latitude);

// Sun position at `day` from the terms of its day number (sun_day of solar_day_number(day) and
// the water body's latitude): the same values as sun_position(day, latitude, longitude).
SunPosition sun_position(const SunDay& terms, double day, double longitude);

// Azimuth of the sun, clockwise from north, in 0..2 PI [rad]: the arccosine form before
// solar noon (negative hour angle), 2 pi minus it from noon on. The cosine is limited to -1..1.
double sun_azimuth(const SunPosition& sun, double latitude);

// Sun position of water body JW as the model state holds it, and its storage there
// (EQUATION_OF_TIME, SUN_HOUR_ANGLE, SUN_DECLINATION, SUN_ALTITUDE).
SunPosition stored_sun_position(const Model& m, int JW);
void store_sun_position(Model& m, int JW, const SunPosition& sun);

}  // namespace kx
