// Plot files: the five free-format records of the velocity plot and the labelled blocks of the
// block plot.
#include "output/plot_output.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "output/output_files_fixture.hpp"

namespace kx {
namespace {

using test::file_lines;
using test::output_model;
using test::ScratchDir;

// One water body of one branch of segments 2 to 10, surface layer 2, bottom layer 7, on day
// 45.25 (February 14, 2001).
std::unique_ptr<Model> one_branch_model() {
    auto mp = output_model({}, {.branches = 1, .tribs = 1});
    Model& m = *mp;
    test::set_branch(m, 1, 2, 10);
    m.JDAY = 45.25;
    m.MONTH_NAME = " February";
    m.DAY_OF_MONTH = 14;
    m.DAY_OF_MONTH_TEXT = " 14";
    m.YEAR = 2001;
    m.BRANCH_SLOPE_COSINE(1) = 0.5;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        m.Z(i) = 0.01 * i;
        m.Q(i) = 10.0 + i;
        m.SURFACE_FACE_AREA_NEW(i) = 1000.0 + i;
        for (int k = 1; k <= m.LAYER_COUNT; ++k) {
            m.LAYER_TOP_ELEVATION(k, i) = 100.0 * i + k;
            m.HORIZONTAL_VELOCITY(k, i) = 0.001 * (100 * i + k);
            m.VERTICAL_VELOCITY(k, i) = -1e-6 * (100 * i + k);
            m.TEMPERATURE(k, i) = 10.0 + k;
            m.INTERFACE_AREA(k, i) = 50.0 * k;
        }
    }
    return mp;
}

std::vector<std::string> tokens_of(const std::vector<std::string>& lines) {
    std::vector<std::string> t;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string w;
        while (in >> w) t.push_back(w);
    }
    return t;
}

TEST(VelocityPlotOutput, five_records_of_the_date_surface_elevations_and_velocities) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = one_branch_model();
    Model& m = *mp;
    UnitTable units;
    units.open(m.VECTOR_PLOT_UNIT(1), "vpl.opt", FileStatus::Unknown);
    write_velocity_plot(m, units, 1);
    units.close_all();
    const auto lines = file_lines(dir, "vpl.opt");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.substr(0, 1), " ");
        EXPECT_LE(line.size(), 80u);
    }
    const auto t = tokens_of(lines);
    const int segments = 9, layers = m.LAYER_COUNT - 2 + 1;
    ASSERT_EQ(t.size(), static_cast<std::size_t>(6 + segments + 3 * layers * segments));
    EXPECT_DOUBLE_EQ(std::stod(t[0]), 45.25);
    EXPECT_EQ(t[1], "February");
    EXPECT_EQ(t[2], "14,");
    EXPECT_EQ(t[3], "2001");
    EXPECT_EQ(t[4], "2");  // KT
    EXPECT_EQ(t[5], "2");  // the upstream segment of the branch
    std::size_t n = 6;
    for (int i = 2; i <= 10; ++i) EXPECT_DOUBLE_EQ(std::stod(t[n++]), 0.01 * i * 0.5) << i;
    for (int i = 2; i <= 10; ++i)  // layer index fastest, from KT to the last layer
        for (int k = 2; k <= m.LAYER_COUNT; ++k) EXPECT_DOUBLE_EQ(std::stod(t[n++]), 100.0 * i + k);
    for (int i = 2; i <= 10; ++i)
        for (int k = 2; k <= m.LAYER_COUNT; ++k)
            EXPECT_DOUBLE_EQ(std::stod(t[n++]), 0.001 * (100 * i + k));
    for (int i = 2; i <= 10; ++i)
        for (int k = 2; k <= m.LAYER_COUNT; ++k)
            EXPECT_DOUBLE_EQ(std::stod(t[n++]), -1e-6 * (100 * i + k));
}

TEST(BlockPlotOutput, date_tributaries_and_labelled_blocks_per_branch) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = one_branch_model();
    Model& m = *mp;
    m.QTR(1) = 2.5;
    m.TTR(1) = 12.0;
    m.TRIB_CONST_COUNT(1) = 1;
    m.TRIB_CONST_LIST(1, 1) = 4;
    m.CTR(4, 1) = 0.125;
    m.QIN(1) = 30.0;
    m.BRANCH_TOTAL_OUTFLOW(1) = 29.5;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 4;
    m.CONSTITUENT_PRINT_ON(4, 1) = 1;
    m.CONSTITUENT_OUTPUT_MULT(4) = 2.0;
    m.EPIPHYTON_PRINT_ON(1, 1) = 1;
    m.DERIVED_PRINT_ON(5, 1) = 1;
    for (int i = 2; i <= 10; ++i)
        for (int k = 2; k <= 7; ++k) m.CONSTITUENT_CONC(k, i, 4) = 0.5;
    UnitTable units;
    units.open(m.CONTOUR_PLOT_UNIT(1), "cpl.opt", FileStatus::Unknown);
    write_block_plot(m, units, 1);
    units.close_all();
    const auto lines = file_lines(dir, "cpl.opt");

    // 5 records before the branch; per branch 2 records, 2 for each of BHRKT1, QC and Z and
    // 9 two-record blocks (one per segment) for each of BHR, U, temperature, the constituent,
    // the epiphyton group and the derived constituent.
    ASSERT_EQ(lines.size(), 5u + 2u + 6u + 6u * 9u * 2u);
    EXPECT_EQ(lines[0], "     45.2500      February     14     2001");
    EXPECT_EQ(lines[1], "       2  ");
    EXPECT_EQ(lines[2], " 0.250000E+01  ");
    EXPECT_EQ(lines[3], " 0.120000E+02  ");
    EXPECT_EQ(lines[4], " 0.125000E+00  ");
    EXPECT_EQ(lines[5], "       2  ");  // the branch's current upstream segment
    EXPECT_EQ(lines[6], " 0.300000E+02   0.295000E+02  ");
    EXPECT_EQ(lines[7], std::string(32, ' ') + "BHRKT1");
    EXPECT_EQ(lines[8].size(), 9u * 15u);  // nine values on one record
    EXPECT_EQ(lines[8].substr(0, 15), " 0.100200E+04  ");
    EXPECT_EQ(lines[9], std::string(35, ' ') + "BHR");
    EXPECT_EQ(lines[10], " 0.150000E+03   0.200000E+03   0.250000E+03   0.300000E+03   "
                         "0.350000E+03  ");  // layers KT + 1 .. KB
    EXPECT_EQ(lines[27], std::string(37, ' ') + "U");
    EXPECT_EQ(lines[28].size(), 6u * 15u);  // layers KT .. KB
    EXPECT_EQ(lines[45], std::string(36, ' ') + "QC");
    EXPECT_EQ(lines[46].size(), 9u * 15u);
    EXPECT_EQ(lines[46].substr(0, 15), " 0.120000E+02  ");
    EXPECT_EQ(lines[47], std::string(37, ' ') + "Z");
    EXPECT_EQ(lines[49], std::string(27, ' ') + "Temperature");
    EXPECT_EQ(lines[67], "Constituent number 4, g/m^3           ");  // first 38 characters
    EXPECT_EQ(lines[68].substr(0, 12), " 0.100E+01  ");
    EXPECT_EQ(lines[68].size(), 6u * 12u);
    EXPECT_EQ(lines[85], std::string(29, ' ') + "Epiphyton");
    EXPECT_EQ(lines[103], "Derived number 5" + std::string(22, ' '));
}

}  // namespace
}  // namespace kx
