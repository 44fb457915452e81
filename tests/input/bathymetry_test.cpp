// Bathymetry files: the segment range of each water body, the blocks of ten values per record
// after their two header records, the record counts, the errors of a missing or short file, and
// the output units numbered after the bathymetry.
#include "input/bathymetry.hpp"

#include <gtest/gtest.h>

#include <cmath>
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

struct Branch {
    int up;
    int down;
};

// A model of the given grid, one branch list per water body, allocated and with its first units.
std::unique_ptr<Model> grid(int segments, int layers, const std::vector<std::vector<Branch>>& wbs) {
    auto m = std::make_unique<Model>();
    m->WB_COUNT = static_cast<int>(wbs.size());
    int branches = 0;
    for (const auto& b : wbs) branches += static_cast<int>(b.size());
    m->BRANCH_COUNT = branches;
    m->SEGMENT_COUNT = segments;
    m->LAYER_COUNT = layers;
    m->MAX_DATE_ENTRIES = 1;
    m->allocate_state();
    number_first_units(*m);
    int jb = 0;
    for (int jw = 1; jw <= m->WB_COUNT; ++jw) {
        m->WB_FIRST_BRANCH(jw) = jb + 1;
        for (const Branch& b : wbs[static_cast<std::size_t>(jw - 1)]) {
            ++jb;
            m->BRANCH_INPUT_UP_SEGMENT(jb) = b.up;
            m->BRANCH_DOWN_SEGMENT(jb) = b.down;
        }
        m->WB_LAST_BRANCH(jw) = jb;
    }
    return m;
}

// The values a water body's file gives, recognisable per array, segment and layer.
double length_of(int i) { return 1000.0 + i; }
double elws_of(int i) { return 100.25 + 0.5 * i; }
double orientation_of(int i) { return 0.125 * i; }
double friction_of(int i) { return 0.03 + 0.001 * i; }
double thickness_of(int k, int jw) { return 0.5 * k + jw; }
double width_of(int k, int i) { return 10.0 * i + k; }

std::string field(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.3f", v);
    return buf;
}

// One block: two header records, then the values ten per record.
void block(std::vector<std::string>& out, const std::string& head, const std::vector<double>& v) {
    out.push_back(head);
    out.push_back("   values of " + head);
    for (std::size_t n = 0; n < v.size(); n += 10) {
        std::string r;
        for (std::size_t k = n; k < v.size() && k < n + 10; ++k) r += field(v[k]);
        out.push_back(r);
    }
}

// The records of a bathymetry file of segments U..D and `layers` layers.
std::vector<std::string> bathymetry_records(int U, int D, int layers, int jw) {
    std::vector<std::string> r{"bathymetry of water body " + std::to_string(jw)};
    auto per_segment = [&](double (*f)(int)) {
        std::vector<double> v;
        for (int i = U; i <= D; ++i) v.push_back(f(i));
        return v;
    };
    block(r, "DLX", per_segment(length_of));
    block(r, "ELWS", per_segment(elws_of));
    block(r, "PHI0", per_segment(orientation_of));
    block(r, "FRIC", per_segment(friction_of));
    std::vector<double> h;
    for (int k = 1; k <= layers; ++k) h.push_back(thickness_of(k, jw));
    block(r, "LAYERH", h);
    for (int i = U; i <= D; ++i) {
        std::vector<double> b;
        for (int k = 1; k <= layers; ++k) b.push_back(width_of(k, i));
        block(r, "SEGMENT " + std::to_string(i), b);
    }
    return r;
}

std::string text_of(const std::vector<std::string>& records) {
    std::string t;
    for (const std::string& s : records) t += s + "\n";
    return t;
}

void read(Model& m) {
    UnitTable units;
    RecordReader reader(units);
    read_bathymetry(m, units, reader);
}

void expect_water_body(const Model& m, int jw, int U, int D) {
    for (int i = U; i <= D; ++i) {
        EXPECT_EQ(m.SEGMENT_LENGTH(i), length_of(i)) << "segment " << i;
        EXPECT_EQ(m.ELWS(i), elws_of(i)) << "segment " << i;
        EXPECT_EQ(m.SEGMENT_ORIENTATION(i), orientation_of(i)) << "segment " << i;
        EXPECT_DOUBLE_EQ(m.SEGMENT_FRICTION(i), std::stod(field(friction_of(i)))) << "segment " << i;
        for (int k = 1; k <= m.LAYER_COUNT; ++k)
            EXPECT_EQ(m.CELL_WIDTH(k, i), width_of(k, i)) << "layer " << k << " segment " << i;
    }
    for (int k = 1; k <= m.LAYER_COUNT; ++k) EXPECT_EQ(m.LAYER_THICKNESS(k, jw), thickness_of(k, jw));
}

// Upstream segment 2 and downstream segment 11 read segments 1 to 12: every segment array takes
// two records (10 and 2 values), then 12 width blocks of one record for 10 layers and of two for
// 11. Records: 1 title + 4 x (2 + 2) + (S + 1) x (2 + ceil(K / 10)).
TEST(Bathymetry, one_branch_reads_its_boundary_segments_and_exactly_its_records) {
    struct Case {
        int layers;
        std::size_t records;
    };
    for (const Case c : {Case{10, 1 + 16 + 13 * 3}, Case{11, 1 + 16 + 13 * 4}}) {
        ScratchDir dir(ScratchDir::ChangeInto);
        auto m = grid(12, c.layers, {{{2, 11}}});
        const SegmentRange r = bathymetry_segment_range(*m, 1);
        EXPECT_EQ(r.first, 1);
        EXPECT_EQ(r.last, 12);

        std::vector<std::string> records = bathymetry_records(1, 12, c.layers, 1);
        ASSERT_EQ(records.size(), c.records) << c.layers << " layers";
        records.push_back("anything after the last width block is never read: x?!");
        dir.write("bth.npt", text_of(records));
        m->BATHYMETRY_FILE(1) = "bth.npt";  // padded with blanks to 72 characters
        read(*m);
        expect_water_body(*m, 1, 1, 12);
        EXPECT_EQ(m->CURRENT_WB, 2);
        EXPECT_EQ(m->CURRENT_SEGMENT, 13);

        // Without its last record the file ends inside the last width block.
        records.resize(c.records - 1);
        dir.write("bth.npt", text_of(records));
        try {
            read(*m);
            ADD_FAILURE() << "a short bathymetry file was read";
        } catch (const IoError& e) {
            EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
            EXPECT_EQ(e.unit(), 40);
            EXPECT_EQ(e.file(), "bth.npt");
            EXPECT_EQ(e.record(), static_cast<long>(c.records));
        }
    }
}

TEST(Bathymetry, each_water_body_fills_only_its_own_segments_and_layer_column) {
    ScratchDir dir(ScratchDir::ChangeInto);
    // Water body 1: branch 2..4 (segments 1..5); water body 2: branches 7..9 and 11..12 with the
    // boundary segment 10 between them (segments 6..13).
    auto m = grid(14, 5, {{{2, 4}}, {{7, 9}, {11, 12}}});
    EXPECT_EQ(bathymetry_segment_range(*m, 2).first, 6);
    EXPECT_EQ(bathymetry_segment_range(*m, 2).last, 13);
    m->ELWS(14) = -7.0;
    for (int k = 1; k <= 5; ++k) m->CELL_WIDTH(k, 14) = -7.0;
    dir.write("one.npt", text_of(bathymetry_records(1, 5, 5, 1)));
    dir.write("two.npt", text_of(bathymetry_records(6, 13, 5, 2)));
    m->BATHYMETRY_FILE(1) = "one.npt";
    m->BATHYMETRY_FILE(2) = "two.npt";
    read(*m);
    expect_water_body(*m, 1, 1, 5);
    expect_water_body(*m, 2, 6, 13);
    EXPECT_EQ(m->ELWS(14), -7.0) << "segment 14 belongs to no file";
    EXPECT_EQ(m->CELL_WIDTH(3, 14), -7.0);
}

TEST(Bathymetry, fields_read_as_fixed_columns_whole_numbers_and_blanks) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto m = grid(4, 3, {{{2, 3}}});
    // Four segments, three layers; the value records hold whole numbers, blanks and an exponent.
    const std::string text =
        "\n"  // an empty title record
        "h\nh\n    1000     2.5   1.5E2       4\n"
        "h\nh\n   100.0   100.0   100.0   100.0\n"
        "h\nh\n\n"
        "h\nh\n    0.03    0.03    0.03    0.03\n"
        "h\nh\n     1.0     2.0     3.0\n"
        "h\nh\n       0     8.0       0\n"
        "h\nh\n       0     8.0     6.0\n"
        "h\nh\n       0     8.0     6.0\n"
        "h\nh\n       0       0       0\n";
    dir.write("b.npt", text);
    m->BATHYMETRY_FILE(1) = "b.npt";
    read(*m);
    EXPECT_EQ(m->SEGMENT_LENGTH(1), 1000.0);
    EXPECT_EQ(m->SEGMENT_LENGTH(2), 2.5);
    EXPECT_EQ(m->SEGMENT_LENGTH(3), 150.0);
    EXPECT_EQ(m->SEGMENT_LENGTH(4), 4.0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(m->SEGMENT_ORIENTATION(i), 0.0) << "a blank record";
    EXPECT_EQ(m->LAYER_THICKNESS(3, 1), 3.0);
    EXPECT_EQ(m->CELL_WIDTH(2, 3), 8.0);
    EXPECT_EQ(m->CELL_WIDTH(3, 3), 6.0);
    EXPECT_EQ(m->CELL_WIDTH(2, 4), 0.0);
}

TEST(Bathymetry, a_missing_file_or_a_bad_number_stops_with_unit_and_file) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto m = grid(12, 10, {{{2, 5}}, {{8, 11}}});
    dir.write("first.npt", text_of(bathymetry_records(1, 6, 10, 1)));
    m->BATHYMETRY_FILE(1) = "first.npt";
    m->BATHYMETRY_FILE(2) = "second.npt";
    try {
        read(*m);
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::MissingFile);
        EXPECT_EQ(e.unit(), 43);
        EXPECT_EQ(e.file(), "second.npt");
    }

    std::vector<std::string> records = bathymetry_records(1, 6, 10, 1);
    records[3].replace(8, 8, "   1x.0 ");  // the second length
    dir.write("first.npt", text_of(records));
    try {
        read(*m);
        ADD_FAILURE() << "a bad number was accepted";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::Conversion);
        EXPECT_EQ(e.unit(), 40);
        EXPECT_EQ(e.record(), 4);
        EXPECT_EQ(e.first_column(), 9);
    }
}

// A branch on the edge of the grid has no boundary segment there: its range would leave the arrays.
TEST(Bathymetry, a_segment_range_outside_the_grid_is_refused) {
    ScratchDir dir(ScratchDir::ChangeInto);
    for (const Branch b : {Branch{1, 5}, Branch{2, 8}}) {
        auto m = grid(8, 4, {{b}});
        m->BATHYMETRY_FILE(1) = "none.npt";
        EXPECT_THROW(read(*m), InputError) << b.up << ".." << b.down;
    }
    // A last branch that is not a branch of the grid would read the boundary of a missing branch.
    for (int last : {0, 2}) {
        auto m = grid(8, 4, {{Branch{2, 7}}});
        m->WB_LAST_BRANCH(1) = last;
        m->BATHYMETRY_FILE(1) = "none.npt";
        try {
            read(*m);
            ADD_FAILURE() << "last branch " << last << " accepted";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find("WB_LAST_BRANCH"), std::string::npos) << e.what();
        }
    }
}

// Values no water body has end the run at input with the block, the record, the field and the
// value: the areas and volumes of the grid divide by lengths and thicknesses, and a negative width
// gives negative areas. A width of 0 (no water in that layer) reads as before.
TEST(Bathymetry, lengths_and_thicknesses_not_above_zero_and_negative_widths_are_refused) {
    struct Case {
        const char* what;
        int record;  // 1-based record of the file
        int column;  // first column of the field
        const char* text;
        const char* block;
        const char* field;
        const char* value;
    };
    // Grid of 12 segments and 11 layers read whole: lengths at records 4-5, thicknesses at 20-21,
    // the widths of segment i at records 24 + 4 (i - 1) and after.
    const Case cases[] = {
        {"a zero length of the downstream boundary segment", 5, 9, "      0.", "segment lengths",
         "SEGMENT_LENGTH(12)", "0"},
        {"a negative thickness of the last layer", 21, 1, "     -1.", "layer thicknesses",
         "LAYER_THICKNESS(11,1)", "-1"},
        {"a negative width inside the grid", 40, 17, "    -2.5", "layer widths of segment 5",
         "CELL_WIDTH(3,5)", "-2.5"},
    };
    ScratchDir dir(ScratchDir::ChangeInto);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = grid(12, 11, {{{2, 11}}});
        m->BATHYMETRY_FILE(1) = "bth.npt";
        std::vector<std::string> records = bathymetry_records(1, 12, 11, 1);
        records[static_cast<std::size_t>(c.record - 1)].replace(static_cast<std::size_t>(c.column - 1), 8, c.text);
        dir.write("bth.npt", text_of(records));
        try {
            read(*m);
            ADD_FAILURE() << "the value was accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(e.file(), "bth.npt");
            EXPECT_EQ(e.card(), c.block);
            EXPECT_EQ(e.record(), c.record);
            EXPECT_EQ(e.field(), c.field);
            EXPECT_EQ(e.value(), c.value);
        }
    }
    auto m = grid(12, 11, {{{2, 11}}});
    m->BATHYMETRY_FILE(1) = "bth.npt";
    std::vector<std::string> records = bathymetry_records(1, 12, 11, 1);
    records[39].replace(16, 8, "      0.");
    dir.write("bth.npt", text_of(records));
    ASSERT_NO_THROW(read(*m));
    EXPECT_EQ(m->CELL_WIDTH(3, 5), 0.0);
}

// Two water bodies, three time-series points and one outflow-file segment: the output units
// start at 47 and the time-varying input files at 68.
TEST(Bathymetry, output_units_follow_the_bathymetry_as_in_the_worked_example) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto m = grid(12, 10, {{{2, 5}}, {{8, 11}}});
    dir.write("a.npt", text_of(bathymetry_records(1, 6, 10, 1)));
    dir.write("b.npt", text_of(bathymetry_records(7, 12, 10, 2)));
    m->BATHYMETRY_FILE(1) = "a.npt";
    m->BATHYMETRY_FILE(2) = "b.npt";
    m->TIME_SERIES_POINT_COUNT = 3;
    m->OUTFLOW_FILE_SEG_COUNT = 1;
    EXPECT_EQ(m->NEXT_FILE_UNIT, 47);
    read(*m);
    number_output_units(*m);
    const int snapshot[] = {47, 48}, profile[] = {49, 50}, vector[] = {51, 52},
              contour[] = {53, 54}, spreadsheet[] = {55, 56}, flux[] = {57, 58}, unused[] = {59, 60};
    for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(m->SNAPSHOT_UNIT(j), snapshot[j - 1]);
        EXPECT_EQ(m->PROFILE_UNIT(j), profile[j - 1]);
        EXPECT_EQ(m->VECTOR_PLOT_UNIT(j), vector[j - 1]);
        EXPECT_EQ(m->CONTOUR_PLOT_UNIT(j), contour[j - 1]);
        EXPECT_EQ(m->SPREADSHEET_UNIT(j), spreadsheet[j - 1]);
        EXPECT_EQ(m->FLUX_OUTPUT_UNIT(j), flux[j - 1]);
        EXPECT_EQ(m->OUTPUT_UNIT_TABLE(j, 7), unused[j - 1]);
    }
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(m->TIME_SERIES_UNIT(p), 60 + p);
    for (int f = 1; f <= 4; ++f) EXPECT_EQ(m->OUTFLOW_FILE_UNIT(1, f), 63 + f);
    EXPECT_EQ(m->NEXT_FILE_UNIT, 68);
}

}  // namespace
}  // namespace kx
