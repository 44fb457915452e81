// The card tables of the first part of the control file, and the checks that keep every count,
// segment, branch and layer number inside the arrays it indexes.
#include "input/control_cards.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "init/schedules.hpp"

namespace kx {

namespace {


using S = CardShape;

// Both ends are included: (1, 40) gives "1 to 40".
std::string range_text(int lo, int hi) { return std::to_string(lo) + " to " + std::to_string(hi); }

// ---- Checks ---------------------------------------------------------------------------------

std::string segment(const Model& m, int, double v) {
    // The value arrives as a double even when the field is an integer. Both ends of the grid pass;
    // 0, negative numbers and SEGMENT_COUNT + 1 fail, so a field where 0 has a meaning needs
    // segment_or_zero instead.
    if (v >= 1 && v <= m.SEGMENT_COUNT) return {};
    return "not a segment of the grid (" + range_text(1, m.SEGMENT_COUNT) + ")";
}

// The downstream end of a two-ended structure: a segment, or 0 when the water leaves the grid.
std::string segment_or_zero(const Model& m, int i, double v) { return v == 0 ? std::string() : segment(m, i, v); }

// A branch end needs a boundary segment beyond it: branches run within segments 2 to S-1.
std::string branch_segment(const Model& m, int i, double v) {
    // Outside the grid the message of segment() is the fitting one, so just the two end segments
    // of the grid reach the last message. With 40 segments, 0 and 41 are not segments, 1 and 40
    // leave no boundary segment, and 2 to 39 pass.
    if (v < 1 || v > m.SEGMENT_COUNT) return segment(m, i, v);
    if (v >= 2 && v <= m.SEGMENT_COUNT - 1) return {};
    return "leaves the branch no boundary segment (branches lie within segments " +
           range_text(2, m.SEGMENT_COUNT - 1) + ")";
}

// A branch end code: 0 flow boundary, -1 external head, or (minus) a segment of the grid.
std::string join_code(const Model& m, int, double v) {
    // Tests the size of the code alone. What a negative code may point to depends on which end of
    // the branch it stands for, and up_join_code and down_join_code decide that after calling
    // this. With 40 segments, -40 to 40 pass and 41 fails.
    if (v == 0 || v == -1 || (v >= -m.SEGMENT_COUNT && v <= m.SEGMENT_COUNT)) return {};
    return "not 0, -1 or a segment of the grid (" + range_text(1, m.SEGMENT_COUNT) + ")";
}

// Serves alone for the first and the downstream branch of a water body and as the first step of
// last_branch and branch_or_zero. It refuses 0, so a field where 0 means no branch has to go
// through branch_or_zero.
std::string branch(const Model& m, int, double v) {
    if (v >= 1 && v <= m.BRANCH_COUNT) return {};
    return "not a branch (" + range_text(1, m.BRANCH_COUNT) + ")";
}

// A branch's last segment: not before its first.
std::string branch_down_segment(const Model& m, int i, double v) {
    std::string r = branch_segment(m, i, v);
    // The upstream segment of branch i is already stored and has passed its own check, since
    // read_card checks the fields in table order over the whole card. Equal segments pass, for a
    // branch of one segment; with an upstream segment of 5, a downstream segment of 4 is refused.
    if (!r.empty() || v >= m.BRANCH_INPUT_UP_SEGMENT(i)) return r;
    return "comes before the branch's upstream segment " +
           std::to_string(m.BRANCH_INPUT_UP_SEGMENT(i));
}

// An upstream end code: a negative join other than -1 feeds the branch with the outflow of the
// branch that ends at that segment; into any other segment the end would be neither a flow
// boundary nor a head.
std::string up_join_code(const Model& m, int i, double v) {
    std::string r = join_code(m, i, v);
    // 0, -1 and positive codes are settled here. A code of -12 goes on to the loop, which needs
    // some branch whose downstream segment is 12. That array was filled and checked for the whole
    // card before the checks of this field began, so a branch may name one that is listed after
    // it.
    if (!r.empty() || v >= -1) return r;
    for (int b = 1; b <= m.BRANCH_COUNT; ++b)
        if (m.BRANCH_DOWN_SEGMENT(b) == -v) return {};
    return "a negative join must name the last segment of a branch";
}

// A downstream end code: 0, -1 or the segment it joins; a negative join has no meaning there.
std::string down_join_code(const Model& m, int i, double v) {
    std::string r = join_code(m, i, v);
    // What is left below -1 has already passed the range test, so -12 in a grid of 40 segments
    // gets this message and not the one about the grid, while 12 passes.
    if (!r.empty() || v >= -1) return r;
    return "a downstream end is 0, -1 or the segment it joins";
}

// A water body's last branch: not before its first.
std::string last_branch(const Model& m, int i, double v) {
    std::string r = branch(m, i, v);
    // Relies on WB_FIRST_BRANCH standing before this field on the water-body card. The same number
    // for first and last passes, for a water body of a single branch.
    if (!r.empty() || v >= m.WB_FIRST_BRANCH(i)) return r;
    return "comes before the water body's first branch " + std::to_string(m.WB_FIRST_BRANCH(i));
}

// The sediment's decay rate divides its settling sources: 0 is refused while it is computed.
std::string sediment_decay(const Model& m, int i, double v) {
    // Depends on two other reads: CONSTITUENTS_WORD comes from the constituent control card,
    // SEDIMENT_CALC_WORD from the same card as the rate. If either is not ON, a rate of 0 passes;
    // a rate other than 0 passes whatever they hold. ON is compared right-aligned in its 8
    // columns.
    if (v != 0 || !(m.CONSTITUENTS_WORD == "      ON") || !(m.SEDIMENT_CALC_WORD(i) == "      ON"))
        return {};
    return "a decay rate of 0 while the sediment is computed (its settling source divides by it)";
}

// Used directly where the layer always matters, and through the wrappers below where another field
// can make it irrelevant. Layers are numbered from 1, so a blank field that reads as 0 would be
// refused.
std::string layer(const Model& m, int, double v) {
    if (v >= 1 && v <= m.LAYER_COUNT) return {};
    return "not a layer of the grid (" + range_text(1, m.LAYER_COUNT) + ")";
}

// Layers of the downstream end of a structure count only where that end lies in the grid.
std::string pipe_down_layer(const Model& m, int i, double v) {
    // Looks up the downstream segment of pipe i, which the pipe card stores; the end cards of the
    // pipes must therefore stay after that card. With segment 0 whatever stands in the layer field
    // is accepted, 0 included.
    return m.PIPE_DOWNSTREAM_SEGMENT(i) == 0 ? std::string() : layer(m, i, v);
}
// The same rule for spillways, resting on the segment from the spillway card, which comes before
// both of its end cards.
std::string spillway_down_layer(const Model& m, int i, double v) {
    return m.SPILLWAY_DOWNSTREAM_SEG(i) == 0 ? std::string() : layer(m, i, v);
}
// The same rule for gates. The gate card comes first, then the weir card, then the two end cards,
// so the segment is known here.
std::string gate_down_layer(const Model& m, int i, double v) {
    return m.GATE_DOWNSTREAM_SEGMENT(i) == 0 ? std::string() : layer(m, i, v);
}

// The outflow link: a branch number or 0 (no link); its layers count only for a linked branch.
std::string branch_or_zero(const Model& m, int i, double v) { return v == 0 ? std::string() : branch(m, i, v); }
// The two ends of the link are tested apart: a source branch of 0 frees the source layers but not
// the target layers. The branch stands on the same record, which is stored as a whole before its
// checks run.
std::string link_source_layer(const Model& m, int i, double v) {
    return m.LINK_SOURCE_BRANCH == 0 ? std::string() : layer(m, i, v);
}
// Looks at the target branch only, so a link with a source and no target still has its source
// layers checked.
std::string link_target_layer(const Model& m, int i, double v) {
    return m.LINK_TARGET_BRANCH == 0 ? std::string() : layer(m, i, v);
}

// This count is the length of the three window lists on the cards that follow, so it has to be
// refused before they are read. Exactly MAX_DATE_ENTRIES windows pass.
std::string window_count(const Model& m, int, double v) {
    if (v < 1) return "a run needs at least one time-step window";
    if (v > m.MAX_DATE_ENTRIES)
        return "more windows than MAX_DATE_ENTRIES (" + std::to_string(m.MAX_DATE_ENTRIES) + ")";
    return {};
}

// The step is the stable limit times the fraction: a fraction of 0 gives a step of 0, and one
// above 1 a step beyond the stable limit that the time-step control rejects for ever.
std::string step_fraction(const Model&, int, double v) {
    // Written as the accepted range, so a value that is not a number, for which both comparisons
    // are false, would be refused too. A fraction of exactly 1 passes.
    if (v > 0 && v <= 1) return {};
    return "a time-step fraction must be above 0 and at most 1";
}

// The run steps from the start day to the end day: an end day before the start day has none.
std::string end_day(const Model& m, int, double v) {
    // An end day equal to the start day passes. START_DAY stands on the same card and is in the
    // state by the time this runs.
    if (v >= m.START_DAY) return {};
    char start[32];
    // Gives the shortest text that reads back as the same day, such as "120.5", where
    // std::to_string would write "120.500000".
    const auto res = std::to_chars(start, start + sizeof start, m.START_DAY);
    return "the end day comes before the start day " + std::string(start, res.ptr);
}

// Applied to each window of the list in turn, so the message carries the index of the window. 0
// fails along with negative values, and no upper limit is set here.
std::string positive_max_step(const Model&, int, double v) {
    return v > 0 ? std::string() : "a maximum time step must be above 0";
}

// An output interval is added to the next output day each time the output is written. An
// interval of 0 or below, or one too small to change a day of the run in double precision, leaves
// the next output day where it is (and the count of the profile times would never end). Checked
// for an output that is on, for its first entry and for every entry whose date comes before the
// end day (a later entry never applies).
template <auto Word, auto Dates>
std::string advancing_interval(const Model& m, int j, int g, double v) {
    bool on = false;
    double date = 0;
    // Decided at compile time by the type of the word. An array of words belongs to a
    // per-water-body block, so g picks both the word and the column of dates; a single word
    // belongs to a List card such as the restart intervals, where g is 0 and the dates are a 1-D
    // array.
    if constexpr (requires { (m.*Word)(g); }) {
        on = (m.*Word)(g) == "      ON";
        date = (m.*Dates)(j, g);
    } else {
        on = m.*Word == "      ON";
        date = (m.*Dates)(j);
    }
    // Entry 1 is checked whatever its date. A later entry is skipped when its date lies after
    // END_DAY, and the negated comparison also skips a date that is not a number. This needs the
    // dates card to come before the intervals card.
    if (!on || (j > 1 && !(date <= m.END_DAY))) return {};
    // Doubles are spaced widest where their size is largest, so the interval is tested at the day
    // of the run farthest from 0: for a run from day -10 to day 365, at 365.
    double day = std::fabs(m.START_DAY) > std::fabs(m.END_DAY) ? std::fabs(m.START_DAY) : std::fabs(m.END_DAY);
    // An entry dated before the start day can lie farther from 0 than either end of the run; its
    // own date is then the harder test.
    if (date <= m.END_DAY && std::fabs(date) > day) day = std::fabs(date);
    // Near day 365 neighbouring doubles are about 5.7e-14 apart. An interval of 0.1 gives 365.1
    // and passes, while 1e-15 rounds back to 365 and is refused, as are 0 and negative intervals.
    if (day + v > day) return {};
    return "an output interval must advance the next output day (it must be above 0 and not lost "
           "in the day's precision)";
}

// The profile header counts the profile times of the run: an interval that gives more times
// than it can count is refused where it is read. The times up to this interval's window are
// counted (the later windows are not read yet); a later interval is checked in its turn.
std::string profile_interval(const Model& m, int j, int g, double v) {
    // The general test goes first, so an interval that applies is known to advance the day before
    // it is used for counting. Entries before j have been through the same test, because
    // check_values goes up the list and stops at the first refusal.
    std::string r = advancing_interval<&Model::PROFILE_WORD, &Model::PROFILE_DATES>(m, j, g, v);
    if (!r.empty() || !(m.PROFILE_WORD(g) == "      ON")) return r;
    // The count cannot be negative here: entry j exists only because the list has at least j
    // values, so the cast does not wrap.
    const auto n = static_cast<std::size_t>(m.PROFILE_DATE_COUNT(g));
    // The spans start at entry 1 of column g and rely on the first index being contiguous in
    // memory. All n dates are passed but only the first j intervals, so the check of entry 3
    // counts with intervals 1 to 3.
    const ProfileTimeCount c = profile_time_count(m.START_DAY, m.END_DAY, {&m.PROFILE_DATES(1, g), n},
                                                  {&m.PROFILE_FREQ(1, g), static_cast<std::size_t>(j)},
                                                  MAX_PROFILE_TIMES);
    // The limit itself is allowed: exactly MAX_PROFILE_TIMES times pass, one more is refused.
    if (c.count <= MAX_PROFILE_TIMES) return {};
    return "the profile times from the start day to the end day would be more than the profile header can "
           "count (" + std::to_string(MAX_PROFILE_TIMES) + ")";
}

// The structure lists run to this count along the first index of their arrays, so it must stay
// within the capacity of that index. No lower limit is set; CardCount::value takes a negative
// count as 0 when the lists are read.
std::string struct_count(const Model& m, int, double v) {
    if (v <= m.MAX_STRUCT_PER_BRANCH) return {};
    return "more structures than MAX_STRUCT_PER_BRANCH (" + std::to_string(m.MAX_STRUCT_PER_BRANCH) + ")";
}

// Shared by the control cards of the outputs that have dates. One count is the length of both the
// dates list and the intervals list, so this single test covers both arrays. Exactly
// MAX_DATE_ENTRIES dates pass.
std::string date_count(const Model& m, int, double v) {
    if (v <= m.MAX_DATE_ENTRIES) return {};
    return "more dates than MAX_DATE_ENTRIES (" + std::to_string(m.MAX_DATE_ENTRIES) + ")";
}

// Tests how many segments a list holds, not a segment number: 0 passes here and gives an empty
// list. The numbers in the list are then checked one by one with segment().
std::string segment_count(const Model& m, int, double v) {
    if (v <= m.SEGMENT_COUNT) return {};
    return "more segments than SEGMENT_COUNT (" + std::to_string(m.SEGMENT_COUNT) + ")";
}

std::string point_count(const Model& m, int, double v) {
    // The number of grid cells is the ceiling for the points: 30 layers and 50 segments allow
    // 1500. The first factor is widened to long before the multiplication.
    const long cells = static_cast<long>(m.LAYER_COUNT) * m.SEGMENT_COUNT;
    if (v <= cells) return {};
    return "more points than LAYER_COUNT x SEGMENT_COUNT (" + std::to_string(cells) + ")";
}

// The outflow-file tables hold one column per listed segment, MAX_DATE_ENTRIES in all.
std::string outflow_segment_count(const Model& m, int i, double v) {
    // Two limits apply and the smaller one decides; the message names the one that failed. With
    // 1500 cells and 1000 date entries, a count of 1200 passes the first test and is refused by
    // the second.
    std::string r = point_count(m, i, v);
    if (!r.empty()) return r;
    if (v <= m.MAX_DATE_ENTRIES) return {};
    return "more outflow-file segments than MAX_DATE_ENTRIES (" + std::to_string(m.MAX_DATE_ENTRIES) + ")";
}

std::string kinetics_interval(const Model& m, int, double v) {
    // Without constituents any interval passes, 0 included. CONSTITUENTS_WORD stands on the same
    // card and is stored before this check runs.
    if (v >= 1 || !(m.CONSTITUENTS_WORD == "      ON")) return {};
    return "the kinetics update interval must be at least 1 step";
}

// ---- The cards ------------------------------------------------------------------------------

// The per-water-body output blocks: a control card, then the dates and intervals of every water
// body, each list starting on a new record. Returns the position of the control card in `cards`.
template <auto Word, auto Dates, typename DC, typename F>
std::size_t output_block(std::vector<CardSpec>& cards, const char* control, const char* dates_card,
                         const char* freq_card, const char* word_name, const char* count_name, DC count,
                         const char* dates_name, const char* freq_name, F freq) {
    // An index rather than a reference, because the push_back calls below and those of later
    // blocks can move the elements of the vector. The dates card lands at this index + 1 and the
    // intervals card at + 2; the profile block relies on that offset.
    const std::size_t control_card = cards.size();
    // One record per water body with its word and date count. The count is checked on this card,
    // before the two list cards below use it as their length.
    cards.push_back({control, S::PerRecord, "(//(8X,A8,I8))", &Model::WB_COUNT, 0, nullptr,
                     {{word_name, Word}, {count_name, count, date_count}}});
    // The count is an array member, so CardCount takes its per-group form: with counts of 2 and
    // 12, the list of water body 1 fills one record and that of water body 2 fills two.
    cards.push_back({dates_card, S::GroupLists, "(:8X,9F8.0)", count, 0, &Model::WB_COUNT, {{dates_name, Dates}}});
    // The interval check needs the water body to find its word and dates, so it goes into
    // group_check. The plain check stays null, since it would be called instead.
    cards.push_back({freq_card, S::GroupLists, "(:8X,9F8.0)", count, 0, &Model::WB_COUNT,
                     {{freq_name, freq, nullptr, false, advancing_interval<Word, Dates>}}});
    return control_card;
}

// The segment lists of an output block whose control card is cards[control_card]: the control
// card gains the segment count as its third field, and the lists follow the intervals.
template <typename SC, typename SG>
void output_segments(std::vector<CardSpec>& cards, std::size_t control_card, const char* segments_card,
                     const char* count_name, SC count, const char* segments_name, SG segments) {
    // This reference must be done with before the push_back below, which can move the elements and
    // leave it dangling. Keep the changes to the control card ahead of it.
    CardSpec& control = cards[control_card];
    // The layout has to grow together with the field list: the word stands in columns 9-16, the
    // date count in 17-24 and the added segment count in 25-32.
    control.layout = "(//(8X,A8,2I8))";
    control.fields.push_back({count_name, count, segment_count});
    // The list of each water body is as long as the count added above, which is read and checked
    // first with the control card. The entries themselves must be segments of the grid.
    cards.push_back({segments_card, S::GroupLists, "(:8X,9I8)", count, 0, &Model::WB_COUNT,
                     {{segments_name, segments, segment}}});
}

// The order of the table is the order of the file. With no keywords to find a card by, moving,
// adding or dropping an entry shifts the reading of the cards after it. The window count also has
// to come before the three lists it sizes.
std::vector<CardSpec> make_time_and_branch_cards() {
    using M = Model;
    // An entry gives name, shape, layout, count, fixed group number, group-count member and
    // fields, in the order of CardSpec. The fields must follow the layout column by column. On the
    // branch card the checks depend on that order too: downstream segments are compared with
    // upstream ones, and upstream joins are looked up among the downstream segments, so those
    // fields come first.
    return {
        {"time control", S::Single, "(//8X,2F8.0,I8)", 0, 0, nullptr,
         {{"START_DAY", &M::START_DAY}, {"END_DAY", &M::END_DAY, end_day}, {"YEAR", &M::YEAR}}},
        // Fields 3 to 9 have room for reals; they are never converted.
        {"time-step control", S::Single, "(//8X,I8,8F8.0)", 0, 0, nullptr,
         {{"TIMESTEP_WINDOW_COUNT", &M::TIMESTEP_WINDOW_COUNT, window_count}, {"MIN_DLT", &M::MIN_DLT}}},
        {"time-step window start days", S::List, "(//(:8X,9F8.0))", &M::TIMESTEP_WINDOW_COUNT, 0, nullptr,
         {{"WINDOW_START_DAY", &M::WINDOW_START_DAY}}},
        {"time-step window maximum steps", S::List, "(//(:8X,9F8.0))", &M::TIMESTEP_WINDOW_COUNT, 0, nullptr,
         {{"WINDOW_MAX_DLT", &M::WINDOW_MAX_DLT, positive_max_step}}},
        {"time-step window fractions", S::List, "(//(:8X,9F8.0))", &M::TIMESTEP_WINDOW_COUNT, 0, nullptr,
         {{"WINDOW_DLT_FRACTION", &M::WINDOW_DLT_FRACTION, step_fraction}}},
        {"time-step limit card", S::PerRecord, "(//(8X,2A8))", &M::WB_COUNT, 0, nullptr,
         {{"VISCOUS_LIMIT_WORD", &M::VISCOUS_LIMIT_WORD}, {"CELERITY_LIMIT_WORD", &M::CELERITY_LIMIT_WORD}}},
        {"branch card", S::PerRecord, "(//(8X,7I8,F8.3))", &M::BRANCH_COUNT, 0, nullptr,
         {{"BRANCH_INPUT_UP_SEGMENT", &M::BRANCH_INPUT_UP_SEGMENT, branch_segment},
          {"BRANCH_DOWN_SEGMENT", &M::BRANCH_DOWN_SEGMENT, branch_down_segment},
          {"BRANCH_UP_JOIN_SEGMENT", &M::BRANCH_UP_JOIN_SEGMENT, up_join_code},
          {"BRANCH_DOWN_JOIN_SEGMENT", &M::BRANCH_DOWN_JOIN_SEGMENT, down_join_code},
          {"BRANCH_CARD_INT5", &M::BRANCH_CARD_INT5},
          {"BRANCH_CARD_INT6", &M::BRANCH_CARD_INT6},
          {"BRANCH_MIN_LAYERS", &M::BRANCH_MIN_LAYERS},
          {"BRANCH_SLOPE", &M::BRANCH_SLOPE}}},
        {"water-body card", S::PerRecord, "(//(8X,3F8.0,3I8))", &M::WB_COUNT, 0, nullptr,
         {{"LATITUDE", &M::LATITUDE},
          {"LONGITUDE", &M::LONGITUDE},
          {"WB_BOTTOM_ELEVATION", &M::WB_BOTTOM_ELEVATION},
          {"WB_FIRST_BRANCH", &M::WB_FIRST_BRANCH, branch},
          {"WB_LAST_BRANCH", &M::WB_LAST_BRANCH, last_branch},
          {"WB_DOWNSTREAM_BRANCH", &M::WB_DOWNSTREAM_BRANCH, branch}}},
        {"initial-condition card", S::PerRecord, "(//(8X,2F8.0,A8))", &M::WB_COUNT, 0, nullptr,
         {{"INITIAL_TEMP", &M::INITIAL_TEMP},
          {"INITIAL_ICE_THICKNESS", &M::INITIAL_ICE_THICKNESS},
          {"WATER_TYPE_WORD", &M::WATER_TYPE_WORD}}},
        {"calculation-option card", S::PerRecord, "(//(8X,6A8))", &M::WB_COUNT, 0, nullptr,
         {{"VOLUME_BALANCE_WORD", &M::VOLUME_BALANCE_WORD},
          {"ENERGY_BALANCE_WORD", &M::ENERGY_BALANCE_WORD},
          {"MASS_BALANCE_WORD", &M::MASS_BALANCE_WORD},
          {"SOLIDS_DENSITY_WORD", &M::SOLIDS_DENSITY_WORD},
          {"EVAPORATION_WORD", &M::EVAPORATION_WORD},
          {"PRECIPITATION_WORD", &M::PRECIPITATION_WORD}}},
        {"flows-off card", S::PerRecord, "(//(8X,4A8))", &M::WB_COUNT, 0, nullptr,
         {{"WIND_OFF_WORD", &M::WIND_OFF_WORD},
          {"INFLOW_OFF_WORD", &M::INFLOW_OFF_WORD},
          {"OUTFLOW_OFF_WORD", &M::OUTFLOW_OFF_WORD},
          {"HEAT_EXCHANGE_WORD", &M::HEAT_EXCHANGE_WORD}}},
        {"branch interpolation card", S::PerRecord, "(//(8X,3A8))", &M::BRANCH_COUNT, 0, nullptr,
         {{"BRANCH_INFLOW_INTERP_WORD", &M::BRANCH_INFLOW_INTERP_WORD},
          {"DIST_TRIB_INTERP_WORD", &M::DIST_TRIB_INTERP_WORD},
          {"HEAD_INTERP_WORD", &M::HEAD_INTERP_WORD}}},
        {"heat-exchange card", S::PerRecord, "(//(8X,5A8,4F8.0))", &M::WB_COUNT, 0, nullptr,
         {{"HEAT_METHOD_WORD", &M::HEAT_METHOD_WORD},
          {"SOLAR_WORD", &M::SOLAR_WORD},
          {"EVAP_WIND_WORD", &M::EVAP_WIND_WORD},
          {"MET_INTERP_WORD", &M::MET_INTERP_WORD},
          {"WIND_PROFILE_WORD", &M::WIND_PROFILE_WORD},
          {"EVAP_WIND_CONST", &M::EVAP_WIND_CONST},
          {"EVAP_WIND_COEF", &M::EVAP_WIND_COEF},
          {"EVAP_WIND_EXP", &M::EVAP_WIND_EXP},
          {"WIND_HEIGHT", &M::WIND_HEIGHT}}},
        {"ice card", S::PerRecord, "(//(8X,2A8,6F8.0))", &M::WB_COUNT, 0, nullptr,
         {{"ICE_CALC_WORD", &M::ICE_CALC_WORD},
          {"ICE_METHOD_WORD", &M::ICE_METHOD_WORD},
          {"ICE_ALBEDO", &M::ICE_ALBEDO},
          {"ICE_WATER_HEAT_COEF", &M::ICE_WATER_HEAT_COEF},
          {"ICE_SURFACE_SOLAR_FRAC", &M::ICE_SURFACE_SOLAR_FRAC},
          {"ICE_EXTINCTION", &M::ICE_EXTINCTION},
          {"ICE_COVER_MIN_THICK", &M::ICE_COVER_MIN_THICK},
          {"ICE_FORM_TEMP", &M::ICE_FORM_TEMP}}},
        {"transport card", S::PerRecord, "(//(8X,A8,F8.0))", &M::WB_COUNT, 0, nullptr,
         {{"TRANSPORT_SCHEME_WORD", &M::TRANSPORT_SCHEME_WORD},
          {"VERTICAL_IMPLICIT_WEIGHT", &M::VERTICAL_IMPLICIT_WEIGHT}}},
        {"hydraulic-coefficient card", S::PerRecord, "(//(8X,6F8.0,A8))", &M::WB_COUNT, 0, nullptr,
         {{"HORIZ_EDDY_VISCOSITY", &M::HORIZ_EDDY_VISCOSITY},
          {"HORIZ_EDDY_DIFFUSIVITY", &M::HORIZ_EDDY_DIFFUSIVITY},
          {"SED_HEAT_EXCH_COEF", &M::SED_HEAT_EXCH_COEF},
          {"SED_TEMP", &M::SED_TEMP},
          {"INTERFACE_FRICTION", &M::INTERFACE_FRICTION},
          {"SED_SOLAR_FRAC", &M::SED_SOLAR_FRAC},
          {"FRICTION_WORD", &M::FRICTION_WORD}}},
        {"vertical eddy-viscosity card", S::PerRecord, "(//(8X,2A8,F8.0))", &M::WB_COUNT, 0, nullptr,
         {{"EDDY_VISCOSITY_WORD", &M::EDDY_VISCOSITY_WORD},
          {"VERT_IMPLICIT_WORD", &M::VERT_IMPLICIT_WORD},
          {"TURB_REF_VISCOSITY", &M::TURB_REF_VISCOSITY}}},
    };
}

// Here too the table follows the file. Each pipe, spillway and gate has its main card ahead of its
// end cards, because the checks of the downstream layers look up the segment stored by the main
// card. The number of structures per branch likewise comes before the lists it sizes.
std::vector<CardSpec> make_structure_cards() {
    using M = Model;
    // Per branch, one list of BRANCH_STRUCT_COUNT values, each branch's list on a new record.
    auto outlet_list = [](const char* card, const char* layout, const char* name, CardTarget target,
                          CardCheck check = nullptr) {
        // The groups are the branches and the length is the structure count of each: a branch with
        // 2 structures reads 2 values, a branch with 0 an empty list. The targets carry no
        // group-first flag, so structure 2 of branch 3 goes to element (2,3).
        return CardSpec{card, S::GroupLists, layout, &M::BRANCH_STRUCT_COUNT, 0, &M::BRANCH_COUNT,
                        {{name, target, check}}};
    };
    // One value per item, with the items of a kind spread over several cards. The cards of a kind
    // share one count, so entry 4 of each withdrawal list describes withdrawal 4.
    auto item_list = [](const char* card, const char* layout, CardCount count, const char* name,
                        CardTarget target, CardCheck check = nullptr) {
        return CardSpec{card, S::List, layout, count, 0, nullptr, {{name, target, check}}};
    };
    // Shared by the pipes, spillways, gates and pumps: the placement word stands in columns 9-16,
    // the two elevations in 17-32 and the two layers in 33-48. A change here changes all of those
    // cards.
    constexpr const char* END = "(//(:8X,A8,2F8.0,2I8))";  // the end cards of two-ended structures
    // Segments, layers, link branches and the structure count have checks, since they index or
    // size something. Elevations, coefficients and flows are stored as they convert, and words can
    // at most lead to a warning through check_words.
    return {
        {"structures per branch", S::PerRecord, "(//(8X,I8))", &M::BRANCH_COUNT, 0, nullptr,
         {{"BRANCH_STRUCT_COUNT", &M::BRANCH_STRUCT_COUNT, struct_count}}},
        outlet_list("structure interpolation words", "(:8X,9A8)", "STRUCT_INTERP_WORD", &M::STRUCT_INTERP_WORD),
        outlet_list("structure top layers", "(:8X,9I8)", "STRUCTURE_TOP_LAYER", &M::STRUCTURE_TOP_LAYER, layer),
        outlet_list("structure bottom layers", "(:8X,9I8)", "STRUCTURE_BOTTOM_LAYER", &M::STRUCTURE_BOTTOM_LAYER,
                    layer),
        outlet_list("structure sink types", "(:8X,9A8)", "STRUCT_SINK_WORD", &M::STRUCT_SINK_WORD),
        outlet_list("structure elevations", "(:8X,9F8.0)", "STRUCT_ELEVATION", &M::STRUCT_ELEVATION),
        outlet_list("structure widths", "(:8X,9F8.0)", "STRUCT_WIDTH", &M::STRUCT_WIDTH),

        {"pipe card", S::PerRecord, "(//(:8X,2I8,6F8.0,A8))", &M::PIPE_COUNT, 0, nullptr,
         {{"PIPE_UPSTREAM_SEGMENT", &M::PIPE_UPSTREAM_SEGMENT, segment},
          {"PIPE_DOWNSTREAM_SEGMENT", &M::PIPE_DOWNSTREAM_SEGMENT, segment_or_zero},
          {"PIPE_UP_INVERT_ELEV", &M::PIPE_UP_INVERT_ELEV},
          {"PIPE_DOWN_INVERT_ELEV", &M::PIPE_DOWN_INVERT_ELEV},
          {"PIPE_DIAMETER", &M::PIPE_DIAMETER},
          {"PIPE_LENGTH", &M::PIPE_LENGTH},
          {"PIPE_CARD_REAL5", &M::PIPE_CARD_REAL5},
          {"PIPE_CARD_REAL6", &M::PIPE_CARD_REAL6},
          {"PIPE_POSITION_WORD", &M::PIPE_POSITION_WORD}}},
        {"pipe upstream-end card", S::PerRecord, END, &M::PIPE_COUNT, 0, nullptr,
         {{"PIPE_UP_PLACEMENT", &M::PIPE_UP_PLACEMENT},
          {"PIPE_UP_INFLOW_TOP_ELEV", &M::PIPE_UP_INFLOW_TOP_ELEV},
          {"PIPE_UP_INFLOW_BOT_ELEV", &M::PIPE_UP_INFLOW_BOT_ELEV},
          {"PIPE_UP_TOP_LAYER", &M::PIPE_UP_TOP_LAYER, layer},
          {"PIPE_UP_BOT_LAYER", &M::PIPE_UP_BOT_LAYER, layer}}},
        {"pipe downstream-end card", S::PerRecord, END, &M::PIPE_COUNT, 0, nullptr,
         {{"PIPE_DOWN_PLACEMENT", &M::PIPE_DOWN_PLACEMENT},
          {"PIPE_DN_INFLOW_TOP_ELEV", &M::PIPE_DN_INFLOW_TOP_ELEV},
          {"PIPE_DN_INFLOW_BOT_ELEV", &M::PIPE_DN_INFLOW_BOT_ELEV},
          {"PIPE_DOWN_TOP_LAYER", &M::PIPE_DOWN_TOP_LAYER, pipe_down_layer},
          {"PIPE_DOWN_BOT_LAYER", &M::PIPE_DOWN_BOT_LAYER, pipe_down_layer}}},

        {"spillway card", S::PerRecord, "(//(:8X,2I8,5F8.0,A8))", &M::SPILLWAY_COUNT, 0, nullptr,
         {{"SPILLWAY_UPSTREAM_SEG", &M::SPILLWAY_UPSTREAM_SEG, segment},
          {"SPILLWAY_DOWNSTREAM_SEG", &M::SPILLWAY_DOWNSTREAM_SEG, segment_or_zero},
          {"SPILLWAY_CREST_ELEV", &M::SPILLWAY_CREST_ELEV},
          {"SPILLWAY_FREE_COEF", &M::SPILLWAY_FREE_COEF},
          {"SPILLWAY_FREE_EXP", &M::SPILLWAY_FREE_EXP},
          {"SPILLWAY_SUBM_COEF", &M::SPILLWAY_SUBM_COEF},
          {"SPILLWAY_SUBM_EXP", &M::SPILLWAY_SUBM_EXP},
          {"SPILLWAY_POSITION_WORD", &M::SPILLWAY_POSITION_WORD}}},
        {"spillway upstream-end card", S::PerRecord, END, &M::SPILLWAY_COUNT, 0, nullptr,
         {{"SPILL_UP_PLACEMENT", &M::SPILL_UP_PLACEMENT},
          {"SPILL_UP_INFLOW_TOP_ELEV", &M::SPILL_UP_INFLOW_TOP_ELEV},
          {"SPILL_UP_INFLOW_BOT_ELEV", &M::SPILL_UP_INFLOW_BOT_ELEV},
          {"SPILLWAY_UP_TOP_LAYER", &M::SPILLWAY_UP_TOP_LAYER, layer},
          {"SPILLWAY_UP_BOT_LAYER", &M::SPILLWAY_UP_BOT_LAYER, layer}}},
        {"spillway downstream-end card", S::PerRecord, END, &M::SPILLWAY_COUNT, 0, nullptr,
         {{"SPILL_DOWN_PLACEMENT", &M::SPILL_DOWN_PLACEMENT},
          {"SPILL_DN_INFLOW_TOP_ELEV", &M::SPILL_DN_INFLOW_TOP_ELEV},
          {"SPILL_DN_INFLOW_BOT_ELEV", &M::SPILL_DN_INFLOW_BOT_ELEV},
          {"SPILLWAY_DOWN_TOP_LAYER", &M::SPILLWAY_DOWN_TOP_LAYER, spillway_down_layer},
          {"SPILLWAY_DOWN_BOT_LAYER", &M::SPILLWAY_DOWN_BOT_LAYER, spillway_down_layer}}},
        {"spillway gas-transfer card", S::PerRecord, "(//(:8X,A8,I8,3F8.0))", &M::SPILLWAY_COUNT, 0, nullptr,
         {{"SPILLWAY_GAS_WORD", &M::SPILLWAY_GAS_WORD},
          {"SPILLWAY_GAS_EQUATION", &M::SPILLWAY_GAS_EQUATION},
          {"SPILLWAY_GAS_COEF_1", &M::SPILLWAY_GAS_COEF_1},
          {"SPILLWAY_GAS_COEF_2", &M::SPILLWAY_GAS_COEF_2},
          {"SPILLWAY_GAS_COEF_3", &M::SPILLWAY_GAS_COEF_3}}},

        // Ten fields: the position word stands in columns 81-88.
        {"gate card", S::PerRecord, "(//(:8X,2I8,7F8.0,A8))", &M::GATE_COUNT, 0, nullptr,
         {{"GATE_UPSTREAM_SEGMENT", &M::GATE_UPSTREAM_SEGMENT, segment},
          {"GATE_DOWNSTREAM_SEGMENT", &M::GATE_DOWNSTREAM_SEGMENT, segment_or_zero},
          {"GATE_CREST_ELEV", &M::GATE_CREST_ELEV},
          {"GATE_FREE_COEF", &M::GATE_FREE_COEF},
          {"GATE_FREE_HEAD_EXP", &M::GATE_FREE_HEAD_EXP},
          {"GATE_FREE_OPEN_EXP", &M::GATE_FREE_OPEN_EXP},
          {"GATE_SUBM_COEF", &M::GATE_SUBM_COEF},
          {"GATE_SUBM_HEAD_EXP", &M::GATE_SUBM_HEAD_EXP},
          {"GATE_SUBM_OPEN_EXP", &M::GATE_SUBM_OPEN_EXP},
          {"GATE_POSITION_WORD", &M::GATE_POSITION_WORD}}},
        {"gate weir card", S::PerRecord, "(//(:8X,4F8.0,A8))", &M::GATE_COUNT, 0, nullptr,
         {{"GATE_FREE_WEIR_COEF", &M::GATE_FREE_WEIR_COEF},
          {"GATE_FREE_WEIR_EXP", &M::GATE_FREE_WEIR_EXP},
          {"GATE_SUBM_WEIR_COEF", &M::GATE_SUBM_WEIR_COEF},
          {"GATE_SUBM_WEIR_EXP", &M::GATE_SUBM_WEIR_EXP},
          {"GATE_CONTROL_WORD", &M::GATE_CONTROL_WORD}}},
        {"gate upstream-end card", S::PerRecord, END, &M::GATE_COUNT, 0, nullptr,
         {{"GATE_UP_PLACEMENT", &M::GATE_UP_PLACEMENT},
          {"GATE_UP_INFLOW_TOP_ELEV", &M::GATE_UP_INFLOW_TOP_ELEV},
          {"GATE_UP_INFLOW_BOT_ELEV", &M::GATE_UP_INFLOW_BOT_ELEV},
          {"GATE_UP_TOP_LAYER", &M::GATE_UP_TOP_LAYER, layer},
          {"GATE_UP_BOT_LAYER", &M::GATE_UP_BOT_LAYER, layer}}},
        {"gate downstream-end card", S::PerRecord, END, &M::GATE_COUNT, 0, nullptr,
         {{"GATE_DOWN_PLACEMENT", &M::GATE_DOWN_PLACEMENT},
          {"GATE_DN_INFLOW_TOP_ELEV", &M::GATE_DN_INFLOW_TOP_ELEV},
          {"GATE_DN_INFLOW_BOT_ELEV", &M::GATE_DN_INFLOW_BOT_ELEV},
          {"GATE_DOWN_TOP_LAYER", &M::GATE_DOWN_TOP_LAYER, gate_down_layer},
          {"GATE_DOWN_BOT_LAYER", &M::GATE_DOWN_BOT_LAYER, gate_down_layer}}},
        {"gate gas-transfer card", S::PerRecord, "(//(:8X,A8,I8,3F8.0))", &M::GATE_COUNT, 0, nullptr,
         {{"GATE_GAS_WORD", &M::GATE_GAS_WORD},
          {"GATE_GAS_EQUATION", &M::GATE_GAS_EQUATION},
          {"GATE_GAS_COEF_1", &M::GATE_GAS_COEF_1},
          {"GATE_GAS_COEF_2", &M::GATE_GAS_COEF_2},
          {"GATE_GAS_COEF_3", &M::GATE_GAS_COEF_3}}},

        {"pump card", S::PerRecord, "(//(:8X,2I8,6F8.0,A8))", &M::PUMP_COUNT, 0, nullptr,
         {{"PUMP_UPSTREAM_SEGMENT", &M::PUMP_UPSTREAM_SEGMENT, segment},
          {"PUMP_DOWNSTREAM_SEGMENT", &M::PUMP_DOWNSTREAM_SEGMENT, segment_or_zero},
          {"PUMP_INTAKE_ELEV", &M::PUMP_INTAKE_ELEV},
          {"PUMP_START_DAY", &M::PUMP_START_DAY},
          {"PUMP_END_DAY", &M::PUMP_END_DAY},
          {"PUMP_ON_ELEV", &M::PUMP_ON_ELEV},
          {"PUMP_OFF_ELEV", &M::PUMP_OFF_ELEV},
          {"PUMP_FLOW", &M::PUMP_FLOW},
          {"PUMP_POSITION_WORD", &M::PUMP_POSITION_WORD}}},
        {"pump outlet card", S::PerRecord, END, &M::PUMP_COUNT, 0, nullptr,
         {{"PUMP_PLACEMENT", &M::PUMP_PLACEMENT},
          {"PUMP_INFLOW_TOP_ELEV", &M::PUMP_INFLOW_TOP_ELEV},
          {"PUMP_INFLOW_BOT_ELEV", &M::PUMP_INFLOW_BOT_ELEV},
          {"PUMP_TOP_LAYER", &M::PUMP_TOP_LAYER, layer},
          {"PUMP_BOT_LAYER", &M::PUMP_BOT_LAYER, layer}}},

        item_list("internal weir segments", "(//(:8X,9I8))", &M::INTERNAL_WEIR_COUNT, "INTERNAL_WEIR_SEGMENT",
                  &M::INTERNAL_WEIR_SEGMENT, segment),
        item_list("internal weir top layers", "(//(:8X,9I8))", &M::INTERNAL_WEIR_COUNT, "INTERNAL_WEIR_TOP_LAYER",
                  &M::INTERNAL_WEIR_TOP_LAYER, layer),
        item_list("internal weir bottom layers", "(//(:8X,9I8))", &M::INTERNAL_WEIR_COUNT,
                  "INTERNAL_WEIR_BOT_LAYER", &M::INTERNAL_WEIR_BOT_LAYER, layer),

        // Withdrawal w is outflow item w; tributary t is inflow item t.
        item_list("withdrawal interpolation words", "(//(:8X,9A8))", &M::WITHDRAWAL_COUNT, "WITHDRAWAL_INTERP_WORD",
                  &M::WITHDRAWAL_INTERP_WORD),
        item_list("withdrawal segments", "(//(:8X,9I8))", &M::WITHDRAWAL_COUNT, "OUTFLOW_ITEM_SEGMENT",
                  &M::OUTFLOW_ITEM_SEGMENT, segment),
        item_list("withdrawal elevations", "(//(:8X,9F8.0))", &M::WITHDRAWAL_COUNT, "OUTFLOW_ITEM_ELEVATION",
                  &M::OUTFLOW_ITEM_ELEVATION),
        item_list("withdrawal top layers", "(//(:8X,9I8))", &M::WITHDRAWAL_COUNT, "OUTFLOW_ITEM_TOP_LAYER",
                  &M::OUTFLOW_ITEM_TOP_LAYER, layer),
        item_list("withdrawal bottom layers", "(//(:8X,9I8))", &M::WITHDRAWAL_COUNT, "OUTFLOW_ITEM_BOT_LAYER",
                  &M::OUTFLOW_ITEM_BOT_LAYER, layer),
        item_list("tributary placement words", "(//(:8X,9A8))", &M::TRIB_COUNT, "INFLOW_ITEM_PLACEMENT",
                  &M::INFLOW_ITEM_PLACEMENT),
        item_list("tributary interpolation words", "(//(:8X,9A8))", &M::TRIB_COUNT, "TRIB_INTERP_WORD",
                  &M::TRIB_INTERP_WORD),
        item_list("tributary segments", "(//(:8X,9I8))", &M::TRIB_COUNT, "INFLOW_ITEM_SEGMENT",
                  &M::INFLOW_ITEM_SEGMENT, segment),
        item_list("tributary top elevations", "(//(:8X,9F8.0))", &M::TRIB_COUNT, "INFLOW_ITEM_TOP_ELEV",
                  &M::INFLOW_ITEM_TOP_ELEV),
        item_list("tributary bottom elevations", "(//(:8X,9F8.0))", &M::TRIB_COUNT, "INFLOW_ITEM_BOT_ELEV",
                  &M::INFLOW_ITEM_BOT_ELEV),

        {"distributed-tributary card", S::PerRecord, "(//(8X,A8))", &M::BRANCH_COUNT, 0, nullptr,
         {{"DIST_TRIB_WORD", &M::DIST_TRIB_WORD}}},
        // Six integers on one record; fields 7 to 9 are ignored.
        {"outflow link", S::Single, "(//(:8X,9I8))", 0, 0, nullptr,
         {{"LINK_SOURCE_BRANCH", &M::LINK_SOURCE_BRANCH, branch_or_zero},
          {"LINK_SOURCE_TOP_LAYER", &M::LINK_SOURCE_TOP_LAYER, link_source_layer},
          {"LINK_SOURCE_BOT_LAYER", &M::LINK_SOURCE_BOT_LAYER, link_source_layer},
          {"LINK_TARGET_BRANCH", &M::LINK_TARGET_BRANCH, branch_or_zero},
          {"LINK_TARGET_TOP_LAYER", &M::LINK_TARGET_TOP_LAYER, link_target_layer},
          {"LINK_TARGET_BOT_LAYER", &M::LINK_TARGET_BOT_LAYER, link_target_layer}}},
        {"printer card", S::Single, "(//8X,A8)", 0, 0, nullptr, {{"PRINTER_WORD", &M::PRINTER_WORD}}},
    };
}

// Built step by step rather than as one list, because output_segments changes a card that is
// already in the table. Each call stands where its cards stand in the file. The constituent
// control card comes last, and the word it stores is used again by sediment_decay when the
// constituent cards are read.
std::vector<CardSpec> make_output_control_cards() {
    using M = Model;
    std::vector<CardSpec> cards;
    // One list of WB_COUNT words per hydrodynamic field, in field order.
    cards.push_back({"hydrodynamic print words", S::GroupLists, "(:8X,9A8)", &M::WB_COUNT, HYDRO_FIELD_COUNT, nullptr,
                     {{"HYDRO_PRINT_WORD", CardTarget(&M::HYDRO_PRINT_WORD, true)}}});

    // The index is kept because the segment helper goes back to the control card. Together the two
    // calls give four cards: control, dates, intervals and segments.
    const std::size_t snapshot_control = output_block<&M::SNAPSHOT_WORD, &M::SNAPSHOT_DATES>(
        cards, "snapshot control", "snapshot dates", "snapshot intervals", "SNAPSHOT_WORD",
        "SNAPSHOT_DATE_COUNT", &M::SNAPSHOT_DATE_COUNT, "SNAPSHOT_DATES", "SNAPSHOT_FREQ", &M::SNAPSHOT_FREQ);
    // Has to follow its block before another one is added: the segments card goes to the end of
    // the table, and after a later block it would no longer match its place in the file.
    output_segments(cards, snapshot_control, "snapshot segments", "SNAPSHOT_SEG_COUNT", &M::SNAPSHOT_SEG_COUNT, "SNAPSHOT_SEGMENTS",
                    &M::SNAPSHOT_SEGMENTS);
    // No segment lists belong to this block, so the returned index is not needed and the control
    // card keeps its two fields.
    output_block<&M::SCREEN_WORD, &M::SCREEN_DATES>(
        cards, "console-line control", "console-line dates", "console-line intervals", "SCREEN_WORD",
        "SCREEN_DATE_COUNT", &M::SCREEN_DATE_COUNT, "SCREEN_DATES", "SCREEN_FREQ", &M::SCREEN_FREQ);
    // The index is used twice here: to replace the interval check and to add the segment lists.
    const std::size_t profile_control = output_block<&M::PROFILE_WORD, &M::PROFILE_DATES>(
        cards, "profile control", "profile dates", "profile intervals", "PROFILE_WORD", "PROFILE_DATE_COUNT",
        &M::PROFILE_DATE_COUNT, "PROFILE_DATES", "PROFILE_FREQ", &M::PROFILE_FREQ);
    // Replaces the general interval check with the one that also counts profile times. Nothing is
    // lost, since profile_interval calls the general check itself. The offset 2 is the place of
    // the intervals card in the order output_block adds them, and fields[0] is its single field.
    cards[profile_control + 2].fields[0].group_check = profile_interval;
    output_segments(cards, profile_control, "profile segments", "PROFILE_SEGMENT_COUNT", &M::PROFILE_SEGMENT_COUNT,
                    "PROFILE_SEGMENTS", &M::PROFILE_SEGMENTS);
    // The template arguments must be the word and the dates of this same output, because its
    // intervals are judged by them. The members of another block have the same types, so a mix-up
    // would compile and test the intervals against the wrong dates.
    const std::size_t spreadsheet_control = output_block<&M::SPREADSHEET_WORD, &M::SPREADSHEET_DATES>(
        cards, "spreadsheet control", "spreadsheet dates", "spreadsheet intervals", "SPREADSHEET_WORD",
        "SPREADSHEET_DATE_COUNT", &M::SPREADSHEET_DATE_COUNT, "SPREADSHEET_DATES", "SPREADSHEET_FREQ",
        &M::SPREADSHEET_FREQ);
    output_segments(cards, spreadsheet_control, "spreadsheet segments", "SPREADSHEET_SEG_COUNT", &M::SPREADSHEET_SEG_COUNT,
                    "SPREADSHEET_SEGMENTS", &M::SPREADSHEET_SEGMENTS);
    // Three cards and no segments, as for the console lines. The block is still read in full for a
    // water body whose word is not ON; its intervals then go without a check.
    output_block<&M::VECTOR_PLOT_WORD, &M::VECTOR_PLOT_DATES>(
        cards, "velocity-plot control", "velocity-plot dates", "velocity-plot intervals", "VECTOR_PLOT_WORD",
        "VECTOR_PLOT_DATE_COUNT", &M::VECTOR_PLOT_DATE_COUNT, "VECTOR_PLOT_DATES", "VECTOR_PLOT_FREQ",
        &M::VECTOR_PLOT_FREQ);
    output_block<&M::CONTOUR_PLOT_WORD, &M::CONTOUR_PLOT_DATES>(
        cards, "block-plot control", "block-plot dates", "block-plot intervals", "CONTOUR_PLOT_WORD",
        "CONTOUR_PLOT_DATE_COUNT", &M::CONTOUR_PLOT_DATE_COUNT, "CONTOUR_PLOT_DATES", "CONTOUR_PLOT_FREQ",
        &M::CONTOUR_PLOT_FREQ);
    // The last of the per-water-body blocks. The cards after it hold one set of dates for the
    // whole run, so their counts are scalars and their lists have no groups.
    output_block<&M::FLUX_OUTPUT_WORD, &M::FLUX_OUTPUT_DATES>(
        cards, "kinetic-flux control", "kinetic-flux dates", "kinetic-flux intervals", "FLUX_OUTPUT_WORD",
        "FLUX_OUTPUT_DATE_COUNT", &M::FLUX_OUTPUT_DATE_COUNT, "FLUX_OUTPUT_DATES", "FLUX_OUTPUT_FREQ",
        &M::FLUX_OUTPUT_FREQ);

    // Adds a List card at the current end of the table, so these calls and the direct push_back
    // calls between them must keep the order of the file. The check parameter is a plain one;
    // cards that need a group_check are added directly.
    auto list = [&](const char* card, const char* layout, CardCount count, const char* name, CardTarget target,
                    CardCheck check = nullptr) {
        cards.push_back({card, S::List, layout, count, 0, nullptr, {{name, target, check}}});
    };
    // The date count sizes the next two lists and the point count the two after them, so both are
    // checked on this card before a list uses them.
    cards.push_back({"time-series control", S::Single, "(//8X,A8,2I8)", 0, 0, nullptr,
                     {{"TIME_SERIES_WORD", &M::TIME_SERIES_WORD},
                      {"TIME_SERIES_DATE_COUNT", &M::TIME_SERIES_DATE_COUNT, date_count},
                      {"TIME_SERIES_POINT_COUNT", &M::TIME_SERIES_POINT_COUNT, point_count}}});
    list("time-series dates", "(//(:8X,9F8.0))", &M::TIME_SERIES_DATE_COUNT, "TIME_SERIES_DATES", &M::TIME_SERIES_DATES);
    // Here advancing_interval works with a single word and 1-D dates. It is a group check by type
    // only: a List card passes group 0 and this form does not use it.
    cards.push_back({"time-series intervals", S::List, "(//(:8X,9F8.0))", &M::TIME_SERIES_DATE_COUNT, 0, nullptr,
                     {{"TIME_SERIES_FREQ", &M::TIME_SERIES_FREQ, nullptr, false,
                       advancing_interval<&M::TIME_SERIES_WORD, &M::TIME_SERIES_DATES>}}});
    // Segments and depths are parallel lists under one count: entry 3 of each belongs to the same
    // point.
    list("time-series segments", "(//(:8X,9I8))", &M::TIME_SERIES_POINT_COUNT, "TIME_SERIES_SEGMENT",
         &M::TIME_SERIES_SEGMENT, segment);
    list("time-series depths", "(//(:8X,9F8.0))", &M::TIME_SERIES_POINT_COUNT, "TIME_SERIES_DEPTH",
         &M::TIME_SERIES_DEPTH);

    // The segment count faces a stricter test than the time-series points, since it has to fit
    // MAX_DATE_ENTRIES as well as the number of grid cells.
    cards.push_back({"outflow-file control", S::Single, "(//8X,A8,2I8)", 0, 0, nullptr,
                     {{"OUTFLOW_FILE_WORD", &M::OUTFLOW_FILE_WORD},
                      {"OUTFLOW_FILE_DATE_COUNT", &M::OUTFLOW_FILE_DATE_COUNT, date_count},
                      {"OUTFLOW_FILE_SEG_COUNT", &M::OUTFLOW_FILE_SEG_COUNT, outflow_segment_count}}});
    list("outflow-file dates", "(//(:8X,9F8.0))", &M::OUTFLOW_FILE_DATE_COUNT, "OUTFLOW_FILE_DATES",
         &M::OUTFLOW_FILE_DATES);
    // Judged by the word and the dates of the outflow file, so it has to stay after the dates card
    // added just above.
    cards.push_back({"outflow-file intervals", S::List, "(//(:8X,9F8.0))", &M::OUTFLOW_FILE_DATE_COUNT, 0, nullptr,
                     {{"OUTFLOW_FILE_FREQ", &M::OUTFLOW_FILE_FREQ, nullptr, false,
                       advancing_interval<&M::OUTFLOW_FILE_WORD, &M::OUTFLOW_FILE_DATES>}}});
    // Each entry must be a segment of the grid; the same segment listed twice is not refused.
    list("outflow-file segments", "(//(8X,9I8))", &M::OUTFLOW_FILE_SEG_COUNT, "OUTFLOW_FILE_SEGMENT",
         &M::OUTFLOW_FILE_SEGMENT, segment);

    // The count stands between the two words, hence A8,I8,A8 with the fields in that order.
    cards.push_back({"restart control", S::Single, "(//8X,A8,I8,A8)", 0, 0, nullptr,
                     {{"RESTART_OUT_WORD", &M::RESTART_OUT_WORD},
                      {"RESTART_DATE_COUNT", &M::RESTART_DATE_COUNT, date_count},
                      {"RESTART_IN_WORD", &M::RESTART_IN_WORD}}});
    list("restart dates", "(//(:8X,9F8.0))", &M::RESTART_DATE_COUNT, "RESTART_DATES", &M::RESTART_DATES);
    // Depends on RESTART_OUT_WORD, not on RESTART_IN_WORD: a run that only starts from a restart
    // file may have an interval of 0 here.
    cards.push_back({"restart intervals", S::List, "(//(:8X,9F8.0))", &M::RESTART_DATE_COUNT, 0, nullptr,
                     {{"RESTART_FREQ", &M::RESTART_FREQ, nullptr, false,
                       advancing_interval<&M::RESTART_OUT_WORD, &M::RESTART_DATES>}}});

    // CONSTITUENTS_WORD relaxes some checks, here and on the sediment card, but does not decide
    // which cards are read: read_control_file reads the constituent cards whatever it holds.
    cards.push_back({"constituent control", S::Single, "(//8X,2A8,I8)", 0, 0, nullptr,
                     {{"CONSTITUENTS_WORD", &M::CONSTITUENTS_WORD},
                      {"LIMITING_FACTOR_WORD", &M::LIMITING_FACTOR_WORD},
                      {"KINETICS_UPDATE_INTERVAL", &M::KINETICS_UPDATE_INTERVAL, kinetics_interval}}});
    return cards;
}

// The constituent cards: names and words of the constituents, derived constituents and kinetic
// fluxes, initial concentrations, the inflow constituent words, light extinction and every kinetic
// coefficient. Nothing here indexes an array: the counts are the dimension counts.
std::vector<CardSpec> make_constituent_cards() {
    using M = Model;
    // One record per item of a count, every field a real of the given names.
    auto per_item = [](const char* card, const char* layout, CardCount count, std::vector<CardField> fields) {
        // The field list comes in by value and is moved into the card, so a call can write it in
        // braces without a further copy at this point.
        return CardSpec{card, S::PerRecord, layout, count, 0, nullptr, std::move(fields)};
    };
    // One list per constituent of one word (or value) per water body, branch or tributary.
    auto per_constituent = [](const char* card, const char* layout, CardCount items, const char* name,
                              CardTarget target) {
        // The groups are the constituents and the values of a list run over the items, the other
        // way round from the output blocks. The targets are given with the group-first flag to
        // match: constituent 3 fills (3,1), (3,2) and so on.
        return CardSpec{card, S::GroupLists, layout, items, 0, &M::CONSTITUENT_COUNT, {{name, target}}};
    };
    // One list per epiphyton slot of one word (or value) per water body: the first slot's list
    // follows the card's two header records, the other slots' lists follow it directly.
    auto per_epiphyton = [](const char* card, const char* layout, const char* name, CardTarget target) {
        // The groups are the slots, but the targets carry no group-first flag: the list of slot 2
        // fills (1,2), (2,2) and so on, with the water body as the first index.
        return CardSpec{card, S::GroupLists, layout, &M::WB_COUNT, 0, &M::EPIPHYTON_SLOT_COUNT, {{name, target}}};
    };
    // Nine fields to a record after the label columns: with 12 water bodies a list takes two
    // records, of 9 and 3 words. The layout for reals below divides its lists in the same way.
    constexpr const char* WB_WORDS = "(:8X,9A8)";
    constexpr const char* WB_REALS = "(:8X,9F8.0)";
    // Epiphyton cards are sized either by EPIPHYTON_SLOT_COUNT or by EPIPHYTON_GROUP_COUNT, and
    // the two are not interchangeable, since they can ask for a different number of records. The
    // decay rate on the sediment card is the one value of this table with a check; the other
    // numbers are stored as they convert.
    return {
        // No label columns: the name stands in columns 1-8.
        per_item("constituent names", "(//(:2A8))", &M::CONSTITUENT_COUNT,
                 {{"CONSTITUENT_SHORT_NAME", &M::CONSTITUENT_SHORT_NAME}, {"CONST_ACTIVE_WORD", &M::CONST_ACTIVE_WORD}}),
        // The name in columns 1-8, nine words from column 9; further words nine to a record
        // from column 1.
        {"derived-constituent words", S::GroupLists, "(A8,9A8:/(9A8))", &M::WB_COUNT, DERIVED_COUNT, nullptr,
         {{"DERIVED_SHORT_NAME", &M::DERIVED_SHORT_NAME, nullptr, true},
          {"DERIVED_WB_WORD", CardTarget(&M::DERIVED_WB_WORD, true)}}},
        {"kinetic-flux words", S::GroupLists, WB_WORDS, &M::WB_COUNT, FLUX_COUNT, nullptr,
         {{"FLUX_WB_WORD", CardTarget(&M::FLUX_WB_WORD, true)}}},
        per_constituent("initial concentrations", WB_REALS, &M::WB_COUNT, "INITIAL_CONC",
                        CardTarget(&M::INITIAL_CONC, true)),
        per_constituent("constituent output words", WB_WORDS, &M::WB_COUNT, "CONSTITUENT_WB_WORD",
                        CardTarget(&M::CONSTITUENT_WB_WORD, true)),
        per_constituent("branch inflow constituent words", WB_WORDS, &M::BRANCH_COUNT, "BRANCH_IN_CONST_WORD",
                        CardTarget(&M::BRANCH_IN_CONST_WORD, true)),
        per_constituent("tributary constituent words", WB_WORDS, &M::TRIB_COUNT, "TRIB_CONST_WORD",
                        CardTarget(&M::TRIB_CONST_WORD, true)),
        per_constituent("distributed-tributary constituent words", WB_WORDS, &M::BRANCH_COUNT,
                        "DIST_TRIB_CONST_WORD", CardTarget(&M::DIST_TRIB_CONST_WORD, true)),
        per_constituent("precipitation constituent words", WB_WORDS, &M::BRANCH_COUNT, "PRECIP_CONST_WORD",
                        CardTarget(&M::PRECIP_CONST_WORD, true)),

        per_item("light extinction", "(//(8X,4F8.0,2A8))", &M::WB_COUNT,
                 {{"WATER_EXTINCTION", &M::WATER_EXTINCTION},
                  {"INORGANIC_EXTINCTION", &M::INORGANIC_EXTINCTION},
                  {"ORGANIC_EXTINCTION", &M::ORGANIC_EXTINCTION},
                  {"SURFACE_ABSORPTION", &M::SURFACE_ABSORPTION},
                  {"EXTINCTION_WORD", &M::EXTINCTION_WORD},
                  {"EXTINCTION_INTERP_WORD", &M::EXTINCTION_INTERP_WORD}}),
        {"algal extinction", S::List, "(//(:8X,9F8.0))", &M::ALGAL_GROUP_COUNT, 0, nullptr,
         {{"ALGAL_EXTINCTION", &M::ALGAL_EXTINCTION}}},
        per_item("generic constituent rates", "(//(:8X,4F8.0))", &M::GENERIC_COUNT,
                 {{"GENERIC_TEMP_COEFF", &M::GENERIC_TEMP_COEFF},
                  {"GENERIC_ZERO_ORDER_RATE", &M::GENERIC_ZERO_ORDER_RATE},
                  {"GENERIC_FIRST_ORDER_RATE", &M::GENERIC_FIRST_ORDER_RATE},
                  {"GENERIC_SETTLING", &M::GENERIC_SETTLING}}),
        {"suspended-solids settling", S::List, "(//(:8X,9F8.0))", &M::SOLIDS_GROUP_COUNT, 0, nullptr,
         {{"SOLIDS_SETTLING", &M::SOLIDS_SETTLING}}},
        per_item("algal rates", "(//(:8X,9F8.0))", &M::ALGAL_GROUP_COUNT,
                 {{"ALGAL_GROWTH_RATE", &M::ALGAL_GROWTH_RATE},
                  {"ALGAL_RESP_RATE", &M::ALGAL_RESP_RATE},
                  {"ALGAL_EXCRETION_RATE", &M::ALGAL_EXCRETION_RATE},
                  {"ALGAL_MORTALITY_RATE", &M::ALGAL_MORTALITY_RATE},
                  {"ALGAL_SETTLING", &M::ALGAL_SETTLING},
                  {"ALGAL_P_HALF_SAT", &M::ALGAL_P_HALF_SAT},
                  {"ALGAL_N_HALF_SAT", &M::ALGAL_N_HALF_SAT},
                  {"ALGAL_SI_HALF_SAT", &M::ALGAL_SI_HALF_SAT},
                  {"ALGAL_LIGHT_SAT", &M::ALGAL_LIGHT_SAT}}),
        per_item("algal temperature rates", "(//(:8X,8F8.0))", &M::ALGAL_GROUP_COUNT,
                 {{"ALGAL_LOWER_TEMP", &M::ALGAL_LOWER_TEMP},
                  {"ALGAL_LOW_OPT_TEMP", &M::ALGAL_LOW_OPT_TEMP},
                  {"ALGAL_HIGH_OPT_TEMP", &M::ALGAL_HIGH_OPT_TEMP},
                  {"ALGAL_UPPER_TEMP", &M::ALGAL_UPPER_TEMP},
                  {"ALGAL_LOWER_TEMP_FRAC", &M::ALGAL_LOWER_TEMP_FRAC},
                  {"ALGAL_LOW_OPT_FRAC", &M::ALGAL_LOW_OPT_FRAC},
                  {"ALGAL_HIGH_OPT_FRAC", &M::ALGAL_HIGH_OPT_FRAC},
                  {"ALGAL_UPPER_TEMP_FRAC", &M::ALGAL_UPPER_TEMP_FRAC}}),
        // The seventh field is an integer (columns 57-64).
        per_item("algal composition", "(//(:8X,6F8.0,I8,2F8.0))", &M::ALGAL_GROUP_COUNT,
                 {{"ALGAL_P_FRACTION", &M::ALGAL_P_FRACTION},
                  {"ALGAL_N_FRACTION", &M::ALGAL_N_FRACTION},
                  {"ALGAL_C_FRACTION", &M::ALGAL_C_FRACTION},
                  {"ALGAL_SI_FRACTION", &M::ALGAL_SI_FRACTION},
                  {"ALGAL_CHLA_RATIO", &M::ALGAL_CHLA_RATIO},
                  {"ALGAL_POM_FRACTION", &M::ALGAL_POM_FRACTION},
                  {"ALGAL_NH4_PREF_FORMULA", &M::ALGAL_NH4_PREF_FORMULA},
                  {"ALGAL_NH4_PREF_HALF_SAT", &M::ALGAL_NH4_PREF_HALF_SAT},
                  {"ZOO_ALGAL_PREFERENCE", &M::ZOO_ALGAL_PREFERENCE}}),

        per_epiphyton("epiphyton computation words", WB_WORDS, "EPIPHYTON_CALC_WORD", &M::EPIPHYTON_CALC_WORD),
        per_epiphyton("epiphyton output words", WB_WORDS, "EPIPHYTON_PRINT_WORD", &M::EPIPHYTON_PRINT_WORD),
        per_epiphyton("initial epiphyton", WB_REALS, "INITIAL_EPIPHYTON", &M::INITIAL_EPIPHYTON),
        // One record per epiphyton group: with no group, one ignored record.
        per_item("epiphyton rates", "(//(:8X,8F8.0))", &M::EPIPHYTON_GROUP_COUNT,
                 {{"EPI_GROWTH_RATE", &M::EPI_GROWTH_RATE},
                  {"EPI_RESP_RATE", &M::EPI_RESP_RATE},
                  {"EPI_EXCRETION_RATE", &M::EPI_EXCRETION_RATE},
                  {"EPI_MORTALITY_RATE", &M::EPI_MORTALITY_RATE},
                  {"EPI_LOSS_RATE", &M::EPI_LOSS_RATE},
                  {"EPI_P_HALF_SAT", &M::EPI_P_HALF_SAT},
                  {"EPI_N_HALF_SAT", &M::EPI_N_HALF_SAT},
                  {"EPI_SI_HALF_SAT", &M::EPI_SI_HALF_SAT}}),
        // The third field is an integer (columns 25-32).
        per_item("epiphyton light and crowding", "(//(:8X,2F8.0,I8,F8.0))", &M::EPIPHYTON_GROUP_COUNT,
                 {{"EPI_LIGHT_SAT", &M::EPI_LIGHT_SAT},
                  {"EPI_BIOMASS_HALF_SAT", &M::EPI_BIOMASS_HALF_SAT},
                  {"EPI_NH4_PREF_FORMULA", &M::EPI_NH4_PREF_FORMULA},
                  {"EPI_NH4_PREF_HALF_SAT", &M::EPI_NH4_PREF_HALF_SAT}}),
        per_item("epiphyton temperature rates", "(//(:8X,8F8.0))", &M::EPIPHYTON_GROUP_COUNT,
                 {{"EPI_LOWER_TEMP", &M::EPI_LOWER_TEMP},
                  {"EPI_LOW_OPT_TEMP", &M::EPI_LOW_OPT_TEMP},
                  {"EPI_HIGH_OPT_TEMP", &M::EPI_HIGH_OPT_TEMP},
                  {"EPI_UPPER_TEMP", &M::EPI_UPPER_TEMP},
                  {"EPI_LOWER_TEMP_FRAC", &M::EPI_LOWER_TEMP_FRAC},
                  {"EPI_LOW_OPT_FRAC", &M::EPI_LOW_OPT_FRAC},
                  {"EPI_HIGH_OPT_FRAC", &M::EPI_HIGH_OPT_FRAC},
                  {"EPI_UPPER_TEMP_FRAC", &M::EPI_UPPER_TEMP_FRAC}}),
        per_item("epiphyton composition", "(//(:8X,6F8.0))", &M::EPIPHYTON_GROUP_COUNT,
                 {{"EPI_P_FRACTION", &M::EPI_P_FRACTION},
                  {"EPI_N_FRACTION", &M::EPI_N_FRACTION},
                  {"EPI_C_FRACTION", &M::EPI_C_FRACTION},
                  {"EPI_SI_FRACTION", &M::EPI_SI_FRACTION},
                  {"EPI_CARD_REAL5", &M::EPI_CARD_REAL5},
                  {"EPI_POM_FRACTION", &M::EPI_POM_FRACTION}}),

        {"zooplankton rates", S::Single, "(//8X,8F8.0)", 0, 0, nullptr,
         {{"ZOO_MAX_GRAZING_RATE", &M::ZOO_MAX_GRAZING_RATE},
          {"ZOO_RESPIRATION_RATE", &M::ZOO_RESPIRATION_RATE},
          {"ZOO_MORTALITY_RATE", &M::ZOO_MORTALITY_RATE},
          {"ZOO_ASSIM_EFFICIENCY", &M::ZOO_ASSIM_EFFICIENCY},
          {"ZOO_GRAZING_HALF_SAT", &M::ZOO_GRAZING_HALF_SAT},
          {"ZOO_POM_PREFERENCE", &M::ZOO_POM_PREFERENCE},
          {"ZOO_FOOD_THRESHOLD", &M::ZOO_FOOD_THRESHOLD},
          {"ZOO_MIN_CONC", &M::ZOO_MIN_CONC}}},
        {"zooplankton composition", S::Single, "(//8X,4F8.0)", 0, 0, nullptr,
         {{"ZOO_P_FRACTION", &M::ZOO_P_FRACTION},
          {"ZOO_N_FRACTION", &M::ZOO_N_FRACTION},
          {"ZOO_C_FRACTION", &M::ZOO_C_FRACTION},
          {"ZOO_SETTLING_VELOCITY", &M::ZOO_SETTLING_VELOCITY}}},
        {"zooplankton temperature rates", S::Single, "(//8X,8F8.0)", 0, 0, nullptr,
         {{"ZOO_RISE_TEMP_LOW", &M::ZOO_RISE_TEMP_LOW},
          {"ZOO_RISE_TEMP_HIGH", &M::ZOO_RISE_TEMP_HIGH},
          {"ZOO_FALL_TEMP_LOW", &M::ZOO_FALL_TEMP_LOW},
          {"ZOO_FALL_TEMP_HIGH", &M::ZOO_FALL_TEMP_HIGH},
          {"ZOO_RISE_MULT_LOW", &M::ZOO_RISE_MULT_LOW},
          {"ZOO_RISE_MULT_HIGH", &M::ZOO_RISE_MULT_HIGH},
          {"ZOO_FALL_MULT_LOW", &M::ZOO_FALL_MULT_LOW},
          {"ZOO_FALL_MULT_HIGH", &M::ZOO_FALL_MULT_HIGH}}},

        per_item("dissolved organic matter", "(//(:8X,3F8.0))", &M::WB_COUNT,
                 {{"LDOM_DECAY_RATE", &M::LDOM_DECAY_RATE},
                  {"RDOM_DECAY_RATE", &M::RDOM_DECAY_RATE},
                  {"LDOM_TO_RDOM_RATE", &M::LDOM_TO_RDOM_RATE}}),
        per_item("particulate organic matter", "(//(:8X,4F8.0))", &M::WB_COUNT,
                 {{"LPOM_DECAY_RATE", &M::LPOM_DECAY_RATE},
                  {"RPOM_DECAY_RATE", &M::RPOM_DECAY_RATE},
                  {"LPOM_TO_RPOM_RATE", &M::LPOM_TO_RPOM_RATE},
                  {"POM_SETTLING", &M::POM_SETTLING}}),
        per_item("organic-matter composition", "(//(:8X,4F8.0))", &M::WB_COUNT,
                 {{"OM_P_FRACTION", &M::OM_P_FRACTION},
                  {"OM_N_FRACTION", &M::OM_N_FRACTION},
                  {"OM_C_FRACTION", &M::OM_C_FRACTION},
                  {"OM_SI_FRACTION", &M::OM_SI_FRACTION}}),
        per_item("organic-matter temperature rates", "(//(:8X,4F8.0))", &M::WB_COUNT,
                 {{"OM_DECAY_LOWER_TEMP", &M::OM_DECAY_LOWER_TEMP},
                  {"OM_DECAY_OPT_TEMP", &M::OM_DECAY_OPT_TEMP},
                  {"OM_DECAY_LOWER_FRAC", &M::OM_DECAY_LOWER_FRAC},
                  {"OM_DECAY_OPT_FRAC", &M::OM_DECAY_OPT_FRAC}}),
        per_item("CBOD rates", "(//(:8X,3F8.0))", &M::BOD_GROUP_COUNT,
                 {{"CBOD_DECAY_RATE", &M::CBOD_DECAY_RATE},
                  {"CBOD_TEMP_COEFF", &M::CBOD_TEMP_COEFF},
                  {"CBOD_O2_FACTOR", &M::CBOD_O2_FACTOR}}),
        per_item("CBOD composition", "(//(:8X,3F8.0))", &M::BOD_GROUP_COUNT,
                 {{"CBOD_P_RATIO", &M::CBOD_P_RATIO}, {"CBOD_N_RATIO", &M::CBOD_N_RATIO},
                  {"CBOD_C_RATIO", &M::CBOD_C_RATIO}}),
        per_item("phosphorus", "(//(:8X,2F8.0))", &M::WB_COUNT,
                 {{"PO4_SOD_RELEASE", &M::PO4_SOD_RELEASE}, {"PO4_PARTITION_COEFF", &M::PO4_PARTITION_COEFF}}),
        per_item("ammonium", "(//(:8X,2F8.0))", &M::WB_COUNT,
                 {{"NH4_SOD_RELEASE", &M::NH4_SOD_RELEASE}, {"NH4_DECAY_RATE", &M::NH4_DECAY_RATE}}),
        per_item("ammonium temperature rates", "(//(:8X,4F8.0))", &M::WB_COUNT,
                 {{"NH4_DECAY_LOWER_TEMP", &M::NH4_DECAY_LOWER_TEMP},
                  {"NH4_DECAY_OPT_TEMP", &M::NH4_DECAY_OPT_TEMP},
                  {"NH4_DECAY_LOWER_FRAC", &M::NH4_DECAY_LOWER_FRAC},
                  {"NH4_DECAY_OPT_FRAC", &M::NH4_DECAY_OPT_FRAC}}),
        per_item("nitrate", "(//(:8X,2F8.0))", &M::WB_COUNT,
                 {{"NO3_DECAY_RATE", &M::NO3_DECAY_RATE}, {"NO3_SEDIMENT_UPTAKE", &M::NO3_SEDIMENT_UPTAKE}}),
        per_item("nitrate temperature rates", "(//(:8X,4F8.0))", &M::WB_COUNT,
                 {{"NO3_DECAY_LOWER_TEMP", &M::NO3_DECAY_LOWER_TEMP},
                  {"NO3_DECAY_OPT_TEMP", &M::NO3_DECAY_OPT_TEMP},
                  {"NO3_DECAY_LOWER_FRAC", &M::NO3_DECAY_LOWER_FRAC},
                  {"NO3_DECAY_OPT_FRAC", &M::NO3_DECAY_OPT_FRAC}}),
        per_item("silica", "(//(:8X,4F8.0))", &M::WB_COUNT,
                 {{"DSI_SOD_RELEASE", &M::DSI_SOD_RELEASE},
                  {"PBSI_SETTLING", &M::PBSI_SETTLING},
                  {"PBSI_DECAY_RATE", &M::PBSI_DECAY_RATE},
                  {"DSI_PARTITION_COEFF", &M::DSI_PARTITION_COEFF}}),
        per_item("iron", "(//(:8X,2F8.0))", &M::WB_COUNT,
                 {{"FE_SOD_RELEASE", &M::FE_SOD_RELEASE}, {"FE_SETTLING", &M::FE_SETTLING}}),
        // One value per record, one record per water body.
        per_item("inorganic carbon", "(//(:8X,F8.0))", &M::WB_COUNT, {{"TIC_SOD_RELEASE", &M::TIC_SOD_RELEASE}}),
        per_item("oxygen ratios", "(//(:8X,2F8.0))", &M::WB_COUNT,
                 {{"NH4_DECAY_O2_RATIO", &M::NH4_DECAY_O2_RATIO}, {"OM_DECAY_O2_RATIO", &M::OM_DECAY_O2_RATIO}}),
        per_item("algal oxygen", "(//(:8X,2F8.0))", &M::ALGAL_GROUP_COUNT,
                 {{"ALGAL_RESP_O2_RATIO", &M::ALGAL_RESP_O2_RATIO},
                  {"ALGAL_GROWTH_O2_RATIO", &M::ALGAL_GROWTH_O2_RATIO}}),
        // One record per epiphyton slot: one record also without epiphyton groups.
        per_item("epiphyton oxygen", "(//(:8X,2F8.0))", &M::EPIPHYTON_SLOT_COUNT,
                 {{"EPI_RESP_O2_RATIO", &M::EPI_RESP_O2_RATIO}, {"EPI_GROWTH_O2_RATIO", &M::EPI_GROWTH_O2_RATIO}}),
        {"oxygen limits", S::Single, "(//8X,2F8.0)", 0, 0, nullptr,
         {{"ANOXIC_DO_LIMIT", &M::ANOXIC_DO_LIMIT}, {"ZOO_RESP_OXYGEN_RATIO", &M::ZOO_RESP_OXYGEN_RATIO}}},
        per_item("sediment", "(//(:8X,2A8,4F8.0))", &M::WB_COUNT,
                 {{"SEDIMENT_CALC_WORD", &M::SEDIMENT_CALC_WORD},
                  {"SEDIMENT_PRINT_WORD", &M::SEDIMENT_PRINT_WORD},
                  {"INITIAL_SEDIMENT", &M::INITIAL_SEDIMENT},
                  {"SEDIMENT_DECAY_RATE", &M::SEDIMENT_DECAY_RATE, sediment_decay},
                  {"SOD_FACTOR", &M::SOD_FACTOR},
                  {"SEDIMENT_INITIAL_FACTOR", &M::SEDIMENT_INITIAL_FACTOR}}),
        per_item("sediment temperature rates", "(//(:8X,4F8.0))", &M::WB_COUNT,
                 {{"SEDIMENT_LOWER_TEMP", &M::SEDIMENT_LOWER_TEMP},
                  {"SEDIMENT_OPT_TEMP", &M::SEDIMENT_OPT_TEMP},
                  {"SEDIMENT_LOWER_FRAC", &M::SEDIMENT_LOWER_FRAC},
                  {"SEDIMENT_OPT_FRAC", &M::SEDIMENT_OPT_FRAC}}),
        {"sediment oxygen demand", S::List, "(//(:8X,9F8.0))", &M::SEGMENT_COUNT, 0, nullptr,
         {{"SEDIMENT_OXYGEN_DEMAND", &M::SEDIMENT_OXYGEN_DEMAND}}},
        // The four coefficients have two implied decimals.
        per_item("reaeration", "(//(:8X,A8,I8,4F8.2))", &M::WB_COUNT,
                 {{"REAERATION_TYPE_WORD", &M::REAERATION_TYPE_WORD},
                  {"REAERATION_EQUATION", &M::REAERATION_EQUATION},
                  {"REAERATION_COEF_1", &M::REAERATION_COEF_1},
                  {"REAERATION_COEF_2", &M::REAERATION_COEF_2},
                  {"REAERATION_COEF_3", &M::REAERATION_COEF_3},
                  {"REAERATION_COEF_4", &M::REAERATION_COEF_4}}),
    };
}

// The file-name cards: one name of 72 characters (columns 9-80) per record, one record for a
// single name, one per water body, branch or tributary otherwise.
std::vector<CardSpec> make_file_name_cards() {
    using M = Model;
    // The inner parentheses are the part that repeats, so the two headers are passed once and then
    // each name is taken from a new record.
    constexpr const char* NAMES = "(//(:8X,A72))";
    // The parameter type admits only a 72-character scalar, so an 8-character word or an array
    // passed by mistake does not compile. The name for messages and the member are given
    // separately and have to be kept in step by hand.
    auto single = [](const char* card, const char* name, Text<72> M::*target) {
        return CardSpec{card, S::Single, "(//8X,A72)", 0, 0, nullptr, {{name, target}}};
    };
    // As a PerRecord card it goes through note_file_names, which ties each name to its record: the
    // second meteorology name is noted as "MET_FILE(2)" in record base + 4.
    auto per = [&](const char* card, CardCount count, const char* name, Array<Text<72>, 1> M::*target) {
        return CardSpec{card, S::PerRecord, NAMES, count, 0, nullptr, {{name, target}}};
    };
    // These hold pointers to members, not numbers. The count itself is looked up when a card is
    // read, so the table can be built before the state is filled.
    const CardCount W = &M::WB_COUNT;
    const CardCount B = &M::BRANCH_COUNT;
    const CardCount T = &M::TRIB_COUNT;
    // Names that belong to one item are spread over many cards, each with a record for every item
    // of its count. The reading stores each name and notes where it stood; it does not test
    // whether the file exists.
    return {
        single("restart file name", "RESTART_IN_FILE", &M::RESTART_IN_FILE),
        single("withdrawal file name", "WITHDRAWAL_FILE", &M::WITHDRAWAL_FILE),
        single("gate file name", "GATE_FILE", &M::GATE_FILE),
        single("wind-sheltering file name", "WIND_SHELTER_FILE", &M::WIND_SHELTER_FILE),
        single("shade file name", "SHADE_FILE", &M::SHADE_FILE),
        per("bathymetry file names", W, "BATHYMETRY_FILE", &M::BATHYMETRY_FILE),
        per("meteorology file names", W, "MET_FILE", &M::MET_FILE),
        per("light-extinction file names", W, "EXTINCTION_FILE", &M::EXTINCTION_FILE),
        per("vertical-profile file names", W, "VERT_PROFILE_FILE", &M::VERT_PROFILE_FILE),
        per("longitudinal-profile file names", W, "LONG_PROFILE_FILE", &M::LONG_PROFILE_FILE),
        per("branch inflow file names", B, "BRANCH_INFLOW_FILE", &M::BRANCH_INFLOW_FILE),
        per("branch inflow temperature file names", B, "BRANCH_INFLOW_TEMP_FILE", &M::BRANCH_INFLOW_TEMP_FILE),
        per("branch inflow concentration file names", B, "BRANCH_INFLOW_CONC_FILE", &M::BRANCH_INFLOW_CONC_FILE),
        per("branch outflow file names", B, "BRANCH_OUTFLOW_FILE", &M::BRANCH_OUTFLOW_FILE),
        per("tributary inflow file names", T, "TRIB_FLOW_FILE", &M::TRIB_FLOW_FILE),
        per("tributary temperature file names", T, "TRIB_TEMP_FILE", &M::TRIB_TEMP_FILE),
        per("tributary concentration file names", T, "TRIB_CONC_FILE", &M::TRIB_CONC_FILE),
        per("distributed-tributary inflow file names", B, "DIST_TRIB_FLOW_FILE", &M::DIST_TRIB_FLOW_FILE),
        per("distributed-tributary temperature file names", B, "DIST_TRIB_TEMP_FILE", &M::DIST_TRIB_TEMP_FILE),
        per("distributed-tributary concentration file names", B, "DIST_TRIB_CONC_FILE", &M::DIST_TRIB_CONC_FILE),
        per("precipitation file names", B, "PRECIP_FILE", &M::PRECIP_FILE),
        per("precipitation temperature file names", B, "PRECIP_TEMP_FILE", &M::PRECIP_TEMP_FILE),
        per("precipitation concentration file names", B, "PRECIP_CONC_FILE", &M::PRECIP_CONC_FILE),
        per("upstream-head elevation file names", B, "UP_HEAD_ELEV_FILE", &M::UP_HEAD_ELEV_FILE),
        per("upstream-head temperature file names", B, "UP_HEAD_TEMP_FILE", &M::UP_HEAD_TEMP_FILE),
        per("upstream-head concentration file names", B, "UP_HEAD_CONC_FILE", &M::UP_HEAD_CONC_FILE),
        per("downstream-head elevation file names", B, "DN_HEAD_ELEV_FILE", &M::DN_HEAD_ELEV_FILE),
        per("downstream-head temperature file names", B, "DN_HEAD_TEMP_FILE", &M::DN_HEAD_TEMP_FILE),
        per("downstream-head concentration file names", B, "DN_HEAD_CONC_FILE", &M::DN_HEAD_CONC_FILE),
        per("snapshot file names", W, "SNAPSHOT_FILE", &M::SNAPSHOT_FILE),
        per("profile file names", W, "PROFILE_FILE", &M::PROFILE_FILE),
        per("velocity-plot file names", W, "VECTOR_PLOT_FILE", &M::VECTOR_PLOT_FILE),
        per("block-plot file names", W, "CONTOUR_PLOT_FILE", &M::CONTOUR_PLOT_FILE),
        per("spreadsheet file names", W, "SPREADSHEET_FILE", &M::SPREADSHEET_FILE),
        per("kinetic-flux file names", W, "FLUX_OUTPUT_FILE", &M::FLUX_OUTPUT_FILE),
        single("time-series file name", "TIME_SERIES_FILE_BASE", &M::TIME_SERIES_FILE_BASE),
        single("last file name", "SPARE_FILE_NAME", &M::SPARE_FILE_NAME),
    };
}

}  // namespace

// Built on the first call and kept until the program ends, so the span stays valid. The vector is
// const and its elements do not move. C++ also makes sure that a function's static is initialised
// once even when threads call at the same time.
std::span<const CardSpec> constituent_cards() {
    static const std::vector<CardSpec> cards = make_constituent_cards();
    return cards;
}

// The span only points into the vector; without static the vector would be gone on return and the
// span would dangle.
std::span<const CardSpec> file_name_cards() {
    static const std::vector<CardSpec> cards = make_file_name_cards();
    return cards;
}

// The table holds member pointers and no address inside a particular Model, so one copy serves
// whatever Model is handed to read_cards.
std::span<const CardSpec> time_and_branch_cards() {
    static const std::vector<CardSpec> cards = make_time_and_branch_cards();
    return cards;
}

// Can be built before a count is known: the cards refer to PIPE_COUNT, GATE_COUNT and the others
// by member and look them up at reading time.
std::span<const CardSpec> structure_cards() {
    static const std::vector<CardSpec> cards = make_structure_cards();
    return cards;
}

// The changes to cards already added, such as the extra segment count and the profile check, are
// made while the vector is being built, so callers get the finished table.
std::span<const CardSpec> output_control_cards() {
    static const std::vector<CardSpec> cards = make_output_control_cards();
    return cards;
}

// Starts at the current record of the unit and neither opens nor rewinds it, so the unit must be
// open and stand just before the headers of the time control card.
void read_time_and_branch_cards(Model& m, UnitTable& units) {
    read_cards(m, units, CONTROL_FILE_UNIT, time_and_branch_cards());
}

// Has to follow the time and branch cards directly, since the position they leave is where the
// structure cards begin.
void read_structure_cards(Model& m, UnitTable& units) { read_cards(m, units, CONTROL_FILE_UNIT, structure_cards()); }

// Goes on from where the structure cards ended. The interval checks also use START_DAY and
// END_DAY, which the time control card stored.
void read_output_control(Model& m, UnitTable& units) {
    read_cards(m, units, CONTROL_FILE_UNIT, output_control_cards());
}

// Three reads in the order of the file. If one of them throws, the later ones do not run, and the
// state keeps what was stored up to the card that failed, the refused value included.
void read_control_cards_to_output_control(Model& m, UnitTable& units) {
    read_time_and_branch_cards(m, units);
    read_structure_cards(m, units);
    read_output_control(m, units);
}

// Must come after read_output_control for two reasons: the unit has to stand at the constituent
// names, and the check of the sediment decay rate uses CONSTITUENTS_WORD.
void read_constituent_cards(Model& m, UnitTable& units) {
    read_cards(m, units, CONTROL_FILE_UNIT, constituent_cards());
}

// The last reader of the unit. It closes the control file, so the other read functions cannot run
// after it unless the file is opened anew.
void read_file_names(Model& m, UnitTable& units) {
    read_cards(m, units, CONTROL_FILE_UNIT, file_name_cards());
    // Nothing after the last name card is read: the file may end there or go on.
    units.close(CONTROL_FILE_UNIT, CloseMode::Keep);
}

// The dimension counts, such as WB_COUNT, BRANCH_COUNT and SEGMENT_COUNT, size the cards from the
// start and no card of these tables sets them, so they must be in the state before this call, with
// the arrays sized to match.
void read_control_file(Model& m, UnitTable& units) {
    read_control_cards_to_output_control(m, units);
    read_constituent_cards(m, units);
    read_file_names(m, units);
}

}  // namespace kx
