// Model state: per-water-body values. Coefficients read from the control file (rates held per
// second and velocities in m/s after set-up), the meteorology of the step, the sun's position,
// the initial conditions and profiles, the kinetic coefficients of the water body and its
// balance values.
#pragma once

#include "common/array.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct WaterBodyValues {
    // ---- Location, grid and numerics (WB_COUNT) ----
    Array<double, 1> LATITUDE;                  // latitude of the water body [deg]
    Array<double, 1> LONGITUDE;                 // longitude of the water body [deg]
    Array<double, 1> WB_BOTTOM_ELEVATION;       // elevation of the bottom of the water body's grid [m]
    Array<double, 1> ELKT;                      // elevation of the surface layer KT [m]
    Array<double, 1> HORIZ_EDDY_VISCOSITY;      // longitudinal eddy viscosity of the momentum equation [m2 s-1]
    Array<double, 1> HORIZ_EDDY_DIFFUSIVITY;    // longitudinal eddy diffusivity [m2 s-1]
    Array<double, 1> TURB_REF_VISCOSITY;        // reference viscosity of the vertical turbulence closure [m2 s-1]
    Array<double, 1> INTERFACE_FRICTION;        // friction factor of the surface-layer interface shear [-]
    Array<double, 1> VERTICAL_IMPLICIT_WEIGHT;  // weight 0..1 of the implicit part of vertical advection [-]
    Array<double, 2> LAYER_THICKNESS;           // nominal thickness of each layer (LAYER_COUNT x W) [m]
    Array<double, 2> LAYER_INTERFACE_SPACING;   // spacing of each layer interface for the vertical terms (L x W) [m]

    // ---- Heat exchange, ice, light and meteorology (WB_COUNT) ----
    Array<double, 1> EVAP_WIND_CONST;         // a of the evaporation wind function a + b W^c [units of the evaporation formula]
    Array<double, 1> EVAP_WIND_COEF;          // b of the evaporation wind function [-]
    Array<double, 1> EVAP_WIND_EXP;           // c of the evaporation wind function [-]
    Array<double, 1> WIND_HEIGHT;             // height of the wind measurement [m]
    Array<double, 1> SED_HEAT_EXCH_COEF;      // water-sediment heat-exchange coefficient [W m-2 degC-1]
    Array<double, 1> SED_TEMP;                // sediment temperature [degC]
    Array<double, 1> SED_SOLAR_FRAC;          // share of short-wave radiation at a layer bottom returned as heat [-]
    Array<double, 1> WATER_EXTINCTION;        // light extinction of the water itself [m-1]
    Array<double, 1> INORGANIC_EXTINCTION;    // light extinction per unit inorganic suspended matter [m-1 (g m-3)-1]
    Array<double, 1> ORGANIC_EXTINCTION;      // light extinction per unit organic suspended matter [m-1 (g m-3)-1]
    Array<double, 1> SURFACE_ABSORPTION;      // share of incident short-wave radiation absorbed at the surface [-]
    Array<double, 1> INITIAL_ICE_THICKNESS;   // initial ice thickness when ice is computed [m]
    Array<double, 1> ICE_ALBEDO;              // share of short-wave radiation reflected by ice [-]
    Array<double, 1> ICE_WATER_HEAT_COEF;     // heat-exchange coefficient between water and the ice underside [W m-2 degC-1]
    Array<double, 1> ICE_SURFACE_SOLAR_FRAC;  // share of absorbed short-wave radiation taken up at the ice surface [-]
    Array<double, 1> ICE_EXTINCTION;          // extinction of short-wave radiation in ice [m-1]
    Array<double, 1> ICE_COVER_MIN_THICK;     // ice thickness from which a branch counts as ice-covered [m]
    Array<double, 1> ICE_FORM_TEMP;           // temperature at or below which a column counts as cold [degC]
    Array<double, 1> TAIR;                    // air temperature [degC]
    Array<double, 1> TDEW;                    // dew-point temperature [degC]
    Array<double, 1> WIND_SPEED;              // wind speed [m s-1]
    Array<double, 1> PHI;                     // wind direction [rad]
    Array<double, 1> CLOUD;                   // cloud cover [-]
    Array<double, 1> SRON;                    // net short-wave radiation [W m-2]
    Array<double, 1> ATMOS_LONGWAVE_RAD;      // long-wave radiation from the atmosphere [W m-2]
    Array<double, 1> SUN_HOUR_ANGLE;          // hour angle of the sun [rad]
    Array<double, 1> SUN_DECLINATION;         // declination of the sun [rad]
    Array<double, 1> SUN_ALTITUDE;            // altitude of the sun [deg]

    // ---- Initial conditions (>= 0 uniform, -1 vertical profile, below -1 longitudinal profile) ----
    Array<double, 1> INITIAL_TEMP;             // initial temperature [degC]
    Array<double, 2> INITIAL_CONC;             // initial concentration of each constituent (CONSTITUENT_COUNT x W) [g m-3]
    Array<double, 2> INITIAL_EPIPHYTON;        // initial epiphyton of each group (W x EPIPHYTON_SLOT_COUNT) [g m-2]
    Array<double, 1> INITIAL_SEDIMENT;         // initial sediment [g m-3]
    Array<double, 1> SEDIMENT_INITIAL_FACTOR;  // factor applied to the initial sediment of the cells [-]
    Array<double, 1> SOD_FACTOR;               // factor applied to the sediment oxygen demand of every segment [-]
    Array<double, 2> VERT_PROFILE_TEMP;        // initial temperature per layer (L x W) [degC]
    Array<double, 3> VERT_PROFILE_CONC;        // initial concentration per layer and constituent (L x C x W) [g m-3]
    Array<double, 3> VERT_PROFILE_EPI;         // initial epiphyton per layer and group (L x W x EPIPHYTON_GROUP_COUNT) [g m-2]
    Array<double, 2> VERT_PROFILE_SEDIMENT;    // initial sediment per layer (L x W) [g m-3]

    // ---- Kinetic coefficients (WB_COUNT) ----
    Array<double, 1> LDOM_DECAY_RATE;       // decay rate of labile dissolved organic matter [s-1]
    Array<double, 1> RDOM_DECAY_RATE;       // decay rate of refractory dissolved organic matter [s-1]
    Array<double, 1> LDOM_TO_RDOM_RATE;     // labile-to-refractory transfer of dissolved organic matter [s-1]
    Array<double, 1> LPOM_DECAY_RATE;       // decay rate of labile particulate organic matter [s-1]
    Array<double, 1> RPOM_DECAY_RATE;       // decay rate of refractory particulate organic matter [s-1]
    Array<double, 1> LPOM_TO_RPOM_RATE;     // labile-to-refractory transfer of particulate organic matter [s-1]
    Array<double, 1> POM_SETTLING;          // settling velocity of particulate organic matter [m s-1]
    Array<double, 1> OM_P_FRACTION;         // phosphorus content of organic matter [-]
    Array<double, 1> OM_N_FRACTION;         // nitrogen content of organic matter [-]
    Array<double, 1> OM_C_FRACTION;         // carbon content of organic matter [-]
    Array<double, 1> OM_SI_FRACTION;        // silica content of organic matter [-]
    Array<double, 1> OM_DECAY_LOWER_TEMP;   // lower temperature of the organic-matter decay limb [degC]
    Array<double, 1> OM_DECAY_OPT_TEMP;     // optimum temperature of the organic-matter decay limb [degC]
    Array<double, 1> OM_DECAY_LOWER_FRAC;   // rate multiplier at the lower temperature [-]
    Array<double, 1> OM_DECAY_OPT_FRAC;     // rate multiplier at the optimum temperature [-]
    Array<double, 1> OM_DECAY_O2_RATIO;     // oxygen consumed per unit of organic matter decayed [-]
    Array<double, 1> SEDIMENT_DECAY_RATE;   // decay rate of the organic sediment [s-1]
    Array<double, 1> SEDIMENT_LOWER_TEMP;   // lower temperature of the sediment decay limb [degC]
    Array<double, 1> SEDIMENT_OPT_TEMP;     // optimum temperature of the sediment decay limb [degC]
    Array<double, 1> SEDIMENT_LOWER_FRAC;   // rate multiplier at the lower temperature [-]
    Array<double, 1> SEDIMENT_OPT_FRAC;     // rate multiplier at the optimum temperature [-]
    Array<double, 1> PO4_SOD_RELEASE;       // phosphate release as a fraction of the sediment oxygen demand [-]
    Array<double, 1> NH4_SOD_RELEASE;       // ammonium release as a fraction of the sediment oxygen demand [-]
    Array<double, 1> DSI_SOD_RELEASE;       // dissolved silica release as a fraction of the sediment oxygen demand [-]
    Array<double, 1> FE_SOD_RELEASE;        // iron release as a fraction of the sediment oxygen demand [-]
    Array<double, 1> TIC_SOD_RELEASE;       // inorganic carbon release as a fraction of the sediment oxygen demand [-]
    Array<double, 1> PO4_PARTITION_COEFF;   // sorption coefficient of phosphate on suspended solids [m3 g-1]
    Array<double, 1> DSI_PARTITION_COEFF;   // sorption coefficient of dissolved silica on suspended solids [m3 g-1]
    Array<double, 1> NH4_DECAY_RATE;        // maximum nitrification rate [s-1]
    Array<double, 1> NH4_DECAY_LOWER_TEMP;  // lower temperature of the nitrification limb [degC]
    Array<double, 1> NH4_DECAY_OPT_TEMP;    // optimum temperature of the nitrification limb [degC]
    Array<double, 1> NH4_DECAY_LOWER_FRAC;  // rate multiplier at the lower temperature [-]
    Array<double, 1> NH4_DECAY_OPT_FRAC;    // rate multiplier at the optimum temperature [-]
    Array<double, 1> NH4_DECAY_O2_RATIO;    // oxygen consumed per unit of ammonium nitrified [-]
    Array<double, 1> NO3_DECAY_RATE;        // maximum denitrification rate [s-1]
    Array<double, 1> NO3_DECAY_LOWER_TEMP;  // lower temperature of the denitrification limb [degC]
    Array<double, 1> NO3_DECAY_OPT_TEMP;    // optimum temperature of the denitrification limb [degC]
    Array<double, 1> NO3_DECAY_LOWER_FRAC;  // rate multiplier at the lower temperature [-]
    Array<double, 1> NO3_DECAY_OPT_FRAC;    // rate multiplier at the optimum temperature [-]
    Array<double, 1> NO3_SEDIMENT_UPTAKE;   // nitrate uptake velocity of the sediment [m s-1]
    Array<double, 1> PBSI_DECAY_RATE;       // dissolution rate of particulate biogenic silica [s-1]
    Array<double, 1> PBSI_SETTLING;         // settling velocity of particulate silica [m s-1]
    Array<double, 1> FE_SETTLING;           // settling velocity of iron [m s-1]
    Array<double, 1> REAERATION_COEF_1;     // first coefficient of the reaeration equation [-]
    Array<double, 1> REAERATION_COEF_2;     // second coefficient of the reaeration equation [-]
    Array<double, 1> REAERATION_COEF_3;     // third coefficient of the reaeration equation [-]
    Array<double, 1> REAERATION_COEF_4;     // fourth coefficient of the reaeration equation [-]

    // ---- Run values (WB_COUNT) ----
    Array<double, 1> FLUX_SUM_TIME;        // time over which the kinetic-flux sums have accumulated since the last output [s]
    Array<double, 1> WB_MAX_DEVIATION;     // largest water-surface deviation among the active segments [m]
    Array<double, 1> VOLSR;                // spatial volume change of the water body [m3]
    Array<double, 1> VOLTR;                // temporal volume change of the water body [m3]
    Array<double, 1> WB_VOLUME_PCT_ERROR;  // percent error of the volume balance [%]
    Array<double, 1> ESR;                  // spatially integrated energy [m3 degC]
    Array<double, 1> ETR;                  // temporally integrated energy [m3 degC]

    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_water_body_values(const Dimensions& d);
};

}  // namespace kx
