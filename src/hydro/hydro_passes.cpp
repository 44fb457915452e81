// The two hydrodynamic passes over every water body and branch.
#include "hydro/hydro_passes.hpp"

#include "hydro/density_pressure_wind.hpp"
#include "hydro/head_boundaries.hpp"
#include "hydro/momentum.hpp"
#include "hydro/velocities.hpp"
#include "hydro/water_surface.hpp"

namespace kx {

namespace {

// Runs `stages` on every branch of every water body with the current indices set.
template <typename Stages>
void for_every_branch(Model& m, Stages&& stages) {
    // The loop counters are fields of the model, so the stages find their branch there and must
    // leave both counters unchanged, or branches would be skipped or repeated.
    for (m.CURRENT_WB = 1; m.CURRENT_WB <= m.WB_COUNT; ++m.CURRENT_WB) {
        const int JW = m.CURRENT_WB;
        m.CURRENT_SURFACE_LAYER = m.KT(JW);
        for (m.CURRENT_BRANCH = m.WB_FIRST_BRANCH(JW); m.CURRENT_BRANCH <= m.WB_LAST_BRANCH(JW);
             ++m.CURRENT_BRANCH) {
            m.CURRENT_FIRST_SEGMENT = m.BRANCH_UP_SEGMENT(m.CURRENT_BRANCH);
            m.CURRENT_LAST_SEGMENT = m.BRANCH_DOWN_SEGMENT(m.CURRENT_BRANCH);
            stages();
        }
    }
}

}  // namespace

void hydrodynamic_pass_one(Model& m, WaterBodyCoupling& coupling,
                           const Array<EddyViscosityFormulation, 1>& formulation) {
    for_every_branch(m, [&] {
        // The order matters: the viscosity stage reads the densities of the boundary columns at
        // both branch ends, which must be filled by then.
        head_boundaries(m, coupling);
        densities_pressure_wind(m, coupling);
        vertical_eddy_viscosity(m, formulation(m.CURRENT_WB));
        momentum_terms(m);
    });
}

Array<EddyViscosityFormulation, 1> eddy_viscosity_formulations(const Model& m) {
    Array<EddyViscosityFormulation, 1> f(m.WB_COUNT);
    // Entry JW belongs to water body JW, counted from 1, which is how pass one looks it up by
    // CURRENT_WB.
    for (int JW = 1; JW <= m.WB_COUNT; ++JW)
        f(JW) = eddy_viscosity_formulation(m.EDDY_VISCOSITY_WORD(JW));
    return f;
}

void hydrodynamic_pass_two(Model& m, UnitTable& units, WaterBodyCoupling& coupling) {
    for_every_branch(m, [&] {
        water_surface_equation(m, units);
        horizontal_vertical_velocities(m, coupling);
    });
    // The loop leaves CURRENT_WB one past the last water body, for example 4 when WB_COUNT is 3;
    // this makes it a valid index again.
    m.CURRENT_WB = 1;
}

}  // namespace kx
