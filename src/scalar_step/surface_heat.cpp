// Surface heat exchange, short-wave penetration and sediment heat of the heat budget.
#include "scalar_step/surface_heat.hpp"

#include <cmath>
#include <cstddef>

#include "forcing/shading.hpp"
#include "forcing/surface_heat_exchange.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// Long-wave radiation of the air: 5.1507e-13 (TAIR + 273.15)^6 (1 + 0.0017 CLOUD^2) [W m-2].
constexpr double LONGWAVE_COEF = 5.1507e-13;
constexpr double LONGWAVE_CLOUD_COEF = 0.0017;
constexpr double KELVIN_OFFSET = 273.15;

// Light extinction of the cells of one column of a water body: the coefficients are taken once per
// water body and the concentrations through column pointers, the cell's sum in the same order as
// cell_extinction gives it.
class ColumnExtinction {
public:
    ColumnExtinction(const Model& m, int JW)
        : m_(m),
          water_(m.WATER_EXTINCTION(JW)),
          organic_(m.ORGANIC_EXTINCTION(JW)),
          inorganic_(m.INORGANIC_EXTINCTION(JW)),
          constituents_(m.CONSTITUENTS_ON != 0),
          by_groups_(!m.EXTINCTION_FROM_FILE(JW)),
          algal_groups_(m.ALGAL_GROUP_COUNT),
          solids_groups_(m.SOLIDS_GROUP_COUNT),
          algal_extinction_(m.ALGAL_EXTINCTION.data()) {}

    // Points the concentrations at column I.
    void bind_column(int I) {
        if (!constituents_) return;
        lpom_ = column_ptr(m_.LPOM_CONC, I);
        rpom_ = column_ptr(m_.RPOM_CONC, I);
        zoo_ = column_ptr(m_.ZOOPLANKTON_CONC, I);
        if (algal_groups_ > 0) {
            algae_ = column_ptr(m_.ALGAE_CONC, I, 1);
            algae_plane_ = plane_size(m_.ALGAE_CONC);
        }
        if (solids_groups_ > 0) {
            solids_ = column_ptr(m_.SOLIDS_CONC, I, 1);
            solids_plane_ = plane_size(m_.SOLIDS_CONC);
        }
    }

    // Extinction of layer K of the bound column [m-1].
    double operator()(int K) const {
        if (!constituents_) return at<false, false>(K);
        return by_groups_ ? at<true, true>(K) : at<true, false>(K);
    }

    // The same for a column walk that knows the two switches: constituents on, and the extinction
    // by groups (not from the file).
    template <bool Constituents, bool ByGroups>
    double at(int K) const {
        double gamma = water_;
        if constexpr (!Constituents) return gamma;
        gamma += organic_ * (lpom_[K] + rpom_[K] + zoo_[K]);
        if constexpr (ByGroups) {
            double algae = 0.0;  // [m-1]
            for (int j = 0; j < algal_groups_; ++j)
                algae += algal_extinction_[j] * algae_[K + j * algae_plane_];
            double solids = 0.0;  // [g m-3]
            for (int j = 0; j < solids_groups_; ++j) solids += solids_[K + j * solids_plane_];
            gamma += algae + inorganic_ * solids;
        }
        return gamma;
    }

private:
    static std::ptrdiff_t plane_size(const View<double, 3>& v) {
        return static_cast<std::ptrdiff_t>(v.extent(1)) * v.extent(2);
    }

    const Model& m_;
    double water_, organic_, inorganic_;
    bool constituents_, by_groups_;
    int algal_groups_, solids_groups_;
    const double* algal_extinction_;
    const double* lpom_ = nullptr;
    const double* rpom_ = nullptr;
    const double* zoo_ = nullptr;
    const double* algae_ = nullptr;
    const double* solids_ = nullptr;
    std::ptrdiff_t algae_plane_ = 0;
    std::ptrdiff_t solids_plane_ = 0;
};

// exp(x) for a term exp(x) times `weight`. Where the weight is zero and x <= 0, exp(x) is finite and
// not negative and the product is that same signed zero, so 1 stands in for it: a column in the dark
// of the night needs no exponential.
inline double light_exp(double x, double weight) {
    return weight == 0.0 && x <= 0.0 ? 1.0 : std::exp(x);
}

}  // namespace

namespace {

// layer_depths for the N columns from I on together: every column's depths follow its own sums,
// and below the layer under the surface the layer's half-sum 0.5 (H(K-1) + H(K)), which is the
// same for every column of the water body, is taken once for all of them.
template <int N>
void column_depths(Model& m, int I, int KT, const double* thickness) {
    const int KMX = m.LAYER_COUNT;
    double* bottom[N];
    double* middle[N];
    double h_surface[N];
    double depth_bottom[N];  // depth of the bottom of layer K - 1 [m]
    double depth_middle[N];  // depth of the middle of layer K - 1 [m]
    for (int n = 0; n < N; ++n) {
        bottom[n] = column_ptr(m.DEPTH_TO_LAYER_BOTTOM, I + n);
        middle[n] = column_ptr(m.DEPTH_TO_LAYER_MIDDLE, I + n);
        h_surface[n] = m.SURFACE_THICKNESS_NEW(I + n);
        depth_bottom[n] = h_surface[n];
        depth_middle[n] = 0.5 * h_surface[n];
        bottom[n][KT] = depth_bottom[n];
        middle[n][KT] = depth_middle[n];
    }
    if (KT + 1 > KMX) return;
    {
        const int K = KT + 1;  // below the surface layer, whose thickness is the column's own
        const double H = thickness[K];
        for (int n = 0; n < N; ++n) {
            depth_bottom[n] = depth_bottom[n] + H;
            depth_middle[n] = depth_middle[n] + 0.5 * (h_surface[n] + H);
            bottom[n][K] = depth_bottom[n];
            middle[n][K] = depth_middle[n];
        }
    }
    for (int K = KT + 2; K <= KMX; ++K) {
        const double H = thickness[K];
        const double half = 0.5 * (thickness[K - 1] + H);
        for (int n = 0; n < N; ++n) {
            depth_bottom[n] = depth_bottom[n] + H;
            depth_middle[n] = depth_middle[n] + half;
            bottom[n][K] = depth_bottom[n];
            middle[n][K] = depth_middle[n];
        }
    }
}

}  // namespace

void layer_depths(Model& m) {
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        const int KT = m.KT(JW);
        const double* thickness = column_ptr(m.LAYER_THICKNESS, JW);
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            const int IU = m.BRANCH_UP_SEGMENT(JB);
            const int ID = m.BRANCH_DOWN_SEGMENT(JB);
            const int IUT = m.BRANCH_UP_HEAD_BC(JB) ? IU - 1 : IU;
            int I = IUT;
            for (; I + 1 <= ID; I += 2) column_depths<2>(m, I, KT, thickness);
            if (I <= ID) column_depths<1>(m, I, KT, thickness);
        }
    }
}

void water_body_radiation(Model& m, SurfaceHeatExchange& heat) {
    const int JW = m.CURRENT_WB;
    if (m.HEAT_EXCHANGE_OFF(JW)) return;
    if (!m.SOLAR_FROM_MET_FILE(JW)) heat.short_wave_radiation(m, m.JDAY);
    // The detailed ice balance reads the long-wave radiation of the air as well, also where the
    // open water exchanges heat through the equilibrium temperature.
    if (m.HEAT_TERM_BY_TERM(JW) || (m.ICE_CALC_ON(JW) && m.ICE_DETAIL_ON(JW))) {
        const double TK = m.TAIR(JW) + KELVIN_OFFSET;
        const double TK3 = TK * TK * TK;
        const double cloud = m.CLOUD(JW);
        m.ATMOS_LONGWAVE_RAD(JW) =
            LONGWAVE_COEF * (TK3 * TK3) * (1.0 + LONGWAVE_CLOUD_COEF * (cloud * cloud));
    }
}

double cell_extinction(const Model& m, int JW, int K, int I) {
    ColumnExtinction extinction(m, JW);
    extinction.bind_column(I);
    return extinction(K);
}

namespace {

// surface_heat_exchange for a water body whose switches of the light extinction are known.
template <bool Constituents, bool ByGroups>
void exchange_branch(Model& m, SurfaceHeatExchange& heat) {
    const int JW = m.CURRENT_WB;
    const int JB = m.CURRENT_BRANCH;

    const int KT = m.CURRENT_SURFACE_LAYER;
    const int IU = m.BRANCH_UP_SEGMENT(JB);
    const int ID = m.BRANCH_DOWN_SEGMENT(JB);
    const double DLT = m.DLT;
    const double rho_c = WATER_VOL_HEAT_CAPACITY;  // [J m-3 degC-1]
    const bool term_by_term = m.HEAT_TERM_BY_TERM(JW) != 0;
    const double sron = m.SRON(JW);
    const double surface_transmission = 1.0 - m.SURFACE_ABSORPTION(JW);
    const double sed_solar = m.SED_SOLAR_FRAC(JW);
    const double c_sed = m.SED_HEAT_EXCH_COEF(JW) / rho_c;  // [m s-1]
    const double T_sed = m.SED_TEMP(JW);
    const double* H = column_ptr(m.LAYER_THICKNESS, JW);
    ColumnExtinction extinction(m, JW);

    double surface_sum = m.SURFACE_HEAT_SUM(JB);  // surface and short-wave heat [m3 degC]
    double sediment_sum = m.SOLAR_HEAT_SUM(JB);   // sediment heat [m3 degC]

    for (int I = IU; I <= ID; ++I) {
        m.CURRENT_SEGMENT = I;
        if (m.SEGMENT_DYNAMIC_SHADE(I)) segment_shading(m);

        const double* B = column_ptr(m.CELL_WIDTH, I);
        const double* T = column_ptr(m.TEMPERATURE, I);
        double* HS = column_ptr(m.HEAT_SOURCE, I);
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const double DLX = m.SEGMENT_LENGTH(I);
        const double B_surface = B[m.SEGMENT_SURFACE_LAYER(I)];  // width of the segment's own surface layer [m]
        const bool one_layer = m.SEGMENT_ONE_LAYER(I) != 0;

        if (!m.SEGMENT_ICE_COVERED(I)) {
            // Exchange through the water surface.
            const double A = B_surface * DLX;  // plan area of the surface [m2]
            double q;                          // [m3 degC s-1]
            if (term_by_term) {
                heat.surface_heat_fluxes(m, T[KT]);
                m.SEGMENT_SHORTWAVE(I) = sron * m.SHADE(I);
                m.NET_SURFACE_HEAT_FLUX(I) = m.SEGMENT_SHORTWAVE(I) + m.ATMOS_LONGWAVE_RAD(JW) -
                                             m.BACK_RADIATION_FLUX(I) - m.EVAP_HEAT_FLUX(I) -
                                             m.CONDUCTION_HEAT_FLUX(I);
                q = m.NET_SURFACE_HEAT_FLUX(I) / rho_c * A;
            } else {
                heat.equilibrium_temperature(m);
                q = (m.ET(I) - T[KT]) * m.CSHE(I) * A;
            }
            HS[KT] += q;
            surface_sum += q * DLT;

            // Short-wave radiation that leaves the surface cell through its bottom.
            extinction.bind_column(I);
            const double x_top =
                -extinction.at<Constituents, ByGroups>(KT) * m.DEPTH_TO_LAYER_BOTTOM(KT, I);
            const double S = light_exp(x_top, sron) * sron * m.SHADE(I) / rho_c *
                             surface_transmission * A;
            HS[KT] -= S;
            surface_sum -= S * DLT;

            // The share that falls on the sediment under the surface cell returns as heat.
            const double r_surface = 1.0 / B_surface;
            const double s_top =
                one_layer ? S * sed_solar : (1.0 - B[KT + 1] * r_surface) * S * sed_solar;
            HS[KT] += s_top;
            surface_sum += s_top * DLT;

            // Down the column: each layer absorbs what its extinction takes, and the sediment
            // under the part of its bottom not covered by the layer below returns its share.
            double R = S * B[KT + 1] * r_surface;  // radiation entering layer K [m3 degC s-1]
            for (int K = KT + 1; K <= KB; ++K) {
                const double x = -extinction.at<Constituents, ByGroups>(K) * H[K];
                const double O = R * light_exp(x, R);
                const double a = R - O;
                const double r_width = 1.0 / B[K];
                const double s = (1.0 - B[K + 1] * r_width) * O * sed_solar;
                HS[K] += a + s;
                surface_sum += (a + s) * DLT;
                R = O * B[K + 1] * r_width;
            }
        }

        // Conduction from the sediment through the uncovered part of every cell's bottom.
        if (one_layer) {
            const double h = c_sed * (T_sed - T[KT]) * B_surface * DLX;
            HS[KT] += h;
            sediment_sum += h * DLT;
        } else {
            const double h_top = (B_surface - B[KT + 1]) * (T_sed - T[KT]) * c_sed * DLX;
            HS[KT] += h_top;
            sediment_sum += h_top * DLT;
            for (int K = KT + 1; K <= KB - 1; ++K) {
                const double h = (T_sed - T[K]) * c_sed * (B[K] - B[K + 1]) * DLX;
                HS[K] += h;
                sediment_sum += h * DLT;
            }
            const double h_bottom = (T_sed - T[KB]) * c_sed * B[KB] * DLX;
            HS[KB] += h_bottom;
            sediment_sum += h_bottom * DLT;
        }
    }
    m.SURFACE_HEAT_SUM(JB) = surface_sum;
    m.SOLAR_HEAT_SUM(JB) = sediment_sum;
    m.CURRENT_SEGMENT = ID + 1;
}

}  // namespace

void surface_heat_exchange(Model& m, SurfaceHeatExchange& heat) {
    const int JW = m.CURRENT_WB;
    if (m.HEAT_EXCHANGE_OFF(JW)) return;
    if (!m.CONSTITUENTS_ON)
        exchange_branch<false, false>(m, heat);
    else if (!m.EXTINCTION_FROM_FILE(JW))
        exchange_branch<true, true>(m, heat);
    else
        exchange_branch<true, false>(m, heat);
}

}  // namespace kx
