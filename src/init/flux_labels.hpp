// Kinetic flux labels: the 79 column heads of the kinetic-flux output, one per flux of the
// kinetics, set once at start-up. Several keep the irregular spacing and spelling that every
// flux file of the model has always carried, so that files stay comparable.
#pragma once

#include <array>
#include <string_view>

#include "state/model.hpp"

namespace kx {

// The label texts, flux 1 first, without their blank padding.
const std::array<std::string_view, FLUX_COUNT>& kinetic_flux_label_texts();

// KINETIC_FLUX_LABEL(f) := text f, blank-padded to 45 characters.
void set_kinetic_flux_labels(Model& m);

}  // namespace kx
