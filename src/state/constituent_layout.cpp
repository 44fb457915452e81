/*
 * Turns the group counts into consecutive 1-based constituent positions and sums the structure
 * counts into item totals, all within one Dimensions record. The counts must be final before the
 * call, because a later change to one reaches no position.
 */
#include "state/constituent_layout.hpp"

namespace kx {

void derive_counts(Dimensions& d) {
    // Position chain: each position follows from the one before.
    d.GENERIC_LAST_INDEX = d.GENERIC_COUNT + 1;
    d.SOLIDS_FIRST_INDEX = d.GENERIC_LAST_INDEX + 1;
    // With one generic constituent and no solids groups, the first index is 3 and the last is 2,
    // so PO4 takes 3 and the empty group uses up no position.
    d.SOLIDS_LAST_INDEX = d.SOLIDS_FIRST_INDEX + d.SOLIDS_GROUP_COUNT - 1;
    d.PO4_INDEX = d.SOLIDS_LAST_INDEX + 1;
    d.NH4_INDEX = d.PO4_INDEX + 1;
    d.NO3_INDEX = d.NH4_INDEX + 1;
    d.DSI_INDEX = d.NO3_INDEX + 1;
    d.PBSI_INDEX = d.DSI_INDEX + 1;
    d.FE_INDEX = d.PBSI_INDEX + 1;
    d.LDOM_INDEX = d.FE_INDEX + 1;
    d.RDOM_INDEX = d.LDOM_INDEX + 1;
    d.LPOM_INDEX = d.RDOM_INDEX + 1;
    d.RPOM_INDEX = d.LPOM_INDEX + 1;
    d.BOD_FIRST_INDEX = d.RPOM_INDEX + 1;
    d.BOD_LAST_INDEX = d.BOD_FIRST_INDEX + d.BOD_GROUP_COUNT - 1;
    d.ALGAE_FIRST_INDEX = d.BOD_LAST_INDEX + 1;
    d.ALGAE_LAST_INDEX = d.ALGAE_FIRST_INDEX + d.ALGAL_GROUP_COUNT - 1;
    d.DO_INDEX = d.ALGAE_LAST_INDEX + 1;
    d.TIC_INDEX = d.ALGAE_LAST_INDEX + 2;
    d.ALKALINITY_INDEX = d.ALGAE_LAST_INDEX + 3;
    d.ZOOPLANKTON_INDEX = d.ALGAE_LAST_INDEX + 4;
    // Positions start at 1, so the last one is also the count.
    d.CONSTITUENT_COUNT = d.ZOOPLANKTON_INDEX;

    // Item totals: every two-ended structure is both an inflow and an outflow item.
    const int structures = d.GATE_COUNT + d.SPILLWAY_COUNT + d.PIPE_COUNT + d.PUMP_COUNT;
    d.INFLOW_ITEM_COUNT = d.TRIB_COUNT + structures;
    d.OUTFLOW_ITEM_COUNT = d.WITHDRAWAL_COUNT + structures;
    d.EPIPHYTON_SLOT_COUNT = d.EPIPHYTON_GROUP_COUNT > 1 ? d.EPIPHYTON_GROUP_COUNT : 1;
}

}  // namespace kx
