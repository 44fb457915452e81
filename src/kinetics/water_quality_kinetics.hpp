// Water-quality kinetics: turns the state of every cell into the kinetic source and sink rate of
// each transported constituent and into the kinetic fluxes. This header holds the component's
// own arrays and its allocation entry, called once at start-up after the transport solver's; the
// per-step entries are added with the kinetics themselves.
#pragma once

#include "common/array.hpp"

namespace kx {

struct Model;

class WaterQualityKinetics {
public:
    // Sizes every array of the component from the model's dimension counts and zeroes it.
    void allocate(const Model& m);

    // Per cell (layer x segment)
    Array<double, 2> OM_DECAY_TEMP_MULT;   // temperature multiplier of organic-matter decay [-]
    Array<double, 2> SEDIMENT_TEMP_MULT;   // temperature multiplier of sediment decay and SOD [-]
    Array<double, 2> NH4_DECAY_TEMP_MULT;  // temperature multiplier of nitrification [-]
    Array<double, 2> NO3_DECAY_TEMP_MULT;  // temperature multiplier of denitrification [-]
    Array<double, 2> DOM_SUM;              // LDOM + RDOM [g m-3]
    Array<double, 2> POM_SUM;              // LPOM + RPOM [g m-3]
    Array<double, 2> CBOD_P_RELEASE;       // phosphorus released by CBOD decay [g m-3 s-1]
    Array<double, 2> CBOD_N_RELEASE;       // nitrogen released by CBOD decay [g m-3 s-1]
    Array<double, 2> CBOD_C_RELEASE;       // carbon released by CBOD decay [g m-3 s-1]
    // Per cell and algal group
    Array<double, 3> ALGAL_TEMP_MULT;    // algal temperature multiplier (rising x falling) [-]
    Array<double, 3> ALGAL_RISE_FACTOR;  // algal rising-limb factor [-]
    Array<double, 3> ALGAL_FALL_FACTOR;  // algal falling-limb factor [-]
    // Per cell and epiphyton group
    Array<double, 3> EPI_TEMP_MULT;    // epiphyton temperature multiplier [-]
    Array<double, 3> EPI_RISE_FACTOR;  // epiphyton rising-limb factor [-]
    Array<double, 3> EPI_FALL_FACTOR;  // epiphyton falling-limb factor [-]
    // Per cell, zooplankton
    Array<double, 2> ZOO_TEMP_MULT;    // zooplankton temperature multiplier [-]
    Array<double, 2> ZOO_RISE_FACTOR;  // zooplankton rising-limb factor [-]
    Array<double, 2> ZOO_FALL_FACTOR;  // zooplankton falling-limb factor [-]
    Array<double, 2> ZOO_FOOD;         // food available to zooplankton [g m-3]

    // Saved between calls of the ammonium and nitrate terms
    double NH4_PREFERENCE = 0.0;  // ammonium preference factor of algal nitrogen uptake [-]
    double NO3_PREFERENCE = 0.0;  // nitrate preference factor [-]
};

}  // namespace kx
