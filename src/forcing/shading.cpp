// Shading of a segment by the topography and the bank vegetation.
#include "forcing/shading.hpp"

#include <cmath>

#include "state/model.hpp"

namespace kx {

namespace {

constexpr double TWO_PI = 2.0 * PI;
constexpr double TOPOGRAPHIC_SHADE = 0.9;  // share of the light removed behind the horizon

}  // namespace

double horizon_angle_toward(double az, const std::array<double, SHADE_SECTOR_COUNT>& horizon) {
    const double s = TWO_PI * 0.05555555555555555;  // spacing of the directions [rad]
    for (int j = 1; j < SHADE_SECTOR_COUNT; ++j) {
        const double dj = horizon_direction(j);
        if (dj < az && az <= horizon_direction(j + 1)) {
            return horizon[j - 1] + (az - dj) * (horizon[j] - horizon[j - 1]) / s;
        }
    }
    const double d18 = horizon_direction(SHADE_SECTOR_COUNT);
    if (d18 < az && az <= TWO_PI) {
        return horizon[SHADE_SECTOR_COUNT - 1] +
               (az - d18) * (horizon[0] - horizon[SHADE_SECTOR_COUNT - 1]) / s;
    }
    // An azimuth of exactly 0 (due north before noon) lies in no interval: it looks toward
    // direction 1.
    return horizon[0];
}

ShadingBank shading_bank(double orientation, double az) {
    double J = orientation;
    if (!(J > 0.0 && J <= TWO_PI)) {
        J = std::fmod(J, TWO_PI);
        if (J <= 0.0) J += TWO_PI;
    }
    const double K = J + PI;
    if (az + PI == J || az == J || az == K) return ShadingBank::along_axis;
    if (J <= PI) {
        // Left when J < AZ <= K; right on (0, J] and (K, 2 pi), and due north.
        return (J < az && az <= K) ? ShadingBank::left : ShadingBank::right;
    }
    // Right when J - pi <= AZ < J; left on [J, 2 pi) and [0, J - pi), and due north.
    return (J - PI <= az && az < J) ? ShadingBank::right : ShadingBank::left;
}

double shade_factor(const SunPosition& sun, double latitude, double orientation,
                    double surface_elevation, double surface_width, int day_of_year,
                    const SegmentShadeData& shade) {
    if (sun.altitude < 0.0) return 0.0;  // night

    const double a = sun.altitude * 0.0174532925239284;  // altitude [rad]
    const double AZ = sun_azimuth(sun, latitude);

    double u = 0.0;  // share of the light removed
    if (a <= horizon_angle_toward(AZ, shade.horizon)) {
        u = TOPOGRAPHIC_SHADE;
    } else {
        const ShadingBank bank = shading_bank(orientation, AZ);
        if (bank != ShadingBank::along_axis && surface_width > 0.0) {
            const bool left = bank == ShadingBank::left;
            const double top = left ? shade.veg_top_left : shade.veg_top_right;
            const double distance = left ? shade.veg_distance_left : shade.veg_distance_right;
            const bool in_period = shade.period_start_day < day_of_year && day_of_year <= shade.period_end_day;
            const double f = left ? (in_period ? shade.density_left_in_period : shade.density_left)
                                  : (in_period ? shade.density_right_in_period : shade.density_right);
            if (!(top < surface_elevation)) {
                const double H = top - surface_elevation;  // vegetation above the water [m]
                const double W = surface_width;
                const double J = orientation;
                const double L = H * (1.0 / std::tan(a));  // horizontal length of the shadow [m]
                const double gap = distance - 0.5 * W;
                const double Q = gap > 0.0 ? gap : 0.0;    // vegetation to the water's edge [m]
                const double R = Q / std::fabs(std::sin(J - AZ));
                if (!(R >= L)) {
                    const double S = L * std::fabs(std::sin(std::fabs(J - AZ))) - Q;  // shadow on the water [m]
                    u = f * (S < W ? S : W) / W;
                }
            }
        }
    }
    const double shade_value = 1.0 - u;
    return shade_value > 0.0 ? shade_value : 0.0;
}

void segment_shading(Model& m) {
    const int JW = m.CURRENT_WB;
    const int JB = m.CURRENT_BRANCH;
    const int I = m.CURRENT_SEGMENT;
    const int KT = m.CURRENT_SURFACE_LAYER;

    for (int j = 1; j <= SHADE_SECTOR_COUNT; ++j) m.SHADE_SECTOR_DIRECTION(j) = horizon_direction(j);

    if (m.SOLAR_FROM_MET_FILE(JW)) {
        store_sun_position(m, JW, sun_position(m.JDAY, m.LATITUDE(JW), m.LONGITUDE(JW)));
    }

    SegmentShadeData d;
    d.veg_top_left = m.VEG_TOP_ELEV_LEFT(I);
    d.veg_top_right = m.VEG_TOP_ELEV_RIGHT(I);
    d.veg_distance_left = m.VEG_DISTANCE_LEFT(I);
    d.veg_distance_right = m.VEG_DISTANCE_RIGHT(I);
    d.density_left_in_period = m.VEG_DENSITY_LEFT_IN_PERIOD(I);
    d.density_left = m.VEG_DENSITY_LEFT(I);
    d.density_right_in_period = m.VEG_DENSITY_RIGHT_IN_PERIOD(I);
    d.density_right = m.VEG_DENSITY_RIGHT(I);
    d.period_start_day = m.VEG_PERIOD_START_DAY(I);
    d.period_end_day = m.VEG_PERIOD_END_DAY(I);
    for (int j = 1; j <= SHADE_SECTOR_COUNT; ++j) d.horizon[j - 1] = m.TOPO_SHADE_ANGLE(I, j);

    const double surface_elevation = m.LAYER_TOP_ELEVATION(KT, I) - m.Z(I) * m.BRANCH_SLOPE_COSINE(JB);
    const double surface_width = m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I);
    m.SHADE(I) = shade_factor(stored_sun_position(m, JW), m.LATITUDE(JW), m.SEGMENT_ORIENTATION(I),
                              surface_elevation, surface_width, m.DAY_OF_YEAR, d);
}

}  // namespace kx
