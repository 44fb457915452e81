// Kinetic flux labels, rate units and branch angles.
#include "init/rate_units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "init_model.hpp"

namespace kx {
namespace {

using test::small_model;

// The labels as the flux files have always carried them, irregular spacing and spelling kept.
const char* const kLabels[FLUX_COUNT] = {
    "TISS settling in - source, kg/day",
    "TISS settling out - sink, kg/day",
    "PO4 algal respiration - source, kg/day",
    "PO4 algal growth - sink, kg/day",
    "PO4 algal net- source/sink, kg/day",
    "PO4 epiphyton respiration - source, kg/day",
    "PO4 epiphyton growth - sink, kg/day",
    "PO4 epiphyton net- source/sink, kg/day",
    "PO4 POM decay - source, kg/day",
    "PO4 DOM decay - source, kg/day",
    "PO4 OM decay - source, kg/day",
    "PO4 sediment decay - source, kg/day",
    "PO4 SOD release - source, kg/day",
    "PO4 net settling  - source/sink, kg/day",
    "PO4 zooplankton respiration - source, kg/day",
    "NH4 nitrification - sink, kg/day",
    "NH4 algal respiration - source, kg/day",
    "NH4 algal growth - sink, kg/day",
    "NH4 algal net - source/sink, kg/day",
    "NH4 epiphyton respiration - source, kg/day",
    "NH4 epiphyton growth - sink, kg/day",
    "NH4 epiphyton net - source/sink, kg/day",
    "NH4 POM decay - source, kg/day",
    "NH4 DOM decay  - source, kg/day",
    "NH4 OM decay - source, kg/day",
    "NH4 sediment decay - source, kg/day",
    "NH4 SOD release - source, kg/day",
    "NH4 zooplankton respiration - source, kg/day",
    "NO3 denitrification - sink, kg/day",
    "NO3 algal growth - sink, kg/day",
    "NO3 epiphyton growth - sink, kg/day",
    "NO3 sediment uptake - sink, kg/day",
    "DSi algal growth - sink, kg/day",
    "DSi epiphyton growth - sink, kg/day",
    "DSi PBSi decay - source, kg/day",
    "DSi sediment decay - source, kg/day",
    "DSi SOD release  - source, kg/day",
    "DSi net settling - source/sink, kg/day",
    "PBSi algal mortality  - source, kg/day",
    "PBSi net settling - source/sink, kg/day",
    "PBSi decay - sink, kg/day",
    "Fe net settling - source/sink, kg/day",
    "Fe sediment release - source, kg/day",
    "LDOM decay - sink, kg/day",
    "LDOM decay to RDOM - sink, kg/day",
    "RDOM decay - sink, kg/day",
    "LDOM algal mortality - source, kg/day",
    "LDOM epiphyton mortality - source, kg/day",
    "LPOM decay - sink, kg/day",
    "LPOM decay to RPOM - sink, kg/day",
    "RPOM decay - sink, kg/day",
    "LPOM algal production - source, kg/day",
    "LPOM epiphyton production - source, kg/day",
    "LPOM net settling - source/sink, kg/day",
    "RPOM net settling - source/sink, kg/day",
    "LPOM zoop grazing/mortality - src/snk, kg/day",
    "CBOD decay - sink, kg/day",
    "DO algal production  - source, kg/day",
    "DO epiphyton production  - source, kg/day",
    "DO algal respiration - sink, kg/day",
    "DO epiphyton respiration - sink, kg/day",
    "DO zooplankton respiration - sink, kg/day",
    "DO POM decay - sink, kg/day",
    "DO DOM decay - sink, kg/day",
    "DO OM decay - sink, kg/day",
    "DO nitrification - sink, kg/day",
    "DO CBOD uptake - sink, kg/day",
    "DO rearation - source, kg/day",
    "DO sediment uptake - sink, kg/day",
    "DO SOD uptake - sink, kg/day",
    "TIC algal uptake - sink, kg/day",
    "TIC epiphyton uptake - sink, kg/day",
    "TIC zooplankton respiration - source, kg/day",
    "Sediment decay - sink, kg/day",
    "Sediment algal settling - source, kg/day",
    "Sediment LPOM settling - source,kg/day",
    "Sediment net settling - source/sink, kg/day",
    "SOD decay - sink, kg/day",
    "Sediment zoop settling - source, kg/day",
};

TEST(FluxLabels, EveryLabelByteForByteBlankPaddedTo45) {
    // Constituents are not switched on in this test, so the labels have to be filled in whether or
    // not the rates are converted.
    auto m = small_model();
    convert_rates_and_angles(*m);
    for (int f = 1; f <= FLUX_COUNT; ++f) {
        std::string expected = kLabels[f - 1];
        // The length is checked before the resize, because resize would silently cut a longer
        // label to 45 characters and hide the mistake.
        ASSERT_LE(expected.size(), 45u);
        expected.resize(45, ' ');
        // The whole field is compared, trailing blanks included. Labels are numbered from 1 in the
        // model and from 0 in the table, hence the shift by one.
        EXPECT_EQ(m->KINETIC_FLUX_LABEL(f).str(), expected) << "label " << f;
        EXPECT_EQ(m->KINETIC_FLUX_LABEL(f).trimmed().substr(
                      m->KINETIC_FLUX_LABEL(f).trimmed().size() - 6),
                  "kg/day");
    }
    // These four labels are spelled out again because they are easily tidied by accident: a double
    // blank in 14, the spelling in 68 and a missing blank after the comma in 76. Label 56 fills
    // all 45 characters and has no padding, so it cannot grow.
    EXPECT_EQ(m->KINETIC_FLUX_LABEL(14).trimmed(), "PO4 net settling  - source/sink, kg/day");
    EXPECT_EQ(m->KINETIC_FLUX_LABEL(68).trimmed(), "DO rearation - source, kg/day");
    EXPECT_EQ(m->KINETIC_FLUX_LABEL(76).trimmed(), "Sediment LPOM settling - source,kg/day");
    EXPECT_EQ(m->KINETIC_FLUX_LABEL(56).trimmed().size(), 45u);
}

// 2.0 per day becomes 2.0 x 1.1574074074074073E-05 per second: a product with the stored
// constant, compared exactly.
TEST(RateUnits, RatesBecomePerSecondOnceWhenConstituentsAreOn) {
    auto m = small_model();
    Model& s = *m;
    s.CONSTITUENTS_ON = true;
    // The values cover growth, settling, loss and decay rates of several groups, one scalar among
    // them, so that a group left out of the conversion shows up.
    s.ALGAL_GROWTH_RATE(1) = 2.0;
    s.ALGAL_SETTLING(1) = 0.5;
    s.EPI_LOSS_RATE(1) = 0.1;
    s.ZOO_SETTLING_VELOCITY = 3.0;
    s.GENERIC_ZERO_ORDER_RATE(1) = 0.7;
    s.SOLIDS_SETTLING(1) = 1.5;
    s.RPOM_DECAY_RATE(1) = 0.001;
    s.CBOD_DECAY_RATE(1) = 0.25;
    s.ALGAL_P_HALF_SAT(1) = 0.003;  // a half-saturation keeps its units
    convert_rates_and_angles(s);
    // The literal has to have the same digits as the constant used in the conversion. Dividing by
    // 86400 instead may differ in the last bit, which the exact comparisons below would report.
    const double c = 1.1574074074074073E-05;
    EXPECT_EQ(s.ALGAL_GROWTH_RATE(1), 2.0 * c);
    EXPECT_EQ(s.ALGAL_SETTLING(1), 0.5 * c);
    EXPECT_EQ(s.EPI_LOSS_RATE(1), 0.1 * c);
    EXPECT_EQ(s.ZOO_SETTLING_VELOCITY, 3.0 * c);
    EXPECT_EQ(s.GENERIC_ZERO_ORDER_RATE(1), 0.7 * c);
    EXPECT_EQ(s.SOLIDS_SETTLING(1), 1.5 * c);
    EXPECT_EQ(s.RPOM_DECAY_RATE(1), 0.001 * c);
    EXPECT_EQ(s.CBOD_DECAY_RATE(1), 0.25 * c);
    EXPECT_EQ(s.ALGAL_P_HALF_SAT(1), 0.003);

    // This model keeps the constituent switch it was built with, and the rates must then stay per
    // day: 0.25 remains 0.25.
    auto off = small_model();
    off->CBOD_DECAY_RATE(1) = 0.25;
    off->ALGAL_GROWTH_RATE(1) = 2.0;
    convert_rates_and_angles(*off);
    EXPECT_EQ(off->CBOD_DECAY_RATE(1), 0.25);
    EXPECT_EQ(off->ALGAL_GROWTH_RATE(1), 2.0);
}

// The sediment oxygen demand takes its water body's factor on every segment of the water body,
// both boundary segments included, and nothing outside.
TEST(RateUnits, SedimentOxygenDemandScaledOverTheWaterBodyAndItsBoundaries) {
    test::SmallCounts counts;
    counts.water_bodies = 2;
    counts.segments = 13;
    auto m = small_model(counts);
    Model& s = *m;
    // Branch 2 is active on segments 8 to 11, so its water body reaches from boundary segment 7 to
    // boundary segment 12. With 13 segments in all, the last one belongs to no water body and can
    // reveal a loop that runs too far.
    test::set_branch(s, 2, 8, 11);  // water body 1: segments 1..6, water body 2: 7..12
    s.CONSTITUENTS_ON = true;
    // The scaling finds the segments of a water body through its first and last branch, so each
    // body is given exactly one branch here.
    s.WB_FIRST_BRANCH(1) = 1;
    s.WB_LAST_BRANCH(1) = 1;
    s.WB_FIRST_BRANCH(2) = 2;
    s.WB_LAST_BRANCH(2) = 2;
    s.SOD_FACTOR(1) = 2.0;
    // A factor of zero gives exactly 0.0, which sets the second water body clearly apart from the
    // first and from the untouched segment.
    s.SOD_FACTOR(2) = 0.0;
    for (int i = 1; i <= s.SEGMENT_COUNT; ++i) s.SEDIMENT_OXYGEN_DEMAND(i) = 1.5;
    convert_rates_and_angles(s);
    const double c = 1.1574074074074073E-05;
    for (int i = 1; i <= s.SEGMENT_COUNT; ++i) {
        // Segments 1 to 6 become 1.5 times 2.0 times c, that is 3.0 times c, and 7 to 12 become
        // zero. Segment 13 keeps 1.5 because it gets neither the factor nor the change to seconds.
        // Doubling is exact in binary, so the order of the products cannot disturb the comparison.
        const double expected = i <= 6 ? 1.5 * 2.0 * c : i <= 12 ? 0.0 : 1.5;
        EXPECT_EQ(s.SEDIMENT_OXYGEN_DEMAND(i), expected) << i;
    }
}

TEST(BranchAngles, AngleSineAndCosineOfTheSlope) {
    auto m = small_model();
    m->BRANCH_SLOPE(1) = 0.0;
    // A slope of 1 is a rise equal to the run, which makes an angle of 45 degrees, where sine and
    // cosine are both the square root of one half, about 0.7071.
    m->BRANCH_SLOPE(2) = 1.0;
    convert_rates_and_angles(*m);
    // For a slope of zero the angle, sine and cosine are exact values, so they are compared
    // without tolerance.
    EXPECT_EQ(m->BRANCH_ANGLE(1), 0.0);
    EXPECT_EQ(m->BRANCH_SLOPE_SINE(1), 0.0);
    EXPECT_EQ(m->BRANCH_SLOPE_COSINE(1), 1.0);
    // Sine and cosine of a rounded angle may miss the square root by a last digit, so these
    // comparisons allow a difference of up to four units in the last place.
    EXPECT_DOUBLE_EQ(m->BRANCH_ANGLE(2), std::atan(1.0));
    EXPECT_DOUBLE_EQ(m->BRANCH_SLOPE_SINE(2), std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(m->BRANCH_SLOPE_COSINE(2), std::sqrt(0.5));
}

}  // namespace
}  // namespace kx
