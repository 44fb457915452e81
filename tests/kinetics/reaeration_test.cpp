// Reaeration formulas at a worked depth, velocity, flow and wind, the choice of formula from the
// control-file words, and the entry's hydraulics, floor and temperature correction.
#include "kinetics/reaeration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "init/init_model.hpp"

namespace kx {
namespace {

using F = ReaerationFormula;

// Depth 5 ft, velocity 1 ft/s, slope 0.001, width 20 m, wind 5 m/s, the flow of the segment.
ReaerationInputs worked(double Q) {
    ReaerationInputs in;
    in.H = 5.0;
    in.U = 1.0;
    in.Q = Q;
    in.S = 0.001;
    in.B = 20.0;
    in.W = 5.0;
    in.c1 = 2.0;
    in.c2 = 0.5;
    in.c3 = -1.5;
    in.c4 = 0.1;
    return in;
}

struct FormulaCase {
    F formula;
    double Q;
    double expected;  // m/day, before the floor
};

TEST(ReaerationFormulas, give_the_worked_velocities) {
    // River rates per day times the depth in metres (5 ft = 1.524 m): equation 1 is
    // 12.96 / 5^1.5 = 1.15918 per day, 1.76661 m/day.
    const FormulaCase cases[] = {
        {F::RIVER_1, 4.645, 1.76661},  {F::RIVER_2, 4.645, 1.19384},
        {F::RIVER_3, 4.645, 7.0812},   {F::RIVER_4, 4.645, 1.6794},
        {F::RIVER_5, 4.645, 30.757},   {F::RIVER_6, 4.645, 1.36199},
        {F::RIVER_7, 4.64521, 10.2586}, {F::RIVER_7, 0.3, 15.1581},
        {F::RIVER_8, 4.64521, 5.3399}, {F::RIVER_8, 0.3, 9.17013},
        {F::RIVER_9, 4.645, 0.448275}, {F::RIVER_10, 4.645, 27.7812},
        {F::LAKE_1, 0, 4.32},          {F::LAKE_2, 0, 1.425},
        {F::LAKE_3, 0, 0.972857},      {F::LAKE_4, 0, 1.38098},
        {F::LAKE_5, 0, 2.6772},        {F::LAKE_6, 0, 1.75},
        {F::LAKE_7, 0, 0.809457},      {F::LAKE_8, 0, 3.84},
        {F::LAKE_9, 0, 0.572526},      {F::LAKE_10, 0, 0.69},
        {F::LAKE_11, 0, 1.08},         {F::LAKE_12, 0, 1.595},
        {F::LAKE_13, 0, 3.875},        {F::LAKE_14, 0, 2.0 + 0.5 * std::pow(5.0, -1.5)},
        {F::ESTUARY_1, 4.645, 2.73041}, {F::FLOOR_ONLY, 4.645, 0.0},
    };
    for (const auto& c : cases) {
        const double v = reaeration_formula_velocity(c.formula, worked(c.Q));
        EXPECT_NEAR(v, c.expected, 1e-5 * std::fabs(c.expected) + 1e-12)
            << "formula " << static_cast<int>(c.formula) << " Q " << c.Q;
    }
}

TEST(ReaerationFormulas, switch_at_their_thresholds) {
    auto in = worked(1.0);
    auto at = [&](F f) { return reaeration_formula_velocity(f, in); };
    // River equation 0: depth 2 ft exactly takes equation 4, deeper and slow equation 1,
    // deeper and faster than 1.8 ft/s equation 2.
    in.H = 2.0;
    in.U = 1.0;
    EXPECT_DOUBLE_EQ(at(F::RIVER_0), at(F::RIVER_4));
    in.H = 2.5;
    in.U = 1.8;
    EXPECT_DOUBLE_EQ(at(F::RIVER_0), at(F::RIVER_1));
    in.U = 1.81;
    EXPECT_DOUBLE_EQ(at(F::RIVER_0), at(F::RIVER_2));
    // Equation 3 keeps 1.8 while 35.5 |Q| < 10, then 0.88.
    in.Q = -0.28;
    const double low = at(F::RIVER_3);
    in.Q = 10.0 / 35.5;
    EXPECT_NEAR(at(F::RIVER_3) / low, 0.88 / 1.8, 1e-12);
    // Equation 7 with no flow gives nothing.
    in.Q = 0.0;
    EXPECT_EQ(at(F::RIVER_7), 0.0);
    // Lake equation 5 holds the wind at 11 m/s above it; equation 13 is 0.398 in light wind.
    in.W = 11.0;
    const double at_11 = at(F::LAKE_5);
    in.W = 25.0;
    EXPECT_DOUBLE_EQ(at(F::LAKE_5), at_11);
    in.W = 1.6;
    EXPECT_DOUBLE_EQ(at(F::LAKE_13), 0.398);
}

TEST(ReaerationFormulas, floor_and_temperature_correction) {
    // Below 0.6 m/day the floor applies: 0.6 / 86400 m/s at 20 deg C.
    EXPECT_NEAR(reaeration_velocity_per_second(0.398, 20.0), 6.944444e-06, 1e-11);
    EXPECT_NEAR(reaeration_velocity_per_second(0.0, 20.0), 0.6 / 86400.0, 1e-18);
    EXPECT_NEAR(reaeration_velocity_per_second(1.76661, 20.0), 2.04469e-05, 1e-10);
    EXPECT_NEAR(reaeration_velocity_per_second(1.76661, 30.0) /
                    reaeration_velocity_per_second(1.76661, 20.0),
                1.2676506, 1e-7);
    // An undefined velocity is not raised to the floor.
    EXPECT_TRUE(std::isnan(
        reaeration_velocity_per_second(std::numeric_limits<double>::quiet_NaN(), 20.0)));
}

TEST(ReaerationFormulas, are_chosen_once_from_the_words) {
    EXPECT_EQ(reaeration_formula_of("   RIVER", 0), F::RIVER_0);
    EXPECT_EQ(reaeration_formula_of("   RIVER", 10), F::RIVER_10);
    EXPECT_EQ(reaeration_formula_of("   RIVER", 11), F::FLOOR_ONLY);
    EXPECT_EQ(reaeration_formula_of("    LAKE", 0), F::FLOOR_ONLY);
    EXPECT_EQ(reaeration_formula_of("    LAKE", 1), F::LAKE_1);
    EXPECT_EQ(reaeration_formula_of("    LAKE", 14), F::LAKE_14);
    EXPECT_EQ(reaeration_formula_of(" ESTUARY", 0), F::RIVER_0);
    EXPECT_EQ(reaeration_formula_of(" ESTUARY", 1), F::ESTUARY_1);
    EXPECT_EQ(reaeration_formula_of(" ESTUARY", 2), F::FLOOR_ONLY);
    EXPECT_EQ(reaeration_formula_of("RIVER   ", 1), F::FLOOR_ONLY);  // whole words only
}

// One segment (2) of a river: surface layer 2, face bottom layer 4; face width 10 m and a flow
// area of 50 / 3.2808 m2 give a depth of 5 ft; |Q| = area / 3.2808 m3/s gives 1 ft/s.
class ReaerationEntry : public ::testing::Test {
protected:
    void SetUp() override {
        test::SmallCounts c;
        c.segments = 6;
        c.layers = 6;
        m = test::small_model(c);
        kin.allocate(*m);
        m->CURRENT_WB = 1;
        m->CURRENT_BRANCH = 1;
        m->CURRENT_SEGMENT = 2;
        m->CURRENT_SURFACE_LAYER = 2;
        m->SEGMENT_SURFACE_LAYER(2) = 2;
        m->INTERFACE_BOTTOM_LAYER(2) = 4;
        const double area = 50.0 / 3.2808;
        m->SURFACE_FACE_AREA_NEW(2) = area - 10.0;
        m->INTERFACE_AREA(3, 2) = 5.0;
        m->INTERFACE_AREA(4, 2) = 5.0;
        m->INTERFACE_AREA(5, 2) = 99.0;  // below the face's bottom layer: not counted
        m->INTERFACE_WIDTH(2, 2) = 10.0;
        m->Q(2) = -area / 3.2808;
        m->WIND_SPEED_10M(2) = 5.0;
        m->T2(2, 2) = 30.0;
    }
    void use(const char* word, int equation) {
        m->REAERATION_TYPE_WORD(1) = Text<8>(word);
        m->REAERATION_EQUATION(1) = equation;
        kin.set_reaeration_formulas(*m);
        kin.reaeration_coefficient(*m);
    }
    std::unique_ptr<Model> m;
    WaterQualityKinetics kin;
};

TEST_F(ReaerationEntry, river_uses_the_flow_area_depth_and_velocity_of_the_segment) {
    use("   RIVER", 1);
    EXPECT_NEAR(m->SEGMENT_REAERATION_RATE(2), 2.04469e-05 * 1.2676506, 1e-10);
    EXPECT_EQ(m->CURRENT_SEGMENT, 2);
    EXPECT_EQ(m->SEGMENT_REAERATION_RATE(3), 0.0);  // only the current segment is written
}

TEST_F(ReaerationEntry, lake_uses_the_wind_and_unknown_words_take_the_floor) {
    use("    LAKE", 4);
    EXPECT_NEAR(m->SEGMENT_REAERATION_RATE(2), 1.38098 / 86400.0 * 1.2676506, 1e-10);
    use("    LAKE", 0);
    EXPECT_NEAR(m->SEGMENT_REAERATION_RATE(2), 0.6 / 86400.0 * 1.2676506, 1e-12);
    use("  STREAM", 1);
    EXPECT_NEAR(m->SEGMENT_REAERATION_RATE(2), 0.6 / 86400.0 * 1.2676506, 1e-12);
}

TEST_F(ReaerationEntry, estuary_adds_the_flow_and_wind_terms) {
    use(" ESTUARY", 1);
    EXPECT_NEAR(m->SEGMENT_REAERATION_RATE(2), 2.73041 / 86400.0 * 1.2676506, 1e-10);
}

}  // namespace
}  // namespace kx
