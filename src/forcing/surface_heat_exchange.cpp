// Surface heat exchange: short-wave radiation, heat-loss terms and equilibrium temperature.
#include "forcing/surface_heat_exchange.hpp"

#include <bit>
#include <cmath>
#include <cstddef>

#include "forcing/solar_position.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// Conversions of the English-unit equilibrium method.
constexpr double WM2_TO_BTU_FT2_DAY = 7.60796;      // W m-2 -> BTU ft-2 day-1
constexpr double MS_TO_MPH = 2.23714;               // m s-1 -> mile h-1
constexpr double BTU_FT2_DAY_F_TO_WM2_C = 0.23659;  // BTU ft-2 day-1 degF-1 -> W m-2 degC-1
constexpr double WIND_MULTIPLIER_EXP_1 = 3.401062;  // 7.60796 / 2.23714
constexpr double WIND_MULTIPLIER_EXP_2 = 1.520411;  // 7.60796 / 2.23714^2
constexpr double CONVERGENCE_DEG_F = 0.05;          // settled estimate [degF]

}  // namespace

double net_short_wave(double altitude, double cloud) {
    // The negated test also catches an altitude that is not a number. For 30 degrees the
    // polynomial gives about 131.7; a clear sky multiplies it by 24 x 0.123516 to about 390 W m-2,
    // and cloud 10 lowers the factor 24 to 8.4, leaving about 137.
    if (!(altitude > 0.0)) return 0.0;
    const double a = altitude;
    const double clear = 2.044 * a + 0.1296 * a * a - 0.001941 * a * a * a + 7.591e-6 * a * a * a * a;
    return clear * (24.0 - 0.156 * cloud * cloud) * 0.123516;
}

double saturation_vapour_pressure(double T) {
    // At T = 0 both exponents reduce to 1.52178834, so the two forms meet at about 4.58 mm Hg and
    // the switch makes no jump.
    if (T > 0.0) return std::exp(2.3026 * 7.5 * T / (T + 237.3) + 1.52178834);
    return std::exp(2.3026 * 9.5 * T / (T + 265.5) + 1.52178834);
}

double wind_at_two_metres(double wind_speed, double wind_sheltering, double wind_height) {
    // 333.33... = 1 / 0.003
    return wind_at_two_metres_from_log(wind_speed, wind_sheltering,
                                       std::log(333.3333333333333 * wind_height));
}

// The height must lie above the roughness length, because log_height is 0 at 0.003 m and negative
// below it. A height of 2 m leaves the sheltered speed as it is; 10 m gives a logarithm of about
// 8.11 and a factor of about 0.80.
double wind_at_two_metres_from_log(double wind_speed, double wind_sheltering, double log_height) {
    // 6.502290170873972 = ln(2 / 0.003)
    return wind_speed * wind_sheltering * 6.502290170873972 / log_height;
}

SurfaceHeatTerms surface_heat_terms(double Ts, double tair, double tdew, double u2,
                                    const EvaporationWindFunction& wind) {
    SurfaceHeatTerms t{};
    const double EA = saturation_vapour_pressure(tdew);  // vapour pressure of the air [mmHg]
    const double ES = saturation_vapour_pressure(Ts);    // at the surface [mmHg]
    if (wind.default_function) {
        // Virtual temperatures [K]; 0.0004973684... = 0.378 / 760.
        const double TAV = (tair + 273.0) / (1.0 - 0.0004973684210526315 * EA);
        const double TSV = (Ts + 273.0) / (1.0 - 0.0004973684210526315 * ES);
        double DT = TSV - TAV;
        // The floor grows with the wind and keeps the base of the fractional power from going
        // negative when the surface is colder than the air, which would give a NaN. With u2 = 3 it
        // is 0.2268 K, and the wind function is then about 2.19 + 12.78 = 14.97.
        const double DT_min = 0.0084 * u2 * u2 * u2;
        if (DT < DT_min) DT = DT_min;
        t.wind_function = 3.59 * std::pow(DT, 0.3333) + 4.26 * u2;
    } else {
        t.wind_function = wind.a + wind.b * std::pow(u2, wind.c);
    }
    t.evaporation = t.wind_function * (ES - EA);
    // This is the evaporation times the Bowen ratio, multiplied out so that nothing is divided by
    // ES - EA, which can be zero. Both terms turn negative, a heat gain, when their difference
    // changes sign.
    t.conduction = t.wind_function * (Ts - tair) * 0.47;
    const double TK = Ts + 273.15;
    t.back_radiation = 5.51e-8 * (TK * TK * TK * TK);
    return t;
}

EquilibriumResult SurfaceHeatExchange::equilibrium(double tair, double tdew, double sron, double shade,
                                                   double u2, double a, double b, double c,
                                                   double heat_capacity) {
    // An exponent other than exactly 1 or 2 keeps the multiplier of an earlier call, possibly for
    // another water body, so the order of calls can change results. While it is still 0, the b
    // term drops out of F.
    if (c == 1.0) {
        wind_unit_multiplier_ = WIND_MULTIPLIER_EXP_1;
    } else if (c == 2.0) {
        wind_unit_multiplier_ = WIND_MULTIPLIER_EXP_2;
    }
    // The key is built after the multiplier is updated and includes it, because
    // restore_wind_unit_multiplier can change it between two calls with equal arguments. Comparing
    // bits lets identical NaNs match and keeps 0.0 apart from -0.0.
    const EquilibriumKey key{std::bit_cast<std::uint64_t>(tair),  std::bit_cast<std::uint64_t>(tdew),
                             std::bit_cast<std::uint64_t>(sron),  std::bit_cast<std::uint64_t>(shade),
                             std::bit_cast<std::uint64_t>(u2),    std::bit_cast<std::uint64_t>(a),
                             std::bit_cast<std::uint64_t>(b),     std::bit_cast<std::uint64_t>(c),
                             std::bit_cast<std::uint64_t>(heat_capacity),
                             std::bit_cast<std::uint64_t>(wind_unit_multiplier_)};
    if (has_last_equilibrium_) {
        // The bits that differ, all words at once (no early exit, no call).
        std::uint64_t differ = 0;
        for (std::size_t i = 0; i < key.size(); ++i) differ |= key[i] ^ last_equilibrium_key_[i];
        if (differ == 0) return last_equilibrium_;
    }

    const double TD = 1.8 * tdew + 32.0;  // dew point [degF]
    const double TA = 1.8 * tair + 32.0;  // air temperature [degF]
    const double SN = sron * shade * WM2_TO_BTU_FT2_DAY;
    const double Um = u2 * MS_TO_MPH;
    // The multiplier converts the units and also undoes the power of the mile-per-hour factor in
    // Um. That is why c = 1 divides by 2.23714 once and c = 2 twice.
    const double F = WM2_TO_BTU_FT2_DAY * a + wind_unit_multiplier_ * b * std::pow(Um, c);

    const double TAR = TA + 459.67;  // air temperature [degR]
    const double RN = SN + 3.1872e-8 * (TAR * TAR * TAR * TAR) - 1801.0;

    // Fixed-point iteration on the estimate E; ET and K always belong to the same E.
    double E = TD;
    double K = 0.0;
    int n = 0;
    for (;;) {
        const double Tm = 0.5 * (TD + E);
        const double beta = 0.255 - 0.0085 * Tm + 0.000204 * Tm * Tm;
        K = 15.7 + (beta + 0.26) * F;
        // The limit is tested after K is renewed, so the tenth accepted estimate still gets its
        // own K before the loop ends.
        if (n == MAX_EQUILIBRIUM_ESTIMATES) break;
        // This is a mean of dew point and air temperature weighted by beta and 0.26, scaled by the
        // wind's share of K, plus the radiation part. With TD = 50, TA = 68, F = 100 and no sun,
        // beta is 0.34, K is 75.7 and RN about 670, so E_new is about 54.66; the next pass uses Tm
        // = 52.33.
        const double E_new = (beta * TD + 0.26 * TA) * (K - 15.7) / ((beta + 0.26) * K) + RN / K;
        const double change = std::fabs(E_new - E);
        // A settled E_new is dropped, not stored, since K was computed for the old E. Writing the
        // test as a negation also ends the loop on a NaN.
        if (!(change > CONVERGENCE_DEG_F)) break;  // settled, or not a number
        E = E_new;
        ++n;
    }

    EquilibriumResult r{};
    r.ET = E * 0.5555555555555556 - 17.77777777777778;
    // K becomes W m-2 degC-1, and dividing by the volumetric heat capacity leaves a velocity in m
    // s-1.
    r.CSHE = K * BTU_FT2_DAY_F_TO_WM2_C / heat_capacity;
    r.accepted_estimates = n;
    has_last_equilibrium_ = true;
    last_equilibrium_key_ = key;
    last_equilibrium_ = r;
    return r;
}

// ---- Entries on the model state --------------------------------------------------------------

void SurfaceHeatExchange::short_wave_radiation(Model& m, double day) {
    const int JW = m.CURRENT_WB;
    const SunPosition sun = sun_position(day, m.LATITUDE(JW), m.LONGITUDE(JW));
    // The position is stored even when the sun is down, because the shading of the same step reads
    // it from the state.
    store_sun_position(m, JW, sun);
    m.SRON(JW) = net_short_wave(sun.altitude, m.CLOUD(JW));
}

double SurfaceHeatExchange::log_wind_height(double wind_height) {
    const auto bits = std::bit_cast<std::uint64_t>(wind_height);
    // Only one height is remembered, so water bodies with different heights recompute the
    // logarithm at each change. Sheltering varies by segment and is applied outside this value.
    if (!has_log_wind_height_ || bits != last_wind_height_bits_) {
        last_log_wind_height_ = std::log(333.3333333333333 * wind_height);  // 1 / 0.003
        last_wind_height_bits_ = bits;
        has_log_wind_height_ = true;
    }
    return last_log_wind_height_;
}

void SurfaceHeatExchange::surface_heat_fluxes(Model& m, double surface_temperature) {
    const int JW = m.CURRENT_WB;
    const int I = m.CURRENT_SEGMENT;
    const double U2 = wind_at_two_metres_from_log(m.WIND_SPEED(JW), m.WIND_SHELTERING(I),
                                                  log_wind_height(m.WIND_HEIGHT(JW)));
    const EvaporationWindFunction wind{m.EVAP_DEFAULT_WIND_FUNC(JW) != 0, m.EVAP_WIND_CONST(JW),
                                       m.EVAP_WIND_COEF(JW), m.EVAP_WIND_EXP(JW)};
    const SurfaceHeatTerms t = surface_heat_terms(surface_temperature, m.TAIR(JW), m.TDEW(JW), U2, wind);
    m.EVAP_HEAT_FLUX(I) = t.evaporation;
    m.CONDUCTION_HEAT_FLUX(I) = t.conduction;
    m.BACK_RADIATION_FLUX(I) = t.back_radiation;
}

void SurfaceHeatExchange::equilibrium_temperature(Model& m) {
    const int JW = m.CURRENT_WB;
    const int I = m.CURRENT_SEGMENT;
    const double U2 = wind_at_two_metres_from_log(m.WIND_SPEED(JW), m.WIND_SHELTERING(I),
                                                  log_wind_height(m.WIND_HEIGHT(JW)));
    // SHADE of the segment must be up to date before this call, as SRON is stored unshaded.
    // EVAP_DEFAULT_WIND_FUNC is not consulted here, unlike in surface_heat_fluxes.
    const EquilibriumResult r = equilibrium(m.TAIR(JW), m.TDEW(JW), m.SRON(JW), m.SHADE(I), U2,
                                            m.EVAP_WIND_CONST(JW), m.EVAP_WIND_COEF(JW),
                                            m.EVAP_WIND_EXP(JW), WATER_VOL_HEAT_CAPACITY);
    m.ET(I) = r.ET;
    m.CSHE(I) = r.CSHE;
}

}  // namespace kx
