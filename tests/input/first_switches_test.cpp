// First switches: the restart and constituent words, the three initial-value sources of every
// quantity with the computation words that gate them, and the profile files a water body needs.
#include "input/first_switches.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace kx {
namespace {

// Both words are right-aligned in eight characters, six blanks before ON and five before OFF. The
// padding is part of the value: the words are compared as a whole, so a trimmed "ON" does not
// switch anything on.
constexpr const char* ON = "      ON";
constexpr const char* OFF = "     OFF";
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Two water bodies whose every initial value is uniform and whose sediment and epiphyton are off:
// neither needs a profile file.
std::unique_ptr<Model> model(int epiphyton_groups = 2) {
    auto m = std::make_unique<Model>();
    // The counts are set before allocate_state because the arrays filled below are sized from
    // them. The epiphyton words are not touched here and stay blank, which counts as off.
    m->WB_COUNT = 2;
    m->BRANCH_COUNT = 2;
    m->SEGMENT_COUNT = 8;
    m->LAYER_COUNT = 4;
    m->EPIPHYTON_GROUP_COUNT = epiphyton_groups;
    m->MAX_DATE_ENTRIES = 1;
    m->allocate_state();
    for (int jw = 1; jw <= 2; ++jw) {
        m->INITIAL_TEMP(jw) = 10.0;
        m->SEDIMENT_CALC_WORD(jw) = OFF;
    }
    // With every constituent on, a test can make one a profile source by changing its initial
    // value alone; a constituent that is off would ignore codes such as -1.0 and -2.0.
    for (int jc = 1; jc <= m->CONSTITUENT_COUNT; ++jc) m->CONST_ACTIVE_WORD(jc) = ON;
    return m;
}

// The code splits the number line at 0 and -1: zero and above is uniform, exactly -1 is vertical,
// below -1 is longitudinal, and the open gap between -1 and 0 selects nothing. The cases sit close
// to each edge: -1e-300 is already in the gap and -1.0000000001 is already longitudinal. Negative
// zero compares equal to zero, so it is uniform, while NaN fails every comparison and selects
// nothing.
TEST(FirstSwitches, initial_value_code) {
    struct Case {
        double value;
        InitialSource source;
    };
    const Case cases[] = {
        {0.0, InitialSource::Uniform},         {-0.0, InitialSource::Uniform},
        {12.5, InitialSource::Uniform},        {-1.0, InitialSource::Vertical},
        {-0.5, InitialSource::None},           {-1e-300, InitialSource::None},
        {-1.0000000001, InitialSource::Longitudinal}, {-2.0, InitialSource::Longitudinal},
        {NaN, InitialSource::None},
    };
    for (const Case& c : cases) EXPECT_EQ(initial_source(c.value), c.source) << c.value;
}

TEST(FirstSwitches, restart_and_constituent_words_match_only_as_a_whole) {
    struct Case {
        const char* word;
        bool on;
    };
    // The rejected words include lower case, missing padding and ON shifted one column to the
    // left.
    for (const Case c : {Case{ON, true}, Case{"ON", false}, Case{"      on", false},
                         Case{"     ON ", false}, Case{OFF, false}, Case{"", false}}) {
        auto m = model();
        m->RESTART_IN_WORD = c.word;
        m->CONSTITUENTS_WORD = c.word;
        derive_first_switches(*m);
        EXPECT_EQ(m->RESTART_IN_ON, c.on) << '"' << c.word << '"';
        EXPECT_EQ(m->CONSTITUENTS_ON, c.on) << '"' << c.word << '"';
    }
}

enum class Quantity { Temperature, Sediment, Epiphyton1, Epiphyton2, Constituent };

// One row of the table: the input set on water body 2 and the switches expected from it. At most
// one of the three is true, and all false means no source was selected.
struct SourceCase {
    Quantity q;
    bool word_on;  // the computation word of the quantity (temperature has none)
    double value;
    bool uniform, vertical, longitudinal;
};

// Sets the case on water body 2; the constituent is phosphate.
void apply(Model& m, const SourceCase& c) {
    const char* word = c.word_on ? ON : OFF;
    switch (c.q) {
        case Quantity::Temperature:
            m.INITIAL_TEMP(2) = c.value;
            break;
        case Quantity::Sediment:
            m.SEDIMENT_CALC_WORD(2) = word;
            m.INITIAL_SEDIMENT(2) = c.value;
            break;
        case Quantity::Epiphyton1:
        case Quantity::Epiphyton2: {
            // The epiphyton arrays are indexed by water body and then group, the reverse of the
            // constituent arrays below, which take the constituent first.
            const int k = c.q == Quantity::Epiphyton1 ? 1 : 2;
            m.EPIPHYTON_CALC_WORD(2, k) = word;
            m.INITIAL_EPIPHYTON(2, k) = c.value;
            break;
        }
        case Quantity::Constituent:
            // This word belongs to the constituent and not to a water body, so switching it off
            // also affects water body 1. That body's value stays uniform, so its profile flags
            // remain clear.
            m.CONST_ACTIVE_WORD(m.PO4_INDEX) = word;
            m.INITIAL_CONC(m.PO4_INDEX, 2) = c.value;
            break;
    }
}

struct Switches {
    bool uniform, vertical, longitudinal;
};

// Reads back the three switches of the quantity that apply changed, with the same indices, turning
// the stored flags into bool by testing for nonzero.
Switches switches(const Model& m, Quantity q) {
    switch (q) {
        case Quantity::Temperature:
            return {m.TEMP_UNIFORM_IC(2) != 0, m.TEMP_VERT_IC(2) != 0, m.TEMP_LONG_IC(2) != 0};
        case Quantity::Sediment:
            return {m.SED_UNIFORM_IC(2) != 0, m.SED_VERT_IC(2) != 0, m.SED_LONG_IC(2) != 0};
        case Quantity::Epiphyton1:
        case Quantity::Epiphyton2: {
            const int k = q == Quantity::Epiphyton1 ? 1 : 2;
            return {m.EPI_UNIFORM_IC(2, k) != 0, m.EPI_VERT_IC(2, k) != 0, m.EPI_LONG_IC(2, k) != 0};
        }
        case Quantity::Constituent: {
            const int jc = m.PO4_INDEX;
            return {m.CONST_UNIFORM_IC(jc, 2) != 0, m.CONST_VERT_IC(jc, 2) != 0,
                    m.CONST_LONG_IC(jc, 2) != 0};
        }
    }
    // Reached only for a value outside the enumerators; it yields all switches false.
    return {};
}

// Each case: its three switches, and the profile files of water body 2 that it alone makes
// needed (a vertical source needs the vertical file, a longitudinal one the longitudinal file).
TEST(FirstSwitches, each_quantity_selects_its_source_and_the_profile_file_it_needs) {
    using Q = Quantity;
    // The rows with the word off show two kinds of gate. Sediment with 5.0 loses even its uniform
    // source, whereas a constituent with 2.5 keeps it and loses only the vertical and longitudinal
    // ones.
    const SourceCase cases[] = {
        {Q::Temperature, true, 0.0, true, false, false},
        {Q::Temperature, true, -1.0, false, true, false},
        {Q::Temperature, true, -0.5, false, false, false},
        {Q::Temperature, true, -1.0001, false, false, true},
        {Q::Temperature, true, NaN, false, false, false},
        {Q::Sediment, true, 0.0, true, false, false},
        {Q::Sediment, true, -1.0, false, true, false},
        {Q::Sediment, true, -2.0, false, false, true},  // also with the constituents word blank
        {Q::Sediment, true, -0.5, false, false, false},
        {Q::Sediment, false, 5.0, false, false, false},  // an "OFF" sediment card selects nothing
        {Q::Sediment, false, -1.0, false, false, false},
        {Q::Epiphyton2, true, -1.0, false, true, false},
        {Q::Epiphyton2, true, 4.0, true, false, false},
        {Q::Epiphyton1, true, -3.0, false, false, true},
        {Q::Epiphyton1, false, -2.0, false, false, false},
        {Q::Constituent, true, 0.0, true, false, false},
        {Q::Constituent, true, -1.0, false, true, false},
        {Q::Constituent, true, -2.0, false, false, true},
        {Q::Constituent, false, 2.5, true, false, false},  // uniform whatever its word
        {Q::Constituent, false, -1.0, false, false, false},
        {Q::Constituent, false, -2.0, false, false, false},
    };
    for (const SourceCase& c : cases) {
        // A fresh model for each row keeps one case's codes from leaking into the next.
        auto m = model();
        apply(*m, c);
        derive_first_switches(*m);
        const Switches s = switches(*m, c.q);
        const std::string what = "quantity " + std::to_string(static_cast<int>(c.q)) + " word " +
                                 (c.word_on ? "on" : "off") + " value " + std::to_string(c.value);
        EXPECT_EQ(s.uniform, c.uniform) << what;
        EXPECT_EQ(s.vertical, c.vertical) << what;
        EXPECT_EQ(s.longitudinal, c.longitudinal) << what;
        // Equality holds in both directions because every other source of water body 2 is uniform
        // or off, so the flag can come only from the quantity under test.
        EXPECT_EQ(m->VERT_PROFILE_USED(2) != 0, c.vertical) << what;
        EXPECT_EQ(m->LONG_PROFILE_USED(2) != 0, c.longitudinal) << what;
        // Water body 1 was left alone, so a flag here would mean the indices were mixed up.
        EXPECT_FALSE(m->VERT_PROFILE_USED(1)) << what;
        EXPECT_FALSE(m->LONG_PROFILE_USED(1)) << what;
    }
}

TEST(FirstSwitches, profile_flags_are_the_or_of_all_sources_of_the_water_body) {
    auto m = model();
    // Water body 1 gets its two flags from different quantities: -1.0 in temperature asks for the
    // vertical file and -5.0 in a constituent for the longitudinal one.
    m->INITIAL_TEMP(1) = -1.0;
    m->INITIAL_CONC(m->DO_INDEX, 1) = -5.0;
    m->INITIAL_CONC(m->NO3_INDEX, 2) = -1.0;  // the only profile value of water body 2
    m->VERT_PROFILE_USED(2) = 1;              // stale values are cleared first
    // This is the value that proves the clearing, since nothing in water body 2 sets the
    // longitudinal flag again; the vertical flag would end up set either way.
    m->LONG_PROFILE_USED(2) = 1;
    derive_first_switches(*m);
    EXPECT_TRUE(m->VERT_PROFILE_USED(1));
    EXPECT_TRUE(m->LONG_PROFILE_USED(1));
    EXPECT_TRUE(m->VERT_PROFILE_USED(2));
    EXPECT_FALSE(m->LONG_PROFILE_USED(2));
    // The current indices are model state and are left one past the last item, as after a finished
    // counting loop: two water bodies leave 3.
    EXPECT_EQ(m->CURRENT_WB, 3);
    EXPECT_EQ(m->CURRENT_CONSTITUENT, m->CONSTITUENT_COUNT + 1);
}

TEST(FirstSwitches, without_epiphyton_groups_the_single_slot_is_still_evaluated) {
    auto m = model(0);
    // The element accesses below need this slot, so the test stops here if it was not allocated.
    ASSERT_EQ(m->EPIPHYTON_SLOT_COUNT, 1);
    m->EPIPHYTON_CALC_WORD(1, 1) = ON;
    m->INITIAL_EPIPHYTON(1, 1) = -1.0;
    m->INITIAL_EPIPHYTON(2, 1) = -1.0;  // its word is blank
    derive_first_switches(*m);
    EXPECT_TRUE(m->EPI_VERT_IC(1, 1));
    EXPECT_TRUE(m->VERT_PROFILE_USED(1));
    // The same code of -1.0 selects nothing in water body 2, so the blank word gates the single
    // slot just as it would a real group.
    EXPECT_FALSE(m->EPI_UNIFORM_IC(2, 1) || m->EPI_VERT_IC(2, 1) || m->EPI_LONG_IC(2, 1));
    EXPECT_FALSE(m->VERT_PROFILE_USED(2));
}

TEST(FirstSwitches, without_water_bodies_only_the_run_switches_are_set) {
    auto m = std::make_unique<Model>();
    m->LAYER_COUNT = 3;
    m->allocate_state();
    m->RESTART_IN_WORD = ON;
    m->CONSTITUENTS_WORD = ON;
    derive_first_switches(*m);
    EXPECT_TRUE(m->RESTART_IN_ON);
    EXPECT_TRUE(m->CONSTITUENTS_ON);
    // The index stays at its starting value of 1, one past a count of zero, which shows that no
    // water body was processed.
    EXPECT_EQ(m->CURRENT_WB, 1);
}

}  // namespace
}  // namespace kx
