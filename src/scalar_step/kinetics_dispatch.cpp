#include "scalar_step/kinetics_dispatch.hpp"

#include <cmath>

#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

constexpr double PRESSURE_LAPSE = 2.257336343115124e-05;  // 1 / 44300 [m-1]
constexpr double PRESSURE_EXPONENT = 5.25;                // [-]

}  // namespace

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
    if (JC >= GENERIC_FIRST_INDEX && JC <= m.GENERIC_LAST_INDEX) return {M::Generic, JC - 1};
    if (JC >= m.SOLIDS_FIRST_INDEX && JC <= m.SOLIDS_LAST_INDEX)
        return {M::SuspendedSolids, JC - m.SOLIDS_FIRST_INDEX + 1};
    if (JC >= m.ALGAE_FIRST_INDEX && JC <= m.ALGAE_LAST_INDEX)
        return {M::Algae, JC - m.ALGAE_FIRST_INDEX + 1};
    if (JC >= m.BOD_FIRST_INDEX && JC <= m.BOD_LAST_INDEX)
        return {M::Cbod, JC - m.BOD_FIRST_INDEX + 1};
    if (JC == m.ZOOPLANKTON_INDEX) return {M::Zooplankton, 0};
    return {};
}

double branch_altitude_pressure_ratio(const Model& m, int JW, int JB) {
    const int KT = m.KT(JW);
    const int Im = (m.BRANCH_UP_SEGMENT(JB) + m.BRANCH_DOWN_SEGMENT(JB)) / 2;
    const double E = m.LAYER_TOP_ELEVATION(KT, Im) - m.Z(Im) * m.BRANCH_SLOPE_COSINE(JB);  // [m]
    return std::pow(1.0 - PRESSURE_LAPSE * E, PRESSURE_EXPONENT);
}

// The kinetics component has its storage only so far: every call to one of its per-step entries
// is named below at its place in the order and is made once the entry exists.
void kinetics_dispatch(Model& m, [[maybe_unused]] WaterQualityKinetics& kinetics) {
    const int JB = m.CURRENT_BRANCH;

    // Every step: epiphyton_kinetics(g) for every group g with EPIPHYTON_CALC_ON(CURRENT_WB, g),
    // then sediment_kinetics when SEDIMENT_CALC_ON(CURRENT_WB).

    if (!m.KINETICS_UPDATE_STEP) return;

    m.ALTITUDE_PRESSURE_RATIO = branch_altitude_pressure_ratio(m, m.CURRENT_WB, JB);

    // With KINETIC_RATES_ON: temperature_rate_multipliers, then kinetic_rates.

    // The member routine of every active constituent, in list order; each case names the entry
    // it calls once the kinetics have it.
    for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
        const int JC = m.ACTIVE_CONST_LIST(j);
        m.CURRENT_CONSTITUENT = JC;
        const KineticsCall call = kinetics_member(m, JC);
        switch (call.member) {
            case KineticsMember::None:
                break;
            case KineticsMember::Phosphate:
                break;  // phosphate_kinetics
            case KineticsMember::Ammonium:
                break;  // ammonium_kinetics
            case KineticsMember::Nitrate:
                break;  // nitrate_kinetics
            case KineticsMember::DissolvedSilica:
                break;  // dissolved_silica_kinetics
            case KineticsMember::ParticulateSilica:
                break;  // particulate_silica_kinetics
            case KineticsMember::Iron:
                break;  // iron_kinetics
            case KineticsMember::LabileDom:
                break;  // labile_dom_kinetics
            case KineticsMember::RefractoryDom:
                break;  // refractory_dom_kinetics
            case KineticsMember::LabilePom:
                break;  // labile_pom_kinetics
            case KineticsMember::RefractoryPom:
                break;  // refractory_pom_kinetics
            case KineticsMember::DissolvedOxygen:
                break;  // dissolved_oxygen_kinetics
            case KineticsMember::Generic:
                break;  // generic_constituent_kinetics(call.group)
            case KineticsMember::SuspendedSolids:
                break;  // suspended_solids_kinetics(call.group)
            case KineticsMember::Algae:
                break;  // algae_kinetics(call.group)
            case KineticsMember::Cbod:
                break;  // cbod_kinetics(call.group)
            case KineticsMember::Zooplankton:
                break;  // zooplankton_kinetics
        }
    }

    // With PH_CALC_ON(CURRENT_WB): inorganic_carbon_kinetics, then ph_carbonate_equilibrium.
}

}  // namespace kx
