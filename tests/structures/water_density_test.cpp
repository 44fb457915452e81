#include "structures/water_density.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "state/model.hpp"

namespace kx {
namespace {

double pure(double T) {
    return water_density(T, 0, 0, false, false, false);
}
double fresh(double T, double D) {
    return water_density(T, D, 0, true, false, false);
}
double salt(double T, double S) {
    return water_density(T, S, 0, false, true, false);
}

// The equation's own values, computed from its coefficients; 1e-6 kg/m^3 catches any changed or
// mistyped coefficient.
TEST(WaterDensity, CheckValuesOfTheEquation) {
    struct Case {
        double T, D, X;
        bool fresh, salt, suspended;
        double rho;
    };
    const Case cases[] = {
        {0, 0, 0, false, false, false, 999.842594},
        {4, 0, 0, false, false, false, 999.974958},
        {10, 0, 0, false, false, false, 999.702082},
        {20, 0, 0, false, false, false, 998.206319},
        {30, 0, 0, false, false, false, 995.651134},
        {20, 1000, 0, true, false, false, 998.970979},  // fresh water with dissolved solids
        {20, 0, 100, false, false, true, 998.268319},   // suspended solids
        {0, 35, 0, false, true, false, 1028.106331},    // sea water
        {10, 35, 0, false, true, false, 1026.952412},
        {20, 35, 0, false, true, false, 1024.763005},
        {25, 35, 0, false, true, false, 1023.343058},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(water_density(c.T, c.D, c.X, c.fresh, c.salt, c.suspended), c.rho, 1e-6)
            << "T " << c.T << " D " << c.D << " X " << c.X;
    }
}

// Published tables, to their printed precision of 1e-3 kg/m^3:
// - pure water: the standard mean ocean water densities of Bigg (1967), the salinity-0 column of
//   the one-atmosphere tables of the 1980 international equation of state of seawater (UNESCO
//   1981);
// - sea water: the same UNESCO 1981 one-atmosphere tables at salinity 35.
TEST(WaterDensity, AgreesWithPublishedTables) {
    const struct {
        double T, rho;
    } pure_water[] = {{0, 999.843}, {4, 999.975}, {10, 999.702}, {20, 998.206}, {30, 995.651}},
      sea_water[] = {{0, 1028.106}, {10, 1026.952}, {20, 1024.763}, {25, 1023.343}};
    for (const auto& p : pure_water) EXPECT_NEAR(pure(p.T), p.rho, 1e-3) << "pure water at " << p.T;
    for (const auto& s : sea_water) EXPECT_NEAR(salt(s.T, 35), s.rho, 1e-3) << "S = 35 at " << s.T;
}

TEST(WaterDensity, PureWaterIsDensestNearFourDegrees) {
    EXPECT_GT(pure(4), pure(3));
    EXPECT_GT(pure(4), pure(5));
    EXPECT_GT(pure(0), pure(10));
}

TEST(WaterDensity, DissolvedTermFollowsTheWaterType) {
    // With neither switch, the dissolved value has no effect; the fresh-water term is linear.
    EXPECT_EQ(water_density(20, 500, 0, false, false, false), pure(20));
    EXPECT_NEAR(fresh(20, 2000) - pure(20), 2 * (fresh(20, 1000) - pure(20)), 1e-12);
    EXPECT_GT(salt(20, 10), pure(20));
    EXPECT_EQ(salt(20, 0), pure(20));
    // The suspended-solids term is its own switch and adds to either water type.
    EXPECT_NEAR(water_density(20, 35, 100, false, true, true) - salt(20, 35), 0.062, 1e-9);
    EXPECT_EQ(water_density(20, 0, 100, false, false, false), pure(20));
}

TEST(WaterDensity, NegativeSalinityGivesNaNNotAStop) {
    EXPECT_TRUE(std::isnan(salt(10, -1)));
}

TEST(WaterDensity, CurrentWaterBodyChoosesTheDissolvedTerm) {
    Model m;
    m.WB_COUNT = 3;
    m.SEGMENT_COUNT = 3;
    m.LAYER_COUNT = 3;
    m.allocate_state();
    m.FRESH_WATER(1) = 1;  // fresh water with dissolved solids
    m.SALT_WATER(2) = 1;   // salt water
    // water body 3: dissolved solids not computed
    m.CURRENT_WB = 1;
    EXPECT_NEAR(water_density(m, 20, 1000, 0), 998.970979, 1e-6);
    m.CURRENT_WB = 2;
    EXPECT_NEAR(water_density(m, 25, 35, 0), 1023.343058, 1e-6);
    m.CURRENT_WB = 3;
    EXPECT_NEAR(water_density(m, 20, 1000, 0), 998.206319, 1e-6);
    // The suspended-solids term follows the run's switch, whatever the water body.
    EXPECT_NEAR(water_density(m, 20, 0, 100), 998.206319, 1e-6);
    m.SUSPENDED_SOLIDS_ON = true;
    EXPECT_NEAR(water_density(m, 20, 0, 100), 998.268319, 1e-6);
    m.CURRENT_WB = 1;
    EXPECT_NEAR(water_density(m, 20, 1000, 100), 998.970979 + 0.062, 1e-6);
}

}  // namespace
}  // namespace kx
