// The kinetic fluxes that the kinetics entries write, by their number in the flux list (the plane
// of KINETIC_FLUX and the column of the kinetic-flux output), and the clearing of flux planes.
#pragma once

#include "kinetics/kinetic_planes.hpp"
#include "state/model.hpp"

namespace kx {

// These numbers index the planes of KINETIC_FLUX and its sums, so renumbering one moves its data
// to another plane and changes what a selected flux number means. In the surface cell this inflow
// is 0, as nothing settles in from above.
inline constexpr int TISS_SETTLING_IN = 1;
inline constexpr int TISS_SETTLING_OUT = 2;
inline constexpr int PO4_ALGAL_RESPIRATION = 3;
inline constexpr int PO4_ALGAL_GROWTH = 4;
inline constexpr int PO4_ALGAL_NET = 5;
inline constexpr int PO4_EPI_RESPIRATION = 6;
inline constexpr int PO4_EPI_GROWTH = 7;
inline constexpr int PO4_EPI_NET = 8;
inline constexpr int PO4_POM_DECAY = 9;
inline constexpr int PO4_DOM_DECAY = 10;
inline constexpr int PO4_OM_DECAY = 11;
inline constexpr int PO4_SEDIMENT_DECAY = 12;
inline constexpr int PO4_SOD_RELEASE_FLUX = 13;
inline constexpr int PO4_NET_SETTLING = 14;
inline constexpr int PO4_ZOO_RESPIRATION = 15;
// Nonzero only where the oxic switch is on; denitrification uses the anoxic switch instead.
inline constexpr int NH4_NITRIFICATION = 16;
inline constexpr int NH4_ALGAL_RESPIRATION = 17;
inline constexpr int NH4_ALGAL_GROWTH = 18;
inline constexpr int NH4_ALGAL_NET = 19;
inline constexpr int NH4_EPI_RESPIRATION = 20;
inline constexpr int NH4_EPI_GROWTH = 21;
inline constexpr int NH4_EPI_NET = 22;
inline constexpr int NH4_POM_DECAY = 23;
inline constexpr int NH4_DOM_DECAY = 24;
inline constexpr int NH4_OM_DECAY = 25;
inline constexpr int NH4_SEDIMENT_DECAY = 26;
inline constexpr int NH4_SOD_RELEASE_FLUX = 27;
inline constexpr int NH4_ZOO_RESPIRATION = 28;
inline constexpr int NO3_DENITRIFICATION = 29;
inline constexpr int NO3_ALGAL_GROWTH = 30;
inline constexpr int NO3_EPI_GROWTH = 31;
inline constexpr int NO3_SEDIMENT_UPTAKE_FLUX = 32;
inline constexpr int DSI_ALGAL_GROWTH = 33;
inline constexpr int DSI_EPI_GROWTH = 34;
inline constexpr int DSI_PBSI_DECAY = 35;
inline constexpr int DSI_SEDIMENT_DECAY = 36;
inline constexpr int DSI_SOD_RELEASE_FLUX = 37;
inline constexpr int DSI_NET_SETTLING = 38;
inline constexpr int PBSI_ALGAL_MORTALITY = 39;
inline constexpr int PBSI_NET_SETTLING = 40;
inline constexpr int PBSI_DECAY = 41;
inline constexpr int FE_NET_SETTLING = 42;
inline constexpr int FE_SEDIMENT_RELEASE = 43;
inline constexpr int LDOM_DECAY = 44;
// Taken from the same LDOM concentration and temperature multiplier as the decay, but with its own
// rate.
inline constexpr int LDOM_TO_RDOM = 45;
inline constexpr int RDOM_DECAY = 46;
inline constexpr int LDOM_ALGAL_MORTALITY = 47;
inline constexpr int LDOM_EPI_MORTALITY = 48;
inline constexpr int LPOM_DECAY = 49;
inline constexpr int LPOM_TO_RPOM = 50;
inline constexpr int RPOM_DECAY = 51;
inline constexpr int LPOM_ALGAL_PRODUCTION = 52;
// The numbering skips 53 here and has further gaps before 74 and 78, so these constants can't be
// used as a contiguous range.
inline constexpr int LPOM_NET_SETTLING = 54;
inline constexpr int RPOM_NET_SETTLING = 55;
inline constexpr int LPOM_ZOO_GRAZING_MORTALITY = 56;
// One plane for all BOD groups: it is zeroed first, then each group adds its decay rate times its
// concentration.
inline constexpr int CBOD_DECAY = 57;
inline constexpr int SEDIMENT_DECAY = 74;
// Demand on the strip of bottom exposed in each cell: widths of 50 m over 40 m leave 10 m, and the
// bottom cell counts its full width.
inline constexpr int SOD_DECAY = 78;

// Sets the given flux planes to 0 over every layer of the current branch's segments.
template <typename... N>
void clear_fluxes(Model& m, N... flux) {
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        // Needs at least one flux number, and all must have the same type, or the braced list does
        // not compile.
        for (int n : {flux...}) {
            // The view refers to the model's own storage, so writing through it changes the flux
            // plane itself.
            const View<double, 2>& f = m.KINETIC_FLUX_VIEW(n);
            // Runs over all layers, not just the active ones, so no old value remains above the
            // surface or below the bottom when those layers move.
            for (int K = 1; K <= m.LAYER_COUNT; ++K) f(K, I) = 0.0;
        }
    }
}

}  // namespace kx
