// Withdrawal profile: zone search and layer weights, and the outlet and lateral entries.
#include "structures/withdrawal_profile.hpp"

#include <algorithm>
#include <cmath>

#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

constexpr double SINK_EXPONENT = 0.333333;      // exponent of the point-sink thickness (Q / N)^e
constexpr double TINY = 1e-20;                  // floor of frequencies and density differences
constexpr double OUTLET_DENSITY_FLOOR = 1e-10;  // floor of an outlet's lower density difference

// max(x, floor) that gives the floor for a NaN x.
inline double floored(double x, double floor) {
    return x > floor ? x : floor;
}

}  // namespace

void WithdrawalProfile::allocate(const Model& m) {
    allocate(m.LAYER_COUNT);
}

void WithdrawalProfile::allocate(int layer_count) {
    WITHDRAWAL_LAYER_WEIGHT.allocate(layer_count);
}

WithdrawalProfile::Zone WithdrawalProfile::withdrawal_zone(Kind kind, const Column& c,
                                                           const Sink& s) {
    Array<double, 1>& w = WITHDRAWAL_LAYER_WEIGHT;
    w.fill(0.0);

    const int KT = c.KT;
    const int KB = c.KB;
    const View<double, 1>& EL = c.EL;
    const View<double, 1>& rho = c.RHO;
    const double h = c.face_offset;
    auto F = [&](int K) { return EL(K) - h; };  // top of layer K at the face drawn from [m]
    const double Es = c.surface;
    const double E = s.elevation;

    // A column without cells (a layer-2 width of 0) has no layer to draw from: an empty zone.
    if (KB < KT) return Zone{KT, KT - 1, KT, 1.0};

    // Layer of the structure: the layer whose top lies at or above E and whose bottom below it.
    int Ks = KB;
    for (int K = KT; K <= KB; ++K) {
        if (F(K) < E) {
            Ks = K - 1;
            break;
        }
    }
    if (Ks < KT) Ks = KT;
    if (Ks > KB) Ks = KB;

    // Zone limits, from the structure's layer: at least one layer below the surface layer unless
    // the column has only the surface layer.
    int Ktop = std::min(Ks, std::max(s.top_layer, KT));
    int Kbot = std::min(KB, std::max(std::min(s.bottom_layer, KB), KT + 1));

    // Elevation the withdrawal draws at.
    double Ew = E;
    if (E <= F(KB + 1)) {  // at or below the bottom of the column: the top of the bottom layer
        Ew = F(KB);
        Ks = KB;
    }
    if (F(KT) < E) Ew = Es;     // above the top of the surface layer: at the water surface
    if (s.bottom_layer < Ks) {  // the bottom limit lies above the structure: a surface withdrawal
        Ks = KT;
        Ew = Es;
    }

    // A structure within the top or bottom tenth of the depth down to the zone's lowest layer
    // draws as if its flow were doubled.
    double f = 1.0;
    if (kind == Kind::Outlet) {
        const double D = Es - F(Kbot);
        if (D != 0) {
            const double r = (Ew - F(Kbot)) / D;
            if (r < 0.1 || r > 0.9) f = 2.0;
        }
    } else if (Kbot != KT) {
        const double r = (Ew - EL(Kbot)) / (EL(KT) - EL(Kbot));
        if (r < 0.1 || r > 0.9) f = 2.0;
    }
    const double Q = f * s.flow;
    const bool point = kind == Kind::Lateral || s.point_sink;
    const double rho_s = rho(Ks);
    // Selective-withdrawal thickness of a point sink or a line sink at buoyancy frequency N [m].
    auto thickness = [&](double N) {
        return point ? std::pow(Q / N, SINK_EXPONENT) : std::sqrt(2.0 * Q / (N * s.width));
    };
    auto frequency = [&](int K, double H) {  // buoyancy frequency between layer K and Ks [s-1]
        const double N = std::sqrt(GRAVITY * std::fabs(rho(K) - rho_s) / (H * rho_s + TINY));
        return floored(N, TINY);
    };

    // Zone edges: the first layer, going away from the structure, whose distance from it reaches
    // the withdrawal thickness.
    double Tu = 0.0;
    for (int K = Ks - 1; K >= Ktop; --K) {
        const double H = F(K) - Ew;
        Tu = thickness(frequency(K, H));
        if (H >= Tu) {
            Ktop = K;
            break;
        }
    }
    double Td = 0.0;
    for (int K = Ks + 1; K <= Kbot; ++K) {
        const double H = Ew - F(K);
        Td = thickness(frequency(K, H));
        if (H >= Td) {
            Kbot = K;
            break;
        }
    }

    // Density scale of the zone: the density difference across its upper and lower parts,
    // scaled down where the zone is cut off by the surface or the bottom.
    double du;
    if (Es <= Ew + Tu) {
        du = Ew == Es ? TINY : std::fabs(rho(Ks) - rho(KT)) * Tu / (Es - Ew);
    } else {
        du = std::fabs(rho(Ks) - rho(Ktop));
    }
    du = floored(du, TINY);
    double dd;
    if (Ew - Td <= F(Kbot + 1)) {
        dd = std::fabs(rho(Ks) - rho(Kbot)) * Td / (Ew - F(Kbot + 1));
    } else {
        dd = std::fabs(rho(Ks) - rho(Kbot));
    }
    dd = floored(dd, TINY);
    if (kind == Kind::Outlet) dd = floored(dd, OUTLET_DENSITY_FLOOR);
    const double dmax = du > dd ? du : dd;

    // Parabolic velocity shape times the face area (the surface layer has its own face area).
    double S = 0.0;
    for (int K = Ktop; K <= Kbot; ++K) {
        const double A = K == KT ? c.surface_face_area : c.AREA(K);
        const double x = (rho(K) - rho_s) * (1.0 / dmax);
        w(K) = std::fabs(1.0 - x * x) * A;
        S += w(K);
    }

    // No layer in the zone (crossed limits) or no weight on any of them (zero face areas): the
    // whole flow is drawn from the layer of the withdrawal.
    if (Ktop > Kbot || !(S > 0)) {
        w.fill(0.0);
        w(Ks) = 1.0;
        S = 1.0;
        Ktop = Ks;
        Kbot = Ks;
    }
    return Zone{Ktop, Kbot, Ks, S};
}

// Segment I with surface layer KT as the zone computation sees it; the face it draws at and the
// surface it refers to are the caller's.
WithdrawalProfile::Column WithdrawalProfile::column_of(Model& m, int I, int KT) {
    Column c;
    c.KT = KT;
    c.KB = m.SEGMENT_BOTTOM_LAYER(I);
    c.EL = m.LAYER_TOP_ELEVATION.slab(I);
    c.RHO = m.CELL_DENSITY.slab(I);
    c.AREA = m.INTERFACE_AREA.slab(I);
    c.surface_face_area = m.SURFACE_FACE_AREA_OLD(I);
    return c;
}

void WithdrawalProfile::outlet_withdrawal_profile(Model& m, int j) {
    const int b = m.CURRENT_BRANCH;
    const int I = m.CURRENT_LAST_SEGMENT;
    const int KT = m.CURRENT_SURFACE_LAYER;

    m.STRUCT_LAYER_OUTFLOW.fill(0.0);

    // The outlet draws at the segment's downstream face, half a segment down the branch slope.
    Column c = column_of(m, I, KT);
    c.face_offset = 0.5 * m.SEGMENT_LENGTH(I) * m.BRANCH_SLOPE_SINE(b);
    c.surface = m.LAYER_TOP_ELEVATION(KT, I) - m.Z(I) * m.BRANCH_SLOPE_COSINE(b) - c.face_offset;

    Sink s;
    s.elevation = m.STRUCT_ELEVATION(j, b);
    s.top_layer = m.STRUCTURE_TOP_LAYER(j, b);
    s.bottom_layer = m.STRUCTURE_BOTTOM_LAYER(j, b);
    s.flow = m.QSTR(j, b);
    s.point_sink = m.STRUCT_POINT_SINK(j, b) != 0;
    s.width = m.STRUCT_WIDTH(j, b);

    const Zone z = withdrawal_zone(Kind::Outlet, c, s);
    const Array<double, 1>& w = WITHDRAWAL_LAYER_WEIGHT;
    for (int K = z.top; K <= z.bottom; ++K) {
        const double q = s.flow * w(K) / z.weight_sum;
        m.STRUCT_LAYER_OUTFLOW(K) = q;
        m.QOUT(K, b) += q;
    }

    // Once the last structure slot is handled, no velocity at the outlet face of a layer without
    // outflow.
    if (j == m.MAX_STRUCT_PER_BRANCH) {
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            if (m.QOUT(K, b) == 0.0) m.HORIZONTAL_VELOCITY(K, I) = 0.0;
        }
    }
}

void WithdrawalProfile::lateral_withdrawal_profile(Model& m, int j) {
    const int I = m.CURRENT_SEGMENT;
    const int KT = m.CURRENT_SURFACE_LAYER;

    for (int K = 1; K <= m.LAYER_COUNT; ++K) m.QSW(K, j) = 0.0;

    // A lateral item draws at the segment centre, below the top of the surface layer.
    Column c = column_of(m, I, KT);
    c.face_offset = 0.0;
    c.surface = m.LAYER_TOP_ELEVATION(KT, I);

    Sink s;
    s.elevation = m.OUTFLOW_ITEM_ELEVATION(j);
    s.top_layer = m.OUTFLOW_ITEM_TOP_LAYER(j);
    s.bottom_layer = m.OUTFLOW_ITEM_BOT_LAYER(j);
    s.flow = m.QWD(j);

    const Zone z = withdrawal_zone(Kind::Lateral, c, s);
    const Array<double, 1>& w = WITHDRAWAL_LAYER_WEIGHT;
    for (int K = z.top; K <= z.bottom; ++K)
        m.QSW(K, j) = m.QSW(K, j) + w(K) * (1.0 / z.weight_sum) * s.flow;
    m.OUTFLOW_ZONE_TOP(j) = z.top;
    m.OUTFLOW_ZONE_BOTTOM(j) = z.bottom;
}

}  // namespace kx
