// Water-quality kinetics: turns the state of every cell into the kinetic source and sink rate of
// each transported constituent and into the kinetic fluxes. This header holds the component's
// own arrays and its allocation entry, called once at start-up after the transport solver's; the
// per-step entries are added with the kinetics themselves.
#pragma once

#include <array>

#include "common/array.hpp"
#include "kinetics/derived_constituents.hpp"

namespace kx {

struct Model;
struct OxygenPlanes;

class WaterQualityKinetics {
public:
    // Sizes every array of the component from the model's dimension counts and zeroes it.
    void allocate(const Model& m);

    // Entries. The caller sets CURRENT_WB, CURRENT_SURFACE_LAYER, CURRENT_BRANCH,
    // CURRENT_FIRST_SEGMENT and CURRENT_LAST_SEGMENT; each entry loops over the segments of the
    // branch and the active layers of each segment, and leaves CURRENT_SEGMENT one past the last.

    // Temperature multipliers and process rates
    void temperature_rate_multipliers(Model& m);
    void kinetic_rates(Model& m);

    // Generic constituents, suspended solids and inorganic nutrients
    void generic_constituent_kinetics(Model& m, int generic);
    void suspended_solids_kinetics(Model& m, int group);
    void phosphate_kinetics(Model& m);
    void ammonium_kinetics(Model& m);
    void nitrate_kinetics(Model& m);
    void dissolved_silica_kinetics(Model& m);
    void particulate_silica_kinetics(Model& m);
    void iron_kinetics(Model& m);

    // Organic matter, algae, zooplankton and CBOD
    void labile_dom_kinetics(Model& m);
    void refractory_dom_kinetics(Model& m);
    void labile_pom_kinetics(Model& m);
    void refractory_pom_kinetics(Model& m);
    void zooplankton_kinetics(Model& m);
    void algae_kinetics(Model& m, int group);
    void cbod_kinetics(Model& m, int group);

    // Dissolved oxygen and inorganic carbon; sediment compartment and epiphyton
    // ---- oxygen-carbon group: reaeration set-up and entry, per-segment oxygen terms ----
    // Reaeration formula of a water body: its type word and equation number, decided once.
    enum class ReaerationFormula : int {
        FLOOR_ONLY = 0,  // no formula: the floor value applies
        RIVER_0, RIVER_1, RIVER_2, RIVER_3, RIVER_4, RIVER_5, RIVER_6, RIVER_7, RIVER_8, RIVER_9,
        RIVER_10,
        LAKE_1, LAKE_2, LAKE_3, LAKE_4, LAKE_5, LAKE_6, LAKE_7, LAKE_8, LAKE_9, LAKE_10, LAKE_11,
        LAKE_12, LAKE_13, LAKE_14,
        ESTUARY_1  // estuary equation 0 is river equation 0
    };
    // Turns each water body's reaeration type word and equation number into its formula; called
    // once at set-up after the control file is read, before the first time step.
    void set_reaeration_formulas(const Model& m);
    // Surface gas-transfer velocity of CURRENT_SEGMENT into SEGMENT_REAERATION_RATE [m s-1].
    void reaeration_coefficient(Model& m);
    // Oxygen rate and fluxes of one segment of the current branch, with the surface saturation.
    void dissolved_oxygen_column(Model& m, int I, double saturation);
    void dissolved_oxygen_column(Model& m, const OxygenPlanes& planes, int I, double saturation);
    Array<ReaerationFormula, 1> REAERATION_FORMULA;  // formula of each water body
    double DO_SATURATION = 0.0;  // oxygen saturation of the last surface cell handled [g m-3]
    // ---- end of oxygen-carbon group ----
    void dissolved_oxygen_kinetics(Model& m);
    void inorganic_carbon_kinetics(Model& m);
    void sediment_kinetics(Model& m);
    void epiphyton_kinetics(Model& m, int group);

    // Kinetic flux sums, pH and carbonate equilibrium, derived constituents
    // -- flux sums, pH and derived constituents: own scalars --
    double PH_IONIC_STRENGTH = 0.0;  // ionic strength of the last cell whose pH was computed [mol l-1]
    // -- end flux sums, pH and derived constituents --
    void accumulate_kinetic_fluxes(Model& m);
    void ph_carbonate_equilibrium(Model& m);
    // Fills the derived constituents of every cell; with a selection, only its planes (and
    // DOM_SUM, POM_SUM and ALTITUDE_PRESSURE_RATIO, which it always sets).
    void derived_constituents(Model& m);
    void derived_constituents(Model& m, const DerivedSelection& wanted);

    // Per cell (layer x segment)
    Array<double, 2> OM_DECAY_TEMP_MULT;   // temperature multiplier of organic-matter decay [-]
    Array<double, 2> SEDIMENT_TEMP_MULT;   // temperature multiplier of sediment decay and SOD [-]
    Array<double, 2> NH4_DECAY_TEMP_MULT;  // temperature multiplier of nitrification [-]
    Array<double, 2> NO3_DECAY_TEMP_MULT;  // temperature multiplier of denitrification [-]
    Array<double, 2> DOM_SUM;              // LDOM + RDOM [g m-3]
    Array<double, 2> POM_SUM;              // LPOM + RPOM [g m-3]
    Array<double, 2> CBOD_P_RELEASE;       // phosphorus released by CBOD decay [g m-3 s-1]
    Array<double, 2> CBOD_N_RELEASE;       // nitrogen released by CBOD decay [g m-3 s-1]
    Array<double, 2> CBOD_C_RELEASE;       // carbon released by CBOD decay [g m-3 s-1]
    // Per cell and algal group
    Array<double, 3> ALGAL_TEMP_MULT;    // algal temperature multiplier (rising x falling) [-]
    Array<double, 3> ALGAL_RISE_FACTOR;  // algal rising-limb factor [-]
    Array<double, 3> ALGAL_FALL_FACTOR;  // algal falling-limb factor [-]
    // Per cell and epiphyton group
    Array<double, 3> EPI_TEMP_MULT;    // epiphyton temperature multiplier [-]
    Array<double, 3> EPI_RISE_FACTOR;  // epiphyton rising-limb factor [-]
    Array<double, 3> EPI_FALL_FACTOR;  // epiphyton falling-limb factor [-]
    // Per cell, zooplankton
    Array<double, 2> ZOO_TEMP_MULT;    // zooplankton temperature multiplier [-]
    Array<double, 2> ZOO_RISE_FACTOR;  // zooplankton rising-limb factor [-]
    Array<double, 2> ZOO_FALL_FACTOR;  // zooplankton falling-limb factor [-]
    Array<double, 2> ZOO_FOOD;         // food available to zooplankton [g m-3]
    // Per layer: the sums of one column that the derived constituents share, and after them a
    // column of zeros (never written) that stands for a sum over no groups.
    static constexpr int DERIVED_SCRATCH_SUMS = 8;
    Array<double, 2> DERIVED_COLUMN;  // (layer, sum)
    // Per layer, for one column at a time: the dissolved phosphate [g m-3], the settling flux
    // of the suspended solids and that of all sorbing particles [g m-2 s-1], the light
    // extinction [m-1], the exponent of the light's attenuation over the cell [-] and the
    // algae's share of the extinction [m-1]
    Array<double, 2> COLUMN_SCRATCH;  // (layer, 6)

    // The entries that set the cells of their flux planes outside the active layers to 0, and for
    // each entry and segment the surface and bottom layers of its last run: the cells above that
    // surface and below that bottom are 0 since then (0: not yet run, every cell is cleared).
    enum ClearingEntry : int {
        CLEARS_PHOSPHATE = 1, CLEARS_AMMONIUM, CLEARS_NITRATE, CLEARS_SETTLING, CLEARS_OXYGEN,
        CLEARS_LABILE_DOM, CLEARS_LABILE_POM, CLEARS_DERIVED_PRODUCTION, CLEARS_DERIVED_CHLOROPHYLL, CLEARS_DERIVED_TOTAL_ALGAE,
        CLEARS_DERIVED_TSS, CLEARING_ENTRY_COUNT = CLEARS_DERIVED_TSS
    };
    Array<int, 2> CLEARED_TOP;     // (entry, segment)
    Array<int, 2> CLEARED_BOTTOM;  // (entry, segment)
    // The accumulated derived planes (production, chlorophyll, total algae, suspended solids)
    // cleared in every cell since the component was allocated.
    std::array<bool, 4> DERIVED_PLANE_CLEARED{};

    // Saved between calls of the ammonium and nitrate terms
    double NH4_PREFERENCE = 0.0;  // ammonium preference factor of algal nitrogen uptake [-]
    double NO3_PREFERENCE = 0.0;  // nitrate preference factor [-]
};

}  // namespace kx
