// Vertical eddy viscosity: the third stage of hydrodynamic pass one for one branch. For every face
// between two columns of the branch and every layer interface above the shallower column's
// bottom it computes the vertical eddy viscosity (read by the momentum and velocity solution) and
// the vertical eddy diffusivity (read by the implicit vertical step of the transport), by the
// formulation that the water body's eddy-viscosity word selects. All formulations share the
// damping by the Richardson number and the floors; they differ in the undamped viscosity. The
// stage ends with the adjustments of the diffusivity: averaging with the interface below,
// extension below shallower neighbours, the copy for the downstream boundary column, the capped
// copy for the transport, and convective mixing where the density profile is unstable.
#pragma once

#include <cstdint>

#include "common/text.hpp"
#include "state/model.hpp"

namespace kx {

// The undamped-viscosity formulations, one per eddy-viscosity word.
enum class EddyViscosityFormulation : std::uint8_t {
    NIKURADSE,  // "    NICK": mixing length of Nikuradse times the shear
    PARABOLIC,  // "   PARAB": parabolic profile of the shear velocity over the depth
    RNG,        // "     RNG": renormalisation-group form from the molecular viscosity
    KXN,        // "     KXN": Nikuradse mixing length with the lateral shear of wind and inflows
    DEFAULT     // any other word: the thickest layer as mixing length, with the lateral shear
};

// The formulation that an eddy-viscosity word selects; the word is compared as a whole
// 8-character field, and any word that is none of the four names selects the default. Meant for
// set-up: the time step passes the result, never the word.
EddyViscosityFormulation eddy_viscosity_formulation(const Text<8>& word);

// Works on the current branch: CURRENT_WB, CURRENT_BRANCH, CURRENT_SURFACE_LAYER (KT of the water
// body), CURRENT_FIRST_SEGMENT and CURRENT_LAST_SEGMENT set by the caller; `formulation` is that
// of the water body's EDDY_VISCOSITY_WORD. Faces run from the upstream boundary column to the
// last segment; a face whose column has a single active layer keeps its values. Writes
// VERTICAL_SHEAR_SQ, VERTICAL_VISCOSITY, VERT_DIFFUSIVITY and VERT_DIFFUSIVITY_CAPPED; reads
// the densities and wind stress of the stage before and the viscosity of the previous step.
void vertical_eddy_viscosity(Model& m, EddyViscosityFormulation formulation);

}  // namespace kx
