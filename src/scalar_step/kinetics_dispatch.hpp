// Kinetics dispatch: which water-quality kinetics routine runs, for which branch, on which step
// and in which order. Epiphyton and sediment advance every step; the temperature multipliers,
// the process rates and the rate plane of every active constituent (CONSTITUENT_KIN_RATE) are
// recomputed only on kinetics-update steps and otherwise keep their last values, which the
// constituent transport applies on every step.
//
// Part of the scalar step: runs per water body and branch after the temperature transport, each
// branch's dispatch followed at once by that branch's constituent sources.
#pragma once

namespace kx {

struct Model;
class WaterQualityKinetics;

// The member routine of the kinetics that writes the rate plane of one constituent position.
enum class KineticsMember {
    None,  // dissolved solids, total inorganic carbon and alkalinity have no member routine
    Phosphate,
    Ammonium,
    Nitrate,
    DissolvedSilica,
    ParticulateSilica,
    Iron,
    LabileDom,
    RefractoryDom,
    LabilePom,
    RefractoryPom,
    DissolvedOxygen,
    Generic,          // generic_constituent_kinetics(group)
    SuspendedSolids,  // suspended_solids_kinetics(group)
    Algae,            // algae_kinetics(group)
    Cbod,             // cbod_kinetics(group)
    Zooplankton,
};

// A member routine and its argument: the group number counted from 1 within its kind (0 for the
// routines without an argument).
struct KineticsCall {
    KineticsMember member = KineticsMember::None;
    int group = 0;
};

// The member routine of constituent position JC, from the constituent layout.
KineticsCall kinetics_member(const Model& m, int JC);

// The dispatch for the current branch (CURRENT_WB, CURRENT_BRANCH with its first and last
// segment and CURRENT_SURFACE_LAYER set). On kinetics-update steps sets ALTITUDE_PRESSURE_RATIO
// for the branch and walks ACTIVE_CONST_LIST in order, setting CURRENT_CONSTITUENT before each
// member routine.
void kinetics_dispatch(Model& m, WaterQualityKinetics& kinetics);

}  // namespace kx
