// Round trip of the first control-file cards: every value the deck builder writes for one water
// body and one branch is read back into the state item its card fills.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "input/control_test_support.hpp"

namespace kx::test {
namespace {

// Values that differ from each other, so that a field read into the wrong item shows.
struct Distinct {
    // Words and reals draw on the same counter, so a number used in a word does not come back in a
    // real. The values depend on the order of the calls.
    int k = 0;
    // Gives 1.125, 2.125 and so on. An eighth is exact in binary and needs three decimals, so the
    // value can survive being written as text and read back without rounding.
    double real() { return ++k + 0.125; }
    // Five characters and three digits fill the eight columns of a field, as in " WORD110" for the
    // tenth value. This holds while the counter stays below 900.
    std::string word() { return std::string(" WORD") + std::to_string(100 + ++k); }
};

// A deck in which every card holds data: one water body, one branch (segments 2-7 of 9, 12
// layers), two outlet structures, one item of every kind, every output block on with dates.
Deck distinct_deck() {
    Distinct v;
    Deck d;
    d.layer_count = 12;
    // One branch from 2 to 7 within nine segments. The segments used below have to stay in that
    // range, and the layers within the twelve set above.
    d.dimensions.segment_count = 9;
    // The longest date list below is the one for restarts, with three entries.
    d.dimensions.max_date_entries = 4;
    d.start_day = v.real();
    d.end_day = v.real();
    // The year is an integer field, so it cannot take a value with a fraction from the counter.
    d.year = 1999;
    d.min_dlt = v.real();
    // A step fraction lies in (0, 1]: tenths of the distinct values keep them apart.
    d.windows = {{v.real(), v.real(), v.real() / 10}, {v.real(), v.real(), v.real() / 10}};

    WaterBody& w = d.water_bodies[0];
    w.viscous_limit = v.word();
    w.celerity_limit = v.word();
    w.latitude = v.real();
    // A negative value, to show that the sign gets through the field as well.
    w.longitude = -v.real();
    w.bottom_elevation = v.real();
    // With a single branch, the first, last and downstream branch are the same number.
    w.first_branch = w.last_branch = w.downstream_branch = 1;
    w.initial_temp = v.real();
    w.initial_ice_thickness = v.real();
    w.water_type = v.word();
    // A word left out of this list keeps its default and may equal another one, so a new word
    // field of the water body belongs here too. The order decides only which field gets which
    // value, not where it stands on a card.
    for (std::string* s : {&w.volume_balance, &w.energy_balance, &w.mass_balance, &w.solids_density,
                           &w.evaporation, &w.precipitation, &w.wind_off, &w.inflow_off, &w.outflow_off,
                           &w.heat_exchange, &w.heat_method, &w.solar, &w.evap_wind, &w.met_interp,
                           &w.wind_profile, &w.ice_calc, &w.ice_method, &w.transport_scheme, &w.friction,
                           &w.eddy_viscosity, &w.vert_implicit})
        *s = v.word();
    // The values need not make physical sense: ice_albedo, for one, becomes 43.125. The comparison
    // expects the reader to store what the field says, without limiting it to a range.
    for (double* x : {&w.evap_wind_const, &w.evap_wind_coef, &w.evap_wind_exp, &w.wind_height, &w.ice_albedo,
                      &w.ice_water_heat_coef, &w.ice_surface_solar_frac, &w.ice_extinction, &w.ice_cover_min_thick,
                      &w.ice_form_temp, &w.vertical_implicit_weight, &w.horiz_eddy_viscosity,
                      &w.horiz_eddy_diffusivity, &w.sed_heat_exch_coef, &w.sed_temp, &w.interface_friction,
                      &w.sed_solar_frac, &w.turb_ref_viscosity})
        *x = v.real();
    for (auto& s : w.hydro_print) s = v.word();
    int seg = 2;
    // Dates and intervals come in pairs, so both lists of a block need the same length; the check
    // below walks them with one index. As the counter rises, the dates of a block also rise.
    for (OutputBlock* b : {&w.snapshot, &w.screen, &w.profile, &w.spreadsheet, &w.vector_plot, &w.contour_plot,
                           &w.flux}) {
        b->word = v.word();
        b->dates = {v.real(), v.real()};
        b->intervals = {v.real(), v.real()};
    }
    // These three blocks have a segment list. The counter hands out 2 and 3, then 4 and 5, then 6
    // and 7, which are different for each block and just fill the branch. A braced list is
    // evaluated from left to right, so the order is certain.
    for (OutputBlock* b : {&w.snapshot, &w.profile, &w.spreadsheet}) b->segments = {seg++, seg++};

    Branch& b = d.branches[0];
    b.up_segment = 2;
    b.down_segment = 7;
    b.up_join = -1;
    b.down_join = 0;
    // Markers that differ from the other integers of the card, so that a shift by one field shows.
    b.int5 = 55;
    b.int6 = 66;
    b.min_layers = 3;
    // An eighth needs three decimals, the number the slope field implies when it is written
    // without a point.
    b.slope = 0.125;
    b.inflow_interp = v.word();
    b.dist_trib_interp = v.word();
    b.head_interp = v.word();
    b.dist_trib = v.word();
    // The structures span layers 2 to 10 and 3 to 9, so neither a swap of the two structures nor
    // one of top and bottom goes unseen.
    for (int s = 0; s < 2; ++s) b.outlets.push_back({v.word(), 2 + s, 10 - s, v.word(), v.real(), v.real()});

    // Takes the layers from the caller, because they have to be whole numbers within the grid, and
    // draws the word and the two elevations from the counter. It captures v by reference: a copy
    // would start again from the same count and repeat values.
    auto end = [&](int top, int bottom) { return StructureEnd{v.word(), v.real(), v.real(), top, bottom}; };
    // The equation number is an integer field and therefore fixed at 2, for the spillway as well
    // as the gate.
    auto gas = [&] { return GasTransfer{v.word(), 2, v.real(), v.real(), v.real()}; };
    // Two segments, six reals, the position word and the two ends. The ends get different layers,
    // 2 to 9 and 3 to 10, so a reader that swapped the two end cards would fail. The spillway and
    // the gate below follow the same plan.
    d.pipes = {{3, 6, v.real(), v.real(), v.real(), v.real(), v.real(), v.real(), v.word(), end(2, 9), end(3, 10)}};
    d.spillways = {{4, 0, v.real(), v.real(), v.real(), v.real(), v.real(), v.word(), end(4, 11), end(5, 6), gas()}};
    // Seven reals precede the position word, and the four weir reals and the control word come
    // after it. They are on a card of their own, although the description keeps them in one Gate.
    d.gates = {{5, 3, v.real(), v.real(), v.real(), v.real(), v.real(), v.real(), v.real(), v.word(), v.real(),
                v.real(), v.real(), v.real(), v.word(), end(2, 7), end(6, 8), gas()}};
    d.pumps = {{6, 2, v.real(), v.real(), v.real(), v.real(), v.real(), v.real(), v.word(), end(3, 5)}};
    d.internal_weirs = {{5, 4, 9}};
    d.withdrawals = {{v.word(), 4, v.real(), 2, 11}};
    d.tributaries = {{v.word(), v.word(), 3, v.real(), v.real()}};
    // Both ends have to name branch 1, the only one. The layers 2, 11, 3 and 10 tell the source
    // from the target.
    d.link = {1, 2, 11, 1, 3, 10};
    d.printer = v.word();

    // Two dates but three points, so the two counts cannot be confused. The segments are out of
    // order on purpose for the check that the list is not sorted, and the depths include a
    // negative value and zero.
    d.time_series = {v.word(), {v.real(), v.real()}, {v.real(), v.real()}, {2, 7, 5}, {v.real(), -3.0, 0.0}};
    d.outflow_files = {v.word(), {v.real()}, {v.real()}, {7, 3}};
    // Three dates here, against one for the outflow files and two for the time series, so a count
    // taken from a neighbouring card would be noticed.
    d.restart = {v.word(), {v.real(), v.real(), v.real()}, {v.real(), v.real(), v.real()}, v.word()};
    d.constituent_control = {v.word(), v.word(), 7};
    return d;
}

using Check = std::function<void(const Model&, const Deck&)>;

// One row per card: the state items the card fills, against the description.
std::vector<std::pair<std::string, Check>> round_trip_rows() {
    // Builds the check for one output block. The block is picked by a pointer to a member of
    // WaterBody, and the state items by pointers to members of Model, so the seven kinds of output
    // share this code. The control, dates and intervals rows of a block get the same check.
    auto block = [](OutputBlock WaterBody::*blk, auto word, auto count, auto dates, auto freq) {
        // The returned function outlives this call, so it has to hold copies of the pointers;
        // references to the parameters would dangle.
        return [=](const Model& m, const Deck& d) {
            const OutputBlock& b = d.water_bodies[0].*blk;
            EXPECT_EQ((m.*word)(1), b.word);
            EXPECT_EQ((m.*count)(1), static_cast<int>(b.dates.size()));
            // The deck index j runs from 0 and the state item from 1, so entry 0 is compared with
            // item (1, 1), the second index being the water body.
            for (std::size_t j = 0; j < b.dates.size(); ++j) {
                EXPECT_EQ((m.*dates)(static_cast<int>(j) + 1, 1), b.dates[j]);
                EXPECT_EQ((m.*freq)(static_cast<int>(j) + 1, 1), b.intervals[j]);
            }
        };
    };
    // The segment list has its own count on the model side, apart from the dates, and is therefore
    // a check of its own. Only the snapshot, profile and spreadsheet blocks use it.
    auto segments = [](OutputBlock WaterBody::*blk, auto count, auto segs) {
        return [=](const Model& m, const Deck& d) {
            const OutputBlock& b = d.water_bodies[0].*blk;
            EXPECT_EQ((m.*count)(1), static_cast<int>(b.segments.size()));
            for (std::size_t j = 0; j < b.segments.size(); ++j)
                EXPECT_EQ((m.*segs)(static_cast<int>(j) + 1, 1), b.segments[j]);
        };
    };
    // Pipes, spillways, gates and pumps describe an end in the same five fields. The caller passes
    // the five state items and a function that picks the matching StructureEnd from the deck.
    auto end_card = [](auto placement, auto top_elev, auto bot_elev, auto top, auto bot, auto end_of) {
        return [=](const Model& m, const Deck& d) {
            // The functions passed in return a copy. Binding it to a const reference keeps that
            // copy alive to the end of the check.
            const StructureEnd& e = end_of(d);
            EXPECT_EQ((m.*placement)(1), e.placement);
            EXPECT_EQ((m.*top_elev)(1), e.inflow_top_elev);
            EXPECT_EQ((m.*bot_elev)(1), e.inflow_bot_elev);
            EXPECT_EQ((m.*top)(1), e.top_layer);
            EXPECT_EQ((m.*bot)(1), e.bottom_layer);
        };
    };
    using M = Model;
    // The return type is spelled out because a lambda would otherwise return the water body by
    // value, and each comparison would copy the whole object.
    auto W = [](const Deck& d) -> const WaterBody& { return d.water_bodies[0]; };
    auto B = [](const Deck& d) -> const Branch& { return d.branches[0]; };
    return {
        {"time control",
         [](const M& m, const Deck& d) {
             EXPECT_EQ(m.START_DAY, d.start_day);
             EXPECT_EQ(m.END_DAY, d.end_day);
             EXPECT_EQ(m.YEAR, d.year);
         }},
        {"time-step control",
         [](const M& m, const Deck& d) {
             // The count is not a field of the deck but follows from the two windows in its list.
             EXPECT_EQ(m.TIMESTEP_WINDOW_COUNT, 2);
             EXPECT_EQ(m.MIN_DLT, d.min_dlt);
         }},
        {"time-step window start days",
         [](const M& m, const Deck& d) {
             for (int j = 1; j <= 2; ++j) EXPECT_EQ(m.WINDOW_START_DAY(j), d.windows[j - 1].start_day);
         }},
        {"time-step window maximum steps",
         [](const M& m, const Deck& d) {
             for (int j = 1; j <= 2; ++j) EXPECT_EQ(m.WINDOW_MAX_DLT(j), d.windows[j - 1].max_dlt);
         }},
        {"time-step window fractions",
         [](const M& m, const Deck& d) {
             // The fractions are quotients such as 6.125 / 10. The division rounds to the double
             // nearest to 0.6125, which is also what a correctly rounded conversion of that text
             // gives, so an exact comparison holds.
             for (int j = 1; j <= 2; ++j) EXPECT_EQ(m.WINDOW_DLT_FRACTION(j), d.windows[j - 1].fraction);
         }},
        {"time-step limit card",
         [=](const M& m, const Deck& d) {
             EXPECT_EQ(m.VISCOUS_LIMIT_WORD(1), W(d).viscous_limit);
             EXPECT_EQ(m.CELERITY_LIMIT_WORD(1), W(d).celerity_limit);
         }},
        {"branch card",
         [=](const M& m, const Deck& d) {
             EXPECT_EQ(m.BRANCH_INPUT_UP_SEGMENT(1), B(d).up_segment);
             EXPECT_EQ(m.BRANCH_DOWN_SEGMENT(1), B(d).down_segment);
             EXPECT_EQ(m.BRANCH_UP_JOIN_SEGMENT(1), B(d).up_join);
             EXPECT_EQ(m.BRANCH_DOWN_JOIN_SEGMENT(1), B(d).down_join);
             // The fifth and sixth integers must arrive as 55 and 66. They stand between the join
             // segments and the minimum layers, so they also show that those neighbours did not
             // slip into each other's place.
             EXPECT_EQ(m.BRANCH_CARD_INT5(1), B(d).int5);
             EXPECT_EQ(m.BRANCH_CARD_INT6(1), B(d).int6);
             EXPECT_EQ(m.BRANCH_MIN_LAYERS(1), B(d).min_layers);
             EXPECT_EQ(m.BRANCH_SLOPE(1), B(d).slope);
         }},
        {"water-body card",
         [=](const M& m, const Deck& d) {
             EXPECT_EQ(m.LATITUDE(1), W(d).latitude);
             EXPECT_EQ(m.LONGITUDE(1), W(d).longitude);
             EXPECT_EQ(m.WB_BOTTOM_ELEVATION(1), W(d).bottom_elevation);
             EXPECT_EQ(m.WB_FIRST_BRANCH(1), 1);
             EXPECT_EQ(m.WB_LAST_BRANCH(1), 1);
             EXPECT_EQ(m.WB_DOWNSTREAM_BRANCH(1), 1);
         }},
        {"initial-condition card",
         [=](const M& m, const Deck& d) {
             EXPECT_EQ(m.INITIAL_TEMP(1), W(d).initial_temp);
             EXPECT_EQ(m.INITIAL_ICE_THICKNESS(1), W(d).initial_ice_thickness);
             EXPECT_EQ(m.WATER_TYPE_WORD(1), W(d).water_type);
         }},
        {"calculation-option card",
         [=](const M& m, const Deck& d) {
             // Six words in a row, numbered one after the other from 118 to 123, so a card read
             // one field off gives a mismatch in each place.
             EXPECT_EQ(m.VOLUME_BALANCE_WORD(1), W(d).volume_balance);
             EXPECT_EQ(m.ENERGY_BALANCE_WORD(1), W(d).energy_balance);
             EXPECT_EQ(m.MASS_BALANCE_WORD(1), W(d).mass_balance);
             EXPECT_EQ(m.SOLIDS_DENSITY_WORD(1), W(d).solids_density);
             EXPECT_EQ(m.EVAPORATION_WORD(1), W(d).evaporation);
             EXPECT_EQ(m.PRECIPITATION_WORD(1), W(d).precipitation);
         }},
        {"flows-off card",
         [=](const M& m, const Deck& d) {
             EXPECT_EQ(m.WIND_OFF_WORD(1), W(d).wind_off);
             EXPECT_EQ(m.INFLOW_OFF_WORD(1), W(d).inflow_off);
             EXPECT_EQ(m.OUTFLOW_OFF_WORD(1), W(d).outflow_off);
             EXPECT_EQ(m.HEAT_EXCHANGE_WORD(1), W(d).heat_exchange);
         }},
        {"branch interpolation card",
         [=](const M& m, const Deck& d) {
             EXPECT_EQ(m.BRANCH_INFLOW_INTERP_WORD(1), B(d).inflow_interp);
             EXPECT_EQ(m.DIST_TRIB_INTERP_WORD(1), B(d).dist_trib_interp);
             EXPECT_EQ(m.HEAD_INTERP_WORD(1), B(d).head_interp);
         }},
        {"heat-exchange card",
         [=](const M& m, const Deck& d) {
             // Five words are followed by four reals on the same record. The test of the short
             // record at the end relies on this order.
             EXPECT_EQ(m.HEAT_METHOD_WORD(1), W(d).heat_method);
             EXPECT_EQ(m.SOLAR_WORD(1), W(d).solar);
             EXPECT_EQ(m.EVAP_WIND_WORD(1), W(d).evap_wind);
             EXPECT_EQ(m.MET_INTERP_WORD(1), W(d).met_interp);
             EXPECT_EQ(m.WIND_PROFILE_WORD(1), W(d).wind_profile);
             EXPECT_EQ(m.EVAP_WIND_CONST(1), W(d).evap_wind_const);
             EXPECT_EQ(m.EVAP_WIND_COEF(1), W(d).evap_wind_coef);
             EXPECT_EQ(m.EVAP_WIND_EXP(1), W(d).evap_wind_exp);
             EXPECT_EQ(m.WIND_HEIGHT(1), W(d).wind_height);
         }},
        {"ice card",
         [=](const M& m, const Deck& d) {
             EXPECT_EQ(m.ICE_CALC_WORD(1), W(d).ice_calc);
             EXPECT_EQ(m.ICE_METHOD_WORD(1), W(d).ice_method);
             EXPECT_EQ(m.ICE_ALBEDO(1), W(d).ice_albedo);
             EXPECT_EQ(m.ICE_WATER_HEAT_COEF(1), W(d).ice_water_heat_coef);
             EXPECT_EQ(m.ICE_SURFACE_SOLAR_FRAC(1), W(d).ice_surface_solar_frac);
             EXPECT_EQ(m.ICE_EXTINCTION(1), W(d).ice_extinction);
             EXPECT_EQ(m.ICE_COVER_MIN_THICK(1), W(d).ice_cover_min_thick);
             EXPECT_EQ(m.ICE_FORM_TEMP(1), W(d).ice_form_temp);
         }},
        {"transport card",
         [=](const M& m, const Deck& d) {
             EXPECT_EQ(m.TRANSPORT_SCHEME_WORD(1), W(d).transport_scheme);
             EXPECT_EQ(m.VERTICAL_IMPLICIT_WEIGHT(1), W(d).vertical_implicit_weight);
         }},
        {"hydraulic-coefficient card",
         [=](const M& m, const Deck& d) {
             EXPECT_EQ(m.HORIZ_EDDY_VISCOSITY(1), W(d).horiz_eddy_viscosity);
             EXPECT_EQ(m.HORIZ_EDDY_DIFFUSIVITY(1), W(d).horiz_eddy_diffusivity);
             EXPECT_EQ(m.SED_HEAT_EXCH_COEF(1), W(d).sed_heat_exch_coef);
             EXPECT_EQ(m.SED_TEMP(1), W(d).sed_temp);
             EXPECT_EQ(m.INTERFACE_FRICTION(1), W(d).interface_friction);
             EXPECT_EQ(m.SED_SOLAR_FRAC(1), W(d).sed_solar_frac);
             // The word is compared on the same card as six reals, so a reader that lost a field
             // before it would pick up a number.
             EXPECT_EQ(m.FRICTION_WORD(1), W(d).friction);
         }},
        {"vertical eddy-viscosity card",
         [=](const M& m, const Deck& d) {
             EXPECT_EQ(m.EDDY_VISCOSITY_WORD(1), W(d).eddy_viscosity);
             EXPECT_EQ(m.VERT_IMPLICIT_WORD(1), W(d).vert_implicit);
             EXPECT_EQ(m.TURB_REF_VISCOSITY(1), W(d).turb_ref_viscosity);
         }},
        {"structures per branch", [](const M& m, const Deck&) { EXPECT_EQ(m.BRANCH_STRUCT_COUNT(1), 2); }},
        {"structure interpolation words",
         [=](const M& m, const Deck& d) {
             // The structure is the first index and the branch the second, as with the items of
             // the other structure cards.
             for (int s = 1; s <= 2; ++s) EXPECT_EQ(m.STRUCT_INTERP_WORD(s, 1), B(d).outlets[s - 1].interp);
         }},
        {"structure top layers",
         [=](const M& m, const Deck& d) {
             for (int s = 1; s <= 2; ++s) EXPECT_EQ(m.STRUCTURE_TOP_LAYER(s, 1), B(d).outlets[s - 1].top_layer);
         }},
        {"structure bottom layers",
         [=](const M& m, const Deck& d) {
             for (int s = 1; s <= 2; ++s)
                 EXPECT_EQ(m.STRUCTURE_BOTTOM_LAYER(s, 1), B(d).outlets[s - 1].bottom_layer);
         }},
        {"structure sink types",
         [=](const M& m, const Deck& d) {
             for (int s = 1; s <= 2; ++s) EXPECT_EQ(m.STRUCT_SINK_WORD(s, 1), B(d).outlets[s - 1].sink);
         }},
        {"structure elevations",
         [=](const M& m, const Deck& d) {
             for (int s = 1; s <= 2; ++s) EXPECT_EQ(m.STRUCT_ELEVATION(s, 1), B(d).outlets[s - 1].elevation);
         }},
        {"structure widths",
         [=](const M& m, const Deck& d) {
             for (int s = 1; s <= 2; ++s) EXPECT_EQ(m.STRUCT_WIDTH(s, 1), B(d).outlets[s - 1].width);
         }},
        {"pipe card",
         [](const M& m, const Deck& d) {
             const Pipe& p = d.pipes[0];
             EXPECT_EQ(m.PIPE_UPSTREAM_SEGMENT(1), p.up_segment);
             EXPECT_EQ(m.PIPE_DOWNSTREAM_SEGMENT(1), p.down_segment);
             EXPECT_EQ(m.PIPE_UP_INVERT_ELEV(1), p.up_invert);
             EXPECT_EQ(m.PIPE_DOWN_INVERT_ELEV(1), p.down_invert);
             EXPECT_EQ(m.PIPE_DIAMETER(1), p.diameter);
             EXPECT_EQ(m.PIPE_LENGTH(1), p.length);
             // The last two reals of the card are told apart by their counter values alone, so a
             // swap between them fails here.
             EXPECT_EQ(m.PIPE_CARD_REAL5(1), p.real5);
             EXPECT_EQ(m.PIPE_CARD_REAL6(1), p.real6);
             EXPECT_EQ(m.PIPE_POSITION_WORD(1), p.position);
         }},
        {"pipe upstream-end card",
         end_card(&M::PIPE_UP_PLACEMENT, &M::PIPE_UP_INFLOW_TOP_ELEV, &M::PIPE_UP_INFLOW_BOT_ELEV,
                  &M::PIPE_UP_TOP_LAYER, &M::PIPE_UP_BOT_LAYER, [](const Deck& d) { return d.pipes[0].up; })},
        {"pipe downstream-end card",
         end_card(&M::PIPE_DOWN_PLACEMENT, &M::PIPE_DN_INFLOW_TOP_ELEV, &M::PIPE_DN_INFLOW_BOT_ELEV,
                  &M::PIPE_DOWN_TOP_LAYER, &M::PIPE_DOWN_BOT_LAYER, [](const Deck& d) { return d.pipes[0].down; })},
        {"spillway card",
         [](const M& m, const Deck& d) {
             const Spillway& s = d.spillways[0];
             EXPECT_EQ(m.SPILLWAY_UPSTREAM_SEG(1), s.up_segment);
             EXPECT_EQ(m.SPILLWAY_DOWNSTREAM_SEG(1), s.down_segment);
             EXPECT_EQ(m.SPILLWAY_CREST_ELEV(1), s.crest);
             EXPECT_EQ(m.SPILLWAY_FREE_COEF(1), s.free_coef);
             EXPECT_EQ(m.SPILLWAY_FREE_EXP(1), s.free_exp);
             EXPECT_EQ(m.SPILLWAY_SUBM_COEF(1), s.subm_coef);
             EXPECT_EQ(m.SPILLWAY_SUBM_EXP(1), s.subm_exp);
             EXPECT_EQ(m.SPILLWAY_POSITION_WORD(1), s.position);
         }},
        {"spillway upstream-end card",
         end_card(&M::SPILL_UP_PLACEMENT, &M::SPILL_UP_INFLOW_TOP_ELEV, &M::SPILL_UP_INFLOW_BOT_ELEV,
                  &M::SPILLWAY_UP_TOP_LAYER, &M::SPILLWAY_UP_BOT_LAYER, [](const Deck& d) { return d.spillways[0].up; })},
        {"spillway downstream-end card",
         end_card(&M::SPILL_DOWN_PLACEMENT, &M::SPILL_DN_INFLOW_TOP_ELEV, &M::SPILL_DN_INFLOW_BOT_ELEV,
                  &M::SPILLWAY_DOWN_TOP_LAYER, &M::SPILLWAY_DOWN_BOT_LAYER,
                  [](const Deck& d) { return d.spillways[0].down; })},
        {"spillway gas-transfer card",
         [](const M& m, const Deck& d) {
             // The same five fields as on the gate's gas-transfer card, but from the spillway's
             // own object, whose words and coefficients differ from the gate's.
             const GasTransfer& g = d.spillways[0].gas;
             EXPECT_EQ(m.SPILLWAY_GAS_WORD(1), g.word);
             EXPECT_EQ(m.SPILLWAY_GAS_EQUATION(1), g.equation);
             EXPECT_EQ(m.SPILLWAY_GAS_COEF_1(1), g.coef1);
             EXPECT_EQ(m.SPILLWAY_GAS_COEF_2(1), g.coef2);
             EXPECT_EQ(m.SPILLWAY_GAS_COEF_3(1), g.coef3);
         }},
        {"gate card",
         [](const M& m, const Deck& d) {
             const Gate& g = d.gates[0];
             EXPECT_EQ(m.GATE_UPSTREAM_SEGMENT(1), g.up_segment);
             EXPECT_EQ(m.GATE_DOWNSTREAM_SEGMENT(1), g.down_segment);
             EXPECT_EQ(m.GATE_CREST_ELEV(1), g.crest);
             EXPECT_EQ(m.GATE_FREE_COEF(1), g.free_coef);
             EXPECT_EQ(m.GATE_FREE_HEAD_EXP(1), g.free_head_exp);
             EXPECT_EQ(m.GATE_FREE_OPEN_EXP(1), g.free_open_exp);
             EXPECT_EQ(m.GATE_SUBM_COEF(1), g.subm_coef);
             EXPECT_EQ(m.GATE_SUBM_HEAD_EXP(1), g.subm_head_exp);
             EXPECT_EQ(m.GATE_SUBM_OPEN_EXP(1), g.subm_open_exp);
             // The tenth field of the record, in columns 81 to 88. A reader that stopped at column
             // 80 would leave it blank.
             EXPECT_EQ(m.GATE_POSITION_WORD(1), g.position);
         }},
        {"gate weir card",
         [](const M& m, const Deck& d) {
             const Gate& g = d.gates[0];
             EXPECT_EQ(m.GATE_FREE_WEIR_COEF(1), g.free_weir_coef);
             EXPECT_EQ(m.GATE_FREE_WEIR_EXP(1), g.free_weir_exp);
             EXPECT_EQ(m.GATE_SUBM_WEIR_COEF(1), g.subm_weir_coef);
             EXPECT_EQ(m.GATE_SUBM_WEIR_EXP(1), g.subm_weir_exp);
             EXPECT_EQ(m.GATE_CONTROL_WORD(1), g.control);
         }},
        {"gate upstream-end card",
         end_card(&M::GATE_UP_PLACEMENT, &M::GATE_UP_INFLOW_TOP_ELEV, &M::GATE_UP_INFLOW_BOT_ELEV,
                  &M::GATE_UP_TOP_LAYER, &M::GATE_UP_BOT_LAYER, [](const Deck& d) { return d.gates[0].up; })},
        {"gate downstream-end card",
         end_card(&M::GATE_DOWN_PLACEMENT, &M::GATE_DN_INFLOW_TOP_ELEV, &M::GATE_DN_INFLOW_BOT_ELEV,
                  &M::GATE_DOWN_TOP_LAYER, &M::GATE_DOWN_BOT_LAYER, [](const Deck& d) { return d.gates[0].down; })},
        {"gate gas-transfer card",
         [](const M& m, const Deck& d) {
             const GasTransfer& g = d.gates[0].gas;
             EXPECT_EQ(m.GATE_GAS_WORD(1), g.word);
             EXPECT_EQ(m.GATE_GAS_EQUATION(1), g.equation);
             EXPECT_EQ(m.GATE_GAS_COEF_1(1), g.coef1);
             EXPECT_EQ(m.GATE_GAS_COEF_2(1), g.coef2);
             EXPECT_EQ(m.GATE_GAS_COEF_3(1), g.coef3);
         }},
        {"pump card",
         [](const M& m, const Deck& d) {
             const Pump& p = d.pumps[0];
             EXPECT_EQ(m.PUMP_UPSTREAM_SEGMENT(1), p.up_segment);
             EXPECT_EQ(m.PUMP_DOWNSTREAM_SEGMENT(1), p.down_segment);
             EXPECT_EQ(m.PUMP_INTAKE_ELEV(1), p.intake);
             EXPECT_EQ(m.PUMP_START_DAY(1), p.start_day);
             EXPECT_EQ(m.PUMP_END_DAY(1), p.end_day);
             EXPECT_EQ(m.PUMP_ON_ELEV(1), p.on_elev);
             EXPECT_EQ(m.PUMP_OFF_ELEV(1), p.off_elev);
             EXPECT_EQ(m.PUMP_FLOW(1), p.flow);
             EXPECT_EQ(m.PUMP_POSITION_WORD(1), p.position);
         }},
        {"pump outlet card",
         end_card(&M::PUMP_PLACEMENT, &M::PUMP_INFLOW_TOP_ELEV, &M::PUMP_INFLOW_BOT_ELEV, &M::PUMP_TOP_LAYER,
                  &M::PUMP_BOT_LAYER, [](const Deck& d) { return d.pumps[0].outlet; })},
        {"internal weir segments",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.INTERNAL_WEIR_SEGMENT(1), d.internal_weirs[0].segment); }},
        {"internal weir top layers",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.INTERNAL_WEIR_TOP_LAYER(1), d.internal_weirs[0].top_layer); }},
        {"internal weir bottom layers",
         [](const M& m, const Deck& d) {
             EXPECT_EQ(m.INTERNAL_WEIR_BOT_LAYER(1), d.internal_weirs[0].bottom_layer);
         }},
        {"withdrawal interpolation words",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.WITHDRAWAL_INTERP_WORD(1), d.withdrawals[0].interp); }},
        {"withdrawal segments",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.OUTFLOW_ITEM_SEGMENT(1), d.withdrawals[0].segment); }},
        {"withdrawal elevations",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.OUTFLOW_ITEM_ELEVATION(1), d.withdrawals[0].elevation); }},
        {"withdrawal top layers",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.OUTFLOW_ITEM_TOP_LAYER(1), d.withdrawals[0].top_layer); }},
        {"withdrawal bottom layers",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.OUTFLOW_ITEM_BOT_LAYER(1), d.withdrawals[0].bottom_layer); }},
        {"tributary placement words",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.INFLOW_ITEM_PLACEMENT(1), d.tributaries[0].placement); }},
        {"tributary interpolation words",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.TRIB_INTERP_WORD(1), d.tributaries[0].interp); }},
        {"tributary segments",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.INFLOW_ITEM_SEGMENT(1), d.tributaries[0].segment); }},
        {"tributary top elevations",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.INFLOW_ITEM_TOP_ELEV(1), d.tributaries[0].top_elev); }},
        {"tributary bottom elevations",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.INFLOW_ITEM_BOT_ELEV(1), d.tributaries[0].bottom_elev); }},
        {"distributed-tributary card", [=](const M& m, const Deck& d) { EXPECT_EQ(m.DIST_TRIB_WORD(1), B(d).dist_trib); }},
        {"outflow link",
         [](const M& m, const Deck& d) {
             // There is one link for the whole deck, so its items take no index.
             EXPECT_EQ(m.LINK_SOURCE_BRANCH, d.link.source_branch);
             EXPECT_EQ(m.LINK_SOURCE_TOP_LAYER, d.link.source_top_layer);
             EXPECT_EQ(m.LINK_SOURCE_BOT_LAYER, d.link.source_bot_layer);
             EXPECT_EQ(m.LINK_TARGET_BRANCH, d.link.target_branch);
             EXPECT_EQ(m.LINK_TARGET_TOP_LAYER, d.link.target_top_layer);
             EXPECT_EQ(m.LINK_TARGET_BOT_LAYER, d.link.target_bot_layer);
         }},
        {"printer card", [](const M& m, const Deck& d) { EXPECT_EQ(m.PRINTER_WORD, d.printer); }},
        {"hydrodynamic print words",
         [=](const M& m, const Deck& d) {
             for (int k = 1; k <= 15; ++k) EXPECT_EQ(m.HYDRO_PRINT_WORD(k, 1), W(d).hydro_print[k - 1]);
         }},
        {"snapshot control", block(&WaterBody::snapshot, &M::SNAPSHOT_WORD, &M::SNAPSHOT_DATE_COUNT,
                                   &M::SNAPSHOT_DATES, &M::SNAPSHOT_FREQ)},
        {"snapshot dates", block(&WaterBody::snapshot, &M::SNAPSHOT_WORD, &M::SNAPSHOT_DATE_COUNT,
                                 &M::SNAPSHOT_DATES, &M::SNAPSHOT_FREQ)},
        {"snapshot intervals", block(&WaterBody::snapshot, &M::SNAPSHOT_WORD, &M::SNAPSHOT_DATE_COUNT,
                                     &M::SNAPSHOT_DATES, &M::SNAPSHOT_FREQ)},
        {"snapshot segments", segments(&WaterBody::snapshot, &M::SNAPSHOT_SEG_COUNT, &M::SNAPSHOT_SEGMENTS)},
        {"console-line control",
         block(&WaterBody::screen, &M::SCREEN_WORD, &M::SCREEN_DATE_COUNT, &M::SCREEN_DATES, &M::SCREEN_FREQ)},
        {"console-line dates",
         block(&WaterBody::screen, &M::SCREEN_WORD, &M::SCREEN_DATE_COUNT, &M::SCREEN_DATES, &M::SCREEN_FREQ)},
        {"console-line intervals",
         block(&WaterBody::screen, &M::SCREEN_WORD, &M::SCREEN_DATE_COUNT, &M::SCREEN_DATES, &M::SCREEN_FREQ)},
        {"profile control",
         block(&WaterBody::profile, &M::PROFILE_WORD, &M::PROFILE_DATE_COUNT, &M::PROFILE_DATES, &M::PROFILE_FREQ)},
        {"profile dates",
         block(&WaterBody::profile, &M::PROFILE_WORD, &M::PROFILE_DATE_COUNT, &M::PROFILE_DATES, &M::PROFILE_FREQ)},
        {"profile intervals",
         block(&WaterBody::profile, &M::PROFILE_WORD, &M::PROFILE_DATE_COUNT, &M::PROFILE_DATES, &M::PROFILE_FREQ)},
        {"profile segments", segments(&WaterBody::profile, &M::PROFILE_SEGMENT_COUNT, &M::PROFILE_SEGMENTS)},
        {"spreadsheet control", block(&WaterBody::spreadsheet, &M::SPREADSHEET_WORD, &M::SPREADSHEET_DATE_COUNT,
                                      &M::SPREADSHEET_DATES, &M::SPREADSHEET_FREQ)},
        {"spreadsheet dates", block(&WaterBody::spreadsheet, &M::SPREADSHEET_WORD, &M::SPREADSHEET_DATE_COUNT,
                                    &M::SPREADSHEET_DATES, &M::SPREADSHEET_FREQ)},
        {"spreadsheet intervals", block(&WaterBody::spreadsheet, &M::SPREADSHEET_WORD, &M::SPREADSHEET_DATE_COUNT,
                                        &M::SPREADSHEET_DATES, &M::SPREADSHEET_FREQ)},
        {"spreadsheet segments",
         segments(&WaterBody::spreadsheet, &M::SPREADSHEET_SEG_COUNT, &M::SPREADSHEET_SEGMENTS)},
        {"velocity-plot control", block(&WaterBody::vector_plot, &M::VECTOR_PLOT_WORD, &M::VECTOR_PLOT_DATE_COUNT,
                                        &M::VECTOR_PLOT_DATES, &M::VECTOR_PLOT_FREQ)},
        {"velocity-plot dates", block(&WaterBody::vector_plot, &M::VECTOR_PLOT_WORD, &M::VECTOR_PLOT_DATE_COUNT,
                                      &M::VECTOR_PLOT_DATES, &M::VECTOR_PLOT_FREQ)},
        {"velocity-plot intervals", block(&WaterBody::vector_plot, &M::VECTOR_PLOT_WORD, &M::VECTOR_PLOT_DATE_COUNT,
                                          &M::VECTOR_PLOT_DATES, &M::VECTOR_PLOT_FREQ)},
        {"block-plot control", block(&WaterBody::contour_plot, &M::CONTOUR_PLOT_WORD, &M::CONTOUR_PLOT_DATE_COUNT,
                                     &M::CONTOUR_PLOT_DATES, &M::CONTOUR_PLOT_FREQ)},
        {"block-plot dates", block(&WaterBody::contour_plot, &M::CONTOUR_PLOT_WORD, &M::CONTOUR_PLOT_DATE_COUNT,
                                   &M::CONTOUR_PLOT_DATES, &M::CONTOUR_PLOT_FREQ)},
        {"block-plot intervals", block(&WaterBody::contour_plot, &M::CONTOUR_PLOT_WORD, &M::CONTOUR_PLOT_DATE_COUNT,
                                       &M::CONTOUR_PLOT_DATES, &M::CONTOUR_PLOT_FREQ)},
        {"kinetic-flux control", block(&WaterBody::flux, &M::FLUX_OUTPUT_WORD, &M::FLUX_OUTPUT_DATE_COUNT,
                                       &M::FLUX_OUTPUT_DATES, &M::FLUX_OUTPUT_FREQ)},
        {"kinetic-flux dates", block(&WaterBody::flux, &M::FLUX_OUTPUT_WORD, &M::FLUX_OUTPUT_DATE_COUNT,
                                     &M::FLUX_OUTPUT_DATES, &M::FLUX_OUTPUT_FREQ)},
        {"kinetic-flux intervals", block(&WaterBody::flux, &M::FLUX_OUTPUT_WORD, &M::FLUX_OUTPUT_DATE_COUNT,
                                         &M::FLUX_OUTPUT_DATES, &M::FLUX_OUTPUT_FREQ)},
        {"time-series control",
         [](const M& m, const Deck& d) {
             EXPECT_EQ(m.TIME_SERIES_WORD, d.time_series.word);
             // The deck has two dates but three points: the points are counted by segments and
             // depths, not by dates.
             EXPECT_EQ(m.TIME_SERIES_DATE_COUNT, 2);
             EXPECT_EQ(m.TIME_SERIES_POINT_COUNT, 3);
         }},
        {"time-series dates",
         [](const M& m, const Deck& d) {
             for (int j = 1; j <= 2; ++j) EXPECT_EQ(m.TIME_SERIES_DATES(j), d.time_series.dates[j - 1]);
         }},
        {"time-series intervals",
         [](const M& m, const Deck& d) {
             for (int j = 1; j <= 2; ++j) EXPECT_EQ(m.TIME_SERIES_FREQ(j), d.time_series.intervals[j - 1]);
         }},
        {"time-series segments",
         [](const M& m, const Deck& d) {
             // The order 2, 7, 5 must be kept, since depth j belongs to segment j.
             for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.TIME_SERIES_SEGMENT(j), d.time_series.segments[j - 1]);
         }},
        {"time-series depths",
         [](const M& m, const Deck& d) {
             for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.TIME_SERIES_DEPTH(j), d.time_series.depths[j - 1]);
         }},
        {"outflow-file control",
         [](const M& m, const Deck& d) {
             EXPECT_EQ(m.OUTFLOW_FILE_WORD, d.outflow_files.word);
             EXPECT_EQ(m.OUTFLOW_FILE_DATE_COUNT, 1);
             EXPECT_EQ(m.OUTFLOW_FILE_SEG_COUNT, 2);
         }},
        {"outflow-file dates",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.OUTFLOW_FILE_DATES(1), d.outflow_files.dates[0]); }},
        {"outflow-file intervals",
         [](const M& m, const Deck& d) { EXPECT_EQ(m.OUTFLOW_FILE_FREQ(1), d.outflow_files.intervals[0]); }},
        {"outflow-file segments",
         [](const M& m, const Deck& d) {
             for (int j = 1; j <= 2; ++j) EXPECT_EQ(m.OUTFLOW_FILE_SEGMENT(j), d.outflow_files.segments[j - 1]);
         }},
        {"restart control",
         [](const M& m, const Deck& d) {
             // Both words stand on the control card, with the count of dates between them in this
             // check, so mixing up output and input words shows.
             EXPECT_EQ(m.RESTART_OUT_WORD, d.restart.out_word);
             EXPECT_EQ(m.RESTART_DATE_COUNT, 3);
             EXPECT_EQ(m.RESTART_IN_WORD, d.restart.in_word);
         }},
        {"restart dates",
         [](const M& m, const Deck& d) {
             for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.RESTART_DATES(j), d.restart.dates[j - 1]);
         }},
        {"restart intervals",
         [](const M& m, const Deck& d) {
             for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.RESTART_FREQ(j), d.restart.intervals[j - 1]);
         }},
        {"constituent control",
         [](const M& m, const Deck& d) {
             EXPECT_EQ(m.CONSTITUENTS_WORD, d.constituent_control.constituents);
             EXPECT_EQ(m.LIMITING_FACTOR_WORD, d.constituent_control.limiting_factor);
             // The last value of the last card. It is an integer, 7 in this deck, and not the 1
             // that the default deck gives.
             EXPECT_EQ(m.KINETICS_UPDATE_INTERVAL, d.constituent_control.kinetics_update_interval);
         }},
    };
}

// Collects the names from the reader's own tables rather than from a list kept here, so a card
// added to the reader without a row makes the test below fail. The three groups are joined in the
// order in which the rows are listed.
std::vector<std::string> reader_card_names() {
    std::vector<std::string> names;
    for (auto cards : {time_and_branch_cards(), structure_cards(), output_control_cards()})
        for (const CardSpec& c : cards) names.emplace_back(c.name);
    return names;
}

TEST(ControlCardsRoundTrip, every_value_of_every_card_reaches_its_state_item) {
    const Deck deck = distinct_deck();
    const ControlFile file = deck.control_file();
    ControlDeckReader r(file);
    r.read_cards();
    // The cards took exactly the records of the file: not one more, not one less.
    EXPECT_EQ(r.record(), output_control_end(file));

    const auto rows = round_trip_rows();
    for (const auto& [card, check] : rows) {
        SCOPED_TRACE(card);
        // The checks use EXPECT, so a failure on one card is reported under its name and the
        // remaining cards are still compared.
        check(r.m, deck);
    }

    // Every card that the reader knows has its row, in the reader's order, and the builder wrote
    // each card where the reader expects it (its data records follow the card before it).
    const auto names = reader_card_names();
    // The loop below uses the same index for both lists, so unequal lengths have to end the test
    // here.
    ASSERT_EQ(names.size(), rows.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], rows[i].first);
    // Starts at 1 to compare each card with the one before it. The comparison is strict, because
    // two cards must not share a data record.
    for (std::size_t i = 1; i < names.size(); ++i) EXPECT_LT(file.data_record(names[i - 1]), file.data_record(names[i]));
}

TEST(ControlCardsRoundTrip, words_are_kept_as_read_and_labels_are_ignored) {
    Deck deck;
    deck.water_bodies[0].viscous_limit = "ON      ";  // left-justified: a different word
    // Right-justified, as a word should be, but in lower case.
    deck.water_bodies[0].celerity_limit = "      on";
    ControlFile file = deck.control_file();
    // Text in the label columns of a data record is not read.
    const int rec = file.data_record("branch card");
    // Columns 1 to 8 are the label. If the reader took them as the first field, the upstream
    // segment would be 99999999 instead of the 2 expected below.
    file.at(rec).replace(0, 8, "99999999");
    ControlDeckReader r(file);
    r.read_cards();
    EXPECT_EQ(r.m.VISCOUS_LIMIT_WORD(1), "ON      ");
    // Written with == and not as an inequality check, to exercise the comparison itself: it must
    // not trim blanks, or a left-justified ON would count as ON.
    EXPECT_FALSE(r.m.VISCOUS_LIMIT_WORD(1) == "      ON");
    EXPECT_EQ(r.m.CELERITY_LIMIT_WORD(1), "      on");
    EXPECT_EQ(r.m.BRANCH_INPUT_UP_SEGMENT(1), 2);
}

TEST(ControlCardsRoundTrip, slope_field_has_three_implied_decimals) {
    struct Case {
        // Exactly eight columns wide, to fill the field.
        const char* field;
        double slope;
    };
    // Without a decimal point the last three digits are decimals, so 5 becomes 0.005 and 1234
    // becomes 1.234. A written point takes precedence, so 0.5 stays 0.5, and a blank field gives
    // zero.
    for (const Case c : {Case{"       5", 0.005}, Case{"     0.5", 0.5}, Case{"        ", 0.0}, Case{"    1234", 1.234}}) {
        SCOPED_TRACE(c.field);
        ControlFile file = Deck().control_file();
        // The slope is the eighth field of the branch card, after seven integers.
        file.set_field(file.data_record("branch card"), 8, c.field);
        ControlDeckReader r(file);
        r.read_cards();
        // The comparison is exact, so the implied decimals must lead to the same double as the
        // literal. Dividing 1234 by 1000 does; multiplying by a rounded 0.001 need not.
        EXPECT_EQ(r.m.BRANCH_SLOPE(1), c.slope);
    }
}

TEST(ControlCardsRoundTrip, a_short_heat_exchange_record_leaves_its_reals_at_zero) {
    ControlFile file = Deck().control_file();
    // Eight label columns and five fields of eight leave 48 columns, so the four reals lie wholly
    // beyond the end of the record.
    file.at(file.data_record("heat-exchange card")).resize(8 + 5 * 8);  // ends after the five words
    ControlDeckReader r(file);
    r.read_cards();
    // The wind profile is the fifth word, the last field before the cut, so it must still be read
    // in full.
    EXPECT_EQ(r.m.WIND_PROFILE_WORD(1), OFF);
    // Columns past the end count as blanks, and a blank real reads as zero. A short record is
    // therefore accepted without an error, and the missing values do not come from the next
    // record.
    EXPECT_EQ(r.m.EVAP_WIND_CONST(1), 0.0);
    EXPECT_EQ(r.m.EVAP_WIND_COEF(1), 0.0);
    EXPECT_EQ(r.m.EVAP_WIND_EXP(1), 0.0);
    EXPECT_EQ(r.m.WIND_HEIGHT(1), 0.0);
}

}  // namespace
}  // namespace kx::test
