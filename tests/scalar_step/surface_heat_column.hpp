// Test helper for the heat budget, on the one-branch column of support/branch_column.hpp:
// layers 2..5 hold water with widths 10, 8, 6, 4 m narrowing toward the bottom; layer 6 lies
// below the bottom with width 0. The water is at 12 degC under air at 10 degC; the short-wave
// radiation comes from the meteorological file.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "forcing/surface_heat_exchange.hpp"
#include "scalar_step/ice_cover.hpp"
#include "scalar_step/surface_heat.hpp"
#include "state/constituent_layout.hpp"
#include "state/model.hpp"
#include "support/branch_column.hpp"

namespace kx::test {

struct HeatColumn : BranchColumn {
    static constexpr int KB = 5;
    static constexpr double WIDTH[6] = {0.0, 10.0, 8.0, 6.0, 4.0, 0.0};  // layers 1..6 [m]

    SurfaceHeatExchange heat;

    HeatColumn() {
        Model& s = m();
        s.SOLIDS_GROUP_COUNT = 1;
        s.ALGAL_GROUP_COUNT = 1;
        lay_out_branch();

        for (int I = 1; I <= s.SEGMENT_COUNT; ++I) {
            s.SURFACE_THICKNESS_NEW(I) = H_SURF;
            s.WIND_SHELTERING(I) = 1.0;
            set_bottom(I, KB);
            for (int K = 1; K <= s.LAYER_COUNT; ++K) {
                s.TEMPERATURE(K, I) = 12.0;
                s.CELL_DENSITY(K, I) = 1000.0;
            }
        }

        s.SOLAR_FROM_MET_FILE(1) = 1;
        s.SRON(1) = 400.0;
        s.TAIR(1) = 10.0;
        s.TDEW(1) = 5.0;
        s.CLOUD(1) = 3.0;
        s.WIND_SPEED(1) = 3.0;
        s.WIND_HEIGHT(1) = 2.0;
        s.EVAP_DEFAULT_WIND_FUNC(1) = 1;
        s.EVAP_WIND_CONST(1) = 9.2;
        s.EVAP_WIND_COEF(1) = 0.46;
        s.EVAP_WIND_EXP(1) = 2.0;
        s.WATER_EXTINCTION(1) = 0.45;
        s.SURFACE_ABSORPTION(1) = 0.45;
        s.SED_SOLAR_FRAC(1) = 1.0;
        s.SED_TEMP(1) = 10.0;

        s.ICE_ALBEDO(1) = 0.25;
        s.ICE_WATER_HEAT_COEF(1) = 10.0;
        s.ICE_SURFACE_SOLAR_FRAC(1) = 0.6;
        s.ICE_EXTINCTION(1) = 0.07;
        s.ICE_COVER_MIN_THICK(1) = 0.05;
        s.ICE_FORM_TEMP(1) = 2.0;

        s.JDAY = 100.0;
        s.DLT = 60.0;
    }

    // Bottom layer of segment I with the standard widths above it and none below.
    void set_bottom(int I, int kb) {
        Model& s = m();
        s.SEGMENT_BOTTOM_LAYER(I) = kb;
        s.SEGMENT_ONE_LAYER(I) = kb == KT;
        for (int K = 1; K <= s.LAYER_COUNT; ++K) s.CELL_WIDTH(K, I) = K <= kb ? WIDTH[K - 1] : 0.0;
    }

    void set_temperature(double T) {
        for (int I = 1; I <= m().SEGMENT_COUNT; ++I)
            for (int K = 1; K <= m().LAYER_COUNT; ++K) m().TEMPERATURE(K, I) = T;
    }

    // The heat-budget stages of one step that precede the temperature sources, on the branch.
    void surface_step() {
        layer_depths(m());
        water_body_radiation(m(), heat);
        surface_heat_exchange(m(), heat);
    }

    // Sum of HEAT_SOURCE over the active cells of column I [m3 degC s-1].
    double column_source(int I) {
        double sum = 0.0;
        for (int K = KT; K <= m().SEGMENT_BOTTOM_LAYER(I); ++K) sum += m().HEAT_SOURCE(K, I);
        return sum;
    }
};

// Relative tolerance for sums of a few terms of similar size.
inline void expect_close(double actual, double expected, double rel = 1e-12) {
    EXPECT_NEAR(actual, expected, rel * std::fabs(expected) + 1e-300) << "expected " << expected;
}

// Long-wave radiation of the air at temperature tair [deg C] and cloud cover [0-10] [W m-2].
inline double long_wave_of_air(double tair, double cloud) {
    return 5.1507e-13 * std::pow(tair + 273.15, 6) * (1.0 + 0.0017 * cloud * cloud);
}

}  // namespace kx::test
