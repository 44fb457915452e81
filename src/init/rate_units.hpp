// Rate units and branch angles: the set-up phase that follows the option switches. It labels the
// kinetic fluxes, converts every rate and velocity coefficient of the kinetics once from per day
// to per second (only when constituents are computed; a restarted run reads the cards again and
// converts the values read, never twice), and turns each branch slope into an angle with its sine
// and cosine.
#pragma once

#include "state/model.hpp"

namespace kx {

// The whole phase: flux labels, rate conversion, branch angles.
void convert_rates_and_angles(Model& m);

// Every listed rate and velocity, and the sediment oxygen demand scaled by its water body's
// factor, multiplied by PER_DAY_TO_PER_SECOND. Does nothing when constituents are off.
void convert_rate_units(Model& m);

// BRANCH_ANGLE := atan(BRANCH_SLOPE), with its sine and cosine, for every branch.
void set_branch_angles(Model& m);

}  // namespace kx
