// The option fields of the control file and the warning of an unknown word.
#include "input/option_fields.hpp"

#include <algorithm>

namespace kx {

namespace {

// Words are compared with all eight columns, so the leading blanks are part of the value and must
// be kept when an entry is added.
constexpr std::string_view ON = "      ON";
constexpr std::string_view OFF = "     OFF";

// A field switched on by "      ON": any other word leaves the option off.
OptionField on_word(std::string_view field) { return {field, {ON, OFF}, "\"     OFF\" (the option is off)"}; }

// A field switched by "     OFF": any other word leaves the option on.
OptionField off_word(std::string_view field) { return {field, {ON, OFF}, "\"      ON\" (the option is on)"}; }

// Completes the phrase "taken as " at the end of the warning. A placement word outside the listed
// pair acts as neither of them, so the text describes the resulting behaviour instead of naming a
// fallback word.
constexpr std::string_view kPlacement = "neither \" DENSITY\" nor \" SPECIFY\" (the flow is shared over the whole water "
                                        "column by layer area)";
// Here an unknown word does fall back to a listed one, so the text quotes that word with its
// blanks, then explains it. Pipes, spillways, gates and pumps share it.
constexpr std::string_view kPosition = "\"     LAT\" (a lateral structure)";

// Each entry holds the field name used for lookup, the accepted words and the text saying how any
// other word is treated. That text is only a message: nothing here enforces it, so it must be
// changed together with the code that interprets the field. Entries follow the groups of the
// control file, but lookup goes by name and does not depend on their order.
std::vector<OptionField> make_option_fields() {
    return {
        // Time-step limits, water bodies and branches.
        on_word("VISCOUS_LIMIT_WORD"),
        on_word("CELERITY_LIMIT_WORD"),
        {"WATER_TYPE_WORD",
         {"   FRESH", "    SALT"},
         "neither \"   FRESH\" nor \"    SALT\" (no dissolved solids or salinity in the density)"},
        on_word("VOLUME_BALANCE_WORD"),
        on_word("ENERGY_BALANCE_WORD"),
        on_word("MASS_BALANCE_WORD"),
        on_word("SOLIDS_DENSITY_WORD"),
        on_word("EVAPORATION_WORD"),
        on_word("PRECIPITATION_WORD"),
        off_word("WIND_OFF_WORD"),
        off_word("INFLOW_OFF_WORD"),
        off_word("OUTFLOW_OFF_WORD"),
        off_word("HEAT_EXCHANGE_WORD"),
        on_word("BRANCH_INFLOW_INTERP_WORD"),
        on_word("DIST_TRIB_INTERP_WORD"),
        on_word("HEAD_INTERP_WORD"),
        {"HEAT_METHOD_WORD", {"    TERM", "      ET"}, "\"      ET\" (heat exchange by equilibrium temperature)"},
        on_word("SOLAR_WORD"),
        on_word("EVAP_WIND_WORD"),
        on_word("MET_INTERP_WORD"),
        on_word("WIND_PROFILE_WORD"),
        on_word("ICE_CALC_WORD"),
        {"ICE_METHOD_WORD", {"  DETAIL", OFF}, "\"     OFF\" (no detailed ice computation)"},
        {"TRANSPORT_SCHEME_WORD",
         {"  UPWIND", "ULTIMATE", "QUICKEST"},
         "\"QUICKEST\" (third-order advection without limiter)"},
        {"FRICTION_WORD", {"    MANN", "    CHEZ"}, "\"    CHEZ\" (Chezy friction)"},
        {"EDDY_VISCOSITY_WORD",
         {"      W2", "    NICK", "   PARAB", "     RNG", "     KXN"},
         "\"      W2\" (the default vertical eddy-viscosity formulation)"},
        {"VERT_IMPLICIT_WORD", {"     IMP", "     EXP"}, "\"     EXP\" (explicit vertical viscosity)"},

        // Structures, withdrawals and tributaries.
        on_word("STRUCT_INTERP_WORD"),
        {"STRUCT_SINK_WORD", {"   POINT", "    LINE"}, "\"    LINE\" (a line sink)"},
        {"PIPE_POSITION_WORD", {"    DOWN", "     LAT"}, kPosition},
        {"PIPE_UP_PLACEMENT", {" DENSITY", " SPECIFY"}, kPlacement},
        {"PIPE_DOWN_PLACEMENT", {" DENSITY", " SPECIFY"}, kPlacement},
        {"SPILLWAY_POSITION_WORD", {"    DOWN", "     LAT"}, kPosition},
        {"SPILL_UP_PLACEMENT", {" DENSITY", " SPECIFY"}, kPlacement},
        {"SPILL_DOWN_PLACEMENT", {" DENSITY", " SPECIFY"}, kPlacement},
        on_word("SPILLWAY_GAS_WORD"),
        {"GATE_POSITION_WORD", {"    DOWN", "     LAT"}, kPosition},
        {"GATE_CONTROL_WORD", {"     ZGT", OFF}, "\"     OFF\" (the gate file gives the gate opening)"},
        {"GATE_UP_PLACEMENT", {" DENSITY", " SPECIFY"}, kPlacement},
        {"GATE_DOWN_PLACEMENT", {" DENSITY", " SPECIFY"}, kPlacement},
        on_word("GATE_GAS_WORD"),
        {"PUMP_POSITION_WORD", {"    DOWN", "     LAT"}, kPosition},
        {"PUMP_PLACEMENT", {" DENSITY", " SPECIFY"}, kPlacement},
        on_word("WITHDRAWAL_INTERP_WORD"),
        {"INFLOW_ITEM_PLACEMENT", {" DENSITY", " SPECIFY"}, kPlacement},
        on_word("TRIB_INTERP_WORD"),
        on_word("DIST_TRIB_WORD"),
        {"PRINTER_WORD",
         {"      II", "     III", "      IV"},
         "none of \"      II\", \"     III\", \"      IV\" (no printer control sequences)"},

        // Output control.
        on_word("HYDRO_PRINT_WORD"),
        on_word("SNAPSHOT_WORD"),
        on_word("SCREEN_WORD"),
        on_word("PROFILE_WORD"),
        on_word("SPREADSHEET_WORD"),
        on_word("VECTOR_PLOT_WORD"),
        on_word("CONTOUR_PLOT_WORD"),
        {"FLUX_OUTPUT_WORD", {"   ASCII", "  BINARY", OFF}, "\"     OFF\" (no kinetic-flux file)"},
        on_word("TIME_SERIES_WORD"),
        on_word("OUTFLOW_FILE_WORD"),
        on_word("RESTART_OUT_WORD"),
        on_word("RESTART_IN_WORD"),
        on_word("CONSTITUENTS_WORD"),
        on_word("LIMITING_FACTOR_WORD"),

        // Constituents.
        on_word("CONST_ACTIVE_WORD"),
        on_word("DERIVED_WB_WORD"),
        on_word("FLUX_WB_WORD"),
        on_word("CONSTITUENT_WB_WORD"),
        on_word("BRANCH_IN_CONST_WORD"),
        on_word("TRIB_CONST_WORD"),
        on_word("DIST_TRIB_CONST_WORD"),
        on_word("PRECIP_CONST_WORD"),
        on_word("EXTINCTION_WORD"),
        on_word("EXTINCTION_INTERP_WORD"),
        on_word("EPIPHYTON_CALC_WORD"),
        on_word("EPIPHYTON_PRINT_WORD"),
        on_word("SEDIMENT_CALC_WORD"),
        on_word("SEDIMENT_PRINT_WORD"),
        {"REAERATION_TYPE_WORD",
         {"   RIVER", "    LAKE", " ESTUARY"},
         "none of \"   RIVER\", \"    LAKE\", \" ESTUARY\" (no reaeration formula: the lowest transfer velocity "
         "only)"},
    };
}

}  // namespace

// The table is built on the first call and not changed afterwards, so the span, and pointers to
// its entries, stay valid for later calls.
std::span<const OptionField> option_fields() {
    static const std::vector<OptionField> fields = make_option_fields();
    return fields;
}

// Searches the table from the start for an exact, case-sensitive name. The name must come without
// an index, since entries carry the bare field name. The pointer refers to the shared table and
// must not be deleted by the caller.
const OptionField* find_option_field(std::string_view field) {
    for (const OptionField& f : option_fields())
        if (f.field == field) return &f;
    // A null result means the field has no entry in the table; callers have to test for it before
    // using the entry in the functions below, which take a reference.
    return nullptr;
}

// Decides whether a word deserves a warning; it neither changes the word nor reports anything
// itself.
bool is_known_word(const OptionField& field, const Text<8>& word) {
    const std::string_view w = word.view();
    // A field left blank is accepted although no entry lists a blank word, so an omitted option
    // raises no warning.
    if (w.find_first_not_of(' ') == std::string_view::npos) return true;
    // The match is exact in case and column: for an on/off field "      ON" is known, but "ON
    // " and "      on" are not.
    return std::find(field.words.begin(), field.words.end(), w) != field.words.end();
}

// Only builds the message; it does not check the word, so the caller is expected to have found it
// unknown first. The file, card and indexed field name are copied into the result, which does not
// depend on the views passed in.
std::string unknown_word_warning(const OptionField& field, const Text<8>& word, std::string_view file,
                                 std::string_view card, long record, std::string_view field_with_index) {
    std::string s = "Unknown option word \"";
    // The word is quoted with its blanks, so one typed in the wrong columns can be told from a
    // misspelt one.
    s += word.view();
    s += "\" in file \"";
    s += file;
    s += "\", card \"";
    s += card;
    s += "\", record ";
    s += std::to_string(record);
    s += ", field \"";
    s += field_with_index;
    s += "\": the field's words are ";
    for (std::size_t i = 0; i < field.words.size(); ++i) {
        // The separator goes before each word except the first, and the last one gets " and ".
        // Three words A, B, C give "A", "B" and "C"; two give "A" and "B" without a comma.
        if (i > 0) s += i + 1 == field.words.size() ? " and " : ", ";
        s += '"';
        s += field.words[i];
        s += '"';
    }
    // States the column rule because a correctly spelt word that is shifted by one column also
    // ends up here.
    s += " (right-justified in their 8 columns); taken as ";
    s += field.taken_as;
    return s;
}

}  // namespace kx
