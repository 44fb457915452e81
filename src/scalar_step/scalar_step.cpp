#include "scalar_step/scalar_step.hpp"

#include "forcing/surface_heat_exchange.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "scalar_step/constituent_step.hpp"
#include "scalar_step/ice_cover.hpp"
#include "scalar_step/kinetics_dispatch.hpp"
#include "scalar_step/surface_heat.hpp"
#include "scalar_step/temperature_step.hpp"
#include "state/model.hpp"
#include "structures/water_body_coupling.hpp"
#include "transport/transport_solver.hpp"

namespace kx {

void scalar_step(Model& m, SurfaceHeatExchange& heat, TransportSolver& transport,
                 WaterQualityKinetics& kinetics, WaterBodyCoupling& coupling) {
    layer_depths(m);

    // Heat sources of every branch first: a head term may write into a cell of another branch or
    // water body, so no branch is transported before every branch has its sources.
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        m.CURRENT_WB = JW;
        m.CURRENT_SURFACE_LAYER = m.KT(JW);
        water_body_radiation(m, heat);
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            select_scalar_branch(m, JW, JB);
            surface_heat_exchange(m, heat);
            ice_cover(m, heat);
            select_scalar_branch(m, JW, JB);
            temperature_sources(m, coupling);
        }
    }
    temperature_transport(m, transport);
    // Supercooled water under the ice freezes onto it.
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) freeze_under_ice(m, JW, JB);
    }

    if (!m.CONSTITUENTS_ON) return;

    // The kinetics see the new temperature; each branch's sources follow its own dispatch.
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            select_scalar_branch(m, JW, JB);
            kinetics_dispatch(m, kinetics);
            select_scalar_branch(m, JW, JB);
            constituent_sources(m, coupling);
        }
    }

    // Kinetic flux sums of every water body with FLUX_SUMS_ON.
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        if (!m.FLUX_SUMS_ON(JW)) continue;
        m.CURRENT_WB = JW;
        m.CURRENT_SURFACE_LAYER = m.KT(JW);
        kinetics.accumulate_kinetic_fluxes(m);
    }

    constituent_transport(m, transport);

    // Derived constituents: computed for output, never transported; only the planes an output
    // reads.
    if (m.DERIVED_CALC_ON) kinetics.derived_constituents(m, DerivedSelection::printed(m));
}

}  // namespace kx
