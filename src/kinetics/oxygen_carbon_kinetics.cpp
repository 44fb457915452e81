/*
 * Works out, for each active cell of the current branch, the net kinetic rate of dissolved oxygen
 * and of inorganic carbon from decay fluxes and process terms already stored in the model, then
 * adds the gas exchange with the air to the surface-layer cell of segments without ice. The oxygen
 * pass looks up its plane pointers once and handles a column at a time, storing each contribution
 * as a flux before combining them; the carbon pass indexes the arrays directly. Both steer
 * reaeration_coefficient through CURRENT_SEGMENT, and the carbon pass reuses a nonzero
 * SEGMENT_REAERATION_RATE, so running oxygen first spares it that calculation.
 */
#include "kinetics/oxygen_carbon_kinetics.hpp"

#include <type_traits>

#include "common/loop_hints.hpp"
#include "kinetics/kinetic_planes.hpp"
#include "kinetics/rate_multipliers.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// Kinetic flux numbers read or written by the oxygen and carbon terms.
enum Flux : int {
    // These numbers are the last index of KINETIC_FLUX, so they must agree with the code that
    // fills or reads the same flux elsewhere. Fluxes 16 to 51, 74 and 78 are inputs here; 58 to 73
    // are results.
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
    // Holds respiration minus growth, so a negative value is carbon taken up and a positive one is
    // carbon released; the epiphyton flux follows the same sign.
    TIC_ALGAL_UPTAKE = 71,
    TIC_EPI_UPTAKE = 72,
    TIC_ZOO_RESPIRATION = 73,
    SEDIMENT_DECAY = 74,
    SOD_DECAY = 78,
};

}  // namespace

// The planes of the oxygen terms, taken once for the segments of a branch.
struct OxygenPlanes {
    double* algal_production;
    double* epi_production;
    double* algal_respiration;
    double* epi_respiration;
    double* cbod_uptake;
    double* reaeration_flux;
    double* pom_decay;
    double* dom_decay;
    double* om_decay;
    double* nitrification_flux;
    double* sediment_uptake;
    double* sod_uptake;
    double* zoo_respiration;
    const double* lpom;
    const double* rpom;
    const double* ldom;
    const double* rdom;
    const double* nh4_nitrification;
    const double* sediment_decay;
    const double* sod_decay;
    const double* present;
    const double* zoo_resp_term;
    const double* zoo_conc;
    double* rate;
    // One plane per group, reached with at(g), where first is the plane of group 1. These are
    // inputs like the const pointers above, although their element type is not const.
    GroupPlanes<double> algae, algal_growth_term, algal_resp_term, epiphyton, epi_growth_term, epi_resp_term,
        cbod_term, bod;
    explicit OxygenPlanes(Model& m) {
        const int L = m.LAYER_COUNT;
        auto& flux = m.KINETIC_FLUX;
        algal_production = plane(flux, DO_ALGAL_PRODUCTION, L);
        epi_production = plane(flux, DO_EPI_PRODUCTION, L);
        algal_respiration = plane(flux, DO_ALGAL_RESPIRATION, L);
        epi_respiration = plane(flux, DO_EPI_RESPIRATION, L);
        cbod_uptake = plane(flux, DO_CBOD_UPTAKE, L);
        reaeration_flux = plane(flux, DO_REAERATION, L);
        pom_decay = plane(flux, DO_POM_DECAY, L);
        dom_decay = plane(flux, DO_DOM_DECAY, L);
        om_decay = plane(flux, DO_OM_DECAY, L);
        nitrification_flux = plane(flux, DO_NITRIFICATION, L);
        sediment_uptake = plane(flux, DO_SEDIMENT_UPTAKE, L);
        sod_uptake = plane(flux, DO_SOD_UPTAKE, L);
        zoo_respiration = plane(flux, DO_ZOO_RESPIRATION, L);
        lpom = plane(flux, LPOM_DECAY, L);
        rpom = plane(flux, RPOM_DECAY, L);
        ldom = plane(flux, LDOM_DECAY, L);
        rdom = plane(flux, RDOM_DECAY, L);
        nh4_nitrification = plane(flux, NH4_NITRIFICATION, L);
        sediment_decay = plane(flux, SEDIMENT_DECAY, L);
        sod_decay = plane(flux, SOD_DECAY, L);
        present = plane(m.DO_PRESENT_SWITCH, L);
        zoo_resp_term = plane(m.ZOO_RESP_TERM, L);
        zoo_conc = plane(m.ZOOPLANKTON_CONC, L);
        rate = plane(m.DO_KIN_RATE, L);
        algae = group_planes(m.ALGAE_CONC, L);
        algal_growth_term = group_planes(m.ALGAL_GROWTH_TERM, L);
        algal_resp_term = group_planes(m.ALGAL_RESP_TERM, L);
        epiphyton = group_planes(m.EPI_CONCENTRATION, L);
        epi_growth_term = group_planes(m.EPI_GROWTH_TERM, L);
        epi_resp_term = group_planes(m.EPI_RESP_TERM, L);
        cbod_term = group_planes(m.CBOD_DECAY_TERM, L);
        bod = group_planes(m.BOD_CONC, L);
    }
};

// Entry for a lone column: it looks up all the planes for this one call, a cost the branch loop
// avoids by building them once and using the other overload.
void WaterQualityKinetics::dissolved_oxygen_column(Model& m, int I, double saturation) {
    dissolved_oxygen_column(m, OxygenPlanes(m), I, saturation);
}

// Fills the oxygen fluxes and the rate of one column in three steps: sums over the groups, the
// balance of each cell, then the exchange with the air. The order matters, because the balance
// reads the sums and assigns the rate to which the exchange is added. The current surface layer
// and water body must be set beforehand, and the current branch too, which the reaeration formula
// may need for its slope.
void WaterQualityKinetics::dissolved_oxygen_column(Model& m, const OxygenPlanes& planes, int I, double saturation) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int KB = m.SEGMENT_BOTTOM_LAYER(I);
    const int jw = m.CURRENT_WB;
    const int L = m.LAYER_COUNT;
    const int NB = m.BOD_GROUP_COUNT;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NE = m.EPIPHYTON_GROUP_COUNT;
    const std::ptrdiff_t c = column_offset(I, L);
    const OxygenPlanes& p = planes;
    double* const algal_production = p.algal_production + c;
    double* const epi_production = p.epi_production + c;
    double* const algal_respiration = p.algal_respiration + c;
    double* const epi_respiration = p.epi_respiration + c;
    double* const cbod_uptake = p.cbod_uptake + c;
    double* const reaeration_flux = p.reaeration_flux + c;
    double* const pom_decay = p.pom_decay + c;
    double* const dom_decay = p.dom_decay + c;
    double* const om_decay = p.om_decay + c;
    double* const nitrification_flux = p.nitrification_flux + c;
    double* const sediment_uptake = p.sediment_uptake + c;
    double* const sod_uptake = p.sod_uptake + c;
    double* const zoo_respiration = p.zoo_respiration + c;
    const double* const lpom = p.lpom + c;
    const double* const rpom = p.rpom + c;
    const double* const ldom = p.ldom + c;
    const double* const rdom = p.rdom + c;
    const double* const nh4_nitrification = p.nh4_nitrification + c;
    const double* const sediment_decay = p.sediment_decay + c;
    const double* const sod_decay = p.sod_decay + c;
    const double* const present = p.present + c;
    const double* const zoo_resp_term = p.zoo_resp_term + c;
    const double* const zoo_conc = p.zoo_conc + c;
    double* const rate = p.rate + c;
    // The sums and the reaeration hold 0 outside the active layers.
    const bool ran_before =
        clear_inactive({algal_production, epi_production, algal_respiration, epi_respiration, cbod_uptake,
                        reaeration_flux},
                       0, KT, KB, L, CLEARED_TOP(CLEARS_OXYGEN, I), CLEARED_BOTTOM(CLEARS_OXYGEN, I));
    const double om_o2 = m.OM_DECAY_O2_RATIO(jw);
    const double nh4_o2 = m.NH4_DECAY_O2_RATIO(jw);
    const double zoo_o2 = m.ZOO_RESP_OXYGEN_RATIO;
    // Matters when KB is less than KT: the cell loop then writes nothing, yet the reaeration below
    // still adds to this cell and would pile onto the value of an earlier step.
    rate[KT] = 0.0;
    // The sums over the groups, group by group over the column.
    group_sum(cbod_uptake, KT, KB, NB, ran_before, [&](int g, std::ptrdiff_t K) {
        return m.CBOD_O2_FACTOR(g) * p.cbod_term.at(g)[c + K] * p.bod.at(g)[c + K];
    });
    // One algal group: its sums, 0 + its term, come in the cell loop below.
    const bool one_algal_group = NA == 1;
    // Zero groups take this path as well as several, since only a count of exactly 1 has a plane
    // that the cell loop can read directly.
    if (!one_algal_group) {
        group_sum(algal_production, KT, KB, NA, ran_before, [&](int g, std::ptrdiff_t K) {
            return p.algal_growth_term.at(g)[c + K] * p.algae.at(g)[c + K] * m.ALGAL_GROWTH_O2_RATIO(g);
        });
        group_sum(algal_respiration, KT, KB, NA, ran_before, [&](int g, std::ptrdiff_t K) {
            return p.algal_resp_term.at(g)[c + K] * p.algae.at(g)[c + K] * m.ALGAL_RESP_O2_RATIO(g);
        });
    }
    group_sum(epi_production, KT, KB, NE, ran_before, [&](int g, std::ptrdiff_t K) {
        return p.epi_growth_term.at(g)[c + K] * p.epiphyton.at(g)[c + K] * m.EPI_GROWTH_O2_RATIO(g);
    });
    group_sum(epi_respiration, KT, KB, NE, ran_before, [&](int g, std::ptrdiff_t K) {
        return p.epi_resp_term.at(g)[c + K] * p.epiphyton.at(g)[c + K] * m.EPI_RESP_O2_RATIO(g);
    });
    // With any other group count these stay 0 and null; the cell loop compiled for that case reads
    // the stored sums and does not touch them.
    const double growth_o2 = one_algal_group ? m.ALGAL_GROWTH_O2_RATIO(1) : 0.0;
    const double resp_o2 = one_algal_group ? m.ALGAL_RESP_O2_RATIO(1) : 0.0;
    const double* const growth_term1 = one_algal_group ? p.algal_growth_term.first + c : nullptr;
    const double* const resp_term1 = one_algal_group ? p.algal_resp_term.first + c : nullptr;
    const double* const algae1 = one_algal_group ? p.algae.first + c : nullptr;
    // The argument carries its choice in its type, true_type or false_type, so the branch is
    // settled at compile time and the loop has no test per cell.
    const auto cells = [&](auto one_group) {
        // Element-wise: every plane is a separate array.
        KX_IVDEP
        for (int K = KT; K <= KB; ++K) {
            const double cbod = cbod_uptake[K];
            double algal_growth, algal_resp;
            if constexpr (decltype(one_group)::value) {
                // The leading 0.0 gives the same bits as a sum started from zero: a product of
                // -0.0 becomes +0.0.
                algal_growth = 0.0 + growth_term1[K] * algae1[K] * growth_o2;
                algal_resp = 0.0 + resp_term1[K] * algae1[K] * resp_o2;
                algal_production[K] = algal_growth;
                algal_respiration[K] = algal_resp;
            } else {
                algal_growth = algal_production[K];
                algal_resp = algal_respiration[K];
            }
            const double epi_growth = epi_production[K], epi_resp = epi_respiration[K];
            // Cleared over the whole column so that an ice-covered segment reports no exchange; in
            // open water the surface cell gets its value after the loop.
            reaeration_flux[K] = 0.0;

            const double pom = om_o2 * (lpom[K] + rpom[K]);
            const double dom = om_o2 * (ldom[K] + rdom[K]);
            // The CBOD demand is already inside this total, so the balance below must not subtract
            // it again. With dom 2, pom 1 and cbod 0.5, om is 3.5.
            const double om = dom + pom + cbod;
            const double nitrification = nh4_o2 * nh4_nitrification[K];
            const double sediment = om_o2 * sediment_decay[K];
            // Enters the balance without an oxygen ratio, unlike the other decay fluxes, and drops
            // out where the oxygen switch is 0.
            const double sod = sod_decay[K] * present[K];
            const double zoo = zoo_resp_term[K] * zoo_conc[K] * zoo_o2;
            pom_decay[K] = pom;
            dom_decay[K] = dom;
            om_decay[K] = om;
            nitrification_flux[K] = nitrification;
            sediment_uptake[K] = sediment;
            sod_uptake[K] = sod;
            zoo_respiration[K] = zoo;

            // The loss fluxes are stored without a minus sign; the sign is applied only here.
            // Growth of 4 and 1, respiration of 1 and 0.5, om of 2 and 0.1 for each of the last
            // four terms give 5 - 1.5 - 2 - 0.4 = 1.1.
            rate[K] = algal_growth + epi_growth - algal_resp - epi_resp - om - nitrification - sod - sediment - zoo;
        }
    };
    if (one_algal_group) {
        cells(std::true_type{});
    } else {
        cells(std::false_type{});
    }

    // A single value that each column overwrites, ice-covered or not, so after a branch it belongs
    // to the last segment handled.
    DO_SATURATION = saturation;
    if (!m.SEGMENT_ICE_COVERED(I)) {
        // reaeration_coefficient takes its segment from the model, not from an argument. Without
        // this line a direct call for a lone column could compute and store the coefficient of
        // another segment.
        m.CURRENT_SEGMENT = I;
        reaeration_coefficient(m);
        // Width over cross-section area turns the transfer velocity into a rate of the cell.
        const double reaeration = (saturation - m.DO_CONC(KT, I)) * m.SEGMENT_REAERATION_RATE(I) *
                                  m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I) /
                                  m.SURFACE_CELL_AREA_OLD(I);
        // Positive below saturation and negative above it, when oxygen escapes to the air. With
        // saturation 9, concentration 7, a velocity of 2e-5 m/s and width over area of 0.5 per
        // metre, the rate is 2 * 2e-5 * 0.5 = 2e-5 g m-3 s-1.
        reaeration_flux[KT] = reaeration;
        rate[KT] += reaeration;
    }
}

// Runs the column calculation over the branch, with one saturation per segment taken from the
// temperature and dissolved solids of its surface layer. The altitude pressure ratio has no
// segment index, so it must already hold the value for this branch.
void WaterQualityKinetics::dissolved_oxygen_kinetics(Model& m) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const bool salt = m.SALT_WATER(m.CURRENT_WB) != 0;
    const OxygenPlanes planes(m);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const double saturation = oxygen_saturation(m.T2(KT, I), m.DISSOLVED_SOLIDS_CONC(KT, I),
                                                    m.ALTITUDE_PRESSURE_RATIO, salt);
        dissolved_oxygen_column(m, planes, I, saturation);
    }
    // Leaves the index one past the last segment, as a finished loop over the model's own counter
    // would.
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

// Assigns each active cell the carbon released by decay and respiration less the carbon fixed by
// growth, then adds the carbon dioxide exchange to the surface cell. It reads the same decay
// fluxes as the oxygen pass but none of the oxygen fluxes that pass writes.
void WaterQualityKinetics::inorganic_carbon_kinetics(Model& m) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int jw = m.CURRENT_WB;
    const double om_c = m.OM_C_FRACTION(jw);
    const double tic_sod = m.TIC_SOD_RELEASE(jw);
    auto& flux = m.KINETIC_FLUX;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        // Clears the full column because the loop below writes only from KT to the bottom layer;
        // otherwise a cell that has left the active range would keep its old sums.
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
                // Growth counts against respiration, so a growing group gives a negative term.
                // Respiration 0.1, growth 0.3, carbon fraction 0.45 and concentration 2 give -0.2
                // * 0.45 * 2 = -0.18.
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
            // Only respiration appears: zooplankton has no uptake term in this balance, so it can
            // offset algal uptake but not add to it.
            const double zoo = m.ZOO_C_FRACTION * m.ZOO_RESP_TERM(K, I) * m.ZOOPLANKTON_CONC(K, I);
            flux(K, I, TIC_ZOO_RESPIRATION) = zoo;
            // The five organic decay fluxes share one carbon fraction, while the SOD flux has its
            // own release factor and the same oxygen switch as its oxygen demand. This is an
            // assignment, so the surface exchange has to follow it.
            m.TIC_KIN_RATE(K, I) =
                zoo + cbod + algal + epi +
                om_c * (flux(K, I, LPOM_DECAY) + flux(K, I, RPOM_DECAY) + flux(K, I, LDOM_DECAY) +
                        flux(K, I, RDOM_DECAY) + flux(K, I, SEDIMENT_DECAY)) +
                tic_sod * flux(K, I, SOD_DECAY) * m.DO_PRESENT_SWITCH(K, I);
        }
        if (!m.SEGMENT_ICE_COVERED(I)) {
            // An exact 0 is taken as not yet computed. Any other value is used as it stands, and
            // the call relies on CURRENT_SEGMENT having been set at the top of this loop.
            if (m.SEGMENT_REAERATION_RATE(I) == 0.0) reaeration_coefficient(m);
            // At a pressure ratio of 1 and 20 deg C this gives 0.286 * exp(-0.628), about 0.153 g
            // m-3.
            const double co2_sat =
                carbon_dioxide_saturation(m.TEMPERATURE(KT, I), m.ALTITUDE_PRESSURE_RATIO);
            // The difference is taken on carbon dioxide, not on total inorganic carbon, since only
            // the dissolved gas crosses the surface. Water above saturation loses carbon here. The
            // stored velocity is that of oxygen, hence the transfer factor.
            m.TIC_KIN_RATE(KT, I) += (co2_sat - m.CO2_CONC(KT, I)) * m.SEGMENT_REAERATION_RATE(I) *
                                     m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I) *
                                     CO2_TRANSFER_FACTOR / m.SURFACE_CELL_AREA_OLD(I);
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

}  // namespace kx
