// Shading of a segment: the share of the short-wave radiation that reaches the water surface,
// from the sun's position, the topographic horizon around the segment and the vegetation on its
// banks.
//
// The heat-budget phase computes it every step, before the surface heat exchange, for every
// segment whose fixed shade value is negative; the layer adjustment computes it for a segment
// that becomes active again at the head of a branch.
#pragma once

#include <array>

#include "forcing/solar_position.hpp"

namespace kx {

struct Model;

// Shading description of one segment, as read from the shade file.
struct SegmentShadeData {
    double veg_top_left;               // elevation of the top of the left-bank vegetation [m]
    double veg_top_right;              // the same on the right bank [m]
    double veg_distance_left;          // its distance from the segment's centre line [m]
    double veg_distance_right;         // the same on the right bank [m]
    double density_left_in_period;     // share of light the left shadow removes in the period
    double density_left;               // the same outside the period
    double density_right_in_period;    // right bank, in the period
    double density_right;              // right bank, outside the period
    double period_start_day;           // day of the year after which the period begins
    double period_end_day;             // last day of the year of the period
    std::array<double, SHADE_SECTOR_COUNT> horizon;  // horizon angle toward direction j [rad]
};

// Bank whose vegetation can shade the water, or none when the sun lies along the segment axis.
enum class ShadingBank { left, right, along_axis };

// Direction of horizon sector j = 1..18 [rad, clockwise from north].
inline double horizon_direction(int j) { return (j - 1) * PI * 0.11111111111111112; }

// Horizon angle toward the azimuth `az` [rad], interpolated between the two directions that
// bound it; an azimuth on a direction uses the interval that ends there, one above the last
// direction wraps to direction 1, and an azimuth of 0 takes the angle of direction 1.
double horizon_angle_toward(double az, const std::array<double, SHADE_SECTOR_COUNT>& horizon);

// Bank that faces the sun at azimuth `az` for a segment of orientation `orientation` [rad,
// clockwise from north]: the left bank when the sun lies clockwise of the orientation by up to
// pi, so the left bank is the one on the left of an observer looking against the orientation. Orientations outside (0, 2 pi] are taken modulo 2 pi; a sun due north
// (azimuth 0 or 2 pi) that the rules leave open gets the bank on whose side north lies.
ShadingBank shading_bank(double orientation, double az);

// Shade factor (1 = no shade, 0 = full shade) of a segment for the sun `sun` over a water body
// at `latitude` [deg]: `orientation` of the segment [rad], `surface_elevation` of its water [m],
// `surface_width` of its surface cell [m], `day_of_year` for the vegetation period, and the
// segment's shading description.
double shade_factor(const SunPosition& sun, double latitude, double orientation,
                    double surface_elevation, double surface_width, int day_of_year,
                    const SegmentShadeData& shade);

// Shade factor SHADE of segment CURRENT_SEGMENT (branch CURRENT_BRANCH, water body CURRENT_WB,
// surface layer CURRENT_SURFACE_LAYER) at JDAY. Where the water body reads its radiation from
// the meteorological file the sun position is computed and stored here; otherwise the
// short-wave radiation of the same step has stored it.
void segment_shading(Model& m);

}  // namespace kx
