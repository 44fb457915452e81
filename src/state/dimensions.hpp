// Dimension counts of the model: read from the control file at start-up, they size every
// array of the model state. Derived counts and the constituent positions are set with them.
#pragma once

namespace kx {

// Fixed sizes of the model; nothing changes them.
inline constexpr int FLUX_COUNT = 79;           // kinetic fluxes
inline constexpr int HYDRO_FIELD_COUNT = 15;    // hydrodynamic fields
inline constexpr int DERIVED_COUNT = 23;        // derived constituents
inline constexpr int PIPE_NODE_COUNT = 7;       // nodes along one pipe
inline constexpr int PIPE_TABLE_SIZE = 19;      // rows of the per-pipe node tables
inline constexpr int CULVERT_MATRIX_SIZE = 19;  // order of the culvert solver's matrix

struct Dimensions {
    // Dimension record 1
    int WB_COUNT = 0;       // water bodies
    int BRANCH_COUNT = 0;   // branches
    int SEGMENT_COUNT = 0;  // segments (columns) of the whole grid
    int LAYER_COUNT = 0;    // layers of the grid
    // Dimension record 2
    int TRIB_COUNT = 0;             // tributaries
    int MAX_STRUCT_PER_BRANCH = 0;  // outlet structures at one branch's downstream end (may be raised)
    int INTERNAL_WEIR_COUNT = 0;    // internal weirs
    int WITHDRAWAL_COUNT = 0;       // lateral withdrawals
    int GATE_COUNT = 0;             // gates
    int SPILLWAY_COUNT = 0;         // spillways
    int PIPE_COUNT = 0;             // pipes (culverts)
    int PUMP_COUNT = 0;             // pumps
    // Dimension record 3
    int GENERIC_COUNT = 0;          // generic constituents
    int SOLIDS_GROUP_COUNT = 0;     // inorganic suspended-solids groups
    int ALGAL_GROUP_COUNT = 0;      // algal groups
    int EPIPHYTON_GROUP_COUNT = 0;  // epiphyton groups (not constituents)
    int BOD_GROUP_COUNT = 0;        // BOD groups
    // Dimension record 4
    int MAX_DATE_ENTRIES = 0;  // capacity of every date list, frequency list and window table

    // Derived counts
    int CONSTITUENT_COUNT = 0;     // generic + solids + algae + BOD + 15
    int INFLOW_ITEM_COUNT = 0;     // tributaries + gates + spillways + pipes + pumps
    int OUTFLOW_ITEM_COUNT = 0;    // withdrawals + gates + spillways + pipes + pumps
    int EPIPHYTON_SLOT_COUNT = 0;  // max(1, EPIPHYTON_GROUP_COUNT)

    // Constituent positions: the third index of every per-cell constituent array and the index of
    // every per-constituent list. Dissolved solids are always at 1 and the first generic
    // constituent at 2; an empty group has its last position one less than its first.
    int GENERIC_LAST_INDEX = 0;  // last generic constituent
    int SOLIDS_FIRST_INDEX = 0;  // first inorganic suspended-solids group
    int SOLIDS_LAST_INDEX = 0;   // last inorganic suspended-solids group
    int PO4_INDEX = 0;           // phosphate
    int NH4_INDEX = 0;           // ammonium
    int NO3_INDEX = 0;           // nitrate
    int DSI_INDEX = 0;           // dissolved silica
    int PBSI_INDEX = 0;          // particulate biogenic silica
    int FE_INDEX = 0;            // iron
    int LDOM_INDEX = 0;          // labile dissolved organic matter
    int RDOM_INDEX = 0;          // refractory dissolved organic matter
    int LPOM_INDEX = 0;          // labile particulate organic matter
    int RPOM_INDEX = 0;          // refractory particulate organic matter
    int BOD_FIRST_INDEX = 0;     // first BOD group
    int BOD_LAST_INDEX = 0;      // last BOD group
    int ALGAE_FIRST_INDEX = 0;   // first algal group
    int ALGAE_LAST_INDEX = 0;    // last algal group
    int DO_INDEX = 0;            // dissolved oxygen
    int TIC_INDEX = 0;           // total inorganic carbon
    int ALKALINITY_INDEX = 0;    // alkalinity
    int ZOOPLANKTON_INDEX = 0;   // zooplankton, always the last position (= CONSTITUENT_COUNT)
};

}  // namespace kx
