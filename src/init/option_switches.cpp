// Option words to switches.
#include "init/option_switches.hpp"

#include <cstdlib>

#include "init/option_words.hpp"

namespace kx {

namespace {

// switch(i) := word(i) is `exact`, over the whole extent of the word array.
template <std::size_t R>
void set_from_words(Array<std::uint8_t, R>& sw, const Array<Text<8>, R>& words,
                    std::string_view exact, bool condition = true) {
    // The word array sets the loop length and both arrays are walked by raw position, so the
    // switch array needs the same shape. A false condition still writes every element, as 0.
    const std::size_t n = words.size();
    for (std::size_t i = 0; i < n; ++i)
        sw.data()[i] = switch_value(condition && word_is(words.data()[i], exact));
}

}  // namespace

// Needs CONSTITUENTS_ON already set. The switches left here are read again by
// set_constituent_switches, which takes the ice and flux switches from them.
void set_water_body_switches(Model& m) {
    const bool con = m.CONSTITUENTS_ON;
    for (int wb = 1; wb <= m.WB_COUNT; ++wb) {
        // Tests a constituent and not a water body word, so the result is the same on each pass.
        // It gates the fresh and salt switches below: without active dissolved solids both stay 0,
        // whatever the water type word says.
        const bool first_active =
            con && word_is(m.CONST_ACTIVE_WORD(DISSOLVED_SOLIDS_INDEX), WORD_ON);
        m.VOLUME_BALANCE_ON(wb) = switch_value(word_is(m.VOLUME_BALANCE_WORD(wb), WORD_ON));
        m.ENERGY_BALANCE_ON(wb) = switch_value(word_is(m.ENERGY_BALANCE_WORD(wb), WORD_ON));
        m.MASS_BALANCE_ON(wb) = switch_value(con && word_is(m.MASS_BALANCE_WORD(wb), WORD_ON));
        m.UP_INFLOW_BY_DENSITY(wb) = switch_value(word_is(m.SOLIDS_DENSITY_WORD(wb), WORD_ON));
        m.EVAPORATION_ON(wb) = switch_value(word_is(m.EVAPORATION_WORD(wb), WORD_ON));
        m.PRECIPITATION_ON(wb) = switch_value(word_is(m.PRECIPITATION_WORD(wb), WORD_ON));
        m.DLT_VISCOUS_LIMIT(wb) = switch_value(word_is(m.VISCOUS_LIMIT_WORD(wb), WORD_ON));
        m.DLT_CELERITY_LIMIT(wb) = switch_value(word_is(m.CELERITY_LIMIT_WORD(wb), WORD_ON));
        // These four switches have the reverse sense: 1 means the process is switched off. Only
        // the exact word "     OFF" does that, so a blank or differently aligned word leaves the
        // process on.
        m.WIND_OFF(wb) = switch_value(word_is(m.WIND_OFF_WORD(wb), WORD_OFF));
        m.INFLOW_OFF(wb) = switch_value(word_is(m.INFLOW_OFF_WORD(wb), WORD_OFF));
        m.OUTFLOW_OFF(wb) = switch_value(word_is(m.OUTFLOW_OFF_WORD(wb), WORD_OFF));
        m.HEAT_EXCHANGE_OFF(wb) = switch_value(word_is(m.HEAT_EXCHANGE_WORD(wb), WORD_OFF));
        m.HEAT_TERM_BY_TERM(wb) = switch_value(word_is(m.HEAT_METHOD_WORD(wb), WORD_TERM));
        m.SOLAR_FROM_MET_FILE(wb) = switch_value(word_is(m.SOLAR_WORD(wb), WORD_ON));
        m.EVAP_DEFAULT_WIND_FUNC(wb) = switch_value(word_is(m.EVAP_WIND_WORD(wb), WORD_ON));
        m.MET_INTERP(wb) = switch_value(word_is(m.MET_INTERP_WORD(wb), WORD_ON));
        m.WIND_PROFILE_ON(wb) = switch_value(word_is(m.WIND_PROFILE_WORD(wb), WORD_ON));
        m.ICE_CALC_ON(wb) = switch_value(word_is(m.ICE_CALC_WORD(wb), WORD_ON));
        // The detailed ice balance is a way of computing ice: without ice it selects nothing.
        m.ICE_DETAIL_ON(wb) =
            switch_value(m.ICE_CALC_ON(wb) && word_is(m.ICE_METHOD_WORD(wb), WORD_DETAIL));
        // One word feeds two switches. "  UPWIND" gives 1 and 0, "ULTIMATE" gives 0 and 1, and any
        // other word leaves both at 0.
        m.UPWIND_ON(wb) = switch_value(word_is(m.TRANSPORT_SCHEME_WORD(wb), WORD_UPWIND));
        m.ULTIMATE_ON(wb) = switch_value(word_is(m.TRANSPORT_SCHEME_WORD(wb), WORD_ULTIMATE));
        m.MANNING_ON(wb) = switch_value(word_is(m.FRICTION_WORD(wb), WORD_MANN));
        m.IMPLICIT_VERT_VISCOSITY(wb) = switch_value(word_is(m.VERT_IMPLICIT_WORD(wb), WORD_IMP));
        m.FRESH_WATER(wb) =
            switch_value(first_active && word_is(m.WATER_TYPE_WORD(wb), WORD_FRESH));
        m.SALT_WATER(wb) = switch_value(first_active && word_is(m.WATER_TYPE_WORD(wb), WORD_SALT));

        // Output words
        m.LIMITING_DLT_OUTPUT(wb) = switch_value(word_is(m.HYDRO_PRINT_WORD(1, wb), WORD_ON));
        m.SNAPSHOT_ON(wb) = switch_value(word_is(m.SNAPSHOT_WORD(wb), WORD_ON));
        m.SCREEN_ON(wb) = switch_value(word_is(m.SCREEN_WORD(wb), WORD_ON));
        m.PROFILE_ON(wb) = switch_value(word_is(m.PROFILE_WORD(wb), WORD_ON));
        m.SPREADSHEET_ON(wb) = switch_value(word_is(m.SPREADSHEET_WORD(wb), WORD_ON));
        m.VECTOR_PLOT_ON(wb) = switch_value(word_is(m.VECTOR_PLOT_WORD(wb), WORD_ON));
        m.CONTOUR_PLOT_ON(wb) = switch_value(word_is(m.CONTOUR_PLOT_WORD(wb), WORD_ON));
        // Carries the constituents condition already, and must be set before
        // set_constituent_switches combines the two formats into FLUX_SUMS_ON.
        m.FLUX_OUTPUT_ASCII(wb) = switch_value(con && word_is(m.FLUX_OUTPUT_WORD(wb), WORD_ASCII));
        m.FLUX_OUTPUT_BINARY(wb) =
            switch_value(con && word_is(m.FLUX_OUTPUT_WORD(wb), WORD_BINARY));
        m.EXTINCTION_FROM_FILE(wb) = switch_value(word_is(m.EXTINCTION_WORD(wb), WORD_ON));
        m.EXTINCTION_INTERP(wb) = switch_value(word_is(m.EXTINCTION_INTERP_WORD(wb), WORD_ON));
    }
    set_from_words(m.HYDRO_PRINT_ON, m.HYDRO_PRINT_WORD, WORD_ON);

    m.TIME_SERIES_ON = word_is(m.TIME_SERIES_WORD, WORD_ON);
    m.OUTFLOW_FILES_ON = word_is(m.OUTFLOW_FILE_WORD, WORD_ON);
    m.RESTART_OUT_ON = word_is(m.RESTART_OUT_WORD, WORD_ON);
    // One word is compared with three forms, so at most one of the printer switches is true and an
    // unknown word leaves all three false.
    m.PRINTER_II = word_is(m.PRINTER_WORD, WORD_II);
    m.PRINTER_III = word_is(m.PRINTER_WORD, WORD_III);
    m.PRINTER_IV = word_is(m.PRINTER_WORD, WORD_IV);
}

void set_input_switches(Model& m) {
    set_from_words(m.BRANCH_INFLOW_INTERP, m.BRANCH_INFLOW_INTERP_WORD, WORD_ON);
    set_from_words(m.DIST_TRIB_INTERP, m.DIST_TRIB_INTERP_WORD, WORD_ON);
    set_from_words(m.HEAD_INTERP, m.HEAD_INTERP_WORD, WORD_ON);
    set_from_words(m.BRANCH_DIST_TRIB_ON, m.DIST_TRIB_WORD, WORD_ON);
    set_from_words(m.STRUCT_INTERP, m.STRUCT_INTERP_WORD, WORD_ON);
    set_from_words(m.WITHDRAWAL_INTERP, m.WITHDRAWAL_INTERP_WORD, WORD_ON);
    set_from_words(m.TRIB_INTERP, m.TRIB_INTERP_WORD, WORD_ON);

    // Only the tributaries carry a placement word from the cards; the structure items get theirs
    // each step from the structure flows.
    for (int i = 1; i <= m.INFLOW_ITEM_COUNT; ++i) {
        // Tributaries take the first positions of the inflow items. With TRIB_COUNT 3 and
        // INFLOW_ITEM_COUNT 5, items 1 to 3 follow their words, while items 4 and 5 get 0 in both
        // arrays even if a word is present.
        const bool trib = i <= m.TRIB_COUNT;
        m.INFLOW_PLACE_SPECIFY(i) =
            switch_value(trib && word_is(m.INFLOW_ITEM_PLACEMENT(i), WORD_SPECIFY));
        m.INFLOW_PLACE_DENSITY(i) =
            switch_value(trib && word_is(m.INFLOW_ITEM_PLACEMENT(i), WORD_DENSITY));
    }

    // Every position word but "    DOWN" (a blank one included) makes a structure lateral.
    for (int j = 1; j <= m.SPILLWAY_COUNT; ++j)
        m.SPILLWAY_IS_LATERAL(j) = switch_value(!word_is(m.SPILLWAY_POSITION_WORD(j), WORD_DOWN));
    for (int j = 1; j <= m.PIPE_COUNT; ++j)
        m.PIPE_IS_LATERAL(j) = switch_value(!word_is(m.PIPE_POSITION_WORD(j), WORD_DOWN));
    for (int j = 1; j <= m.GATE_COUNT; ++j)
        m.GATE_IS_LATERAL(j) = switch_value(!word_is(m.GATE_POSITION_WORD(j), WORD_DOWN));
    for (int j = 1; j <= m.PUMP_COUNT; ++j)
        m.PUMP_IS_LATERAL(j) = switch_value(!word_is(m.PUMP_POSITION_WORD(j), WORD_DOWN));
}

// Runs after set_water_body_switches, whose ICE_CALC_ON and flux format switches it reads.
void set_constituent_switches(Model& m) {
    const bool con = m.CONSTITUENTS_ON;
    // Looks at the constituent's own word only. It does not know whether constituents are computed
    // at all, so each result built on it is also combined with con.
    const auto active = [&m](int jc) { return word_is(m.CONST_ACTIVE_WORD(jc), WORD_ON); };

    m.ZOOPLANKTON_ON = con && active(m.ZOOPLANKTON_INDEX);
    // Set before the water body loop because SEDIMENT_PRINT_ON reads it there.
    m.DISSOLVED_OXYGEN_ON = con && active(m.DO_INDEX);
    for (int wb = 1; wb <= m.WB_COUNT; ++wb) {
        m.SEDIMENT_CALC_ON(wb) = switch_value(con && word_is(m.SEDIMENT_CALC_WORD(wb), WORD_ON));
        // The sediment table needs the oxygen it is printed against.
        m.SEDIMENT_PRINT_ON(wb) = switch_value(con && m.DISSOLVED_OXYGEN_ON &&
                                               word_is(m.SEDIMENT_PRINT_WORD(wb), WORD_ON));
        // The pH switch has no word of its own: it uses row 20 of the derived words, so it depends
        // on the order of those rows.
        m.PH_CALC_ON(wb) = switch_value(con && word_is(m.DERIVED_WB_WORD(20, wb), WORD_ON));
    }
    set_from_words(m.EPIPHYTON_CALC_ON, m.EPIPHYTON_CALC_WORD, WORD_ON, con);
    set_from_words(m.EPIPHYTON_PRINT_ON, m.EPIPHYTON_PRINT_WORD, WORD_ON, con);

    bool any_derived = false;
    // Scans the whole table, so a single ON for one derived variable in one water body turns the
    // calculation on for the run.
    for (const Text<8>& w : m.DERIVED_WB_WORD) any_derived = any_derived || word_is(w, WORD_ON);
    m.DERIVED_CALC_ON = con && any_derived;
    m.KINETICS_UPDATE_STEP = con;

    m.LEAP_YEAR = m.YEAR % 4 == 0;
    bool any_ice = false;
    for (int wb = 1; wb <= m.WB_COUNT; ++wb) any_ice = any_ice || m.ICE_CALC_ON(wb);
    m.ICE_CALC_ANY = any_ice;

    // The extinction file gives the whole extinction of the water.
    for (int wb = 1; wb <= m.WB_COUNT; ++wb) {
        if (m.EXTINCTION_FROM_FILE(wb)) {
            m.ORGANIC_EXTINCTION(wb) = 0.0;
            m.INORGANIC_EXTINCTION(wb) = 0.0;
        }
    }

    // With constituents off every switch of this block stays false.
    bool any_solids = false;
    // The solids groups hold consecutive constituent positions and g counts from 0: with a first
    // index of 4 and 3 groups, positions 4, 5 and 6 are tested.
    for (int g = 0; g < m.SOLIDS_GROUP_COUNT; ++g)
        any_solids = any_solids || active(m.SOLIDS_FIRST_INDEX + g);
    m.SUSPENDED_SOLIDS_ON = con && any_solids;
    bool any_kinetic = false;
    // Starts at the first solids position, so active constituents placed before it do not switch
    // the kinetic rates on by themselves.
    for (int jc = m.SOLIDS_FIRST_INDEX; jc <= m.CONSTITUENT_COUNT; ++jc)
        any_kinetic = any_kinetic || active(jc);
    m.KINETIC_RATES_ON = con && any_kinetic;
    for (int wb = 1; wb <= m.WB_COUNT; ++wb) {
        m.FLUX_SUMS_ON(wb) =
            switch_value(con && (m.FLUX_OUTPUT_ASCII(wb) || m.FLUX_OUTPUT_BINARY(wb)));
        m.FLUX_OUTPUT_ON(wb) = m.FLUX_SUMS_ON(wb);
    }
    set_from_words(m.CONSTITUENT_PRINT_ON, m.CONSTITUENT_WB_WORD, WORD_ON, con);
    set_from_words(m.DERIVED_PRINT_ON, m.DERIVED_WB_WORD, WORD_ON, con);
    const bool limit_word = word_is(m.LIMITING_FACTOR_WORD, WORD_ON);
    // Here g counts from 1, hence the - 1: with a first algal index of 10, group 1 reads position
    // 10 and group 3 reads position 12.
    for (int g = 1; g <= m.ALGAL_GROUP_COUNT; ++g)
        m.ALGAL_LIMIT_OUTPUT(g) =
            switch_value(con && limit_word && active(m.ALGAE_FIRST_INDEX + g - 1));
}

// Only ever writes 1, so cells that no weir blocks keep the value they had before the call.
void mark_internal_weir_cells(Model& m) {
    if (!m.INTERNAL_WEIRS_PRESENT) return;
    // The weir blocks its layers and the one above its top layer, never the boundary layers or
    // the first and the last two segments.
    for (int j = 1; j <= m.INTERNAL_WEIR_COUNT; ++j) {
        const int i = m.INTERNAL_WEIR_SEGMENT(j);
        if (i < 2 || i > m.SEGMENT_COUNT - 2) continue;
        for (int k = 2; k <= m.LAYER_COUNT - 1; ++k) {
            // A weir with top layer 5 and bottom layer 8 marks layers 4 to 8. With top layer 2 the
            // marking starts at layer 2, since the loop leaves out layer 1.
            if (m.INTERNAL_WEIR_TOP_LAYER(j) - 1 <= k && k <= m.INTERNAL_WEIR_BOT_LAYER(j))
                m.INTERNAL_WEIR_CELL(k, i) = 1;
        }
    }
}

void set_ice_season(Model& m) {
    const double day = m.RESTART_IN_ON ? m.JDAY : m.START_DAY;
    // Both limits are strict: day 300.0 and day 40.0 fall outside the season, 300.5 and 39.5
    // inside.
    m.ICE_SEASON_SWITCH = day > 300.0 || day < 40.0;
}

// The join segment codes the type of end: 0 is a flow boundary, a positive segment an internal
// head, -1 an external head. Another negative value names, by its size, the last segment of the
// branch whose outlets feed this one. Since such a join is rewritten as positive, a second call
// would read it differently; call this once per reading of the cards.
void classify_branch_ends(Model& m) {
    m.OUTFLOW_RECEIVING_BRANCH.fill(0);
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb)
        m.BRANCH_DOWN_JOIN_WORK(jb) = m.BRANCH_DOWN_JOIN_SEGMENT(jb);

    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) {
        m.CURRENT_BRANCH = jb;
        const int u = m.BRANCH_UP_JOIN_SEGMENT(jb);
        const int d = m.BRANCH_DOWN_JOIN_SEGMENT(jb);
        // First values from the sign of the join alone; the tests below replace those of the
        // upstream end when it turns out to be fed by another branch.
        m.BRANCH_UP_FLOW_BC(jb) = switch_value(u == 0);
        m.BRANCH_DN_FLOW_BC(jb) = switch_value(d == 0);
        m.BRANCH_UP_HEAD_BC(jb) = switch_value(u != 0);
        m.BRANCH_UP_INTERNAL_HEAD(jb) = switch_value(u > 0);

        if (u != 0) {
            const int a = std::abs(u);
            int ob = 1;
            // Finds the first branch whose segments contain a. The bound is tested first so that
            // no branch past the last is read; without a match ob ends at BRANCH_COUNT + 1, which
            // the test after the loop checks again.
            while (ob <= m.BRANCH_COUNT &&
                   !(m.BRANCH_INPUT_UP_SEGMENT(ob) <= a && a <= m.BRANCH_DOWN_SEGMENT(ob)))
                ++ob;
            m.OTHER_BRANCH = ob;
            // Only a join to the last segment of the other branch can change the type. If that
            // branch covers segments 13 to 20, a join at 20 goes on to the tests below, while a
            // join at 15 remains a head boundary.
            if (ob <= m.BRANCH_COUNT && a == m.BRANCH_DOWN_SEGMENT(ob)) {
                // Both branches must name each other. If branch 1 covers 2 to 10 with down join
                // 13, and branch 2 starts at 13 with up join 10, branch 2 gets a flow boundary
                // upstream instead of a head.
                if (m.BRANCH_DOWN_JOIN_SEGMENT(ob) == m.BRANCH_INPUT_UP_SEGMENT(jb)) {
                    // The two branches join end to end.
                    m.BRANCH_UP_FLOW_BC(jb) = 1;
                    m.BRANCH_UP_MUTUAL_JOIN(jb) = 1;
                    m.BRANCH_UP_FROM_BRANCH(jb) = 1;
                    m.BRANCH_UP_HEAD_BC(jb) = 0;
                    m.BRANCH_UP_INTERNAL_HEAD(jb) = 0;
                }
                if (u < 0) {
                    // A negative join: fed by the outlets of the branch that ends at segment a.
                    m.BRANCH_UP_FLOW_BC(jb) = 1;
                    m.BRANCH_UP_FED_BY_OUTLETS(jb) = 1;
                    m.BRANCH_UP_FROM_BRANCH(jb) = 1;
                    m.BRANCH_UP_HEAD_BC(jb) = 0;
                    // With u = -10 the stored join becomes 10, and the external head test further
                    // down reads this new value.
                    m.BRANCH_UP_JOIN_SEGMENT(jb) = a;
                    for (int l = 1; l <= m.BRANCH_COUNT; ++l) {
                        if (m.BRANCH_DOWN_SEGMENT(l) == a) {
                            // Holds one receiver per branch: if two branches are fed from the same
                            // segment, the one with the higher number stays.
                            m.OUTFLOW_RECEIVING_BRANCH(l) = jb;
                            break;
                        }
                    }
                }
            }
        }

        // The downstream end is judged by its join alone, so a branch joined end to end keeps its
        // downstream head switches.
        m.BRANCH_DN_INTERNAL_HEAD(jb) = switch_value(d > 0);
        m.BRANCH_DN_HEAD_BC(jb) = switch_value(d != 0);
        m.BRANCH_UP_EXTERNAL_HEAD(jb) = switch_value(m.BRANCH_UP_JOIN_SEGMENT(jb) == -1);
        m.BRANCH_DN_EXTERNAL_HEAD(jb) = switch_value(d == -1);
    }

    // A separate pass, because it needs the external head switches of all branches of the water
    // body.
    for (int wb = 1; wb <= m.WB_COUNT; ++wb) {
        m.CURRENT_WB = wb;
        bool external = false;
        bool sloped = false;
        for (int jb = m.WB_FIRST_BRANCH(wb); jb <= m.WB_LAST_BRANCH(wb); ++jb) {
            external = external || m.BRANCH_UP_EXTERNAL_HEAD(jb) || m.BRANCH_DN_EXTERNAL_HEAD(jb);
            sloped = sloped ||
                     !(m.BRANCH_SLOPE(jb) == 0.0);  // a slope that is not a number counts as sloped
        }
        m.WB_EXTERNAL_HEAD_ANY(wb) = switch_value(external);
        // Only cleared here; a water body without slope keeps the value set before this phase.
        if (sloped) m.WB_ZERO_SLOPE(wb) = 0;
    }
}

// The water body switches must come before the constituent switches, which read them.
void set_option_switches(Model& m) {
    set_water_body_switches(m);
    set_input_switches(m);
    set_constituent_switches(m);
    mark_internal_weir_cells(m);
    set_ice_season(m);
    classify_branch_ends(m);
}

}  // namespace kx
