// Kinetic process rates on a three-layer column: oxygen switches, decay fluxes, the spread of
// the sediment oxygen demand, settling, zooplankton and a worked algal cell, against values
// computed by hand.
#include "kinetics/kinetic_rates.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "kinetics/kinetic_column.hpp"
#include "kinetics/sediment_epiphyton.hpp"

namespace kx {
namespace {

constexpr double PER_DAY = 1.0 / 86400.0;

class KineticRates : public testing::Test {
protected:
    test::KineticColumn col;
    Model& m = col.m();
    WaterQualityKinetics& kin = col.kinetics;

    void SetUp() override {
        m.ANOXIC_DO_LIMIT = 0.5;
        m.DLT = 60.0;
        col.fill(m.DO_INDEX, 8.0);
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                kin.OM_DECAY_TEMP_MULT(K, I) = 1.0;
                kin.SEDIMENT_TEMP_MULT(K, I) = 1.0;
                kin.NH4_DECAY_TEMP_MULT(K, I) = 1.0;
                kin.NO3_DECAY_TEMP_MULT(K, I) = 1.0;
            }
        // light must be finite for the algal pass to be defined
        m.WATER_EXTINCTION(1) = 0.5;
        for (int J = 1; J <= 2; ++J) m.ALGAL_LIGHT_SAT(J) = 75.0;
    }
    double flux(int n, int K, int I) const { return m.KINETIC_FLUX(K, I, n); }
    void set_do(int I, double k2, double k3, double k4) {
        m.DO_CONC(2, I) = k2;
        m.DO_CONC(3, I) = k3;
        m.DO_CONC(4, I) = k4;
    }
};

// Oxic and anoxic are both on at the limit itself; oxygen counts as present from 1e-10 up.
TEST_F(KineticRates, oxygen_switches_overlap_at_the_anoxic_limit) {
    set_do(2, 0.5, 0.6, 0.4);
    set_do(3, 1e-10, 0.5e-10, 0.0);
    col.fill(m.NH4_INDEX, 1.0);
    col.fill(m.NO3_INDEX, 2.0);
    m.NH4_DECAY_RATE(1) = 1e-6;
    m.NO3_DECAY_RATE(1) = 3e-6;
    kin.kinetic_rates(m);
    const struct {
        int K, I;
        double oxic, anoxic, present;
    } cases[] = {{2, 2, 1, 1, 1}, {3, 2, 1, 0, 1}, {4, 2, 0, 1, 1},
                 {2, 3, 0, 1, 1}, {3, 3, 0, 1, 0}, {4, 3, 0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.K << "," << c.I);
        EXPECT_EQ(m.OXIC_SWITCH(c.K, c.I), c.oxic);
        EXPECT_EQ(m.ANOXIC_SWITCH(c.K, c.I), c.anoxic);
        EXPECT_EQ(m.DO_PRESENT_SWITCH(c.K, c.I), c.present);
        EXPECT_DOUBLE_EQ(flux(16, c.K, c.I), c.oxic * 1e-6);    // nitrification
        EXPECT_DOUBLE_EQ(flux(29, c.K, c.I), c.anoxic * 6e-6);  // denitrification
    }
}

// Nitrification and denitrification each scale with their own temperature multiplier: a half
// and a quarter here, in an oxic column (segment 2) and an anoxic one (segment 3).
TEST_F(KineticRates, nitrogen_decay_fluxes_follow_their_temperature_multipliers) {
    set_do(2, 8.0, 8.0, 8.0);
    set_do(3, 0.1, 0.1, 0.1);
    col.fill(m.NH4_INDEX, 1.5);
    col.fill(m.NO3_INDEX, 2.0);
    m.NH4_DECAY_RATE(1) = 1e-6;
    m.NO3_DECAY_RATE(1) = 3e-6;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            kin.NH4_DECAY_TEMP_MULT(K, I) = 0.5;
            kin.NO3_DECAY_TEMP_MULT(K, I) = 0.25;
        }
    kin.kinetic_rates(m);
    for (int K = 2; K <= 4; ++K) {
        EXPECT_DOUBLE_EQ(flux(16, K, 2), 1e-6 * 0.5 * 1.5) << K;  // oxic: nitrification only
        EXPECT_EQ(flux(29, K, 2), 0.0) << K;
        EXPECT_EQ(flux(16, K, 3), 0.0) << K;                      // anoxic: denitrification only
        EXPECT_DOUBLE_EQ(flux(29, K, 3), 3e-6 * 0.25 * 2.0) << K;
    }
}

TEST_F(KineticRates, decay_fluxes_follow_rate_multiplier_and_concentration) {
    m.LDOM_DECAY_RATE(1) = 1e-6, m.RDOM_DECAY_RATE(1) = 2e-7, m.LPOM_DECAY_RATE(1) = 3e-7;
    m.RPOM_DECAY_RATE(1) = 4e-8, m.LDOM_TO_RDOM_RATE(1) = 5e-8, m.LPOM_TO_RPOM_RATE(1) = 6e-8;
    m.SEDIMENT_DECAY_RATE(1) = 7e-7;
    col.fill(m.LDOM_INDEX, 2.0), col.fill(m.RDOM_INDEX, 3.0), col.fill(m.LPOM_INDEX, 4.0), col.fill(m.RPOM_INDEX, 5.0);
    m.CBOD_DECAY_RATE(1) = 1e-6, m.CBOD_TEMP_COEFF(1) = 1.047;
    m.CBOD_DECAY_RATE(2) = 2e-6, m.CBOD_TEMP_COEFF(2) = 1.0;
    col.fill(m.BOD_FIRST_INDEX, 3.0), col.fill(m.BOD_FIRST_INDEX + 1, 4.0);
    for (int I = 2; I <= 3; ++I)
        for (int K = 2; K <= 4; ++K) {
            m.SEDIMENT(K, I) = 6.0;
            m.T2(K, I) = 25.0;
            kin.OM_DECAY_TEMP_MULT(K, I) = 0.5;
            kin.SEDIMENT_TEMP_MULT(K, I) = 0.8;
        }
    set_do(3, 0.0, 0.0, 5e-11);  // no oxygen in segment 3
    // algae and zooplankton respire where there is oxygen only
    m.ZOOPLANKTON_ON = true;
    m.ZOO_RESPIRATION_RATE = 1e-6;
    col.fill(m.ZOOPLANKTON_INDEX, 1.0);
    m.ALGAL_RESP_RATE(1) = 1e-6;
    for (int I = 2; I <= 3; ++I)
        for (int K = 2; K <= 4; ++K) {
            kin.ZOO_RISE_FACTOR(K, I) = 1.0;
            kin.ALGAL_TEMP_MULT(K, I, 1) = 1.0;
        }
    kin.kinetic_rates(m);

    const double cbod1 = 1.2581528577500064e-06;  // 1e-6 x 1.047^5 at 25 degC [s-1]
    for (int K = 2; K <= 4; ++K) {
        SCOPED_TRACE(K);
        EXPECT_DOUBLE_EQ(flux(44, K, 2), 1e-6 * 0.5 * 2.0);
        EXPECT_DOUBLE_EQ(flux(45, K, 2), 5e-8 * 0.5 * 2.0);
        EXPECT_DOUBLE_EQ(flux(46, K, 2), 2e-7 * 0.5 * 3.0);
        EXPECT_DOUBLE_EQ(flux(49, K, 2), 3e-7 * 0.5 * 4.0);
        EXPECT_DOUBLE_EQ(flux(50, K, 2), 6e-8 * 0.5 * 4.0);
        EXPECT_DOUBLE_EQ(flux(51, K, 2), 4e-8 * 0.5 * 5.0);
        EXPECT_DOUBLE_EQ(flux(74, K, 2), 7e-7 * 0.8 * 6.0);
        EXPECT_DOUBLE_EQ(m.CBOD_DECAY_TERM(K, 2, 1), cbod1);
        EXPECT_DOUBLE_EQ(m.CBOD_DECAY_TERM(K, 2, 2), 2e-6);
        EXPECT_DOUBLE_EQ(flux(57, K, 2), cbod1 * 3.0 + 2e-6 * 4.0);
        EXPECT_DOUBLE_EQ(m.ALGAL_RESP_TERM(K, 2, 1), 1e-6);
        EXPECT_DOUBLE_EQ(m.ZOO_RESP_TERM(K, 2), 1e-6);
        // without oxygen nothing decays or respires
        for (int n : {44, 45, 46, 49, 50, 51, 57, 74}) EXPECT_EQ(flux(n, K, 3), 0.0) << "flux " << n;
        EXPECT_EQ(m.CBOD_DECAY_TERM(K, 3, 1), 0.0);
        EXPECT_EQ(m.ALGAL_RESP_TERM(K, 3, 1), 0.0);
        EXPECT_EQ(m.ZOO_RESP_TERM(K, 3), 0.0);
    }
}

// Each cell takes the demand of the bottom strip by which it is wider than the layer below:
// widths 10, 8, 6 m give strips of 2, 2 and 6 m. The whole demand of the column is the demand
// over the width of the surface layer.
TEST_F(KineticRates, sediment_oxygen_demand_is_spread_over_the_bottom_strips) {
    const double D = 1e-5;  // [g m-2 s-1]
    m.SEDIMENT_OXYGEN_DEMAND(2) = D;
    m.SEDIMENT_OXYGEN_DEMAND(3) = D;
    m.SEGMENT_ONE_LAYER(3) = 1;
    m.SEGMENT_BOTTOM_LAYER(3) = 2;
    kin.SEDIMENT_TEMP_MULT(2, 3) = 0.5;
    set_do(2, 8.0, 0.0, 0.0);  // the demand is not switched by oxygen
    kin.kinetic_rates(m);
    EXPECT_DOUBLE_EQ(flux(78, 2, 2), 2.0 * D / 8.0);  // surface cell: A_s = 10 m x 0.8 m
    EXPECT_DOUBLE_EQ(flux(78, 3, 2), 2.0 * D / 8.0);
    EXPECT_DOUBLE_EQ(flux(78, 4, 2), 6.0 * D / 6.0);
    const double total = flux(78, 2, 2) * m.SURFACE_CELL_VOLUME(2) + flux(78, 3, 2) * m.CELL_AREA(3, 2) * 100.0 +
                         flux(78, 4, 2) * m.CELL_AREA(4, 2) * 100.0;  // [g s-1]
    EXPECT_NEAR(total, D * 10.0 * 100.0, 1e-15);
    // a single-layer segment puts the whole demand into its surface cell
    EXPECT_DOUBLE_EQ(flux(78, 2, 3), 10.0 * D / 8.0 * 0.5);
}

TEST_F(KineticRates, solids_and_sorbing_particles_settle_from_cell_to_cell) {
    m.SOLIDS_SETTLING(1) = 1e-5, m.SOLIDS_SETTLING(2) = 2e-5;
    m.FE_SETTLING(1) = 5e-6;
    col.fill(m.SOLIDS_FIRST_INDEX, 3.0);
    col.fill(m.FE_INDEX, 0.2);
    for (int I = 2; I <= 3; ++I) {
        m.SOLIDS_CONC(2, I, 2) = 2.0, m.SOLIDS_CONC(3, I, 2) = 4.0, m.SOLIDS_CONC(4, I, 2) = 6.0;
    }
    set_do(2, 8.0, 8.0, 0.0);  // iron settles only where oxic
    m.LAYER_THICKNESS(4, 1) = 2.0;
    // stale values above the surface and below the bottom are cleared
    for (int K : {1, 5, 6}) {
        m.KINETIC_FLUX(K, 2, 1) = 9.0, m.KINETIC_FLUX(K, 2, 2) = 9.0, m.TOTAL_SUSPENDED_SOLIDS(K, 2) = 9.0;
        m.PARTICLE_SETTLING_IN(K, 2) = 9.0, m.PARTICLE_SETTLING_OUT(K, 2) = 9.0;
    }
    kin.kinetic_rates(m);
    // out = 1e-5 x 3 + 2e-5 x c2 per unit area: 7e-5, 1.1e-4, 1.5e-4 g m-2 s-1; iron adds 1e-6
    const struct {
        int K;
        double tss, in, out, p_in, p_out;
    } cases[] = {{2, 5.0, 0.0, 7e-5 * 10.0 / 8.0, 0.0, 7.1e-5 * 10.0 / 8.0},
                 {3, 7.0, 7e-5, 1.1e-4, 7.1e-5, 1.11e-4},
                 {4, 9.0, 1.1e-4 / 2.0, 1.5e-4 / 2.0, 1.11e-4 / 2.0, 1.5e-4 / 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.K);
        EXPECT_DOUBLE_EQ(m.TOTAL_SUSPENDED_SOLIDS(c.K, 2), c.tss);
        EXPECT_DOUBLE_EQ(flux(1, c.K, 2), c.in);
        EXPECT_DOUBLE_EQ(flux(2, c.K, 2), c.out);
        EXPECT_DOUBLE_EQ(m.PARTICLE_SETTLING_IN(c.K, 2), c.p_in);
        EXPECT_DOUBLE_EQ(m.PARTICLE_SETTLING_OUT(c.K, 2), c.p_out);
    }
    for (int K : {1, 5, 6}) {
        EXPECT_EQ(flux(1, K, 2), 0.0);
        EXPECT_EQ(flux(2, K, 2), 0.0);
        EXPECT_EQ(m.TOTAL_SUSPENDED_SOLIDS(K, 2), 0.0);
        EXPECT_EQ(m.PARTICLE_SETTLING_IN(K, 2), 0.0);
        EXPECT_EQ(m.PARTICLE_SETTLING_OUT(K, 2), 0.0);
    }
}

// Without solids groups, with one and with two, the suspended solids and their settling are
// summed from 0 in every active cell, whatever the cells held before; iron settles alone.
TEST(SolidsSettlingGroups, EveryGroupCountSumsFromZero) {
    for (const int groups : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << groups << " solids groups");
        test::KineticColumn col(0, test::KineticColumn::Widths::NARROWING, 2, groups);
        Model& m = col.m();
        col.fill(m.DO_INDEX, 8.0);
        m.WATER_EXTINCTION(1) = 0.5;
        for (int J = 1; J <= 2; ++J) m.ALGAL_LIGHT_SAT(J) = 75.0;
        m.FE_SETTLING(1) = 5e-6;
        col.fill(m.FE_INDEX, 0.2);
        double tss = 0.0, out = 0.0;  // [g m-3], [g m-2 s-1]
        for (int G = 1; G <= groups; ++G) {
            m.SOLIDS_SETTLING(G) = 1e-5 * G;
            col.fill(m.SOLIDS_FIRST_INDEX + G - 1, 1.0 + G);
            tss += 1.0 + G;
            out += 1e-5 * G * (1.0 + G);
        }
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            m.TOTAL_SUSPENDED_SOLIDS(K, 2) = 9.0;
            m.KINETIC_FLUX(K, 2, 2) = 9.0;
            m.PARTICLE_SETTLING_OUT(K, 2) = 9.0;
        }
        col.kinetics.kinetic_rates(m);
        const double particles = 5e-6 * 0.2 + out;  // [g m-2 s-1]
        for (int K = 2; K <= 4; ++K) {
            SCOPED_TRACE(K);
            EXPECT_DOUBLE_EQ(m.TOTAL_SUSPENDED_SOLIDS(K, 2), tss);
            if (K > 2) {
                EXPECT_DOUBLE_EQ(m.KINETIC_FLUX(K, 2, 2), out / m.LAYER_THICKNESS(K, 1));
                EXPECT_DOUBLE_EQ(m.PARTICLE_SETTLING_OUT(K, 2), particles / m.LAYER_THICKNESS(K, 1));
            }
        }
    }
}

// When the surface moves down a layer, the cell it left holds no settling any more and the new
// surface cell receives none from above; when it moves back, the cell is computed again.
TEST_F(KineticRates, settling_follows_the_surface_when_it_moves) {
    m.SOLIDS_SETTLING(1) = 1e-5;
    m.FE_SETTLING(1) = 5e-6;
    col.fill(m.SOLIDS_FIRST_INDEX, 3.0);
    col.fill(m.FE_INDEX, 0.2);
    kin.kinetic_rates(m);
    const double out_top = flux(2, 2, 2), in_3 = m.PARTICLE_SETTLING_IN(3, 2);
    ASSERT_GT(out_top, 0.0);
    ASSERT_GT(in_3, 0.0);
    m.CURRENT_SURFACE_LAYER = 3;
    kin.kinetic_rates(m);
    EXPECT_EQ(flux(1, 3, 2), 0.0);
    EXPECT_EQ(m.PARTICLE_SETTLING_IN(3, 2), 0.0);
    EXPECT_GT(flux(2, 3, 2), 0.0);
    for (int K : {1, 2}) {
        SCOPED_TRACE(K);
        EXPECT_EQ(flux(1, K, 2), 0.0);
        EXPECT_EQ(flux(2, K, 2), 0.0);
        EXPECT_EQ(m.TOTAL_SUSPENDED_SOLIDS(K, 2), 0.0);
        EXPECT_EQ(m.PARTICLE_SETTLING_IN(K, 2), 0.0);
        EXPECT_EQ(m.PARTICLE_SETTLING_OUT(K, 2), 0.0);
    }
    m.CURRENT_SURFACE_LAYER = 2;
    kin.kinetic_rates(m);
    EXPECT_EQ(flux(2, 2, 2), out_top);
    EXPECT_EQ(m.PARTICLE_SETTLING_IN(3, 2), in_3);
}

// Sinking: the surface cell loses through its width per surface area, deeper cells exchange
// with the cell above. Rising: the surface cell only gains from below; the bottom cell gains
// nothing from the zero-width layer under it.
TEST_F(KineticRates, net_settling_sinks_and_rises) {
    const int JC = m.ZOOPLANKTON_INDEX;
    const double c[7] = {0.0, 0.0, 2.0, 4.0, 6.0, 8.0, 0.0};
    for (int K = 1; K <= 6; ++K) m.CONSTITUENT_CONC(K, 2, JC) = c[K];
    const View<double, 2>& Z = m.ZOOPLANKTON_CONC;
    const int KT = 2, KTI = 2;
    const double w = 1e-5;
    EXPECT_DOUBLE_EQ(net_settling_or_rising(m, Z, w, 2, 2, KT, KTI, 1), -w * 2.0 * 10.0 / 8.0);
    EXPECT_DOUBLE_EQ(net_settling_or_rising(m, Z, w, 3, 2, KT, KTI, 1), w * (2.0 - 4.0));
    EXPECT_DOUBLE_EQ(net_settling_or_rising(m, Z, w, 4, 2, KT, KTI, 1), w * (4.0 - 6.0));
    EXPECT_DOUBLE_EQ(net_settling_or_rising(m, Z, -w, 2, 2, KT, KTI, 1), w * 4.0 * 8.0 * 100.0 / 800.0);
    EXPECT_DOUBLE_EQ(net_settling_or_rising(m, Z, -w, 3, 2, KT, KTI, 1), w * (6.0 * 6.0 / 8.0 - 4.0));
    EXPECT_DOUBLE_EQ(net_settling_or_rising(m, Z, -w, 4, 2, KT, KTI, 1), -w * 6.0);
    // A 2 m layer: what crosses its faces spreads over twice the depth.
    m.LAYER_THICKNESS(3, 1) = 2.0;
    EXPECT_DOUBLE_EQ(net_settling_or_rising(m, Z, w, 3, 2, KT, KTI, 1), w * (2.0 - 4.0) / 2.0);
    EXPECT_DOUBLE_EQ(net_settling_or_rising(m, Z, -w, 3, 2, KT, KTI, 1), w * (6.0 * 6.0 / 8.0 - 4.0) / 2.0);
}

class ZooplanktonRates : public KineticRates {
protected:
    void SetUp() override {
        KineticRates::SetUp();
        m.ZOOPLANKTON_ON = true;
        m.ZOO_POM_PREFERENCE = 0.5;
        m.ZOO_ALGAL_PREFERENCE(1) = 1.0, m.ZOO_ALGAL_PREFERENCE(2) = 0.5;
        m.ZOO_MIN_CONC = 0.01;
        m.ZOO_RESPIRATION_RATE = 1e-6;
        m.ZOO_MAX_GRAZING_RATE = 1.2 * PER_DAY;
        m.ZOO_FOOD_THRESHOLD = 0.1;
        m.ZOO_GRAZING_HALF_SAT = 1.5;
        m.ZOO_MORTALITY_RATE = 2e-6;
        m.ZOO_SETTLING_VELOCITY = 1e-5;
        col.fill(m.ZOOPLANKTON_INDEX, 0.5);
        // food 0.5 x 1 + 1 x 2 + 0.5 x 1 = 3 g m-3 in segment 2, none in segment 3
        for (int K = 1; K <= 6; ++K) {
            m.LPOM_CONC(K, 2) = 1.0;
            m.ALGAE_CONC(K, 2, 1) = 2.0;
            m.ALGAE_CONC(K, 2, 2) = 1.0;
        }
        for (int I = 2; I <= 3; ++I)
            for (int K = 2; K <= 4; ++K) {
                kin.ZOO_RISE_FACTOR(K, I) = 0.9;
                kin.ZOO_TEMP_MULT(K, I) = 0.8;
                kin.ZOO_FALL_FACTOR(K, I) = 0.9;
                for (int J = 1; J <= 2; ++J) m.ALGAL_SETTLING_OUT(K, I, J) = 99.0;  // stale grazing loss
            }
    }
};

TEST_F(ZooplanktonRates, graze_respire_die_and_settle) {
    set_do(2, 8.0, 1.5, 8.0);   // layer 3 of segment 2 lacks oxygen for grazing
    kin.ZOO_FALL_FACTOR(4, 2) = 0.995;  // mortality floor
    m.ZOOPLANKTON_CONC(3, 3) = 0.005;   // below the minimum: no respiration, no mortality
    kin.kinetic_rates(m);

    const double G = 7.1604938271604925e-06;  // 2.9 x 1.2/86400 x 0.8 / (3 + 1.5) [s-1]
    EXPECT_DOUBLE_EQ(kin.ZOO_FOOD(2, 2), 3.0);
    EXPECT_DOUBLE_EQ(m.ZOO_GRAZING_TERM(2, 2), G);
    EXPECT_DOUBLE_EQ(m.ALGAL_SETTLING_OUT(2, 2, 1), 2.386831275720164e-06);  // G x 0.5 x 1 x 2 / 3
    EXPECT_DOUBLE_EQ(m.ALGAL_SETTLING_OUT(2, 2, 2), 5.96707818930041e-07);   // G x 0.5 x 0.5 x 1 / 3
    EXPECT_DOUBLE_EQ(m.ZOO_RESP_TERM(2, 2), 0.9e-6);
    EXPECT_NEAR(m.ZOO_MORTALITY_TERM(2, 2), 0.1 * 2e-6, 1e-20);
    EXPECT_DOUBLE_EQ(m.ZOO_SETTLING_TERM(2, 2), -1e-5 * 0.5 * 10.0 / 8.0);
    EXPECT_DOUBLE_EQ(m.ZOO_SETTLING_TERM(3, 2), 0.0);

    // DO below 2: no grazing, mortality doubled, respiration not
    EXPECT_EQ(m.ZOO_GRAZING_TERM(3, 2), 0.0);
    EXPECT_EQ(m.ALGAL_SETTLING_OUT(3, 2, 1), 0.0);
    EXPECT_EQ(m.ALGAL_SETTLING_OUT(3, 2, 2), 0.0);
    EXPECT_NEAR(m.ZOO_MORTALITY_TERM(3, 2), 2.0 * 0.1 * 2e-6, 1e-20);
    EXPECT_DOUBLE_EQ(m.ZOO_RESP_TERM(3, 2), 0.9e-6);

    // a fall factor near 1 still leaves 0.02 of the mortality rate
    EXPECT_DOUBLE_EQ(m.ZOO_MORTALITY_TERM(4, 2), 0.02 * 2e-6);

    // no food, enough oxygen: no grazing and the mortality is not doubled
    EXPECT_EQ(kin.ZOO_FOOD(2, 3), 0.0);
    EXPECT_EQ(m.ZOO_GRAZING_TERM(2, 3), 0.0);
    EXPECT_EQ(m.ALGAL_SETTLING_OUT(2, 3, 1), 0.0);
    EXPECT_NEAR(m.ZOO_MORTALITY_TERM(2, 3), 0.1 * 2e-6, 1e-20);

    // too few zooplankton
    EXPECT_EQ(m.ZOO_RESP_TERM(3, 3), 0.0);
    EXPECT_EQ(m.ZOO_MORTALITY_TERM(3, 3), 0.0);
}

TEST_F(ZooplanktonRates, stay_as_they_were_while_zooplankton_are_off) {
    m.ZOOPLANKTON_ON = false;
    kin.ZOO_FOOD(2, 2) = 0.25;
    m.ZOO_GRAZING_TERM(2, 2) = 0.5;
    m.ZOO_MORTALITY_TERM(2, 2) = 0.75;
    kin.kinetic_rates(m);
    EXPECT_EQ(kin.ZOO_FOOD(2, 2), 0.25);
    EXPECT_EQ(m.ZOO_GRAZING_TERM(2, 2), 0.5);
    EXPECT_EQ(m.ZOO_MORTALITY_TERM(2, 2), 0.75);
    EXPECT_EQ(m.ALGAL_SETTLING_OUT(2, 2, 1), 99.0);
}

// A worked cell: light, nutrient limits, growth = maximum rate x temperature multiplier x the
// smallest limit, and the losses, for the surface cell and the cell below it.
class AlgalRates : public KineticRates {
protected:
    void SetUp() override {
        KineticRates::SetUp();
        m.SRON(1) = 200.0;
        m.SHADE(2) = 0.9;
        m.SURFACE_ABSORPTION(1) = 0.4;  // L0 = 0.6 x 200 x 0.9 / 75 = 1.44
        m.WATER_EXTINCTION(1) = 0.5, m.INORGANIC_EXTINCTION(1) = 0.1, m.ORGANIC_EXTINCTION(1) = 0.08;
        m.ALGAL_EXTINCTION(1) = 0.2, m.ALGAL_EXTINCTION(2) = 0.1;
        col.fill(m.SOLIDS_FIRST_INDEX, 3.0), col.fill(m.SOLIDS_FIRST_INDEX + 1, 2.0);
        col.fill(m.LPOM_INDEX, 1.0), col.fill(m.RPOM_INDEX, 2.0), col.fill(m.ZOOPLANKTON_INDEX, 0.5);
        col.fill(m.ALGAE_FIRST_INDEX, 2.0), col.fill(m.ALGAE_FIRST_INDEX + 1, 1.0);
        // extinction 0.5 + 0.1 x 5 + 0.08 x 3.5 + (0.2 x 2 + 0.1 x 1) = 1.78 m-1
        col.fill(m.PO4_INDEX, 0.05), col.fill(m.FE_INDEX, 0.2), m.PO4_PARTITION_COEFF(1) = 0.1;
        col.fill(m.NH4_INDEX, 0.1), col.fill(m.NO3_INDEX, 0.2), col.fill(m.DSI_INDEX, 1.0);
        m.ALGAL_P_HALF_SAT(1) = 0.003, m.ALGAL_N_HALF_SAT(1) = 0.014, m.ALGAL_SI_HALF_SAT(1) = 0.2;
        for (int J = 1; J <= 2; ++J) {
            m.ALGAL_GROWTH_RATE(J) = 2.0 * PER_DAY;
            m.ALGAL_RESP_RATE(J) = 0.1 * PER_DAY;
            m.ALGAL_MORTALITY_RATE(J) = 0.05 * PER_DAY;
            m.ALGAL_EXCRETION_RATE(J) = 0.04 * PER_DAY;
            m.ALGAL_P_FRACTION(J) = 0.005;
            m.ALGAL_N_FRACTION(J) = 0.08;
            for (int I = 2; I <= 3; ++I)
                for (int K = 2; K <= 4; ++K) {
                    kin.ALGAL_RISE_FACTOR(K, I, J) = 0.96;
                    kin.ALGAL_FALL_FACTOR(K, I, J) = 0.9375;
                    kin.ALGAL_TEMP_MULT(K, I, J) = 0.9;
                }
        }
    }
};

TEST_F(AlgalRates, worked_cell_of_light_nutrients_and_growth) {
    kin.kinetic_rates(m);
    // light: L1 = 1.44 exp(-1.78 x 0.8), f = 2.718282 (exp(-L1) - exp(-1.44)) / (1.78 x 0.8);
    // below: L2 = L1 exp(-1.78 x 1), f = 2.718282 (exp(-L2) - exp(-L1)) / 1.78
    const double fL2 = 0.8973856501262322, fL3 = 0.3606769788305245;
    EXPECT_NEAR(m.ALGAL_LIGHT_LIMIT(2, 2, 1), fL2, 1e-14);
    EXPECT_NEAR(m.ALGAL_LIGHT_LIMIT(3, 2, 1), fL3, 1e-14);
    // dissolved phosphate 0.05 / (0.1 x (0.2 + 5) + 1) = 0.0328947
    EXPECT_NEAR(m.ALGAL_PHOSPHORUS_LIMIT(2, 2, 1), 0.9164222873900293, 1e-14);  // Pd / (0.003 + Pd)
    EXPECT_NEAR(m.ALGAL_NITROGEN_LIMIT(2, 2, 1), 0.3 / 0.314, 1e-14);
    EXPECT_NEAR(m.ALGAL_SILICA_LIMIT(2, 2, 1), 1.0 / 1.2, 1e-14);
    // silica limits the surface cell, light the cell below
    EXPECT_NEAR(m.ALGAL_GROWTH_TERM(2, 2, 1), 0.9 * 2.0 * PER_DAY / 1.2, 1e-18);
    EXPECT_NEAR(m.ALGAL_GROWTH_TERM(3, 2, 1), 0.9 * 2.0 * PER_DAY * fL3, 1e-18);
    EXPECT_NEAR(m.ALGAL_RESP_TERM(2, 2, 1), 0.9 * 0.1 * PER_DAY, 1e-20);
    EXPECT_NEAR(m.ALGAL_MORTALITY_TERM(2, 2, 1), 1.0225 * 0.05 * PER_DAY, 1e-20);  // (rise - fall + 1) x rate
    EXPECT_NEAR(m.ALGAL_EXCRETION_TERM(2, 2, 1), 4.2755979114069926e-08, 1e-20);  // (1 - fL) x rate x multiplier
    // segment 3 has no shade: same column, more light
    EXPECT_GT(m.ALGAL_LIGHT_LIMIT(2, 3, 1), 0.0);
    EXPECT_NE(m.ALGAL_LIGHT_LIMIT(2, 3, 1), fL2);
    EXPECT_EQ(m.CURRENT_SEGMENT, 4);
}

TEST_F(AlgalRates, zero_half_saturation_leaves_the_limit_at_one_but_the_nutrient_cap_holds) {
    m.ALGAL_P_FRACTION(2) = 1000.0;  // P of one step feeds Pd / (DLT x 1000 x A) only
    kin.kinetic_rates(m);
    EXPECT_EQ(m.ALGAL_PHOSPHORUS_LIMIT(2, 2, 2), 1.0);
    EXPECT_EQ(m.ALGAL_NITROGEN_LIMIT(2, 2, 2), 1.0);
    EXPECT_EQ(m.ALGAL_SILICA_LIMIT(2, 2, 2), 1.0);
    const double cap = 0.05 / 1.52 / (60.0 * 1000.0 * 1.0);  // [s-1]
    EXPECT_NEAR(m.ALGAL_GROWTH_TERM(2, 2, 2), cap, 1e-20);
    EXPECT_LT(m.ALGAL_GROWTH_TERM(2, 2, 2), 0.9 * 2.0 * PER_DAY * m.ALGAL_LIGHT_LIMIT(2, 2, 2));
    // excretion never exceeds growth
    m.ALGAL_P_FRACTION(2) = 1e7;
    kin.kinetic_rates(m);
    EXPECT_EQ(m.ALGAL_EXCRETION_TERM(2, 2, 2), m.ALGAL_GROWTH_TERM(2, 2, 2));
}

// One half-saturation zero and the other not: the zero one's limit is 1 even where its nutrient
// is gone (no 0 / 0), the other takes its formula.
TEST_F(AlgalRates, a_zero_half_saturation_beside_a_nonzero_one_still_gives_a_limit_of_one) {
    col.fill(m.NH4_INDEX, 0.0), col.fill(m.NO3_INDEX, 0.0), col.fill(m.PO4_INDEX, 0.0);
    struct Case {
        double p_half_sat, n_half_sat;
    };
    for (const Case t : {Case{0.003, 0.0}, Case{0.0, 0.014}}) {
        SCOPED_TRACE(t.p_half_sat);
        m.ALGAL_P_HALF_SAT(2) = t.p_half_sat, m.ALGAL_N_HALF_SAT(2) = t.n_half_sat;
        kin.kinetic_rates(m);
        for (int K = 2; K <= 4; ++K) {
            // the nutrient with a half-saturation is gone: its limit is 0 / (K + 0) = 0
            EXPECT_EQ(m.ALGAL_PHOSPHORUS_LIMIT(K, 2, 2), t.p_half_sat != 0.0 ? 0.0 : 1.0) << K;
            EXPECT_EQ(m.ALGAL_NITROGEN_LIMIT(K, 2, 2), t.n_half_sat != 0.0 ? 0.0 : 1.0) << K;
            EXPECT_EQ(m.ALGAL_GROWTH_TERM(K, 2, 2), 0.0) << K;
        }
    }
}

TEST_F(AlgalRates, extinction_from_file_ignores_solids_and_algae) {
    m.EXTINCTION_FROM_FILE(1) = 1;
    kin.kinetic_rates(m);
    // extinction 0.5 + 0.08 x 3.5 = 0.78 m-1
    EXPECT_NEAR(m.ALGAL_LIGHT_LIMIT(2, 2, 1), 0.9817584946163344, 1e-14);
}

// Clear water: with no extinction at all the light is the same over every layer and the limit
// is the formula's as the extinction goes to 0, e x L x exp(-L) with L = 1.44 at the surface.
TEST_F(AlgalRates, clear_water_takes_the_limit_of_the_light_formula) {
    m.EXTINCTION_FROM_FILE(1) = 1;
    m.WATER_EXTINCTION(1) = 0.0;
    m.ORGANIC_EXTINCTION(1) = 0.0;
    kin.kinetic_rates(m);
    const double limit = 2.718282 * 1.44 * std::exp(-1.44);
    EXPECT_NEAR(m.ALGAL_LIGHT_LIMIT(2, 2, 1), limit, 1e-14);
    EXPECT_NEAR(m.ALGAL_LIGHT_LIMIT(3, 2, 1), limit, 1e-14);
    // the same as a vanishing extinction gives
    EXPECT_NEAR(layer_light_limit(1.44, 1.44 * std::exp(-1e-6), 1e-6, 1.0), limit, 1e-6);
}

// In the dark the light is 0 at every depth: the limit of every cell is the formula's with no
// light at its top and bottom, bit for bit, and nothing grows; the light comes back with the sun.
TEST_F(AlgalRates, dark_column_has_no_light_and_no_growth_until_the_sun_returns) {
    m.SRON(1) = 0.0;
    kin.kinetic_rates(m);
    for (int I = 2; I <= 3; ++I)
        for (int K = 2; K <= 4; ++K) {
            const double dz = K == 2 ? m.SURFACE_THICKNESS_OLD(I) : m.LAYER_THICKNESS(K, 1);
            EXPECT_EQ(m.ALGAL_LIGHT_LIMIT(K, I, 1), layer_light_limit(0.0, 0.0, 1.78, dz)) << K << " " << I;
            EXPECT_EQ(m.ALGAL_GROWTH_TERM(K, I, 1), 0.0) << K << " " << I;
            EXPECT_EQ(m.ALGAL_EXCRETION_TERM(K, I, 1), 0.0) << K << " " << I;
        }
    m.SRON(1) = 200.0;
    kin.kinetic_rates(m);
    EXPECT_NEAR(m.ALGAL_LIGHT_LIMIT(2, 2, 1), 0.8973856501262322, 1e-14);
    EXPECT_NEAR(m.ALGAL_LIGHT_LIMIT(3, 2, 1), 0.3606769788305245, 1e-14);
}

TEST_F(AlgalRates, algae_settle_by_the_net_settling_rule) {
    m.ALGAL_SETTLING(1) = 1e-5;
    m.ALGAL_SETTLING(2) = -1e-5;
    m.ALGAE_CONC(3, 2, 1) = 4.0;
    m.ALGAE_CONC(3, 2, 2) = 3.0;
    kin.kinetic_rates(m);
    EXPECT_DOUBLE_EQ(m.ALGAL_SETTLING_IN(2, 2, 1), -1e-5 * 2.0 * 10.0 / 8.0);
    EXPECT_DOUBLE_EQ(m.ALGAL_SETTLING_IN(3, 2, 1), 1e-5 * (2.0 - 4.0));
    // rising algae gain from the cell below at the surface and lose nothing there
    EXPECT_DOUBLE_EQ(m.ALGAL_SETTLING_IN(2, 2, 2), 1e-5 * 3.0 * 8.0 * 100.0 / 800.0);
}

}  // namespace
}  // namespace kx
