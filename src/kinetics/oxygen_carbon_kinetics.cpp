#include "kinetics/oxygen_carbon_kinetics.hpp"

#include "kinetics/rate_multipliers.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// Kinetic flux numbers read or written by the oxygen and carbon terms.
enum Flux : int {
    NH4_NITRIFICATION = 16,
    LDOM_DECAY = 44,
    RDOM_DECAY = 46,
    LPOM_DECAY = 49,
    RPOM_DECAY = 51,
    DO_ALGAL_PRODUCTION = 58,
    DO_EPI_PRODUCTION = 59,
    DO_ALGAL_RESPIRATION = 60,
    DO_EPI_RESPIRATION = 61,
    DO_ZOO_RESPIRATION = 62,
    DO_POM_DECAY = 63,
    DO_DOM_DECAY = 64,
    DO_OM_DECAY = 65,
    DO_NITRIFICATION = 66,
    DO_CBOD_UPTAKE = 67,
    DO_REAERATION = 68,
    DO_SEDIMENT_UPTAKE = 69,
    DO_SOD_UPTAKE = 70,
    TIC_ALGAL_UPTAKE = 71,
    TIC_EPI_UPTAKE = 72,
    TIC_ZOO_RESPIRATION = 73,
    SEDIMENT_DECAY = 74,
    SOD_DECAY = 78,
};

}  // namespace

void WaterQualityKinetics::dissolved_oxygen_column(Model& m, int I, double saturation) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int KB = m.SEGMENT_BOTTOM_LAYER(I);
    const int jw = m.CURRENT_WB;
    auto& flux = m.KINETIC_FLUX;
    for (int K = 1; K <= m.LAYER_COUNT; ++K) {
        flux(K, I, DO_ALGAL_PRODUCTION) = 0.0;
        flux(K, I, DO_EPI_PRODUCTION) = 0.0;
        flux(K, I, DO_ALGAL_RESPIRATION) = 0.0;
        flux(K, I, DO_EPI_RESPIRATION) = 0.0;
        flux(K, I, DO_CBOD_UPTAKE) = 0.0;
        flux(K, I, DO_REAERATION) = 0.0;
    }
    const double om_o2 = m.OM_DECAY_O2_RATIO(jw);
    const double nh4_o2 = m.NH4_DECAY_O2_RATIO(jw);
    m.DO_KIN_RATE(KT, I) = 0.0;
    for (int K = KT; K <= KB; ++K) {
        double cbod = 0.0, algal_growth = 0.0, algal_resp = 0.0, epi_growth = 0.0, epi_resp = 0.0;
        for (int b = 1; b <= m.BOD_GROUP_COUNT; ++b) {
            cbod += m.CBOD_O2_FACTOR(b) * m.CBOD_DECAY_TERM(K, I, b) * m.BOD_CONC(K, I, b);
        }
        for (int j = 1; j <= m.ALGAL_GROUP_COUNT; ++j) {
            const double A = m.ALGAE_CONC(K, I, j);
            algal_growth += m.ALGAL_GROWTH_TERM(K, I, j) * A * m.ALGAL_GROWTH_O2_RATIO(j);
            algal_resp += m.ALGAL_RESP_TERM(K, I, j) * A * m.ALGAL_RESP_O2_RATIO(j);
        }
        for (int e = 1; e <= m.EPIPHYTON_GROUP_COUNT; ++e) {
            const double E = m.EPI_CONCENTRATION(K, I, e);
            epi_growth += m.EPI_GROWTH_TERM(K, I, e) * E * m.EPI_GROWTH_O2_RATIO(e);
            epi_resp += m.EPI_RESP_TERM(K, I, e) * E * m.EPI_RESP_O2_RATIO(e);
        }
        flux(K, I, DO_CBOD_UPTAKE) = cbod;
        flux(K, I, DO_ALGAL_PRODUCTION) = algal_growth;
        flux(K, I, DO_ALGAL_RESPIRATION) = algal_resp;
        flux(K, I, DO_EPI_PRODUCTION) = epi_growth;
        flux(K, I, DO_EPI_RESPIRATION) = epi_resp;

        const double pom = om_o2 * (flux(K, I, LPOM_DECAY) + flux(K, I, RPOM_DECAY));
        const double dom = om_o2 * (flux(K, I, LDOM_DECAY) + flux(K, I, RDOM_DECAY));
        const double om = dom + pom + cbod;
        const double nitrification = nh4_o2 * flux(K, I, NH4_NITRIFICATION);
        const double sediment = om_o2 * flux(K, I, SEDIMENT_DECAY);
        const double sod = flux(K, I, SOD_DECAY) * m.DO_PRESENT_SWITCH(K, I);
        const double zoo = m.ZOO_RESP_TERM(K, I) * m.ZOOPLANKTON_CONC(K, I) * m.ZOO_RESP_OXYGEN_RATIO;
        flux(K, I, DO_POM_DECAY) = pom;
        flux(K, I, DO_DOM_DECAY) = dom;
        flux(K, I, DO_OM_DECAY) = om;
        flux(K, I, DO_NITRIFICATION) = nitrification;
        flux(K, I, DO_SEDIMENT_UPTAKE) = sediment;
        flux(K, I, DO_SOD_UPTAKE) = sod;
        flux(K, I, DO_ZOO_RESPIRATION) = zoo;

        m.DO_KIN_RATE(K, I) = algal_growth + epi_growth - algal_resp - epi_resp - om -
                              nitrification - sod - sediment - zoo;
    }

    DO_SATURATION = saturation;
    if (!m.SEGMENT_ICE_COVERED(I)) {
        m.CURRENT_SEGMENT = I;
        reaeration_coefficient(m);
        // Width over cross-section area turns the transfer velocity into a rate of the cell.
        const double reaeration = (saturation - m.DO_CONC(KT, I)) * m.SEGMENT_REAERATION_RATE(I) *
                                  m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I) /
                                  m.SURFACE_CELL_AREA_OLD(I);
        flux(KT, I, DO_REAERATION) = reaeration;
        m.DO_KIN_RATE(KT, I) += reaeration;
    }
}

void WaterQualityKinetics::dissolved_oxygen_kinetics(Model& m) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const bool salt = m.SALT_WATER(m.CURRENT_WB) != 0;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const double saturation = oxygen_saturation(m.T2(KT, I), m.DISSOLVED_SOLIDS_CONC(KT, I),
                                                    m.ALTITUDE_PRESSURE_RATIO, salt);
        dissolved_oxygen_column(m, I, saturation);
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::inorganic_carbon_kinetics(Model& m) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int jw = m.CURRENT_WB;
    const double om_c = m.OM_C_FRACTION(jw);
    const double tic_sod = m.TIC_SOD_RELEASE(jw);
    auto& flux = m.KINETIC_FLUX;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            flux(K, I, TIC_ALGAL_UPTAKE) = 0.0;
            flux(K, I, TIC_EPI_UPTAKE) = 0.0;
            CBOD_C_RELEASE(K, I) = 0.0;
        }
        for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(I); ++K) {
            double cbod = 0.0, algal = 0.0, epi = 0.0;
            for (int b = 1; b <= m.BOD_GROUP_COUNT; ++b) {
                cbod += m.CBOD_DECAY_TERM(K, I, b) * m.BOD_CONC(K, I, b) * m.CBOD_C_RATIO(b);
            }
            for (int j = 1; j <= m.ALGAL_GROUP_COUNT; ++j) {
                algal += (m.ALGAL_RESP_TERM(K, I, j) - m.ALGAL_GROWTH_TERM(K, I, j)) *
                         m.ALGAL_C_FRACTION(j) * m.ALGAE_CONC(K, I, j);
            }
            for (int e = 1; e <= m.EPIPHYTON_GROUP_COUNT; ++e) {
                epi += (m.EPI_RESP_TERM(K, I, e) - m.EPI_GROWTH_TERM(K, I, e)) *
                       m.EPI_C_FRACTION(e) * m.EPI_CONCENTRATION(K, I, e);
            }
            CBOD_C_RELEASE(K, I) = cbod;
            flux(K, I, TIC_ALGAL_UPTAKE) = algal;
            flux(K, I, TIC_EPI_UPTAKE) = epi;
            const double zoo = m.ZOO_C_FRACTION * m.ZOO_RESP_TERM(K, I) * m.ZOOPLANKTON_CONC(K, I);
            flux(K, I, TIC_ZOO_RESPIRATION) = zoo;
            m.TIC_KIN_RATE(K, I) =
                zoo + cbod + algal + epi +
                om_c * (flux(K, I, LPOM_DECAY) + flux(K, I, RPOM_DECAY) + flux(K, I, LDOM_DECAY) +
                        flux(K, I, RDOM_DECAY) + flux(K, I, SEDIMENT_DECAY)) +
                tic_sod * flux(K, I, SOD_DECAY) * m.DO_PRESENT_SWITCH(K, I);
        }
        if (!m.SEGMENT_ICE_COVERED(I)) {
            if (m.SEGMENT_REAERATION_RATE(I) == 0.0) reaeration_coefficient(m);
            const double co2_sat =
                carbon_dioxide_saturation(m.TEMPERATURE(KT, I), m.ALTITUDE_PRESSURE_RATIO);
            m.TIC_KIN_RATE(KT, I) += (co2_sat - m.CO2_CONC(KT, I)) * m.SEGMENT_REAERATION_RATE(I) *
                                     m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I) *
                                     CO2_TRANSFER_FACTOR / m.SURFACE_CELL_AREA_OLD(I);
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

}  // namespace kx
