// Constituent selection lists: the set-up phase that turns the constituent, inflow, derived and
// flux words into counted lists of numbers, so that every later loop runs over what is switched
// on only. Each branch and each tributary keeps its own inflow lists. Built only when
// constituents are computed; otherwise every count stays 0.
#pragma once

#include "state/model.hpp"

namespace kx {

void build_selection_lists(Model& m);

}  // namespace kx
