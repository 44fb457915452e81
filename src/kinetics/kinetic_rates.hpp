// Process rates of the water-quality kinetics: the oxygen switches, the decay fluxes, the spread
// of the sediment oxygen demand, settling of solids and sorbing particles, and the process rates
// of zooplankton and algae that the per-constituent kinetics then combine. The entry is
// WaterQualityKinetics::kinetic_rates; this header holds the small rules it shares.
#pragma once

#include "common/array.hpp"

namespace kx {

struct Model;

// On-off factor of the kinetics: 1 when x >= 0 (also for -0 and NaN), 0 when x < 0.
inline double on_off_switch(double x) { return x < 0.0 ? 0.0 : 1.0; }

// Net settling gain [g m-3 s-1] of concentration c in cell (K, I) of water body JW for settling
// velocity w [m s-1] (w < 0 rises), with KT the surface layer and KTI the segment's surface layer.
// Sinking: the surface cell only loses, a deeper cell gains from the cell above and loses to the
// one below; what leaves the bottom layer leaves the water column. Rising: the surface cell only
// gains from the cell below; a deeper cell gains from below and loses upwards.
double net_settling_or_rising(const Model& m, const View<double, 2>& c, double w, int K, int I, int KT, int KTI, int JW);

}  // namespace kx
