// Deck builder: a compact description of an input deck, with defaults for everything, rendered
// into a complete, valid input deck: the control file "kx_con.npt", the bathymetry file of every
// water body, "graph.npt", and the time-varying input files that the chosen options open.
//
// A test states only what it changes:
//
//     kx::test::Deck deck;                         // one water body, one branch (segments 2-6)
//     deck.branches[0].outlets.push_back({});      // one outlet structure
//     deck.water_bodies[0].snapshot = {"      ON", {100.0}, {0.5}, {2, 3}};
//     deck.write(scratch.path());
//
// The dimension records are derived from the description (water bodies, branches, structures,
// items, the longest date list), unless a dimension override is set. The builder never checks the
// description: a test of bad input describes the bad value and the reader must refuse it. For
// faults that a description cannot express (a letter in a numeric field, a record cut short), a
// test edits the rendered records: `ControlFile` knows where every card's data records start.
//
// Every time-varying input file has three header lines and dated records; a series left empty
// gets records on the start day and after the end day with the default values of its kind, so
// that it covers the run.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::test {

// Option words are written exactly as given (8 characters, right-justified by the caller).
inline constexpr const char* ON = "      ON";
inline constexpr const char* OFF = "     OFF";

// ---- Fixed-column text ---------------------------------------------------------------------

// One 8-column field: an integer right-justified; a real in its shortest exact form with a
// decimal point (so implied decimals never scale it), right-justified; a word as it stands,
// padded or cut to 8. Throws std::invalid_argument when a number needs more than 8 columns.
std::string int_field(int v);
std::string real_field(double v);
std::string word_field(std::string_view w);

// The records of one text file under construction, with the cards it holds.
class ControlFile {
public:
    // Starts a card: two header records (the card's name and a free heading line).
    void card(std::string_view name);
    // Appends one data record: the label in columns 1-8, then the fields from column 9.
    void record(std::string_view label, const std::vector<std::string>& fields);
    // Appends a list of fields, 9 per record from column 9 (an empty list still takes one record).
    void list(std::string_view label, const std::vector<std::string>& fields);
    // Appends a free record as it stands.
    void raw(std::string_view text);

    // 1-based record number of the k-th data record (k from 1) of the named card; the names are
    // those the reader uses for the cards ("branch card", "snapshot dates"). Throws
    // std::out_of_range for a card the file does not hold.
    int data_record(std::string_view card, int k = 1) const;
    // The record with the given 1-based number, for a test that edits it.
    std::string& at(int record_number);
    // Replaces field `field` (1-based, columns 9 + 8(field-1) onward) of a record with `text`
    // (padded or cut to 8 columns); the record is extended with blanks when it is shorter.
    void set_field(int record_number, int field, std::string_view text);
    // Drops every record after the first `count`.
    void truncate(int count);

    int size() const { return static_cast<int>(records_.size()); }
    bool has_card(std::string_view card) const { return cards_.find(card) != cards_.end(); }
    const std::vector<std::string>& records() const { return records_; }
    std::string text() const;  // every record followed by a newline

private:
    std::vector<std::string> records_;
    std::map<std::string, int, std::less<>> cards_;  // card name -> record of its first header
};

// ---- The description ----------------------------------------------------------------------

// ---- Time-varying input files -------------------------------------------------------------

// One dated record: the day, then the values in file order.
struct SeriesRecord {
    double day = 0.0;
    std::vector<double> values;
};
using Series = std::vector<SeriesRecord>;

// ---- Constituents and kinetics ------------------------------------------------------------

// The settings of one constituent (card rows in layout order). The same word or initial value
// holds for every water body, branch or tributary, unless the per-item vector is given.
struct ConstituentSettings {
    std::string name;                  // columns 1-8 of the constituent card; empty: the default name
    std::string active = OFF;          // computation word
    double initial = 0.0;              // initial concentration of every water body
    std::vector<double> initial_per_wb;
    std::string output = OFF;          // output word of every water body
    std::vector<std::string> output_per_wb;
    std::string inflow = OFF;          // in every branch inflow concentration file
    std::vector<std::string> inflow_per_branch;
    std::string tributary = OFF;       // in every tributary concentration file
    std::vector<std::string> tributary_per_trib;
    std::string dist_trib = OFF;       // in every distributed-tributary concentration file
    std::vector<std::string> dist_trib_per_branch;
    std::string precip = OFF;          // in every precipitation concentration file
    std::vector<std::string> precip_per_branch;
    double concentration = 1.0;        // the value written into the concentration files
};

struct GenericConstituent {
    double temp_coeff = 1.024, zero_order_rate = 0.0, first_order_rate = 0.1, settling = 0.0;
};

struct AlgalGroup {
    double extinction = 0.2;
    double growth = 2.0, resp = 0.04, excretion = 0.04, mortality = 0.1, settling = 0.1;
    double p_half_sat = 0.003, n_half_sat = 0.014, si_half_sat = 0.0, light_sat = 75.0;
    double lower_temp = 5.0, low_opt_temp = 25.0, high_opt_temp = 35.0, upper_temp = 40.0;
    double lower_frac = 0.1, low_opt_frac = 0.99, high_opt_frac = 0.99, upper_frac = 0.1;
    double p_fraction = 0.005, n_fraction = 0.08, c_fraction = 0.45, si_fraction = 0.0;
    double chla_ratio = 65.0, pom_fraction = 0.8;
    int nh4_pref_formula = 1;
    double nh4_pref_half_sat = 0.0, zoo_preference = 1.0;
    double resp_o2 = 1.1, growth_o2 = 1.4;
};

struct EpiphytonGroup {
    // per water body: computation word, output word, initial biomass
    std::string calc = OFF, print = OFF;
    double initial = 0.0;
    double growth = 2.0, resp = 0.04, excretion = 0.04, mortality = 0.1, loss = 0.0;
    double p_half_sat = 0.003, n_half_sat = 0.014, si_half_sat = 0.0;
    double light_sat = 75.0, biomass_half_sat = 10.0;
    int nh4_pref_formula = 1;
    double nh4_pref_half_sat = 0.0;
    double lower_temp = 1.0, low_opt_temp = 3.0, high_opt_temp = 20.0, upper_temp = 30.0;
    double lower_frac = 0.1, low_opt_frac = 0.99, high_opt_frac = 0.99, upper_frac = 0.1;
    double p_fraction = 0.005, n_fraction = 0.08, c_fraction = 0.45, si_fraction = 0.0;
    double real5 = 0.0, pom_fraction = 0.8;
    double resp_o2 = 1.1, growth_o2 = 1.4;
};

struct BodGroup {
    double decay = 0.25, temp_coeff = 1.0147, o2_factor = 1.4;
    double p_ratio = 0.004, n_ratio = 0.06, c_ratio = 0.32;
};

struct Zooplankton {
    double max_grazing = 1.5, respiration = 0.1, mortality = 0.01, assim_efficiency = 0.5;
    double grazing_half_sat = 1.0, pom_preference = 0.5, food_threshold = 0.01, min_conc = 0.001;
    double p_fraction = 0.015, n_fraction = 0.08, c_fraction = 0.45, settling = 0.0;
    double rise_temp_low = 0.0, rise_temp_high = 15.0, fall_temp_low = 20.0, fall_temp_high = 36.0;
    double rise_mult_low = 0.1, rise_mult_high = 0.9, fall_mult_low = 0.98, fall_mult_high = 0.1;
};

// The per-water-body kinetic coefficients.
struct WaterQuality {
    // light extinction
    double water_extinction = 0.45, inorganic_extinction = 0.01, organic_extinction = 0.01;
    double surface_absorption = 0.45;
    std::string extinction_from_file = OFF, extinction_interp = OFF;
    // organic matter
    double ldom_decay = 0.1, rdom_decay = 0.001, ldom_to_rdom = 0.001;
    double lpom_decay = 0.08, rpom_decay = 0.001, lpom_to_rpom = 0.01, pom_settling = 0.1;
    double om_p_fraction = 0.005, om_n_fraction = 0.08, om_c_fraction = 0.45, om_si_fraction = 0.18;
    double om_lower_temp = 4.0, om_opt_temp = 25.0, om_lower_frac = 0.1, om_opt_frac = 0.99;
    // nutrients, inorganic carbon, oxygen ratios
    double po4_sod_release = 0.001, po4_partition = 0.0;
    double nh4_sod_release = 0.001, nh4_decay = 0.12;
    double nh4_lower_temp = 5.0, nh4_opt_temp = 25.0, nh4_lower_frac = 0.1, nh4_opt_frac = 0.99;
    double no3_decay = 0.03, no3_sediment_uptake = 0.0;
    double no3_lower_temp = 5.0, no3_opt_temp = 25.0, no3_lower_frac = 0.1, no3_opt_frac = 0.99;
    double dsi_sod_release = 0.1, pbsi_settling = 0.1, pbsi_decay = 0.3, dsi_partition = 0.0;
    double fe_sod_release = 0.5, fe_settling = 2.0;
    double tic_sod_release = 0.1;
    double nh4_o2_ratio = 4.57, om_o2_ratio = 1.4;
    // sediment
    std::string sediment_calc = OFF, sediment_print = OFF;
    double sediment_initial = 0.0, sediment_decay = 0.1, sod_factor = 1.0, sediment_initial_factor = 1.0;
    double sed_lower_temp = 4.0, sed_opt_temp = 25.0, sed_lower_frac = 0.1, sed_opt_frac = 0.99;
    // reaeration; the coefficients are written with a decimal point
    std::string reaeration_type = "    LAKE";
    int reaeration_equation = 6;
    double reaeration_a = 0.0, reaeration_b = 0.0, reaeration_c = 0.0, reaeration_d = 0.0;
};

// ---- Bathymetry -----------------------------------------------------------------------------

// One segment of a bathymetry file. Unset widths: `Deck::default_width` in layers 2 to
// LAYER_COUNT - 1 of a branch segment, 0 in layers 1 and LAYER_COUNT and in boundary segments.
struct SegmentGeometry {
    double length = 1000.0;        // m
    std::optional<double> elws{};  // default: half a layer below the top of layer 2
    double orientation = 1.5708;   // rad
    double friction = 0.035;       // Manning's n (or Chezy)
    std::vector<double> widths{};  // per layer 1..LAYER_COUNT
};

struct TimeStepWindow {
    double start_day = 100.0;
    double max_dlt = 300.0;  // s
    double fraction = 0.9;
};

// One output schedule of a water body: word, dates with their intervals and (for snapshot,
// profile and spreadsheet) segments. The date count written is the number of dates.
struct OutputBlock {
    std::string word = OFF;
    std::vector<double> dates;
    std::vector<double> intervals;
    std::vector<int> segments;
};

struct WaterBody {
    // time-step limit card
    std::string viscous_limit = ON;
    std::string celerity_limit = ON;
    // water-body card
    double latitude = 35.5;
    double longitude = -85.25;
    double bottom_elevation = 100.0;
    int first_branch = 1;
    int last_branch = 1;
    int downstream_branch = 1;
    // initial-condition card
    double initial_temp = 10.0;
    double initial_ice_thickness = 0.0;
    std::string water_type = "   FRESH";
    // calculation-option card
    std::string volume_balance = OFF;
    std::string energy_balance = OFF;
    std::string mass_balance = OFF;
    std::string solids_density = OFF;
    std::string evaporation = OFF;
    std::string precipitation = OFF;
    // flows-off card
    std::string wind_off = ON;
    std::string inflow_off = ON;
    std::string outflow_off = ON;
    std::string heat_exchange = ON;
    // heat-exchange card
    std::string heat_method = "      ET";
    std::string solar = OFF;
    std::string evap_wind = ON;
    std::string met_interp = ON;
    std::string wind_profile = OFF;
    double evap_wind_const = 9.2;
    double evap_wind_coef = 0.46;
    double evap_wind_exp = 2.0;
    double wind_height = 2.0;
    // ice card
    std::string ice_calc = OFF;
    std::string ice_method = "  DETAIL";
    double ice_albedo = 0.25;
    double ice_water_heat_coef = 10.0;
    double ice_surface_solar_frac = 0.6;
    double ice_extinction = 0.07;
    double ice_cover_min_thick = 0.05;
    double ice_form_temp = 0.2;
    // transport card
    std::string transport_scheme = "ULTIMATE";
    double vertical_implicit_weight = 1.0;
    // hydraulic-coefficient card
    double horiz_eddy_viscosity = 1.0;
    double horiz_eddy_diffusivity = 1.5;
    double sed_heat_exch_coef = 0.3;
    double sed_temp = 11.5;
    double interface_friction = 0.01;
    double sed_solar_frac = 0.45;
    std::string friction = "    MANN";
    // vertical eddy-viscosity card
    std::string eddy_viscosity = "     KXN";
    std::string vert_implicit = "     IMP";
    double turb_ref_viscosity = 1.4e-6;
    // output control
    std::vector<std::string> hydro_print = std::vector<std::string>(15, OFF);  // per field
    OutputBlock snapshot, screen, profile, spreadsheet, vector_plot, contour_plot, flux;
    // constituent cards
    std::vector<std::string> derived_print = std::vector<std::string>(23, OFF);  // per derived constituent
    std::vector<std::string> flux_print = std::vector<std::string>(79, OFF);     // per kinetic flux
    WaterQuality wq;
    // bathymetry: layer thicknesses, top down (empty: 1 m each)
    std::vector<double> layer_thickness;
    // time-varying inputs: day; air and dew-point temperature, wind speed and direction, cloud
    // cover (and short-wave radiation when the records carry it)
    Series met{};
    Series extinction{};
};

struct OutletStructure {
    std::string interp = ON;
    int top_layer = 2;
    int bottom_layer = 8;
    std::string sink = "    LINE";
    double elevation = 103.0;
    double width = 5.0;
};

struct Branch {
    // branch card
    int up_segment = 2;
    int down_segment = 6;
    int up_join = 0;
    int down_join = 0;
    int int5 = 0;
    int int6 = 0;
    int min_layers = 1;
    double slope = 0.0;  // written with a decimal point, so it reads as given
    // branch interpolation card
    std::string inflow_interp = ON;
    std::string dist_trib_interp = ON;
    std::string head_interp = ON;
    // outlet structures at the downstream end
    std::vector<OutletStructure> outlets{};
    // distributed-tributary card
    std::string dist_trib = OFF;
    // time-varying inputs of the branch (values after the day)
    Series inflow{}, inflow_temp{}, inflow_conc{}, outflow{};
    Series precip{}, precip_temp{}, precip_conc{}, dist_trib_flow{}, dist_trib_temp{}, dist_trib_conc{};
    Series up_head{}, up_head_temp{}, up_head_conc{}, dn_head{}, dn_head_temp{}, dn_head_conc{};
};

// The receiving end (placement, elevations) and the withdrawal zone (layers) of a structure end.
struct StructureEnd {
    std::string placement = " DENSITY";
    double inflow_top_elev = 0.0;
    double inflow_bot_elev = 0.0;
    int top_layer = 2;
    int bottom_layer = 8;
};

struct GasTransfer {
    std::string word = OFF;
    int equation = 1;
    double coef1 = 0.0, coef2 = 0.0, coef3 = 0.0;
};

struct Pipe {
    int up_segment = 3, down_segment = 5;
    double up_invert = 101.0, down_invert = 100.5, diameter = 1.0, length = 50.0;
    double real5 = 0.015, real6 = 0.5;  // Manning n and sum of minor losses
    std::string position = "     LAT";
    StructureEnd up{}, down{};
};

struct Spillway {
    int up_segment = 3, down_segment = 5;
    double crest = 104.0, free_coef = 10.0, free_exp = 1.5, subm_coef = 8.0, subm_exp = 0.5;
    std::string position = "     LAT";
    StructureEnd up{}, down{};
    GasTransfer gas{};
};

struct Gate {
    int up_segment = 3, down_segment = 5;
    double crest = 102.0, free_coef = 1.2, free_head_exp = 0.5, free_open_exp = 1.0;
    double subm_coef = 1.1, subm_head_exp = 0.5, subm_open_exp = 1.0;
    std::string position = "     LAT";  // field 10, columns 81-88
    double free_weir_coef = 2.0, free_weir_exp = 1.5, subm_weir_coef = 1.8, subm_weir_exp = 0.5;
    std::string control = "     OFF";
    StructureEnd up{}, down{};
    GasTransfer gas{};
};

struct Pump {
    int up_segment = 3, down_segment = 5;
    double intake = 101.0, start_day = 100.0, end_day = 200.0;
    double on_elev = 104.0, off_elev = 103.0, flow = 2.5;
    std::string position = "     LAT";
    StructureEnd outlet{};
};

struct InternalWeir {
    int segment = 4, top_layer = 3, bottom_layer = 6;
};

struct Withdrawal {
    std::string interp = ON;
    int segment = 4;
    double elevation = 103.0;
    int top_layer = 2, bottom_layer = 8;
};

struct Tributary {
    std::string placement = " DENSITY";
    std::string interp = ON;
    int segment = 3;
    double top_elev = 105.0, bottom_elev = 101.0;
    Series flow{}, temp{}, conc{};
};

struct OutflowLink {
    int source_branch = 0, source_top_layer = 0, source_bot_layer = 0;
    int target_branch = 0, target_top_layer = 0, target_bot_layer = 0;
};

struct TimeSeriesOutput {
    std::string word = OFF;
    std::vector<double> dates, intervals;
    std::vector<int> segments;   // one per point
    std::vector<double> depths;  // one per point
};

struct OutflowFileOutput {
    std::string word = OFF;
    std::vector<double> dates, intervals;
    std::vector<int> segments;
};

struct RestartControl {
    std::string out_word = OFF;
    std::vector<double> dates, intervals;
    std::string in_word = OFF;
};

struct ConstituentControl {
    std::string constituents = OFF;
    std::string limiting_factor = OFF;
    int kinetics_update_interval = 1;
};

// The dimension records. Unset values are derived from the description.
struct DimensionOverrides {
    std::optional<int> segment_count;          // default: last downstream segment + 1
    std::optional<int> max_struct_per_branch;  // default: most outlets of one branch, at least 1
    std::optional<int> max_date_entries;       // default: the longest date list, at least 2
};

struct Deck {
    Deck();  // one water body with one branch, segments 2-6 of 7, 10 layers, no items

    std::vector<std::string> title;  // up to 10 lines (columns 9-80)

    int layer_count = 10;
    DimensionOverrides dimensions;
    int generic_count = 0, solids_group_count = 0, algal_group_count = 0;
    int epiphyton_group_count = 0, bod_group_count = 0;

    // time control
    double start_day = 100.0, end_day = 101.0;
    int year = 2000;
    double min_dlt = 1.0;
    std::vector<TimeStepWindow> windows{TimeStepWindow{}};

    std::vector<WaterBody> water_bodies;
    std::vector<Branch> branches;

    std::vector<Pipe> pipes;
    std::vector<Spillway> spillways;
    std::vector<Gate> gates;
    std::vector<Pump> pumps;
    std::vector<InternalWeir> internal_weirs;
    std::vector<Withdrawal> withdrawals;
    std::vector<Tributary> tributaries;
    OutflowLink link;
    std::string printer = "      IV";

    TimeSeriesOutput time_series;
    OutflowFileOutput outflow_files;
    RestartControl restart;
    ConstituentControl constituent_control;

    // Constituents by their default name ("TDS", "GEN1", "ISS1", "PO4" ... "CBOD1", "ALG1",
    // "DO", "TIC", "ALK", "ZOO"); a constituent not named here takes the defaults.
    std::map<std::string, ConstituentSettings, std::less<>> constituents;
    ConstituentSettings& constituent(std::string_view default_name) { return constituents[std::string(default_name)]; }
    std::vector<GenericConstituent> generics;       // per generic constituent (missing: defaults)
    std::vector<double> solids_settling;            // per solids group (missing: 1.0 m/day)
    std::vector<AlgalGroup> algae;                  // per algal group (missing: defaults)
    std::vector<EpiphytonGroup> epiphyton;          // per epiphyton slot (missing: defaults)
    std::vector<BodGroup> bod;                      // per CBOD group (missing: defaults)
    Zooplankton zooplankton;
    double anoxic_do_limit = 0.1, zoo_resp_o2_ratio = 1.1;
    std::vector<double> sediment_oxygen_demand;     // per segment (missing: 0.5 g/m^2/day)

    // Bathymetry: per grid segment (missing: defaults); the width of a default branch layer.
    std::vector<SegmentGeometry> segments;
    double default_width = 20.0;

    // Run-wide time-varying inputs.
    Series wind_shelter, withdrawal, gate;
    std::vector<std::vector<double>> shade;  // per segment, 29 fields (missing: no shade)

    // File names by the card that holds them ("meteorology file names"), one per record;
    // names not given are the builder's own ("met_wb1.npt").
    std::map<std::string, std::vector<std::string>, std::less<>> file_names;
    // The name the deck gives record `index` (0-based) of a file-name card.
    std::string file_name(std::string_view card, std::size_t index = 0) const;

    // Derived dimension counts, as the dimension records hold them.
    int segment_count() const;
    int max_struct_per_branch() const;
    int max_date_entries() const;
    int constituent_count() const;
    // The default names of the constituents in layout order.
    std::vector<std::string> constituent_names() const;
    // The settings of constituent `position` (1-based, layout order), its name filled in.
    ConstituentSettings constituent_at(int position) const;
    // The widths of grid segment i (1-based) as the bathymetry file holds them.
    std::vector<double> widths(int segment) const;
    // The layer thicknesses of water body j (0-based), and the bottom layer of a segment's widths
    // (the last layer of width > 0 in the run from layer 2, 0 when layer 2 has none).
    std::vector<double> layer_thickness(std::size_t wb) const;
    int bottom_layer(int segment) const;

    // The control file as records, with its card index.
    ControlFile control_file() const;
    // The bathymetry file of water body `wb` (0-based), "graph.npt".
    ControlFile bathymetry_file(std::size_t wb) const;
    ControlFile graph_file() const;
    // The time-varying input files the options open, by file name.
    std::map<std::string, std::string> input_files() const;
    // Writes every file of the deck into `dir`.
    void write(const std::filesystem::path& dir) const;

    // The names of the derived constituents (columns 1-8 of their card), and the settings of
    // algal group and epiphyton slot i (0-based; missing ones take the defaults).
    std::vector<std::string> derived_names() const;
    AlgalGroup algal(int i) const;
    EpiphytonGroup epiphyte(int i) const;

private:
    void append_constituent_cards(ControlFile& f) const;
    void append_file_name_cards(ControlFile& f) const;
};

// Writes an edited control file into `dir` as "kx_con.npt".
void write_control_file(const std::filesystem::path& dir, const ControlFile& file);

}  // namespace kx::test
