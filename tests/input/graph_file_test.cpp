// "graph.npt": the three sections and their record positions, the columns read and passed over,
// the left-justified formats, the splitting of constituent names into label, unit text and mass
// unit, and the errors of a missing file, a bad number and a short file.
#include "input/graph_file.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "state/file_units.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::ScratchDir;

TEST(ConstituentNames, split_into_label_unit_and_mass_unit) {
    struct Case {
        std::string name;
        std::string label;
        const char* unit;
        const char* mass_unit;
        int comma;
    };
    const std::string x41(41, 'x');
    const Case cases[] = {
        {"Dissolved oxygen, mg/l", "Dissolved oxygen", "g/m^3 ", "g   ", 17},
        {"Dissolved oxygen, g/m^3", "Dissolved oxygen", "g     ", "g   ", 17},
        {"Temperature, C", "Temperature", "C     ", "    ", 12},
        {"Total dissolved solids, g/m^3", "Total dissolved sol", "g     ", "g   ", 23},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY, g/m^3", "ABCDEFGHIJKLMNOPQRS", "g     ", "g   ", 26},
        {", mg/l", "", "g/m^3 ", "g   ", 1},                         // a comma first: no label
        {"Tracer", "", "r     ", "    ", 0},                          // no comma: unit from column 2
        {"Algae, m", "Algae", "m     ", "    ", 6},                  // m alone is not mg
        {"Coliform, #/100ml", "Coliform", "#     ", "    ", 9},
        {"Ammonium,mg/l", "Ammonium", "g     ", "g   ", 9},           // no blank after the comma
        {std::string(39, 'a') + ", mg", std::string(19, 'a'), "g/m^3 ", "g   ", 40},  // mg in columns 42-43
        {std::string(40, 'z') + ", m", std::string(19, 'z'), "m     ", "    ", 41},  // unit in column 43
        {x41 + ",m", std::string(19, 'x'), "      ", "    ", 42},  // nothing left for a unit
        {std::string(42, 'y') + ",", std::string(19, 'y'), "      ", "    ", 43},
    };
    for (const Case& c : cases) {
        const SplitName s = split_constituent_name(Text<43>(c.name));
        EXPECT_EQ(s.comma, c.comma) << c.name;
        EXPECT_EQ(s.label, c.label) << c.name;
        EXPECT_EQ(s.unit.str(), c.unit) << c.name;
        EXPECT_EQ(s.mass_unit.str(), c.mass_unit) << c.name;
    }
    // The raw unit text runs to the first blank and includes it.
    EXPECT_EQ(split_constituent_name(Text<43>("Dissolved oxygen, mg/l")).raw_unit.str(), "mg/l  ");
    EXPECT_EQ(split_constituent_name(Text<43>("Ice, kg/m^3/day")).raw_unit.str(), "kg/m^3");
}

std::string fixed(double v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%8.2f", v);
    return buf;
}

std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// A record of section 1 or 3: name, two columns passed over, multiplier, two reals, word, and
// text beyond column 77 that nobody reads.
std::string value_record(const std::string& name, double mult) {
    return pad(name, 43) + "##" + fixed(mult) + fixed(1.5) + fixed(-2.0) + "      ON" + "  junk!";
}
// A record of section 2: name, one column passed over, the format, two reals, word.
std::string field_record(const std::string& name, const std::string& format) {
    return pad(name, 43) + "#" + pad(format, 9) + fixed(0.0) + fixed(3.0) + "     OFF";
}

struct GraphFile {
    std::vector<std::string> records;
    std::size_t section2 = 0;  // index of the first header record of the hydrodynamic fields
    std::size_t section3 = 0;  // index of the first header record of the derived constituents
};

GraphFile graph_file(int constituents) {
    GraphFile g;
    auto& r = g.records;
    r = {"graph.npt of the test", "constituents", "name                           mult"};
    for (int c = 1; c <= constituents; ++c)
        r.push_back(value_record("Constituent " + std::to_string(c) + ", mg/l", c));
    g.section2 = r.size();
    r.insert(r.end(), {"hydrodynamic fields", "name                       format"});
    for (int f = 1; f <= HYDRO_FIELD_COUNT; ++f)
        r.push_back(field_record("Field " + std::to_string(f), f % 2 ? " (F10.3)" : "(G10.4)"));
    g.section3 = r.size();
    r.insert(r.end(), {"derived constituents", "name                           mult"});
    for (int d = 1; d <= DERIVED_COUNT; ++d)
        r.push_back(value_record("Derived " + std::to_string(d) + ", g/m^3", 0.5 * d));
    return g;
}

std::string text_of(const std::vector<std::string>& records) {
    std::string t;
    for (const std::string& s : records) t += s + "\n";
    return t;
}

std::unique_ptr<Model> model_with_generics(int generic) {
    auto m = std::make_unique<Model>();
    m->WB_COUNT = 1;
    m->BRANCH_COUNT = 1;
    m->SEGMENT_COUNT = 4;
    m->LAYER_COUNT = 4;
    m->GENERIC_COUNT = generic;
    m->MAX_DATE_ENTRIES = 1;
    m->allocate_state();
    number_first_units(*m);
    return m;
}

void read(Model& m) {
    UnitTable units;
    RecordReader reader(units);
    read_name_file(m, units, reader);
}

// With 20 constituents the field section starts at record 24 and the derived section at record 41.
TEST(GraphFile, reads_the_three_sections_at_their_records) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto m = model_with_generics(5);
    ASSERT_EQ(m->CONSTITUENT_COUNT, 20);
    const GraphFile g = graph_file(20);
    EXPECT_EQ(g.section2 + 1, 24u);
    EXPECT_EQ(g.section3 + 1, 41u);
    std::vector<std::string> records = g.records;
    records.push_back("anything after the last derived record: not a number");
    dir.write(GRAPH_FILE_NAME, text_of(records));
    read(*m);

    for (int c = 1; c <= 20; ++c) {
        EXPECT_EQ(m->CONSTITUENT_NAME(c), "Constituent " + std::to_string(c) + ", mg/l");
        EXPECT_EQ(m->CONSTITUENT_OUTPUT_MULT(c), c);
        EXPECT_EQ(m->CONSTITUENT_LABEL(c), "Constituent " + std::to_string(c));
        EXPECT_EQ(m->CONSTITUENT_UNIT(c), "g/m^3");
        EXPECT_EQ(m->CONSTITUENT_MASS_UNIT(c), "g");
        EXPECT_EQ(m->RAW_UNIT_TEXT(c), "mg/l");
    }
    EXPECT_EQ(m->HYDRO_FIELD_NAME(1), "Field 1");
    EXPECT_EQ(m->HYDRO_FIELD_NAME(15), "Field 15");
    EXPECT_EQ(m->HYDRO_FIELD_FORMAT(1).str(), "(F10.3)  ") << "left-justified";
    EXPECT_EQ(m->HYDRO_FIELD_FORMAT(2).str(), "(G10.4)  ");
    EXPECT_EQ(m->DERIVED_NAME(1), "Derived 1, g/m^3") << "derived names are not split";
    EXPECT_EQ(m->DERIVED_NAME(23), "Derived 23, g/m^3");
    EXPECT_EQ(m->DERIVED_OUTPUT_MULT(23), 11.5);
    EXPECT_EQ(m->TEXT_POSITION, 17) << "the last constituent's comma is in column 15";
    EXPECT_EQ(m->CURRENT_CONSTITUENT, 21);
}

TEST(GraphFile, a_bad_number_in_any_real_column_stops_the_run) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto m = model_with_generics(0);
    const GraphFile g = graph_file(15);
    struct Case {
        std::size_t record;  // 0-based index into the records
        std::size_t column;  // first column of the bad field
    };
    for (const Case c : {Case{3, 46}, Case{5, 54}, Case{17, 62}, Case{g.section2 + 2, 54},
                         Case{g.section2 + 16, 62}, Case{g.section3 + 24, 62}}) {
        std::vector<std::string> records = g.records;
        records[c.record].replace(c.column - 1, 8, "   abc  ");
        dir.write(GRAPH_FILE_NAME, text_of(records));
        try {
            read(*m);
            ADD_FAILURE() << "record " << c.record + 1 << " column " << c.column;
        } catch (const IoError& e) {
            EXPECT_EQ(e.kind(), IoErrorKind::Conversion);
            EXPECT_EQ(e.unit(), 43);
            EXPECT_EQ(e.file(), "graph.npt");
            EXPECT_EQ(e.record(), static_cast<long>(c.record + 1));
            EXPECT_EQ(e.first_column(), static_cast<int>(c.column));
        }
    }
}

TEST(GraphFile, a_missing_or_short_file_stops_the_run) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto m = model_with_generics(0);
    try {
        read(*m);
        ADD_FAILURE() << "no graph.npt";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::MissingFile);
        EXPECT_EQ(e.file(), "graph.npt");
        EXPECT_EQ(e.unit(), 43);
    }
    std::vector<std::string> records = graph_file(15).records;
    records.pop_back();  // the last derived record
    dir.write(GRAPH_FILE_NAME, text_of(records));
    try {
        read(*m);
        ADD_FAILURE() << "a short graph.npt";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
        EXPECT_EQ(e.record(), static_cast<long>(records.size() + 1));
    }
}

}  // namespace
}  // namespace kx
