// Surface heat exchange: short-wave radiation at the water surface, the evaporative,
// conductive and back-radiation terms of the surface heat budget, and the equilibrium
// temperature with its coefficient of surface heat exchange.
//
// The heat-budget phase of every time step calls the entries of `SurfaceHeatExchange` per water
// body (`short_wave_radiation`) and per segment (`surface_heat_fluxes` for the term-by-term
// budget and the ice surface, `equilibrium_temperature` otherwise). The physics is also exposed
// as functions of plain arguments, which the entries feed from the model state.
#pragma once

#include <array>
#include <cstdint>

#include "forcing/solar_position.hpp"

namespace kx {

struct Model;

// Net short-wave radiation at the water surface [W m-2] for a sun `altitude` [deg] and a cloud
// cover `cloud` (0..10): the clear-sky polynomial in the altitude times the cloud factor
// 24 - 0.156 cloud^2, with the reflection at the surface folded into the last factor. Zero when
// the sun is at or below the horizon (or the altitude is not a number); cloud covers above about
// 12.4 make it negative, which is left as it is.
double net_short_wave(double altitude, double cloud);

// Saturation vapour pressure [mm Hg] at temperature T [deg C]: over water for T > 0, over ice
// for T <= 0 (and for a value that is not a number).
double saturation_vapour_pressure(double T);

// Wind speed at 2 m [m s-1] from the speed measured at `wind_height` [m], reduced by the
// segment's `wind_sheltering`: logarithmic profile with a roughness length of 0.003 m.
double wind_at_two_metres(double wind_speed, double wind_sheltering, double wind_height);
// The same with the logarithm of the height over the roughness length, ln(wind_height / 0.003),
// already taken.
double wind_at_two_metres_from_log(double wind_speed, double wind_sheltering, double log_height);

// Evaporation wind function of a water body: the built-in one (free and forced convection on
// virtual temperatures) or its own a + b U2^c.
struct EvaporationWindFunction {
    bool default_function;  // EVAP_DEFAULT_WIND_FUNC
    double a;               // EVAP_WIND_CONST [W m-2 mmHg-1]
    double b;               // EVAP_WIND_COEF
    double c;               // EVAP_WIND_EXP
};

// Heat-loss terms of a water surface at one temperature [W m-2], each a loss when positive.
struct SurfaceHeatTerms {
    double wind_function;  // f [W m-2 mmHg-1]
    double evaporation;    // EVAP_HEAT_FLUX
    double conduction;     // CONDUCTION_HEAT_FLUX
    double back_radiation; // BACK_RADIATION_FLUX
};

// Evaporative, conductive and back-radiation terms of a surface at `Ts` [deg C] under air at
// `tair` with dew point `tdew` [deg C] and a wind `u2` at 2 m [m s-1].
SurfaceHeatTerms surface_heat_terms(double Ts, double tair, double tdew, double u2,
                                    const EvaporationWindFunction& wind);

// Result of one equilibrium-temperature computation.
struct EquilibriumResult {
    double ET;               // equilibrium temperature [deg C]
    double CSHE;             // coefficient of surface heat exchange over the heat capacity [m s-1]
    int accepted_estimates;  // new estimates accepted by the iteration (at most 10)
};

// The surface heat exchange of the model. Its one piece of state is the unit multiplier of the
// equilibrium temperature's wind term, shared by all water bodies for the whole run; besides it
// keeps the last results of its costlier terms (the equilibrium, the logarithm of the wind height,
// the sun's terms of the day) and gives them again for the same arguments, bit for bit.
class SurfaceHeatExchange {
public:
    // Sun position and net short-wave radiation SRON of water body CURRENT_WB at `day` (the
    // caller passes JDAY).
    void short_wave_radiation(Model& m, double day);

    // Evaporative, conductive and back-radiation fluxes of segment CURRENT_SEGMENT of water
    // body CURRENT_WB for a surface at `surface_temperature` [degC] (EVAP_HEAT_FLUX,
    // CONDUCTION_HEAT_FLUX, BACK_RADIATION_FLUX).
    void surface_heat_fluxes(Model& m, double surface_temperature);

    // Equilibrium temperature ET and exchange coefficient CSHE of segment CURRENT_SEGMENT of
    // water body CURRENT_WB.
    void equilibrium_temperature(Model& m);

    // Largest number of new estimates the equilibrium iteration accepts.
    static constexpr int MAX_EQUILIBRIUM_ESTIMATES = 10;

    // Equilibrium temperature and exchange coefficient for air at `tair`, dew point `tdew`
    // [deg C], short-wave radiation `sron` [W m-2] reduced by `shade` (0..1), wind `u2` at 2 m
    // [m s-1] and the water body's wind function a + b U^c (always this form here), with
    // `heat_capacity` the volumetric heat capacity of water [J m-3 degC-1]. Computed in degrees
    // Fahrenheit and English radiation units, converted at the end. Updates the run-wide unit
    // multiplier of the wind term when c is exactly 1 or 2. A call whose arguments and wind
    // multiplier are, bit for bit, those of the call before returns that call's result again
    // (the segments of a water body mostly share them).
    EquilibriumResult equilibrium(double tair, double tdew, double sron, double shade, double u2,
                                  double a, double b, double c, double heat_capacity);

    // Unit multiplier of the wind term of the equilibrium temperature: 0 until the first
    // computation with an exponent of exactly 1 or 2, then the value that the last such one set.
    double wind_unit_multiplier() const { return wind_unit_multiplier_; }
    // A restarted run takes the multiplier of the run it continues.
    void restore_wind_unit_multiplier(double multiplier) { wind_unit_multiplier_ = multiplier; }

private:
    // The bits of the arguments of an equilibrium computation and of the wind multiplier it used.
    using EquilibriumKey = std::array<std::uint64_t, 10>;

    double wind_unit_multiplier_ = 0.0;
    // ln(wind_height / 0.003) of the height the segments' winds were last measured at.
    double log_wind_height(double wind_height);

    std::uint64_t last_wind_height_bits_ = 0;
    double last_log_wind_height_ = 0.0;
    bool has_log_wind_height_ = false;
    bool has_last_equilibrium_ = false;
    // The sun's terms of the day number and latitude of the last short-wave computation.
    bool has_sun_day_ = false;
    int sun_day_number_ = 0;
    std::uint64_t sun_day_latitude_ = 0;
    SunDay sun_day_{};
    EquilibriumKey last_equilibrium_key_{};
    EquilibriumResult last_equilibrium_{};
};

}  // namespace kx
