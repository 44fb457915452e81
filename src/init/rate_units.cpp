// Rate units and branch angles.
#include "init/rate_units.hpp"

#include <cmath>

#include "init/flux_labels.hpp"

namespace kx {

namespace {

// A product with the stored constant, not a division by 86400: the per-second values are the
// ones every run of the model has used.
void per_day_to_per_second(Array<double, 1>& rates) {
    for (double& r : rates) r *= PER_DAY_TO_PER_SECOND;
}
void per_day_to_per_second(double& rate) {
    rate *= PER_DAY_TO_PER_SECOND;
}

}  // namespace

void convert_rate_units(Model& m) {
    if (!m.CONSTITUENTS_ON) return;
    // Algal groups
    per_day_to_per_second(m.ALGAL_EXCRETION_RATE);
    per_day_to_per_second(m.ALGAL_MORTALITY_RATE);
    per_day_to_per_second(m.ALGAL_RESP_RATE);
    per_day_to_per_second(m.ALGAL_GROWTH_RATE);
    per_day_to_per_second(m.ALGAL_SETTLING);
    // Epiphyton groups
    per_day_to_per_second(m.EPI_EXCRETION_RATE);
    per_day_to_per_second(m.EPI_MORTALITY_RATE);
    per_day_to_per_second(m.EPI_RESP_RATE);
    per_day_to_per_second(m.EPI_GROWTH_RATE);
    per_day_to_per_second(m.EPI_LOSS_RATE);
    // Zooplankton
    per_day_to_per_second(m.ZOO_MAX_GRAZING_RATE);
    per_day_to_per_second(m.ZOO_MORTALITY_RATE);
    per_day_to_per_second(m.ZOO_RESPIRATION_RATE);
    per_day_to_per_second(m.ZOO_SETTLING_VELOCITY);
    // Generic constituents and suspended solids
    per_day_to_per_second(m.GENERIC_SETTLING);
    per_day_to_per_second(m.GENERIC_ZERO_ORDER_RATE);
    per_day_to_per_second(m.GENERIC_FIRST_ORDER_RATE);
    per_day_to_per_second(m.SOLIDS_SETTLING);
    // Per water body
    per_day_to_per_second(m.FE_SETTLING);
    per_day_to_per_second(m.PBSI_SETTLING);
    per_day_to_per_second(m.POM_SETTLING);
    per_day_to_per_second(m.SEDIMENT_DECAY_RATE);
    per_day_to_per_second(m.NH4_DECAY_RATE);
    per_day_to_per_second(m.NO3_DECAY_RATE);
    per_day_to_per_second(m.NO3_SEDIMENT_UPTAKE);
    per_day_to_per_second(m.PBSI_DECAY_RATE);
    per_day_to_per_second(m.LDOM_TO_RDOM_RATE);
    per_day_to_per_second(m.LPOM_TO_RPOM_RATE);
    per_day_to_per_second(m.LDOM_DECAY_RATE);
    per_day_to_per_second(m.LPOM_DECAY_RATE);
    per_day_to_per_second(m.RDOM_DECAY_RATE);
    per_day_to_per_second(m.RPOM_DECAY_RATE);
    // BOD groups
    per_day_to_per_second(m.CBOD_DECAY_RATE);

    // Sediment oxygen demand, g m-2 day-1 to g m-2 s-1, scaled by the water body's factor over
    // all its segments, both boundary segments included.
    for (int wb = 1; wb <= m.WB_COUNT; ++wb) {
        const int first = m.BRANCH_INPUT_UP_SEGMENT(m.WB_FIRST_BRANCH(wb)) - 1;
        const int last = m.BRANCH_DOWN_SEGMENT(m.WB_LAST_BRANCH(wb)) + 1;
        for (int i = first; i <= last; ++i)
            m.SEDIMENT_OXYGEN_DEMAND(i) =
                m.SEDIMENT_OXYGEN_DEMAND(i) * m.SOD_FACTOR(wb) * PER_DAY_TO_PER_SECOND;
    }
}

void set_branch_angles(Model& m) {
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) m.BRANCH_ANGLE(jb) = std::atan(m.BRANCH_SLOPE(jb));
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb)
        m.BRANCH_SLOPE_SINE(jb) = std::sin(m.BRANCH_ANGLE(jb));
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb)
        m.BRANCH_SLOPE_COSINE(jb) = std::cos(m.BRANCH_ANGLE(jb));
}

void convert_rates_and_angles(Model& m) {
    set_kinetic_flux_labels(m);
    convert_rate_units(m);
    set_branch_angles(m);
}

}  // namespace kx
