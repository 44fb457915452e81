/*
 * Maps a constituent position to the kinetics routine responsible for it, then runs those routines
 * for the branch currently selected in the model. The lookup is a pure function of the layout
 * indices held in the model. The dispatch feeds it each entry of the active list and switches on
 * the result, passing the group number on to the routines that take one. Work is split by a flag
 * into a part done on each call and a part done on update steps, and results pass between the
 * routines through the shared model.
 */
#include "scalar_step/kinetics_dispatch.hpp"

#include "kinetics/rate_multipliers.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx {

// Tests run from top to bottom and the first match wins, so a single index takes precedence over a
// range containing it. Ranges include both ends, and one whose last index lies below its first
// matches nothing. A position that matches no test yields None with group 0.
KineticsCall kinetics_member(const Model& m, int JC) {
    using M = KineticsMember;
    if (JC == m.PO4_INDEX) return {M::Phosphate, 0};
    if (JC == m.NH4_INDEX) return {M::Ammonium, 0};
    if (JC == m.NO3_INDEX) return {M::Nitrate, 0};
    if (JC == m.DSI_INDEX) return {M::DissolvedSilica, 0};
    if (JC == m.PBSI_INDEX) return {M::ParticulateSilica, 0};
    if (JC == m.FE_INDEX) return {M::Iron, 0};
    if (JC == m.LDOM_INDEX) return {M::LabileDom, 0};
    if (JC == m.RDOM_INDEX) return {M::RefractoryDom, 0};
    if (JC == m.LPOM_INDEX) return {M::LabilePom, 0};
    if (JC == m.RPOM_INDEX) return {M::RefractoryPom, 0};
    if (JC == m.DO_INDEX) return {M::DissolvedOxygen, 0};
    // The offset is a literal 1, not GENERIC_FIRST_INDEX, so position 2 gives group 1 and the
    // count starts at 1 only while that constant is 2.
    if (JC >= GENERIC_FIRST_INDEX && JC <= m.GENERIC_LAST_INDEX) return {M::Generic, JC - 1};
    if (JC >= m.SOLIDS_FIRST_INDEX && JC <= m.SOLIDS_LAST_INDEX)
        return {M::SuspendedSolids, JC - m.SOLIDS_FIRST_INDEX + 1};
    // With ALGAE_FIRST_INDEX 10, position 12 gives group 12 - 10 + 1 = 3.
    if (JC >= m.ALGAE_FIRST_INDEX && JC <= m.ALGAE_LAST_INDEX)
        return {M::Algae, JC - m.ALGAE_FIRST_INDEX + 1};
    if (JC >= m.BOD_FIRST_INDEX && JC <= m.BOD_LAST_INDEX)
        return {M::Cbod, JC - m.BOD_FIRST_INDEX + 1};
    if (JC == m.ZOOPLANKTON_INDEX) return {M::Zooplankton, 0};
    return {};
}

void kinetics_dispatch(Model& m, WaterQualityKinetics& kinetics) {
    const int JW = m.CURRENT_WB;
    const int JB = m.CURRENT_BRANCH;

    // Every step: the epiphyton groups of the water body, then the sediment compartment.
    for (int g = 1; g <= m.EPIPHYTON_GROUP_COUNT; ++g)
        if (m.EPIPHYTON_CALC_ON(JW, g)) kinetics.epiphyton_kinetics(m, g);
    if (m.SEDIMENT_CALC_ON(JW)) kinetics.sediment_kinetics(m);

    // Leaving here also skips the carbonate system at the end.
    if (!m.KINETICS_UPDATE_STEP) return;

    m.ALTITUDE_PRESSURE_RATIO = branch_altitude_pressure_ratio(m, JW, JB);

    // With the flag off, the member routines and the carbonate system below still run.
    if (m.KINETIC_RATES_ON) {
        kinetics.temperature_rate_multipliers(m);
        kinetics.kinetic_rates(m);
    }

    // The member routine of every active constituent, in list order.
    for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
        const int JC = m.ACTIVE_CONST_LIST(j);
        m.CURRENT_CONSTITUENT = JC;
        const KineticsCall call = kinetics_member(m, JC);
        switch (call.member) {
            // Total inorganic carbon lands here and gets its rate after the loop instead.
            case KineticsMember::None:
                break;
            case KineticsMember::Phosphate:
                kinetics.phosphate_kinetics(m);
                break;
            case KineticsMember::Ammonium:
                kinetics.ammonium_kinetics(m);
                break;
            case KineticsMember::Nitrate:
                kinetics.nitrate_kinetics(m);
                break;
            case KineticsMember::DissolvedSilica:
                kinetics.dissolved_silica_kinetics(m);
                break;
            case KineticsMember::ParticulateSilica:
                kinetics.particulate_silica_kinetics(m);
                break;
            case KineticsMember::Iron:
                kinetics.iron_kinetics(m);
                break;
            case KineticsMember::LabileDom:
                kinetics.labile_dom_kinetics(m);
                break;
            case KineticsMember::RefractoryDom:
                kinetics.refractory_dom_kinetics(m);
                break;
            case KineticsMember::LabilePom:
                kinetics.labile_pom_kinetics(m);
                break;
            case KineticsMember::RefractoryPom:
                kinetics.refractory_pom_kinetics(m);
                break;
            case KineticsMember::DissolvedOxygen:
                kinetics.dissolved_oxygen_kinetics(m);
                break;
            case KineticsMember::Generic:
                kinetics.generic_constituent_kinetics(m, call.group);
                break;
            case KineticsMember::SuspendedSolids:
                kinetics.suspended_solids_kinetics(m, call.group);
                break;
            case KineticsMember::Algae:
                kinetics.algae_kinetics(m, call.group);
                break;
            case KineticsMember::Cbod:
                kinetics.cbod_kinetics(m, call.group);
                break;
            case KineticsMember::Zooplankton:
                kinetics.zooplankton_kinetics(m);
                break;
        }
    }

    // The carbonate system last: the rate of total inorganic carbon, then pH and its species.
    if (m.PH_CALC_ON(JW)) {
        // Depends on the water body's switch alone, not on the active list.
        kinetics.inorganic_carbon_kinetics(m);
        kinetics.ph_carbonate_equilibrium(m);
    }
}

}  // namespace kx
