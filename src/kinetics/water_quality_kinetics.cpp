/*
 * Sizes the component's work arrays from the model's layer, segment and group counts, which must
 * be set beforehand, and resets the clearing flags and the nitrogen preferences.
 */
#include "kinetics/water_quality_kinetics.hpp"

#include "state/model.hpp"

namespace kx {

void WaterQualityKinetics::allocate(const Model& m) {
    const int L = m.LAYER_COUNT;
    const int S = m.SEGMENT_COUNT;
    const int A = m.ALGAL_GROUP_COUNT;
    const int E = m.EPIPHYTON_GROUP_COUNT;
    OM_DECAY_TEMP_MULT.allocate(L, S);
    SEDIMENT_TEMP_MULT.allocate(L, S);
    NH4_DECAY_TEMP_MULT.allocate(L, S);
    NO3_DECAY_TEMP_MULT.allocate(L, S);
    DOM_SUM.allocate(L, S);
    POM_SUM.allocate(L, S);
    CBOD_P_RELEASE.allocate(L, S);
    CBOD_N_RELEASE.allocate(L, S);
    CBOD_C_RELEASE.allocate(L, S);
    ALGAL_TEMP_MULT.allocate(L, S, A);
    ALGAL_RISE_FACTOR.allocate(L, S, A);
    ALGAL_FALL_FACTOR.allocate(L, S, A);
    EPI_TEMP_MULT.allocate(L, S, E);
    EPI_RISE_FACTOR.allocate(L, S, E);
    EPI_FALL_FACTOR.allocate(L, S, E);
    ZOO_TEMP_MULT.allocate(L, S);
    ZOO_RISE_FACTOR.allocate(L, S);
    ZOO_FALL_FACTOR.allocate(L, S);
    ZOO_FOOD.allocate(L, S);
    // Eight sums and the column of zeros make 9 columns.
    DERIVED_COLUMN.allocate(L, DERIVED_SCRATCH_SUMS + 1);
    COLUMN_SCRATCH.allocate(L, 6);
    CLEARED_TOP.allocate(CLEARING_ENTRY_COUNT, S);
    CLEARED_BOTTOM.allocate(CLEARING_ENTRY_COUNT, S);
    // Reset along with the arrays, so that a repeated call keeps no flag from an earlier run.
    DERIVED_PLANE_CLEARED.fill(false);
    NH4_PREFERENCE = 0.0;
    NO3_PREFERENCE = 0.0;
}

}  // namespace kx
