// Deck builder: a compact description of an input deck, with defaults for everything, rendered
// into a complete, valid control file "kx_con.npt" (and, as the readers grow, the files it names).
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
// The control file currently ends after the constituent-control card; the cards that follow it
// are appended here as their readers are built.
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
    const std::vector<std::string>& records() const { return records_; }
    std::string text() const;  // every record followed by a newline

private:
    std::vector<std::string> records_;
    std::map<std::string, int, std::less<>> cards_;  // card name -> record of its first header
};

// ---- The description ----------------------------------------------------------------------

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

    // Derived dimension counts, as the dimension records hold them.
    int segment_count() const;
    int max_struct_per_branch() const;
    int max_date_entries() const;

    // The control file as records, with its card index.
    ControlFile control_file() const;
    // Writes every file of the deck into `dir` ("kx_con.npt" for now).
    void write(const std::filesystem::path& dir) const;
};

// Writes an edited control file into `dir` as "kx_con.npt".
void write_control_file(const std::filesystem::path& dir, const ControlFile& file);

}  // namespace kx::test
