// Tests of the layer depths, the surface heat exchange, the short-wave penetration and the
// sediment heat of a branch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scalar_step/surface_heat_column.hpp"
#include "state/constants.hpp"

namespace kx {
namespace {

using test::expect_close;
using test::HeatColumn;
using test::long_wave_of_air;

constexpr double RHO_C = WATER_VOL_HEAT_CAPACITY;

TEST(LayerDepths, depths_below_the_new_surface_follow_the_layer_thicknesses) {
    HeatColumn c;
    Model& m = c.m();
    m.SURFACE_THICKNESS_NEW(2) = 0.6;
    m.LAYER_THICKNESS(4, 1) = 2.0;
    layer_depths(m);
    // Bottoms: 0.6, 1.6, 3.6, 4.6, 5.6; middles: 0.3, 0.3 + (0.6 + 1)/2, + (1 + 2)/2, + (2 + 1)/2,
    // + 1.
    const double bottom[] = {0.6, 1.6, 3.6, 4.6, 5.6};
    const double middle[] = {0.3, 1.1, 2.6, 4.1, 5.1};
    for (int K = 2; K <= 6; ++K) {
        EXPECT_DOUBLE_EQ(m.DEPTH_TO_LAYER_BOTTOM(K, 2), bottom[K - 2]) << K;
        EXPECT_DOUBLE_EQ(m.DEPTH_TO_LAYER_MIDDLE(K, 2), middle[K - 2]) << K;
    }
    EXPECT_DOUBLE_EQ(m.DEPTH_TO_LAYER_BOTTOM(2, 3), 0.8);
    // The column beyond the branch's head is computed only for an upstream head boundary.
    EXPECT_EQ(m.DEPTH_TO_LAYER_BOTTOM(2, 1), 0.0);
    m.BRANCH_UP_HEAD_BC(1) = 1;
    layer_depths(m);
    EXPECT_DOUBLE_EQ(m.DEPTH_TO_LAYER_BOTTOM(3, 1), 1.8);
    EXPECT_EQ(m.DEPTH_TO_LAYER_BOTTOM(2, 4), 0.0);
}

// Every column takes its own surface thickness and the water body's layers below it, to the last
// layer, whether the branch's columns come in an even or an odd number (with the column beyond an
// upstream head).
TEST(LayerDepths, every_column_of_the_branch_has_its_own_depths_to_the_last_layer) {
    for (const bool head : {false, true}) {
        SCOPED_TRACE(head ? "upstream head" : "no head");
        HeatColumn c;
        Model& m = c.m();
        m.BRANCH_UP_HEAD_BC(1) = head;
        const double thickness[] = {1.0, 1.5, 2.0, 0.5};  // layers 3..6 [m]
        for (int K = 3; K <= 6; ++K) m.LAYER_THICKNESS(K, 1) = thickness[K - 3];
        for (int I = 1; I <= 3; ++I) m.SURFACE_THICKNESS_NEW(I) = 0.5 + 0.1 * I;
        layer_depths(m);
        const int KT = m.KT(1);
        for (int I = head ? 1 : 2; I <= 3; ++I) {
            double bottom = m.SURFACE_THICKNESS_NEW(I);
            double middle = 0.5 * bottom;
            double above = bottom;
            for (int K = KT; K <= m.LAYER_COUNT; ++K) {
                if (K > KT) {
                    const double H = m.LAYER_THICKNESS(K, 1);
                    bottom += H;
                    middle += 0.5 * (above + H);
                    above = H;
                }
                EXPECT_DOUBLE_EQ(m.DEPTH_TO_LAYER_BOTTOM(K, I), bottom) << K << ", " << I;
                EXPECT_DOUBLE_EQ(m.DEPTH_TO_LAYER_MIDDLE(K, I), middle) << K << ", " << I;
            }
        }
        if (!head) {
            EXPECT_EQ(m.DEPTH_TO_LAYER_BOTTOM(KT, 1), 0.0);
        }
    }
}

// With all the radiation kept in the column (sediment share 1, nothing below the bottom) and no
// sediment conduction, the heat the column gains over a step is the surface flux times the plane
// area times DLT, for both forms of the exchange.
TEST(SurfaceHeatExchange, column_gains_the_surface_flux_times_area_times_step) {
    for (const bool term_by_term : {true, false}) {
        SCOPED_TRACE(term_by_term ? "term by term" : "equilibrium temperature");
        HeatColumn c;
        Model& m = c.m();
        m.HEAT_TERM_BY_TERM(1) = term_by_term;
        m.TEMPERATURE(2, 3) = 8.0;  // the second segment's surface is colder than the air
        c.surface_step();

        const double u2 = wind_at_two_metres(3.0, 1.0, 2.0);
        const EvaporationWindFunction wind{true, 9.2, 0.46, 2.0};
        SurfaceHeatExchange reference;
        double total = 0.0;  // heat gained by the branch over the step [m3 degC]
        for (int I = 2; I <= 3; ++I) {
            const double Ts = m.TEMPERATURE(2, I);
            double flux;  // [W m-2]
            if (term_by_term) {
                const SurfaceHeatTerms t = surface_heat_terms(Ts, 10.0, 5.0, u2, wind);
                flux = 400.0 + long_wave_of_air(10.0, 3.0) - t.back_radiation - t.evaporation -
                       t.conduction;
                expect_close(m.NET_SURFACE_HEAT_FLUX(I), flux);
                expect_close(m.SEGMENT_SHORTWAVE(I), 400.0);
            } else {
                const EquilibriumResult e =
                    reference.equilibrium(10.0, 5.0, 400.0, 1.0, u2, 9.2, 0.46, 2.0, RHO_C);
                expect_close(m.ET(I), e.ET);
                expect_close(m.CSHE(I), e.CSHE);
                flux = (e.ET - Ts) * e.CSHE * RHO_C;
            }
            const double area = 10.0 * HeatColumn::DLX;
            expect_close(c.column_source(I) * m.DLT, flux * area * m.DLT / RHO_C);
            total += c.column_source(I) * m.DLT;
        }
        expect_close(m.SURFACE_HEAT_SUM(1), total);
        EXPECT_EQ(m.SOLAR_HEAT_SUM(1), 0.0);
        if (term_by_term) {
            expect_close(m.ATMOS_LONGWAVE_RAD(1), long_wave_of_air(10.0, 3.0));
        }
        EXPECT_EQ(m.CURRENT_SEGMENT, 4);
    }
}

// Radiation entering layer K: S B(K)/B(KT) exp(-gamma H (K - KT - 1)); the layer absorbs
// 1 - exp(-gamma H) of it and the sediment under its uncovered bottom returns the share
// SED_SOLAR_FRAC of what reaches that part; S leaves the surface cell through its bottom.
TEST(ShortWavePenetration, layers_absorb_by_the_exponential_law_with_the_sediment_share) {
    for (const double frac : {0.0, 0.4, 1.0}) {
        SCOPED_TRACE(frac);
        HeatColumn c;
        Model& m = c.m();
        m.SED_SOLAR_FRAC(1) = frac;
        c.surface_step();

        const double g = 0.45;
        const double A = 10.0 * HeatColumn::DLX;
        const double S = std::exp(-g * 0.8) * 400.0 * 1.0 / RHO_C * (1.0 - 0.45) * A;
        const double q = (m.ET(2) - 12.0) * m.CSHE(2) * A;
        expect_close(m.HEAT_SOURCE(2, 2), q - S + (1.0 - 8.0 / 10.0) * S * frac);
        for (int K = 3; K <= 5; ++K) {
            auto B = [](int layer) { return HeatColumn::WIDTH[layer - 1]; };  // width of a layer
            const double R = S * B(K) / B(2) * std::exp(-g * (K - 3));
            const double O = R * std::exp(-g);
            expect_close(m.HEAT_SOURCE(K, 2), (R - O) + (1.0 - B(K + 1) / B(K)) * O * frac);
        }
    }
}

// Without short-wave radiation the layers below the surface gain only the sediment conduction;
// an extinction that is not a number still reaches the heat source of its cell and of those
// below, dark or not, so that the state check sees it.
TEST(ShortWavePenetration, a_dark_column_gets_no_radiation_and_a_bad_extinction_still_shows) {
    for (const bool bad : {false, true}) {
        SCOPED_TRACE(bad ? "extinction not a number" : "finite extinction");
        HeatColumn c;
        Model& m = c.m();
        m.SRON(1) = 0.0;
        m.SED_SOLAR_FRAC(1) = 0.5;
        m.SED_HEAT_EXCH_COEF(1) = 7.0;
        if (bad) {
            m.CONSTITUENTS_ON = true;
            m.EXTINCTION_FROM_FILE(1) = 1;
            m.ORGANIC_EXTINCTION(1) = 0.1;
            m.LPOM_CONC(4, 2) = std::numeric_limits<double>::quiet_NaN();
        }
        c.surface_step();
        const double c_sed = m.SED_HEAT_EXCH_COEF(1) / RHO_C;
        for (int K = 3; K <= 5; ++K) {
            auto B = [](int layer) { return HeatColumn::WIDTH[layer - 1]; };  // width of a layer
            const double width = K < 5 ? B(K) - B(K + 1) : B(K);
            const double sediment = (10.0 - 12.0) * c_sed * width * HeatColumn::DLX;
            if (bad && K >= 4)  // from the bad cell down
                EXPECT_TRUE(std::isnan(m.HEAT_SOURCE(K, 2))) << K;
            else
                EXPECT_EQ(m.HEAT_SOURCE(K, 2), sediment) << K;
        }
    }
}

TEST(ShortWavePenetration, absorbed_shares_and_the_bottom_share_sum_to_the_penetrating_radiation) {
    double kept[2][7] = {};  // HEAT_SOURCE of segment 2 with sediment share 0 and 1
    double S = 0.0, q = 0.0;
    for (int r = 0; r < 2; ++r) {
        HeatColumn c;
        Model& m = c.m();
        m.SED_SOLAR_FRAC(1) = r;
        m.WATER_EXTINCTION(1) = 0.3;
        c.surface_step();
        for (int K = 2; K <= 5; ++K) kept[r][K] = m.HEAT_SOURCE(K, 2);
        S = std::exp(-0.3 * 0.8) * 400.0 / RHO_C * (1.0 - 0.45) * 10.0 * HeatColumn::DLX;
        q = (m.ET(2) - 12.0) * m.CSHE(2) * 10.0 * HeatColumn::DLX;
    }
    double water = 0.0, bottom = 0.0;
    for (int K = 3; K <= 5; ++K) water += kept[0][K];
    for (int K = 2; K <= 5; ++K) bottom += kept[1][K] - kept[0][K];
    expect_close(water + bottom, S, 1e-10);
    // Without a sediment share the surface cell keeps only the exchange less what leaves it.
    expect_close(kept[0][2], q - S);
}

TEST(ShortWavePenetration,
     one_layer_column_returns_only_the_sediment_share_of_its_bottom_radiation) {
    for (const double frac : {0.0, 1.0}) {
        HeatColumn c;
        Model& m = c.m();
        c.set_bottom(3, HeatColumn::KT);
        m.SED_SOLAR_FRAC(1) = frac;
        c.surface_step();
        const double A = 10.0 * HeatColumn::DLX;
        const double S = std::exp(-0.45 * 0.8) * 400.0 / RHO_C * 0.55 * A;
        const double q = (m.ET(3) - 12.0) * m.CSHE(3) * A;
        expect_close(m.HEAT_SOURCE(2, 3), q - S + S * frac);
        EXPECT_EQ(m.HEAT_SOURCE(3, 3), 0.0);
    }
}

TEST(ShortWavePenetration,
     extinction_of_a_cell_follows_the_constituents_and_the_extinction_source) {
    struct Case {
        bool constituents, from_file;
        double expected;
    };
    const Case cases[] = {
        {false, false, 0.45},
        {true, false, 0.45 + 0.1 * (1.0 + 2.0 + 0.5) + 0.2 * 3.0 + 0.05 * 4.0},
        {true, true, 0.45 + 0.1 * (1.0 + 2.0 + 0.5)},
    };
    for (const Case& k : cases) {
        HeatColumn c;
        Model& m = c.m();
        m.CONSTITUENTS_ON = k.constituents;
        m.EXTINCTION_FROM_FILE(1) = k.from_file;
        m.ORGANIC_EXTINCTION(1) = 0.1;
        m.INORGANIC_EXTINCTION(1) = 0.05;
        m.ALGAL_EXTINCTION(1) = 0.2;
        m.LPOM_CONC(2, 2) = 1.0;
        m.RPOM_CONC(2, 2) = 2.0;
        m.ZOOPLANKTON_CONC(2, 2) = 0.5;
        m.ALGAE_CONC(2, 2, 1) = 3.0;
        m.SOLIDS_CONC(2, 2, 1) = 4.0;
        // The same matter in layer 4, below a clear layer 3.
        m.LPOM_CONC(4, 2) = 1.0;
        m.RPOM_CONC(4, 2) = 2.0;
        m.ZOOPLANKTON_CONC(4, 2) = 0.5;
        m.ALGAE_CONC(4, 2, 1) = 3.0;
        m.SOLIDS_CONC(4, 2, 1) = 4.0;
        expect_close(cell_extinction(m, 1, 2, 2), k.expected);
        EXPECT_EQ(cell_extinction(m, 1, 3, 2), 0.45);  // a clear cell
        expect_close(cell_extinction(m, 1, 4, 2), k.expected);

        // The surface cell's extinction sets the radiation that leaves it, and that of a layer
        // below what the layer absorbs.
        m.SED_SOLAR_FRAC(1) = 0.0;
        c.surface_step();
        const double A = 10.0 * HeatColumn::DLX;
        const double S = std::exp(-k.expected * 0.8) * 400.0 / RHO_C * 0.55 * A;
        expect_close(m.HEAT_SOURCE(2, 2), (m.ET(2) - 12.0) * m.CSHE(2) * A - S);
        auto B = [](int layer) { return HeatColumn::WIDTH[layer - 1]; };  // width of a layer
        const double R4 = S * B(4) / B(2) * std::exp(-0.45);  // through the clear layer 3
        expect_close(m.HEAT_SOURCE(4, 2), R4 - R4 * std::exp(-k.expected));
    }
}

// Every cell exchanges heat with the sediment through the part of its bottom not covered by the
// layer below, so the whole column exchanges through its plane area; an ice-covered segment gets
// this term alone.
TEST(SedimentHeat, ice_covered_column_gets_only_the_sediment_exchange_through_its_plane_area) {
    HeatColumn c;
    Model& m = c.m();
    m.SED_HEAT_EXCH_COEF(1) = 7.0;
    m.SEGMENT_ICE_COVERED(2) = 1;
    c.surface_step();
    const double k = 7.0 / RHO_C * HeatColumn::DLX * (10.0 - 12.0);  // per m of width
    const double widths[] = {10.0 - 8.0, 8.0 - 6.0, 6.0 - 4.0, 4.0};
    for (int K = 2; K <= 5; ++K) expect_close(m.HEAT_SOURCE(K, 2), k * widths[K - 2]);
    expect_close(c.column_source(2), k * 10.0);
    EXPECT_EQ(m.NET_SURFACE_HEAT_FLUX(2), 0.0);  // no surface exchange computed
    EXPECT_EQ(m.ET(2), 0.0);                     // ET is not recomputed under ice
    // The open segment gets the same sediment terms besides its surface terms.
    expect_close(m.SOLAR_HEAT_SUM(1), 2.0 * k * 10.0 * m.DLT);

    // One-layer column: the whole surface width faces the sediment.
    HeatColumn d;
    d.set_bottom(2, HeatColumn::KT);
    d.m().SED_HEAT_EXCH_COEF(1) = 7.0;
    d.m().SEGMENT_ICE_COVERED(2) = 1;
    d.surface_step();
    expect_close(d.m().HEAT_SOURCE(2, 2), k * 10.0);
}

TEST(SurfaceHeatExchange, water_body_with_heat_exchange_off_gets_no_terms) {
    HeatColumn c;
    Model& m = c.m();
    m.HEAT_EXCHANGE_OFF(1) = 1;
    m.HEAT_TERM_BY_TERM(1) = 1;
    m.SOLAR_FROM_MET_FILE(1) = 0;
    m.SRON(1) = -1.0;  // would be recomputed
    m.SED_HEAT_EXCH_COEF(1) = 7.0;
    m.ICE_CALC_ON(1) = 1;
    m.ICE_DETAIL_ON(1) = 1;
    m.ICETH(2) = 0.3;
    m.SEGMENT_ICE_COVERED(2) = 1;
    c.set_temperature(-1.0);  // cold enough to form ice on segment 3
    c.surface_step();
    ice_cover(m, c.heat);
    EXPECT_EQ(m.SRON(1), -1.0);
    EXPECT_EQ(m.ATMOS_LONGWAVE_RAD(1), 0.0);
    for (int I = 1; I <= 4; ++I)
        for (int K = 1; K <= 6; ++K) EXPECT_EQ(m.HEAT_SOURCE(K, I), 0.0);
    EXPECT_EQ(m.SURFACE_HEAT_SUM(1), 0.0);
    EXPECT_EQ(m.SOLAR_HEAT_SUM(1), 0.0);
    EXPECT_EQ(m.ICE_HEAT_SUM(1), 0.0);
    EXPECT_EQ(m.ICETH(2), 0.3);
    EXPECT_EQ(m.ICETH(3), 0.0);
    EXPECT_TRUE(m.SEGMENT_ICE_COVERED(2));
    EXPECT_FALSE(m.SEGMENT_ICE_COVERED(3));
    // The depths are still computed: the temperature step and the kinetics read them.
    EXPECT_DOUBLE_EQ(m.DEPTH_TO_LAYER_BOTTOM(3, 2), 1.8);
}

// A column at the equilibrium temperature, whose radiation is all absorbed at the surface and
// whose sediment is at the same temperature, has no source at all.
TEST(SurfaceHeatExchange, open_water_at_its_equilibrium_temperature_stays_there) {
    HeatColumn c;
    Model& m = c.m();
    m.SURFACE_ABSORPTION(1) = 1.0;
    m.SED_HEAT_EXCH_COEF(1) = 7.0;
    m.CURRENT_SEGMENT = 2;
    c.heat.equilibrium_temperature(m);
    const double ET = m.ET(2);
    ASSERT_GT(std::fabs(ET - 12.0), 1.0);  // a real change from the start temperature
    c.set_temperature(ET);
    m.SED_TEMP(1) = ET;
    for (int step = 0; step < 3; ++step) {
        c.surface_step();
        for (int I = 2; I <= 3; ++I)
            for (int K = 2; K <= 5; ++K) EXPECT_EQ(m.HEAT_SOURCE(K, I), 0.0) << K << "," << I;
    }
    EXPECT_EQ(m.SURFACE_HEAT_SUM(1), 0.0);
    EXPECT_EQ(m.SOLAR_HEAT_SUM(1), 0.0);
}

// The exchange of a segment follows the wind height of the step it is computed in: after a change
// of the height, both forms of the exchange give what a fresh exchange object gives.
TEST(SurfaceHeatExchange, wind_height_changed_between_steps_changes_the_exchange) {
    for (const bool term_by_term : {true, false}) {
        SCOPED_TRACE(term_by_term ? "term by term" : "equilibrium temperature");
        HeatColumn c;
        Model& m = c.m();
        m.HEAT_TERM_BY_TERM(1) = term_by_term;
        m.CURRENT_SEGMENT = 2;
        auto exchange = [&](SurfaceHeatExchange& heat) {
            if (term_by_term) {
                heat.surface_heat_fluxes(m, 12.0);
                return m.EVAP_HEAT_FLUX(2);
            }
            heat.equilibrium_temperature(m);
            return m.ET(2);
        };
        const double at_two_metres = exchange(c.heat);
        m.WIND_HEIGHT(1) = 10.0;
        const double at_ten_metres = exchange(c.heat);
        SurfaceHeatExchange fresh;
        EXPECT_EQ(at_ten_metres, exchange(fresh));
        EXPECT_NE(at_ten_metres, at_two_metres);
    }
}

// The detailed ice balance needs the long-wave radiation of the air also where the open water
// uses the equilibrium temperature.
TEST(SurfaceHeatExchange,
     long_wave_of_the_air_is_computed_for_term_by_term_exchange_or_detailed_ice) {
    struct Case {
        bool term_by_term, ice, detailed, computed;
    };
    const Case cases[] = {{true, false, false, true},
                          {false, false, false, false},
                          {false, true, false, false},
                          {false, true, true, true}};
    for (const Case& k : cases) {
        HeatColumn c;
        Model& m = c.m();
        m.HEAT_TERM_BY_TERM(1) = k.term_by_term;
        m.ICE_CALC_ON(1) = k.ice;
        m.ICE_DETAIL_ON(1) = k.detailed;
        water_body_radiation(m, c.heat);
        if (k.computed) {
            expect_close(m.ATMOS_LONGWAVE_RAD(1), long_wave_of_air(10.0, 3.0));
        } else {
            EXPECT_EQ(m.ATMOS_LONGWAVE_RAD(1), 0.0);
        }
    }
}

}  // namespace
}  // namespace kx
