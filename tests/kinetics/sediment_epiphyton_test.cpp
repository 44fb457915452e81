// The organic sediment and the epiphyton biomass over one step on worked columns: settling into
// the sediment through the exposed bottom, movement down the bank, decay, and epiphyton growth
// limited by light, nutrients and crowding; neither state goes negative.
#include "kinetics/sediment_epiphyton.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kinetics/segment_kinetics_fixture.hpp"

namespace kx {
namespace {

// Segment 2: surface layer 2, layers 1 m thick, widths 10, 8 and 6 m in layers 2 to 4 (0 below);
// surface area 10 m2; one algal, epiphyton and BOD group; steps of 100 s.
class KineticColumn : public test::SegmentKinetics {
protected:
    void SetUp() override {
        SegmentKinetics::SetUp();
        Model& s = *m;
        s.DLT = 100.0;
        s.SEGMENT_BOTTOM_LAYER(2) = 4;
        const double widths[] = {0, 0, 10, 8, 6, 0, 0};
        for (int K = 1; K <= 6; ++K) {
            s.LAYER_THICKNESS(K, 1) = 1.0;
            s.CELL_WIDTH(K, 2) = widths[K];
            s.CELL_AREA(K, 2) = widths[K];
        }
        s.SURFACE_CELL_AREA_OLD(2) = 10.0;
        s.SURFACE_THICKNESS_OLD(2) = 1.0;
        s.DEPTH_TO_LAYER_BOTTOM(2, 2) = 1.0;
    }
};

class SedimentColumn : public KineticColumn {
protected:
    void SetUp() override {
        KineticColumn::SetUp();
        Model& s = *m;
        s.POM_SETTLING(1) = 1e-5;
        s.SEDIMENT_DECAY_RATE(1) = 1e-6;
        s.LPOM_DECAY_RATE(1) = 2e-6;
        s.RPOM_DECAY_RATE(1) = 1e-6;
        s.ALGAL_SETTLING(1) = 2e-5;
        s.ZOO_SETTLING_VELOCITY = -1e-5;  // rising zooplankton put nothing into the sediment
        s.EPI_POM_FRACTION(1) = 0.5;
        const double start[] = {0, 0, 10, 20, 30};
        for (int K = 2; K <= 4; ++K) {
            s.ALGAE_CONC(K, 2, 1) = 1.0;
            s.ZOOPLANKTON_CONC(K, 2) = 1.0;
            s.LPOM_CONC(K, 2) = 1.0;
            s.RPOM_CONC(K, 2) = 2.0;
            s.EPI_MORTALITY_TERM(K, 2, 1) = 1e-6;
            s.EPI_CONCENTRATION(K, 2, 1) = 2.0;
            s.KINETIC_FLUX(K, 2, 74) = 1e-5;
            s.SEDIMENT(K, 2) = start[K];
        }
    }
    double flux(int K, int n) const { return m->KINETIC_FLUX(K, 2, n); }
};

TEST_F(SedimentColumn, grows_by_settling_moves_down_the_bank_and_decays) {
    kin.sediment_kinetics(*m);
    // Exposed bottom: (10 - 8) / 10 at the surface, (8 - 6) / 8 in between, 1 / 1 m at the bottom.
    EXPECT_NEAR(flux(2, 75), 4e-6, 1e-18);
    EXPECT_NEAR(flux(3, 75), 5e-6, 1e-18);
    EXPECT_NEAR(flux(4, 75), 2e-5, 1e-18);
    EXPECT_EQ(flux(3, 79), 0.0);
    EXPECT_NEAR(flux(3, 53), 1e-6, 1e-18);
    // POM: G x 1e-5 x (1e-6 x 2 + 2e-6 x 1) / 1e-6
    EXPECT_NEAR(flux(2, 76), 8e-6, 1e-18);
    EXPECT_NEAR(flux(4, 76), 4e-5, 1e-18);
    // Down the bank: D(2) = 1e-5 x 10 x 8 / 10 = 8e-5, D(3) = 1e-5 x 20 x 6 / 8 = 1.5e-4; the
    // cell below gains each over its own area: 8e-5 x 10 / 8 = 1e-4 and 1.5e-4 x 8 / 6 = 2e-4.
    EXPECT_NEAR(flux(2, 77), -8e-5, 1e-18);
    EXPECT_NEAR(flux(3, 77), -5e-5, 1e-18);
    EXPECT_NEAR(flux(4, 77), 2e-4, 1e-18);
    // No sediment is lost or made by the movement: the fluxes over the cell areas sum to 0.
    EXPECT_NEAR(10.0 * flux(2, 77) + 8.0 * flux(3, 77) + 6.0 * flux(4, 77), 0.0, 1e-18);
    EXPECT_NEAR(m->SEDIMENT(2, 2), 10.0 - 100.0 * 7.7e-5, 1e-12);
    EXPECT_NEAR(m->SEDIMENT(3, 2), 20.0 - 100.0 * 4.4e-5, 1e-12);
    EXPECT_NEAR(m->SEDIMENT(4, 2), 30.0 + 100.0 * 2.51e-4, 1e-12);
    EXPECT_EQ(m->CURRENT_SEGMENT, 3);
}

TEST_F(SedimentColumn, one_layer_segment_settles_over_its_whole_width) {
    m->SEGMENT_BOTTOM_LAYER(2) = 2;
    m->SEGMENT_ONE_LAYER(2) = 1;
    kin.sediment_kinetics(*m);
    EXPECT_NEAR(flux(2, 75), 2e-5, 1e-18);  // 10 m / 10 m2
    EXPECT_EQ(flux(2, 77), 0.0);
    EXPECT_NEAR(m->SEDIMENT(2, 2), 10.0 + 100.0 * (1e-6 + 2e-5 + 4e-5 - 1e-5), 1e-12);
}

TEST_F(SedimentColumn, never_goes_negative) {
    m->KINETIC_FLUX(2, 2, 74) = 1.0;                                     // decay far above the store
    m->KINETIC_FLUX(3, 2, 74) = std::numeric_limits<double>::quiet_NaN();  // undefined decay
    kin.sediment_kinetics(*m);
    EXPECT_EQ(m->SEDIMENT(2, 2), 0.0);
    EXPECT_EQ(m->SEDIMENT(3, 2), 0.0);
}

// The same column with two layers (2 and 3) for the epiphyton: net light 100 W/m2 over a
// saturating light of 100 W/m2, extinction 0.7 per m in the surface layer and 0.5 below.
class EpiphytonColumn : public KineticColumn {
protected:
    void SetUp() override {
        KineticColumn::SetUp();
        Model& s = *m;
        s.SEGMENT_BOTTOM_LAYER(2) = 3;
        s.CELL_WIDTH(4, 2) = 0.0;
        s.SURFACE_ABSORPTION(1) = 0.5;
        s.SRON(1) = 200.0;
        s.SHADE(2) = 1.0;
        s.WATER_EXTINCTION(1) = 0.5;
        s.INORGANIC_EXTINCTION(1) = 0.1;
        s.SOLIDS_CONC(2, 2, 1) = 2.0;
        s.EPI_LIGHT_SAT(1) = 100.0;
        s.EPI_P_HALF_SAT(1) = 0.01;
        s.EPI_N_HALF_SAT(1) = 0.0;  // no nitrogen limitation
        s.EPI_SI_HALF_SAT(1) = 0.0;
        s.EPI_BIOMASS_HALF_SAT(1) = 5.0;
        s.EPI_N_FRACTION(1) = 0.08;
        s.EPI_P_FRACTION(1) = 0.005;
        s.EPI_GROWTH_RATE(1) = 1e-5;
        s.EPI_RESP_RATE(1) = 1e-6;
        s.EPI_MORTALITY_RATE(1) = 1e-7;
        s.EPI_EXCRETION_RATE(1) = 2e-7;
        s.EPI_LOSS_RATE(1) = 1e-6;
        for (int K = 2; K <= 3; ++K) {
            s.PO4_CONC(K, 2) = 0.1;
            s.NH4_CONC(K, 2) = 0.2;
            s.NO3_CONC(K, 2) = 0.3;
            s.DO_PRESENT_SWITCH(K, 2) = 1.0;
            s.EPI_CONCENTRATION(K, 2, 1) = 2.0;
            kin.EPI_TEMP_MULT(K, 2, 1) = 0.8;
            kin.EPI_RISE_FACTOR(K, 2, 1) = 0.9;
            kin.EPI_FALL_FACTOR(K, 2, 1) = 0.7;
        }
        s.NH4_CONC(3, 2) = 1e-5;  // nearly no nitrogen in the lower layer
        s.NO3_CONC(3, 2) = 0.0;
    }
};

TEST_F(EpiphytonColumn, biomass_of_a_worked_column) {
    kin.epiphyton_kinetics(*m, 1);
    // Surface: light 1 at the top, exp(-0.7) at 1 m; perimeter 10 - 8 + 2 x 1 = 4 m over
    // 10 m2 gives 5 g/m2, half the crowding half-saturation.
    EXPECT_NEAR(m->EPIPHYTON_LIGHT_LIMIT(2, 2, 1), 0.934801167693724, 1e-12);
    EXPECT_NEAR(m->EPIPHYTON_PHOSPHORUS_LIM(2, 2, 1), 0.1 / 0.11, 1e-14);
    EXPECT_EQ(m->EPIPHYTON_NITROGEN_LIMIT(2, 2, 1), 1.0);
    EXPECT_EQ(m->EPIPHYTON_SILICA_LIMIT(2, 2, 1), 1.0);
    EXPECT_NEAR(m->EPI_BIOMASS(2, 2, 1), 5.0, 1e-14);
    EXPECT_NEAR(m->EPI_GROWTH_TERM(2, 2, 1), 1e-5 * 0.8 * (0.1 / 0.11) * 0.5, 1e-18);
    EXPECT_NEAR(m->EPI_RESP_TERM(2, 2, 1), 8e-7, 1e-20);
    EXPECT_NEAR(m->EPI_MORTALITY_TERM(2, 2, 1), 1.2e-7, 1e-20);
    EXPECT_NEAR(m->EPI_EXCRETION_TERM(2, 2, 1), 1.04318131690041e-08, 1e-20);
    EXPECT_NEAR(m->EPI_CONCENTRATION(2, 2, 1), 2.00034118636464, 1e-12);
    // Below: light from exp(-0.7) down by exp(-0.5); perimeter 8 - 0 + 2 = 10 m over 8 m2
    EXPECT_NEAR(m->EPIPHYTON_LIGHT_LIMIT(3, 2, 1), 0.713977083626586, 1e-12);
    EXPECT_NEAR(m->EPI_BIOMASS(3, 2, 1), 1.6, 1e-14);
    // Growth capped so that one step takes exactly the 1e-5 g/m3 of nitrogen present
    EXPECT_NEAR(m->EPI_GROWTH_TERM(3, 2, 1), 6.25e-7, 1e-20);
    EXPECT_NEAR(100.0 * 0.08 * 2.0 * m->EPI_GROWTH_TERM(3, 2, 1), 1e-5, 1e-18);
    EXPECT_NEAR(m->EPI_CONCENTRATION(3, 2, 1), 1.99973184726668, 1e-12);
    EXPECT_EQ(m->CURRENT_SEGMENT, 3);
}

// Algae and organic matter in the water shade the epiphyton exactly as much as the same
// extinction of the water itself: the column with algae (extinction 0.02 per g/m3 at 5 and
// 10 g/m3) and organic matter gives the results of the clear column whose water extinction is
// raised by what they add in each layer.
TEST_F(EpiphytonColumn, algae_and_organic_matter_shade_like_the_same_water_extinction) {
    Model& s = *m;
    s.ALGAL_EXTINCTION(1) = 0.02;
    s.ORGANIC_EXTINCTION(1) = 0.03;
    const double algae[] = {0, 0, 5.0, 10.0};
    const double pom[] = {0, 0, 2.0, 4.0};
    for (int K = 2; K <= 3; ++K) {
        s.ALGAE_CONC(K, 2, 1) = algae[K];
        s.LPOM_CONC(K, 2) = pom[K];
    }
    kin.epiphyton_kinetics(s, 1);
    const double limit2 = s.EPIPHYTON_LIGHT_LIMIT(2, 2, 1), limit3 = s.EPIPHYTON_LIGHT_LIMIT(3, 2, 1);
    const double conc2 = s.EPI_CONCENTRATION(2, 2, 1), conc3 = s.EPI_CONCENTRATION(3, 2, 1);

    // The same extinction without algae or organic matter, one layer at a time: layer 2 adds
    // 0.02 x 5 + 0.03 x 2 = 0.16 per m, moved into the water's extinction; layer 3 adds
    // 0.02 x 10 + 0.03 x 4 = 0.32 per m, moved into its solids under the light that left the
    // first column's surface layer.
    for (int K = 2; K <= 3; ++K) {
        SCOPED_TRACE(testing::Message() << "layer " << K);
        SetUp();
        Model& c = *m;
        c.WATER_EXTINCTION(1) = 0.5 + 0.02 * algae[K] + 0.03 * pom[K];
        if (K == 3) {
            c.ALGAL_EXTINCTION(1) = 0.02;
            c.ORGANIC_EXTINCTION(1) = 0.03;
            c.WATER_EXTINCTION(1) = 0.5;
            c.ALGAE_CONC(2, 2, 1) = algae[2];
            c.LPOM_CONC(2, 2) = pom[2];
            c.INORGANIC_EXTINCTION(1) = 0.1;
            c.SOLIDS_CONC(3, 2, 1) = (0.02 * algae[3] + 0.03 * pom[3]) / 0.1;  // the same 0.32 per m
        }
        kin.epiphyton_kinetics(c, 1);
        EXPECT_NEAR(c.EPIPHYTON_LIGHT_LIMIT(K, 2, 1), K == 2 ? limit2 : limit3, 1e-14);
        EXPECT_NEAR(c.EPI_CONCENTRATION(K, 2, 1), K == 2 ? conc2 : conc3, 1e-14);
    }
    EXPECT_LT(limit2, 0.934801167693724);  // darker than the clear column of the worked case
}

TEST_F(EpiphytonColumn, absent_biomass_stays_absent_and_losses_stop_at_zero) {
    m->EPI_CONCENTRATION(2, 2, 1) = 0.0;
    m->EPI_LOSS_RATE(1) = 1.0;  // far more than the biomass in one step
    kin.epiphyton_kinetics(*m, 1);
    EXPECT_EQ(m->EPI_CONCENTRATION(2, 2, 1), 0.0);
    EXPECT_EQ(m->EPI_CONCENTRATION(3, 2, 1), 0.0);
}

}  // namespace
}  // namespace kx
