// Kinetic source and sink terms of the organic-matter pools (labile and refractory, dissolved and
// particulate), the algal groups, the zooplankton and the CBOD groups: members of
// WaterQualityKinetics (water_quality_kinetics.hpp), defined in organic_matter_kinetics.cpp. They
// combine the decay fluxes and process rates that kinetic_rates and epiphyton_kinetics store; the
// caller has run kinetic_rates for the branch on the same kinetics-update step.
#pragma once

#include "kinetics/water_quality_kinetics.hpp"
