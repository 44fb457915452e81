// Round trip of the constituent, kinetic and file-name cards: every value the deck builder writes
// for one water body, one branch and one tributary, with one group of every kind and two epiphyton
// groups, is read back into the state item its card fills; the control file is closed after the
// last name card.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "input/control_test_support.hpp"

namespace kx::test {
namespace {

// Values that differ from each other, so that a field read into the wrong item shows.
struct Distinct {
    // Both generators advance this one counter, so a number used for a real is not used again for
    // a word from the same object.
    int k = 0;
    // The increment comes first, so a fresh object gives 1.25, then 2.25. A quarter is exact in
    // binary, which lets the checks compare with EXPECT_EQ instead of a tolerance.
    double real() { return ++k + 0.25; }
    // Blank, W and six digits make eight characters, the full width of the Text<8> state items: a
    // first draw gives " W100001". The leading blank shows a reader that strips or shifts the
    // field. The width holds while the counter stays below 900000.
    std::string word() { return std::string(" W") + std::to_string(100000 + ++k); }
};

// Builds the deck both tests use. The counter starts again at zero in each call, so two calls give
// equal values, and a test may build its own deck without sharing state with another.
Deck distinct_deck() {
    // One generator serves the whole deck. A second one would start again at 1.25 and repeat
    // values, and two swapped fields could then compare equal.
    Distinct v;
    Deck d;
    // The group counts are set before constituent_names() is asked below, so the loop runs over
    // the names the deck reports with these counts in place.
    d.generic_count = d.solids_group_count = d.algal_group_count = d.bod_group_count = 1;
    // Two groups here, against one of the other kinds, let the epiphyton rows tell a group index
    // that is ignored or swapped from one that is used.
    d.epiphyton_group_count = 2;
    // The inner braces make one tributary with default fields; a single pair of braces would leave
    // the list empty.
    d.tributaries = {{}};
    // Each pass draws seven numbers, so the settings of one constituent differ from each other and
    // from those of the next: the first takes 1 to 7, the second 8 to 14.
    for (const std::string& name : d.constituent_names()) {
        // The reference matters: the assignments below must land in the deck, not in a copy.
        ConstituentSettings& c = d.constituent(name);
        // The prefix makes the name differ from the one the deck uses as its key, so a short name
        // that was not taken from the card shows up in the first row of the table.
        c.name = "C" + name;
        // For the first constituent this gives " W100001", then initial 2.25, output " W100003",
        // inflow " W100004", tributary " W100005", dist_trib " W100006" and precip " W100007".
        c.active = v.word();
        c.initial = v.real();
        c.output = v.word();
        c.inflow = v.word();
        c.tributary = v.word();
        c.dist_trib = v.word();
        c.precip = v.word();
    }
    // Nothing here adds a water body, so the new deck must already hold one for this index to be
    // valid.
    WaterBody& w = d.water_bodies[0];
    // The loops take each element by reference; with a copy the deck would keep its defaults and
    // the words would no longer be distinct.
    for (auto& s : w.derived_print) s = v.word();
    for (auto& s : w.flux_print) s = v.word();
    WaterQuality& q = w.wq;
    // Listing addresses lets one loop give every listed field its own value. The order decides
    // just which number a field gets, not which card it goes to. A real field added to a checked
    // card belongs in this list too, or it keeps its default and a mix-up with another default
    // goes unnoticed.
    for (double* x : {&q.water_extinction,    &q.inorganic_extinction,
                      &q.organic_extinction,  &q.surface_absorption,
                      &q.ldom_decay,          &q.rdom_decay,
                      &q.ldom_to_rdom,        &q.lpom_decay,
                      &q.rpom_decay,          &q.lpom_to_rpom,
                      &q.pom_settling,        &q.om_p_fraction,
                      &q.om_n_fraction,       &q.om_c_fraction,
                      &q.om_si_fraction,      &q.om_lower_temp,
                      &q.om_opt_temp,         &q.om_lower_frac,
                      &q.om_opt_frac,         &q.po4_sod_release,
                      &q.po4_partition,       &q.nh4_sod_release,
                      &q.nh4_decay,           &q.nh4_lower_temp,
                      &q.nh4_opt_temp,        &q.nh4_lower_frac,
                      &q.nh4_opt_frac,        &q.no3_decay,
                      &q.no3_sediment_uptake, &q.no3_lower_temp,
                      &q.no3_opt_temp,        &q.no3_lower_frac,
                      &q.no3_opt_frac,        &q.dsi_sod_release,
                      &q.pbsi_settling,       &q.pbsi_decay,
                      &q.dsi_partition,       &q.fe_sod_release,
                      &q.fe_settling,         &q.tic_sod_release,
                      &q.nh4_o2_ratio,        &q.om_o2_ratio,
                      &q.sediment_initial,    &q.sediment_decay,
                      &q.sod_factor,          &q.sediment_initial_factor,
                      &q.sed_lower_temp,      &q.sed_opt_temp,
                      &q.sed_lower_frac,      &q.sed_opt_frac,
                      &q.reaeration_a,        &q.reaeration_b,
                      &q.reaeration_c,        &q.reaeration_d})
        *x = v.real();
    // The word fields on the water-quality cards get the same treatment, with eight-character
    // words in place of reals.
    for (std::string* s : {&q.extinction_from_file, &q.extinction_interp, &q.sediment_calc,
                           &q.sediment_print, &q.reaeration_type})
        *s = v.word();
    // A fixed integer instead of a drawn one. The "reaeration" row compares with the literal 13,
    // so the two must change together.
    q.reaeration_equation = 13;

    // Values inside braces are evaluated from left to right, so the four fields get rising numbers
    // in declaration order, the same on each compiler. Arguments of an ordinary function call
    // would not have that guarantee.
    d.generics = {{v.real(), v.real(), v.real(), v.real()}};
    d.solids_settling = {v.real()};
    AlgalGroup a;
    // These 28 values are spread over five rows of the table: extinction 1, rates 9, temperature
    // rates 8, composition 8 and oxygen 2. The one algal field set outside the list is the integer
    // below.
    for (double* x : {&a.extinction,        &a.growth,         &a.resp,       &a.excretion,
                      &a.mortality,         &a.settling,       &a.p_half_sat, &a.n_half_sat,
                      &a.si_half_sat,       &a.light_sat,      &a.lower_temp, &a.low_opt_temp,
                      &a.high_opt_temp,     &a.upper_temp,     &a.lower_frac, &a.low_opt_frac,
                      &a.high_opt_frac,     &a.upper_frac,     &a.p_fraction, &a.n_fraction,
                      &a.c_fraction,        &a.si_fraction,    &a.chla_ratio, &a.pom_fraction,
                      &a.nh4_pref_half_sat, &a.zoo_preference, &a.resp_o2,    &a.growth_o2})
        *x = v.real();
    // The "algal composition" row expects this literal 2.
    a.nh4_pref_formula = 2;
    // The group is stored after its fields are filled; a change to the local variable after this
    // line would not reach the deck.
    d.algae = {a};
    // The bound has to agree with epiphyton_group_count above and with the group loops in the
    // table, which also run to 2.
    for (int g = 0; g < 2; ++g) {
        // A new group for each pass. It takes 30 numbers, two words and 28 reals, so each drawn
        // field of the second group is 30 higher than the same field of the first.
        EpiphytonGroup e;
        e.calc = v.word();
        e.print = v.word();
        for (double* x : {&e.initial,       &e.growth,           &e.resp,
                          &e.excretion,     &e.mortality,        &e.loss,
                          &e.p_half_sat,    &e.n_half_sat,       &e.si_half_sat,
                          &e.light_sat,     &e.biomass_half_sat, &e.nh4_pref_half_sat,
                          &e.lower_temp,    &e.low_opt_temp,     &e.high_opt_temp,
                          &e.upper_temp,    &e.lower_frac,       &e.low_opt_frac,
                          &e.high_opt_frac, &e.upper_frac,       &e.p_fraction,
                          &e.n_fraction,    &e.c_fraction,       &e.si_fraction,
                          &e.real5,         &e.pom_fraction,     &e.resp_o2,
                          &e.growth_o2})
            *x = v.real();
        // Group 1 gets 3 and group 2 gets 4. The values differ from each other and from the algal
        // 2, so an integer read for the wrong group or kind shows.
        e.nh4_pref_formula = 3 + g;
        // The group is appended, so the order of the passes is the order of the groups: g = 0 here
        // is group 1 in the state.
        d.epiphyton.push_back(e);
    }
    // Six values in declaration order, checked by two rows of three fields, the CBOD rates and the
    // CBOD composition.
    d.bod = {{v.real(), v.real(), v.real(), v.real(), v.real(), v.real()}};
    // There is one zooplankton description, not a list of groups, so the values are written
    // through a reference and later checked without an index.
    Zooplankton& z = d.zooplankton;
    // Twenty values, checked by three rows of 8, 4 and 8 fields.
    for (double* x :
         {&z.max_grazing,      &z.respiration,    &z.mortality,      &z.assim_efficiency,
          &z.grazing_half_sat, &z.pom_preference, &z.food_threshold, &z.min_conc,
          &z.p_fraction,       &z.n_fraction,     &z.c_fraction,     &z.settling,
          &z.rise_temp_low,    &z.rise_temp_high, &z.fall_temp_low,  &z.fall_temp_high,
          &z.rise_mult_low,    &z.rise_mult_high, &z.fall_mult_low,  &z.fall_mult_high})
        *x = v.real();
    d.anoxic_do_limit = v.real();
    d.zoo_resp_o2_ratio = v.real();
    // One value per segment of the grid. The "sediment oxygen demand" row reads seven of them by
    // index, so the grid must have at least seven segments; change the count there if the grid
    // changes.
    for (int i = 0; i < d.segment_count(); ++i) d.sediment_oxygen_demand.push_back(v.real());
    // Every name card holds a name of its own, one with leading blanks and one of 72 characters.
    d.file_names["restart file name"] = {"  restart in.npt"};
    // 71 letters and a different last one fill the 72 characters of a name item exactly. Losing
    // the final character would remove the x, which a run of equal letters would show less
    // clearly.
    d.file_names["last file name"] = {std::string(71, 'n') + "x"};
    return d;
}

using Check = std::function<void(const Model&, const Deck&)>;
using M = Model;

// Checks a 1-D real state item against one value per item of the description.
template <typename Item>
Check reals(Array<double, 1> M::*state, int n, Item item) {
    // The capture is by value because the check runs long after this function has returned;
    // references to its parameters would dangle by then.
    return [=](const M& m, const Deck& d) {
        // State items count from 1 and the description from 0, so state item 1 is compared with
        // item(d, 0). EXPECT_EQ lets the loop go on after a mismatch, and the item number in the
        // message tells which ones failed.
        for (int i = 1; i <= n; ++i) EXPECT_EQ((m.*state)(i), item(d, i - 1)) << "item " << i;
    };
}

// Several real fields of one card, each a state item against a field of the description.
template <typename Desc, typename Get>
Check fields(int n, Get get, std::vector<std::pair<Array<double, 1> M::*, double Desc::*>> pairs) {
    // The list of pairs is copied into the check along with get and n, so a row stays valid once
    // round_trip_rows() has returned.
    return [=](const M& m, const Deck& d) {
        for (int i = 1; i <= n; ++i) {
            // Holding the description by value works for a get that returns a temporary, as the
            // lambdas in round_trip_rows() do. It is fetched once per item and then serves all the
            // pairs.
            const Desc desc = get(d, i - 1);
            // Each pair joins two member pointers, one into the state and one into the
            // description. A swapped pair in the table fails here, because the values behind the
            // fields differ.
            for (const auto& [state, field] : pairs)
                EXPECT_EQ((m.*state)(i), desc.*field) << "item " << i;
        }
    };
}

// Counterpart of fields for state items that are single doubles: there is no item loop, and get
// takes the deck alone. Callers must name Desc, since it cannot be deduced from a braced list of
// pairs; Get comes from the argument.
template <typename Desc, typename Get>
Check scalars(Get get, std::vector<std::pair<double M::*, double Desc::*>> pairs) {
    // As in fields, all captures are copies, because the check outlives the call that makes it.
    return [=](const M& m, const Deck& d) {
        const Desc desc = get(d);
        for (const auto& [state, field] : pairs) EXPECT_EQ(m.*state, desc.*field);
    };
}

// A word card per constituent: the state's row of each constituent against its settings.
Check constituent_words(Array<Text<8>, 2> M::*state, std::string ConstituentSettings::*word) {
    // One helper covers five cards that differ just in the state item and the settings field, such
    // as CONSTITUENT_WB_WORD with output and BRANCH_IN_CONST_WORD with inflow.
    return [=](const M& m, const Deck& d) {
        // The constituent is the first index of the state item. The second stays at 1, since the
        // deck has one water body, one branch and one tributary.
        for (int c = 1; c <= d.constituent_count(); ++c)
            EXPECT_EQ((m.*state)(c, 1), d.constituent_at(c).*word) << c;
    };
}

// For a card with a single name. The expected text comes from the deck by card name, so the cards
// that distinct_deck() does not set are compared with the name the deck itself supplies. The
// captured pointer stays valid because the callers pass string literals.
Check name(const char* card, Text<72> M::*state) {
    return [=](const M& m, const Deck& d) { EXPECT_EQ(m.*state, d.file_name(card)); };
}
// For a card with one name per water body, branch or tributary. With one of each in this deck,
// element 1 is the one to compare.
Check names(const char* card, Array<Text<72>, 1> M::*state) {
    return [=](const M& m, const Deck& d) { EXPECT_EQ((m.*state)(1), d.file_name(card)); };
}

// Pairs a card name with the check of what that card fills. A vector is used because the order
// counts: the test compares row i with the reader's card i. A new card therefore needs its row at
// the same place as in the reader's tables, with the same spelling of the name.
std::vector<std::pair<std::string, Check>> round_trip_rows() {
    using WQ = WaterQuality;
    using AG = AlgalGroup;
    using EG = EpiphytonGroup;
    // The index is accepted but not used, since fields calls get(d, i - 1) and there is one water
    // body. The return type is a copy, which fields then keeps as its Desc.
    auto wq = [](const Deck& d, int) { return d.water_bodies[0].wq; };
    // algal and epiphyte count groups from 0, which matches the i - 1 that fields passes.
    auto alg = [](const Deck& d, int i) { return d.algal(i); };
    auto epi = [](const Deck& d, int i) { return d.epiphyte(i); };
    // The cast turns the signed index into the size type of the container, which avoids a
    // sign-conversion warning.
    auto bod = [](const Deck& d, int i) { return d.bod[static_cast<std::size_t>(i)]; };
    // No index parameter here, because scalars calls get with the deck alone.
    auto zoo = [](const Deck& d) { return d.zooplankton; };
    // Rows whose card holds reals of one kind use the helpers; those that mix in words or
    // integers, or use a second index, have a lambda of their own.
    return {
        {"constituent names",
         [](const M& m, const Deck& d) {
             // constituent_at takes the same 1-based number as the state, unlike algal and
             // epiphyte, so c is passed unchanged.
             for (int c = 1; c <= d.constituent_count(); ++c) {
                 // The name and the active word are checked together because both come from this
                 // one card.
                 EXPECT_EQ(m.CONSTITUENT_SHORT_NAME(c), d.constituent_at(c).name);
                 EXPECT_EQ(m.CONST_ACTIVE_WORD(c), d.constituent_at(c).active);
             }
         }},
        {"derived-constituent words",
         [](const M& m, const Deck& d) {
             // The short names are compared with the deck's own derived_names(), while the words
             // are the distinct ones set in distinct_deck().
             for (int k = 1; k <= DERIVED_COUNT; ++k) {
                 EXPECT_EQ(m.DERIVED_SHORT_NAME(k),
                           d.derived_names()[static_cast<std::size_t>(k - 1)]);
                 // The derived constituent is the first index and the water body the second. The
                 // list in the deck counts from 0, so k = 1 is compared with element 0.
                 EXPECT_EQ(m.DERIVED_WB_WORD(k, 1),
                           d.water_bodies[0].derived_print[static_cast<std::size_t>(k - 1)]);
             }
         }},
        {"kinetic-flux words",
         [](const M& m, const Deck& d) {
             for (int k = 1; k <= FLUX_COUNT; ++k)
                 EXPECT_EQ(m.FLUX_WB_WORD(k, 1),
                           d.water_bodies[0].flux_print[static_cast<std::size_t>(k - 1)]);
         }},
        {"initial concentrations",
         [](const M& m, const Deck& d) {
             // The one constituent card with reals; constituent_words cannot serve it, as it
             // compares Text<8> items with strings.
             for (int c = 1; c <= d.constituent_count(); ++c)
                 EXPECT_EQ(m.INITIAL_CONC(c, 1), d.constituent_at(c).initial);
         }},
        {"constituent output words",
         constituent_words(&M::CONSTITUENT_WB_WORD, &ConstituentSettings::output)},
        {"branch inflow constituent words",
         constituent_words(&M::BRANCH_IN_CONST_WORD, &ConstituentSettings::inflow)},
        {"tributary constituent words",
         constituent_words(&M::TRIB_CONST_WORD, &ConstituentSettings::tributary)},
        {"distributed-tributary constituent words",
         constituent_words(&M::DIST_TRIB_CONST_WORD, &ConstituentSettings::dist_trib)},
        {"precipitation constituent words",
         constituent_words(&M::PRECIP_CONST_WORD, &ConstituentSettings::precip)},
        {"light extinction",
         [](const M& m, const Deck& d) {
             // The card carries four reals and two words, and fields handles reals alone, so the
             // six items are compared one by one.
             const WQ& q = d.water_bodies[0].wq;
             EXPECT_EQ(m.WATER_EXTINCTION(1), q.water_extinction);
             EXPECT_EQ(m.INORGANIC_EXTINCTION(1), q.inorganic_extinction);
             EXPECT_EQ(m.ORGANIC_EXTINCTION(1), q.organic_extinction);
             EXPECT_EQ(m.SURFACE_ABSORPTION(1), q.surface_absorption);
             EXPECT_EQ(m.EXTINCTION_WORD(1), q.extinction_from_file);
             EXPECT_EQ(m.EXTINCTION_INTERP_WORD(1), q.extinction_interp);
         }},
        {"algal extinction", fields<AG>(1, alg, {{&M::ALGAL_EXTINCTION, &AG::extinction}})},
        {"generic constituent rates",
         fields<GenericConstituent>(
             1, [](const Deck& d, int) { return d.generics[0]; },
             {{&M::GENERIC_TEMP_COEFF, &GenericConstituent::temp_coeff},
              {&M::GENERIC_ZERO_ORDER_RATE, &GenericConstituent::zero_order_rate},
              {&M::GENERIC_FIRST_ORDER_RATE, &GenericConstituent::first_order_rate},
              {&M::GENERIC_SETTLING, &GenericConstituent::settling}})},
        {"suspended-solids settling",
         reals(&M::SOLIDS_SETTLING, 1, [](const Deck& d, int) { return d.solids_settling[0]; })},
        {"algal rates", fields<AG>(1, alg,
                                   {{&M::ALGAL_GROWTH_RATE, &AG::growth},
                                    {&M::ALGAL_RESP_RATE, &AG::resp},
                                    {&M::ALGAL_EXCRETION_RATE, &AG::excretion},
                                    {&M::ALGAL_MORTALITY_RATE, &AG::mortality},
                                    {&M::ALGAL_SETTLING, &AG::settling},
                                    {&M::ALGAL_P_HALF_SAT, &AG::p_half_sat},
                                    {&M::ALGAL_N_HALF_SAT, &AG::n_half_sat},
                                    {&M::ALGAL_SI_HALF_SAT, &AG::si_half_sat},
                                    {&M::ALGAL_LIGHT_SAT, &AG::light_sat}})},
        {"algal temperature rates", fields<AG>(1, alg,
                                               {{&M::ALGAL_LOWER_TEMP, &AG::lower_temp},
                                                {&M::ALGAL_LOW_OPT_TEMP, &AG::low_opt_temp},
                                                {&M::ALGAL_HIGH_OPT_TEMP, &AG::high_opt_temp},
                                                {&M::ALGAL_UPPER_TEMP, &AG::upper_temp},
                                                {&M::ALGAL_LOWER_TEMP_FRAC, &AG::lower_frac},
                                                {&M::ALGAL_LOW_OPT_FRAC, &AG::low_opt_frac},
                                                {&M::ALGAL_HIGH_OPT_FRAC, &AG::high_opt_frac},
                                                {&M::ALGAL_UPPER_TEMP_FRAC, &AG::upper_frac}})},
        {"algal composition",
         [=](const M& m, const Deck& d) {
             // fields returns a check, and the trailing (m, d) runs it at once. The enclosing
             // lambda copies alg, which is a local variable of round_trip_rows() and is gone when
             // the test runs the row.
             fields<AG>(1, alg,
                        {{&M::ALGAL_P_FRACTION, &AG::p_fraction},
                         {&M::ALGAL_N_FRACTION, &AG::n_fraction},
                         {&M::ALGAL_C_FRACTION, &AG::c_fraction},
                         {&M::ALGAL_SI_FRACTION, &AG::si_fraction},
                         {&M::ALGAL_CHLA_RATIO, &AG::chla_ratio},
                         {&M::ALGAL_POM_FRACTION, &AG::pom_fraction},
                         {&M::ALGAL_NH4_PREF_HALF_SAT, &AG::nh4_pref_half_sat},
                         {&M::ZOO_ALGAL_PREFERENCE, &AG::zoo_preference}})(m, d);
             EXPECT_EQ(m.ALGAL_NH4_PREF_FORMULA(1), 2);
         }},
        {"epiphyton computation words",
         [](const M& m, const Deck& d) {
             // Here the group is the second index and the first stays at 1. With two groups that
             // hold different words, swapped indices would not pass for group 2.
             for (int g = 1; g <= 2; ++g)
                 EXPECT_EQ(m.EPIPHYTON_CALC_WORD(1, g), d.epiphyte(g - 1).calc);
         }},
        {"epiphyton output words",
         [](const M& m, const Deck& d) {
             for (int g = 1; g <= 2; ++g)
                 EXPECT_EQ(m.EPIPHYTON_PRINT_WORD(1, g), d.epiphyte(g - 1).print);
         }},
        {"initial epiphyton",
         [](const M& m, const Deck& d) {
             // The initial value is a real but sits in a two-index item, so it cannot go through
             // fields, which takes one-index items.
             for (int g = 1; g <= 2; ++g)
                 EXPECT_EQ(m.INITIAL_EPIPHYTON(1, g), d.epiphyte(g - 1).initial);
         }},
        {"epiphyton rates", fields<EG>(2, epi,
                                       {{&M::EPI_GROWTH_RATE, &EG::growth},
                                        {&M::EPI_RESP_RATE, &EG::resp},
                                        {&M::EPI_EXCRETION_RATE, &EG::excretion},
                                        {&M::EPI_MORTALITY_RATE, &EG::mortality},
                                        {&M::EPI_LOSS_RATE, &EG::loss},
                                        {&M::EPI_P_HALF_SAT, &EG::p_half_sat},
                                        {&M::EPI_N_HALF_SAT, &EG::n_half_sat},
                                        {&M::EPI_SI_HALF_SAT, &EG::si_half_sat}})},
        {"epiphyton light and crowding",
         [=](const M& m, const Deck& d) {
             // Three reals for each of the two groups go through fields; the integer formula
             // numbers on the same card follow by hand.
             fields<EG>(2, epi,
                        {{&M::EPI_LIGHT_SAT, &EG::light_sat},
                         {&M::EPI_BIOMASS_HALF_SAT, &EG::biomass_half_sat},
                         {&M::EPI_NH4_PREF_HALF_SAT, &EG::nh4_pref_half_sat}})(m, d);
             // The expected numbers are those from 3 + g in distinct_deck(): 3 for g = 0 and 4 for
             // g = 1.
             EXPECT_EQ(m.EPI_NH4_PREF_FORMULA(1), 3);
             EXPECT_EQ(m.EPI_NH4_PREF_FORMULA(2), 4);
         }},
        {"epiphyton temperature rates", fields<EG>(2, epi,
                                                   {{&M::EPI_LOWER_TEMP, &EG::lower_temp},
                                                    {&M::EPI_LOW_OPT_TEMP, &EG::low_opt_temp},
                                                    {&M::EPI_HIGH_OPT_TEMP, &EG::high_opt_temp},
                                                    {&M::EPI_UPPER_TEMP, &EG::upper_temp},
                                                    {&M::EPI_LOWER_TEMP_FRAC, &EG::lower_frac},
                                                    {&M::EPI_LOW_OPT_FRAC, &EG::low_opt_frac},
                                                    {&M::EPI_HIGH_OPT_FRAC, &EG::high_opt_frac},
                                                    {&M::EPI_UPPER_TEMP_FRAC, &EG::upper_frac}})},
        {"epiphyton composition", fields<EG>(2, epi,
                                             {{&M::EPI_P_FRACTION, &EG::p_fraction},
                                              {&M::EPI_N_FRACTION, &EG::n_fraction},
                                              {&M::EPI_C_FRACTION, &EG::c_fraction},
                                              {&M::EPI_SI_FRACTION, &EG::si_fraction},
                                              {&M::EPI_CARD_REAL5, &EG::real5},
                                              {&M::EPI_POM_FRACTION, &EG::pom_fraction}})},
        {"zooplankton rates",
         scalars<Zooplankton>(zoo, {{&M::ZOO_MAX_GRAZING_RATE, &Zooplankton::max_grazing},
                                    {&M::ZOO_RESPIRATION_RATE, &Zooplankton::respiration},
                                    {&M::ZOO_MORTALITY_RATE, &Zooplankton::mortality},
                                    {&M::ZOO_ASSIM_EFFICIENCY, &Zooplankton::assim_efficiency},
                                    {&M::ZOO_GRAZING_HALF_SAT, &Zooplankton::grazing_half_sat},
                                    {&M::ZOO_POM_PREFERENCE, &Zooplankton::pom_preference},
                                    {&M::ZOO_FOOD_THRESHOLD, &Zooplankton::food_threshold},
                                    {&M::ZOO_MIN_CONC, &Zooplankton::min_conc}})},
        {"zooplankton composition",
         scalars<Zooplankton>(zoo, {{&M::ZOO_P_FRACTION, &Zooplankton::p_fraction},
                                    {&M::ZOO_N_FRACTION, &Zooplankton::n_fraction},
                                    {&M::ZOO_C_FRACTION, &Zooplankton::c_fraction},
                                    {&M::ZOO_SETTLING_VELOCITY, &Zooplankton::settling}})},
        {"zooplankton temperature rates",
         scalars<Zooplankton>(zoo, {{&M::ZOO_RISE_TEMP_LOW, &Zooplankton::rise_temp_low},
                                    {&M::ZOO_RISE_TEMP_HIGH, &Zooplankton::rise_temp_high},
                                    {&M::ZOO_FALL_TEMP_LOW, &Zooplankton::fall_temp_low},
                                    {&M::ZOO_FALL_TEMP_HIGH, &Zooplankton::fall_temp_high},
                                    {&M::ZOO_RISE_MULT_LOW, &Zooplankton::rise_mult_low},
                                    {&M::ZOO_RISE_MULT_HIGH, &Zooplankton::rise_mult_high},
                                    {&M::ZOO_FALL_MULT_LOW, &Zooplankton::fall_mult_low},
                                    {&M::ZOO_FALL_MULT_HIGH, &Zooplankton::fall_mult_high}})},
        {"dissolved organic matter", fields<WQ>(1, wq,
                                                {{&M::LDOM_DECAY_RATE, &WQ::ldom_decay},
                                                 {&M::RDOM_DECAY_RATE, &WQ::rdom_decay},
                                                 {&M::LDOM_TO_RDOM_RATE, &WQ::ldom_to_rdom}})},
        {"particulate organic matter", fields<WQ>(1, wq,
                                                  {{&M::LPOM_DECAY_RATE, &WQ::lpom_decay},
                                                   {&M::RPOM_DECAY_RATE, &WQ::rpom_decay},
                                                   {&M::LPOM_TO_RPOM_RATE, &WQ::lpom_to_rpom},
                                                   {&M::POM_SETTLING, &WQ::pom_settling}})},
        {"organic-matter composition", fields<WQ>(1, wq,
                                                  {{&M::OM_P_FRACTION, &WQ::om_p_fraction},
                                                   {&M::OM_N_FRACTION, &WQ::om_n_fraction},
                                                   {&M::OM_C_FRACTION, &WQ::om_c_fraction},
                                                   {&M::OM_SI_FRACTION, &WQ::om_si_fraction}})},
        {"organic-matter temperature rates",
         fields<WQ>(1, wq,
                    {{&M::OM_DECAY_LOWER_TEMP, &WQ::om_lower_temp},
                     {&M::OM_DECAY_OPT_TEMP, &WQ::om_opt_temp},
                     {&M::OM_DECAY_LOWER_FRAC, &WQ::om_lower_frac},
                     {&M::OM_DECAY_OPT_FRAC, &WQ::om_opt_frac}})},
        {"CBOD rates", fields<BodGroup>(1, bod,
                                        {{&M::CBOD_DECAY_RATE, &BodGroup::decay},
                                         {&M::CBOD_TEMP_COEFF, &BodGroup::temp_coeff},
                                         {&M::CBOD_O2_FACTOR, &BodGroup::o2_factor}})},
        {"CBOD composition", fields<BodGroup>(1, bod,
                                              {{&M::CBOD_P_RATIO, &BodGroup::p_ratio},
                                               {&M::CBOD_N_RATIO, &BodGroup::n_ratio},
                                               {&M::CBOD_C_RATIO, &BodGroup::c_ratio}})},
        {"phosphorus", fields<WQ>(1, wq,
                                  {{&M::PO4_SOD_RELEASE, &WQ::po4_sod_release},
                                   {&M::PO4_PARTITION_COEFF, &WQ::po4_partition}})},
        {"ammonium", fields<WQ>(1, wq,
                                {{&M::NH4_SOD_RELEASE, &WQ::nh4_sod_release},
                                 {&M::NH4_DECAY_RATE, &WQ::nh4_decay}})},
        {"ammonium temperature rates", fields<WQ>(1, wq,
                                                  {{&M::NH4_DECAY_LOWER_TEMP, &WQ::nh4_lower_temp},
                                                   {&M::NH4_DECAY_OPT_TEMP, &WQ::nh4_opt_temp},
                                                   {&M::NH4_DECAY_LOWER_FRAC, &WQ::nh4_lower_frac},
                                                   {&M::NH4_DECAY_OPT_FRAC, &WQ::nh4_opt_frac}})},
        {"nitrate", fields<WQ>(1, wq,
                               {{&M::NO3_DECAY_RATE, &WQ::no3_decay},
                                {&M::NO3_SEDIMENT_UPTAKE, &WQ::no3_sediment_uptake}})},
        {"nitrate temperature rates", fields<WQ>(1, wq,
                                                 {{&M::NO3_DECAY_LOWER_TEMP, &WQ::no3_lower_temp},
                                                  {&M::NO3_DECAY_OPT_TEMP, &WQ::no3_opt_temp},
                                                  {&M::NO3_DECAY_LOWER_FRAC, &WQ::no3_lower_frac},
                                                  {&M::NO3_DECAY_OPT_FRAC, &WQ::no3_opt_frac}})},
        {"silica", fields<WQ>(1, wq,
                              {{&M::DSI_SOD_RELEASE, &WQ::dsi_sod_release},
                               {&M::PBSI_SETTLING, &WQ::pbsi_settling},
                               {&M::PBSI_DECAY_RATE, &WQ::pbsi_decay},
                               {&M::DSI_PARTITION_COEFF, &WQ::dsi_partition}})},
        {"iron", fields<WQ>(1, wq,
                            {{&M::FE_SOD_RELEASE, &WQ::fe_sod_release},
                             {&M::FE_SETTLING, &WQ::fe_settling}})},
        {"inorganic carbon", fields<WQ>(1, wq, {{&M::TIC_SOD_RELEASE, &WQ::tic_sod_release}})},
        {"oxygen ratios", fields<WQ>(1, wq,
                                     {{&M::NH4_DECAY_O2_RATIO, &WQ::nh4_o2_ratio},
                                      {&M::OM_DECAY_O2_RATIO, &WQ::om_o2_ratio}})},
        {"algal oxygen", fields<AG>(1, alg,
                                    {{&M::ALGAL_RESP_O2_RATIO, &AG::resp_o2},
                                     {&M::ALGAL_GROWTH_O2_RATIO, &AG::growth_o2}})},
        {"epiphyton oxygen", fields<EG>(2, epi,
                                        {{&M::EPI_RESP_O2_RATIO, &EG::resp_o2},
                                         {&M::EPI_GROWTH_O2_RATIO, &EG::growth_o2}})},
        {"oxygen limits",
         [](const M& m, const Deck& d) {
             // Both items are single values for the whole model, so neither side has an index.
             EXPECT_EQ(m.ANOXIC_DO_LIMIT, d.anoxic_do_limit);
             EXPECT_EQ(m.ZOO_RESP_OXYGEN_RATIO, d.zoo_resp_o2_ratio);
         }},
        {"sediment",
         [=](const M& m, const Deck& d) {
             // Four reals and two words share this card, so the reals go through fields and the
             // words are compared directly below.
             fields<WQ>(1, wq,
                        {{&M::INITIAL_SEDIMENT, &WQ::sediment_initial},
                         {&M::SEDIMENT_DECAY_RATE, &WQ::sediment_decay},
                         {&M::SOD_FACTOR, &WQ::sod_factor},
                         {&M::SEDIMENT_INITIAL_FACTOR, &WQ::sediment_initial_factor}})(m, d);
             EXPECT_EQ(m.SEDIMENT_CALC_WORD(1), d.water_bodies[0].wq.sediment_calc);
             EXPECT_EQ(m.SEDIMENT_PRINT_WORD(1), d.water_bodies[0].wq.sediment_print);
         }},
        {"sediment temperature rates", fields<WQ>(1, wq,
                                                  {{&M::SEDIMENT_LOWER_TEMP, &WQ::sed_lower_temp},
                                                   {&M::SEDIMENT_OPT_TEMP, &WQ::sed_opt_temp},
                                                   {&M::SEDIMENT_LOWER_FRAC, &WQ::sed_lower_frac},
                                                   {&M::SEDIMENT_OPT_FRAC, &WQ::sed_opt_frac}})},
        {"sediment oxygen demand",
         reals(&M::SEDIMENT_OXYGEN_DEMAND, 7,
               [](const Deck& d, int i) {
                   // reals passes i - 1, so the seven state items 1 to 7 are compared with
                   // elements 0 to 6.
                   return d.sediment_oxygen_demand[static_cast<std::size_t>(i)];
               })},
        {"reaeration",
         [=](const M& m, const Deck& d) {
             // Written with a decimal point, so the two implied decimals do not scale them.
             fields<WQ>(1, wq,
                        {{&M::REAERATION_COEF_1, &WQ::reaeration_a},
                         {&M::REAERATION_COEF_2, &WQ::reaeration_b},
                         {&M::REAERATION_COEF_3, &WQ::reaeration_c},
                         {&M::REAERATION_COEF_4, &WQ::reaeration_d}})(m, d);
             EXPECT_EQ(m.REAERATION_TYPE_WORD(1), d.water_bodies[0].wq.reaeration_type);
             // The same literal as in distinct_deck(). It is an integer item, so it cannot be one
             // of the pairs above, which point to doubles.
             EXPECT_EQ(m.REAERATION_EQUATION(1), 13);
         }},

        {"restart file name", name("restart file name", &M::RESTART_IN_FILE)},
        {"withdrawal file name", name("withdrawal file name", &M::WITHDRAWAL_FILE)},
        {"gate file name", name("gate file name", &M::GATE_FILE)},
        {"wind-sheltering file name", name("wind-sheltering file name", &M::WIND_SHELTER_FILE)},
        {"shade file name", name("shade file name", &M::SHADE_FILE)},
        {"bathymetry file names", names("bathymetry file names", &M::BATHYMETRY_FILE)},
        {"meteorology file names", names("meteorology file names", &M::MET_FILE)},
        {"light-extinction file names", names("light-extinction file names", &M::EXTINCTION_FILE)},
        {"vertical-profile file names",
         names("vertical-profile file names", &M::VERT_PROFILE_FILE)},
        {"longitudinal-profile file names",
         names("longitudinal-profile file names", &M::LONG_PROFILE_FILE)},
        {"branch inflow file names", names("branch inflow file names", &M::BRANCH_INFLOW_FILE)},
        {"branch inflow temperature file names",
         names("branch inflow temperature file names", &M::BRANCH_INFLOW_TEMP_FILE)},
        {"branch inflow concentration file names",
         names("branch inflow concentration file names", &M::BRANCH_INFLOW_CONC_FILE)},
        {"branch outflow file names", names("branch outflow file names", &M::BRANCH_OUTFLOW_FILE)},
        {"tributary inflow file names", names("tributary inflow file names", &M::TRIB_FLOW_FILE)},
        {"tributary temperature file names",
         names("tributary temperature file names", &M::TRIB_TEMP_FILE)},
        {"tributary concentration file names",
         names("tributary concentration file names", &M::TRIB_CONC_FILE)},
        {"distributed-tributary inflow file names",
         names("distributed-tributary inflow file names", &M::DIST_TRIB_FLOW_FILE)},
        {"distributed-tributary temperature file names",
         names("distributed-tributary temperature file names", &M::DIST_TRIB_TEMP_FILE)},
        {"distributed-tributary concentration file names",
         names("distributed-tributary concentration file names", &M::DIST_TRIB_CONC_FILE)},
        {"precipitation file names", names("precipitation file names", &M::PRECIP_FILE)},
        {"precipitation temperature file names",
         names("precipitation temperature file names", &M::PRECIP_TEMP_FILE)},
        {"precipitation concentration file names",
         names("precipitation concentration file names", &M::PRECIP_CONC_FILE)},
        {"upstream-head elevation file names",
         names("upstream-head elevation file names", &M::UP_HEAD_ELEV_FILE)},
        {"upstream-head temperature file names",
         names("upstream-head temperature file names", &M::UP_HEAD_TEMP_FILE)},
        {"upstream-head concentration file names",
         names("upstream-head concentration file names", &M::UP_HEAD_CONC_FILE)},
        {"downstream-head elevation file names",
         names("downstream-head elevation file names", &M::DN_HEAD_ELEV_FILE)},
        {"downstream-head temperature file names",
         names("downstream-head temperature file names", &M::DN_HEAD_TEMP_FILE)},
        {"downstream-head concentration file names",
         names("downstream-head concentration file names", &M::DN_HEAD_CONC_FILE)},
        {"snapshot file names", names("snapshot file names", &M::SNAPSHOT_FILE)},
        {"profile file names", names("profile file names", &M::PROFILE_FILE)},
        {"velocity-plot file names", names("velocity-plot file names", &M::VECTOR_PLOT_FILE)},
        {"block-plot file names", names("block-plot file names", &M::CONTOUR_PLOT_FILE)},
        {"spreadsheet file names", names("spreadsheet file names", &M::SPREADSHEET_FILE)},
        {"kinetic-flux file names", names("kinetic-flux file names", &M::FLUX_OUTPUT_FILE)},
        {"time-series file name", name("time-series file name", &M::TIME_SERIES_FILE_BASE)},
        {"last file name", name("last file name", &M::SPARE_FILE_NAME)},
    };
}

// Joins the reader's two card tables into one list, the constituent cards first and then the file
// names. That is the order in which the test reads them and in which the rows stand.
std::vector<std::string> reader_card_names() {
    std::vector<std::string> names;
    // The braced list needs both functions to return the same type, and it holds copies of the
    // tables. The names are turned into strings so that they can be compared with the row keys.
    for (auto cards : {constituent_cards(), file_name_cards()})
        for (const CardSpec& c : cards) names.emplace_back(c.name);
    return names;
}

TEST(ConstituentCardsRoundTrip,
     every_value_of_every_card_reaches_its_state_item_and_the_file_is_closed) {
    // The deck is kept for the whole test: the file is written from it, and the checks take their
    // expected values from it.
    const Deck deck = distinct_deck();
    const ControlFile file = deck.control_file();
    ControlDeckReader r(file);
    // The cards are read in sequence, so those ahead of the constituent cards have to be taken
    // first; without this call the next reader would start at the wrong record.
    r.read_cards();
    // Called apart from the file names, not through read_all, so that the position between the two
    // groups of cards can be checked.
    read_constituent_cards(r.m, r.units);
    // The constituent cards took exactly their records: the name cards follow.
    EXPECT_EQ(r.record(), file.data_record("restart file name") - 3);
    // Continues from the record where the constituent cards stopped, using the same model and
    // units.
    read_file_names(r.m, r.units);
    EXPECT_FALSE(r.units.is_open(10));

    // The rows are checked after all the reading is done, so a later card that overwrote an item
    // of an earlier one would show as well.
    const auto rows = round_trip_rows();
    for (const auto& [card, check] : rows) {
        // The messages inside the checks give at most an item number, so the trace adds the card
        // name to a failure. It ends with each pass and does not carry over to the next card.
        SCOPED_TRACE(card);
        check(r.m, deck);
    }
    // Every card the reader knows has its row, in the reader's order, and the builder wrote each
    // card where the reader expects it.
    const auto names = reader_card_names();
    // This one must stop the test: the next loop indexes rows with the positions of names, and a
    // shorter table would be read past its end.
    ASSERT_EQ(names.size(), rows.size());
    // Comparing by position catches a row that is missing, misspelt or out of order, which equal
    // sizes alone would not.
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], rows[i].first);
    // Starts at 1 because each card is compared with the one before it. The strict comparison also
    // fails if two cards are reported at the same record.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(file.data_record(names[i - 1]), file.data_record(names[i]));

    // Names are kept as written: leading blanks stay, trailing blanks are only padding.
    EXPECT_EQ(r.m.RESTART_IN_FILE.trimmed(), "  restart in.npt");
    // All 72 characters must come back, so trimming has nothing to remove and the x has to be the
    // last one.
    EXPECT_EQ(r.m.SPARE_FILE_NAME.trimmed(), std::string(71, 'n') + "x");
}

// The cards take exactly their records: a record too many anywhere would leave the last name
// card reading the wrong record.
TEST(ConstituentCardsRoundTrip, the_last_name_card_ends_the_file_and_later_records_are_never_read) {
    // A file of its own, not const, because a record is added to it below. The deck has the same
    // values as in the test above.
    ControlFile file = distinct_deck().control_file();
    // The added text becomes the record after the last name. A reader that had drifted one record
    // too far would put it in SPARE_FILE_NAME, and the comparison below would fail.
    file.raw("text after the last card: 1x2y3z");
    ControlDeckReader r(file);
    // read_all goes through the whole deck in one call, where the test above reads it in steps. An
    // exception ends the test here, so the checks below do not run on a half-filled model.
    ASSERT_NO_THROW(r.read_all());
    EXPECT_EQ(r.m.SPARE_FILE_NAME.trimmed(), std::string(71, 'n') + "x");
    // The unit must be closed even though the file still has a record left, so closing cannot
    // depend on having reached the end of the file.
    EXPECT_FALSE(r.units.is_open(10));
}

}  // namespace
}  // namespace kx::test
