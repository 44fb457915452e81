// Model state: per-group coefficients of the water-quality kinetics, one entry per algal group
// (ALGAL_GROUP_COUNT), epiphyton group (EPIPHYTON_SLOT_COUNT, at least 1), BOD group
// (BOD_GROUP_COUNT), generic constituent (GENERIC_COUNT) and suspended-solids group
// (SOLIDS_GROUP_COUNT). Read from the constituent cards; rates and settling velocities are
// converted once at set-up from per day and m/day to per second and m/s; constant afterwards.
#pragma once

#include <cstdint>

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct GroupArrays {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_groups(const Dimensions& d);

    // Algal groups (ALGAL_GROUP_COUNT): temperature multipliers, a rising and a falling limb
    Array<double, 1> ALGAL_LOWER_TEMP;       // lower temperature of the rising limb [deg C]
    Array<double, 1> ALGAL_LOW_OPT_TEMP;     // upper temperature of the rising limb [deg C]
    Array<double, 1> ALGAL_HIGH_OPT_TEMP;    // lower temperature of the falling limb [deg C]
    Array<double, 1> ALGAL_UPPER_TEMP;       // upper temperature of the falling limb [deg C]
    Array<double, 1> ALGAL_LOWER_TEMP_FRAC;  // multiplier at the lower temperature [-]
    Array<double, 1> ALGAL_LOW_OPT_FRAC;     // multiplier at the low optimum [-]
    Array<double, 1> ALGAL_HIGH_OPT_FRAC;    // multiplier at the high optimum [-]
    Array<double, 1> ALGAL_UPPER_TEMP_FRAC;  // multiplier at the upper temperature [-]
    // Algal groups: rates, stoichiometry and limitation
    Array<double, 1> ALGAL_GROWTH_RATE;        // maximum growth rate [s-1 after conversion]
    Array<double, 1> ALGAL_RESP_RATE;          // maximum respiration rate [s-1 after conversion]
    Array<double, 1> ALGAL_EXCRETION_RATE;     // maximum excretion rate [s-1 after conversion]
    Array<double, 1> ALGAL_MORTALITY_RATE;     // maximum mortality rate [s-1 after conversion]
    Array<double, 1> ALGAL_SETTLING;           // settling velocity [m s-1 after conversion]
    Array<double, 1> ALGAL_LIGHT_SAT;          // saturating light intensity [W m-2]
    Array<double, 1> ALGAL_P_HALF_SAT;         // half-saturation of the phosphorus limitation on PO4 [g m-3]
    Array<double, 1> ALGAL_N_HALF_SAT;         // half-saturation of the nitrogen limitation on NH4 + NO3; 0 switches it off [g m-3]
    Array<double, 1> ALGAL_SI_HALF_SAT;        // half-saturation of the silica limitation; 0 switches it off [g m-3]
    Array<int, 1> ALGAL_NH4_PREF_FORMULA;      // formula (1 or 2) of the ammonium preference of nitrogen uptake
    Array<double, 1> ALGAL_NH4_PREF_HALF_SAT;  // half-saturation of preference formula 2 [g m-3]
    Array<double, 1> ALGAL_P_FRACTION;         // phosphorus content of the biomass [-]
    Array<double, 1> ALGAL_N_FRACTION;         // nitrogen content of the biomass [-]
    Array<double, 1> ALGAL_C_FRACTION;         // carbon content of the biomass [-]
    Array<double, 1> ALGAL_SI_FRACTION;        // silica content of the biomass [-]
    Array<double, 1> ALGAL_POM_FRACTION;       // share of mortality becoming POM; the rest becomes LDOM [-]
    Array<double, 1> ALGAL_RESP_O2_RATIO;      // oxygen consumed per unit of respiration [-]
    Array<double, 1> ALGAL_GROWTH_O2_RATIO;    // oxygen produced per unit of growth [-]
    Array<double, 1> ALGAL_EXTINCTION;         // light extinction per unit algal biomass [m-1 per g m-3]
    Array<double, 1> ALGAL_CHLA_RATIO;         // algal biomass per unit chlorophyll a [-]
    Array<double, 1> ZOO_ALGAL_PREFERENCE;     // zooplankton grazing preference for the group [-]
    Array<std::uint8_t, 1> ALGAL_LIMIT_OUTPUT; // the snapshot prints the group's limiting-factor table

    // Epiphyton groups (EPIPHYTON_SLOT_COUNT): temperature multipliers
    Array<double, 1> EPI_LOWER_TEMP;       // lower temperature of the rising limb [deg C]
    Array<double, 1> EPI_LOW_OPT_TEMP;     // upper temperature of the rising limb [deg C]
    Array<double, 1> EPI_HIGH_OPT_TEMP;    // lower temperature of the falling limb [deg C]
    Array<double, 1> EPI_UPPER_TEMP;       // upper temperature of the falling limb [deg C]
    Array<double, 1> EPI_LOWER_TEMP_FRAC;  // multiplier at the lower temperature [-]
    Array<double, 1> EPI_LOW_OPT_FRAC;     // multiplier at the low optimum [-]
    Array<double, 1> EPI_HIGH_OPT_FRAC;    // multiplier at the high optimum [-]
    Array<double, 1> EPI_UPPER_TEMP_FRAC;  // multiplier at the upper temperature [-]
    // Epiphyton groups: rates, stoichiometry and limitation
    Array<double, 1> EPI_GROWTH_RATE;        // maximum growth rate [s-1 after conversion]
    Array<double, 1> EPI_RESP_RATE;          // maximum respiration rate [s-1 after conversion]
    Array<double, 1> EPI_EXCRETION_RATE;     // maximum excretion rate [s-1 after conversion]
    Array<double, 1> EPI_MORTALITY_RATE;     // maximum mortality rate [s-1 after conversion]
    Array<double, 1> EPI_LOSS_RATE;          // fifth loss term of the biomass [s-1 after conversion]
    Array<double, 1> EPI_LIGHT_SAT;          // saturating light intensity [W m-2]
    Array<double, 1> EPI_P_HALF_SAT;         // half-saturation of the phosphorus limitation on PO4 [g m-3]
    Array<double, 1> EPI_N_HALF_SAT;         // half-saturation of the nitrogen limitation; 0 switches it off [g m-3]
    Array<double, 1> EPI_SI_HALF_SAT;        // half-saturation of the silica limitation; 0 switches it off [g m-3]
    Array<int, 1> EPI_NH4_PREF_FORMULA;      // formula (1 or 2) of the ammonium preference of nitrogen uptake
    Array<double, 1> EPI_NH4_PREF_HALF_SAT;  // half-saturation of preference formula 2 [g m-3]
    Array<double, 1> EPI_P_FRACTION;         // phosphorus content of the biomass [-]
    Array<double, 1> EPI_N_FRACTION;         // nitrogen content of the biomass [-]
    Array<double, 1> EPI_C_FRACTION;         // carbon content of the biomass [-]
    Array<double, 1> EPI_SI_FRACTION;        // silica content of the biomass [-]
    Array<double, 1> EPI_POM_FRACTION;       // share of mortality becoming POM; the rest becomes LDOM [-]
    Array<double, 1> EPI_RESP_O2_RATIO;      // oxygen consumed per unit of respiration [-]
    Array<double, 1> EPI_GROWTH_O2_RATIO;    // oxygen produced per unit of growth [-]
    Array<double, 1> EPI_BIOMASS_HALF_SAT;   // areal biomass at which crowding halves growth [g m-2]
    Array<double, 1> EPI_CARD_REAL5;         // fifth value of the epiphyton composition card, kept as read; unused [-]
    Array<Text<10>, 1> TIME_SERIES_EPI_TEXT; // biomass at the current time-series segment as "(E10.3)" text

    // BOD groups (BOD_GROUP_COUNT)
    Array<double, 1> CBOD_DECAY_RATE;  // first-order decay rate at 20 deg C [s-1 after conversion]
    Array<double, 1> CBOD_TEMP_COEFF;  // temperature coefficient: rate x coeff^(T - 20) [-]
    Array<double, 1> CBOD_O2_FACTOR;   // oxygen consumed per unit of BOD decayed [-]
    Array<double, 1> CBOD_P_RATIO;     // phosphorus released per unit of BOD decayed [-]
    Array<double, 1> CBOD_N_RATIO;     // nitrogen released per unit of BOD decayed [-]
    Array<double, 1> CBOD_C_RATIO;     // carbon released per unit of BOD decayed [-]

    // Generic constituents (GENERIC_COUNT)
    Array<double, 1> GENERIC_ZERO_ORDER_RATE;   // zero-order decay rate [g m-3 s-1 after conversion]
    Array<double, 1> GENERIC_FIRST_ORDER_RATE;  // first-order decay rate [s-1 after conversion]
    Array<double, 1> GENERIC_TEMP_COEFF;        // temperature coefficient of the first-order rate: coeff^(T - 20) [-]
    Array<double, 1> GENERIC_SETTLING;          // settling velocity [m s-1 after conversion]

    // Suspended-solids groups (SOLIDS_GROUP_COUNT)
    Array<double, 1> SOLIDS_SETTLING;  // settling velocity [m s-1 after conversion]
};

}  // namespace kx
