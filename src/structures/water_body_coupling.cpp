// Water-body coupling: the other side of a link, the face elevations of the two columns and the
// nine exchange entries, each a small rule for the overlap walk.
#include "structures/water_body_coupling.hpp"

#include <cmath>

#include "state/model.hpp"

namespace kx {

void WaterBodyCoupling::allocate(const Model& m) {
    COUPLING_ELEV_A.allocate(m.LAYER_COUNT);
    COUPLING_ELEV_B.allocate(m.LAYER_COUNT);
    COUPLING_CONC_SUM.allocate(m.CONSTITUENT_COUNT);
    UP_HEAD_TRANSFER_FLOW.allocate(m.LAYER_COUNT, m.SEGMENT_COUNT);
    DOWN_HEAD_TRANSFER_FLOW.allocate(m.LAYER_COUNT, m.SEGMENT_COUNT);
}

namespace {

// Where a column is read: at its upstream face, its downstream face or its centre.
enum class Face { Upstream, Downstream, Centre };

// Water body whose branch range holds branch jb (WB_COUNT + 1 when none does).
int water_body_of_branch(const Model& m, int jb) {
    int w = 1;
    while (w <= m.WB_COUNT && !(m.WB_FIRST_BRANCH(w) <= jb && jb <= m.WB_LAST_BRANCH(w))) ++w;
    return w;
}

// Sets OTHER_BRANCH to the first branch whose active range holds segment S and returns that
// branch's water body.
int find_other_side(Model& m, int S) {
    int b = 1;
    while (b <= m.BRANCH_COUNT && !(m.BRANCH_UP_SEGMENT(b) <= S && S <= m.BRANCH_DOWN_SEGMENT(b)))
        ++b;
    m.OTHER_BRANCH = b;
    return water_body_of_branch(m, b);
}

// Vertical shift from the centre of segment I (of branch jb) to the face read: half a segment
// along the branch slope, down at the downstream face and up at the upstream face [m].
double face_shift(const Model& m, int I, int jb, Face face) {
    if (face == Face::Centre) return 0.0;
    const double h = 0.5 * m.SEGMENT_LENGTH(I) * m.BRANCH_SLOPE_SINE(jb);
    return face == Face::Upstream ? h : -h;
}

// Layer-top elevations of segment I at a face, layers Ktop..Kbot + 1.
void fill_face_elevations(const Model& m, Array<double, 1>& E, int I, int Ktop, int Kbot,
                          double shift) {
    for (int K = Ktop; K <= Kbot + 1; ++K) E(K) = m.LAYER_TOP_ELEVATION(K, I) + shift;
}

// Water surface of segment I (branch jb, surface layer KT) at a face [m].
double face_surface(const Model& m, int I, int jb, int KT, double shift) {
    return m.LAYER_TOP_ELEVATION(KT, I) - m.Z(I) * m.BRANCH_SLOPE_COSINE(jb) + shift;
}

// Boundary velocities: the connected segment's face flows spread over the boundary layers in
// proportion to overlap (flow per unit height constant within an inner layer) and turned into
// velocities with the boundary face areas at the end of the step. The last share of each inner
// layer is what its earlier shares left, inner flow below the boundary column's bottom goes to
// its bottom layer, and boundary layers below the connected column carry nothing: the boundary
// face carries exactly the connected face's flow, which is the branch's inflow.
struct VelocityRule {
    Model& m;
    const Array<double, 1>& Eo;  // outer (boundary) face elevations
    const Array<double, 1>& Ei;  // inner (connected) face elevations
    int S, IU, Kt_i, Kb_i, Ks, Kb_o;
    double surface_top;         // water surface of the connected column at its face [m]
    double inner_surface_area;  // area of the connected surface face that goes with its velocity
    double sum = 0;             // flow gathered for the outer layer of the scan [m3 s-1]
    int open = 0;               // inner layer being shared out
    double rest = 0;            // its flow not yet given to an outer layer [m3 s-1]
    int last = 0;               // last outer layer given a flow
    double last_flow = 0;       // that flow [m3 s-1]

    double q(int k) const {
        return m.HORIZONTAL_VELOCITY(k, S) *
               (k == Kt_i ? inner_surface_area : m.INTERFACE_AREA(k, S));
    }
    double height(int k) const { return (k == Kt_i ? surface_top : Ei(k)) - Ei(k + 1); }
    double a(int K) const {
        return K == Ks ? m.SURFACE_FACE_AREA_NEW(IU - 1) : m.INTERFACE_AREA(K, IU - 1);
    }
    // The share of inner layer k over overlap height h; `ends` when the overlap reaches the
    // bottom of layer k, which then gives what is left of its flow.
    double share(int k, double h, bool ends) {
        if (k != open) {
            open = k;
            rest = q(k);
        }
        const double f = ends ? rest : q(k) * h / height(k);
        rest = ends ? 0 : rest - f;
        return f;
    }
    void set(int K, double flow) {
        m.HORIZONTAL_VELOCITY(K, IU - 1) = flow / a(K);
        last = K;
        last_flow = flow;
    }
    void inside(int K, int k, double h) { set(K, share(k, h, Eo(K + 1) == Ei(k + 1))); }
    void begin_span(int) { sum = 0; }
    void whole(int, int k, double h) { sum += share(k, h, true); }
    bool stop(int K, int k, double h) {
        set(K, sum + share(k, h, false));
        return true;
    }
    // The scan reached the inner bottom layer: outer layer K takes its overlap with it (all of
    // it when the inner bottom lies above K's bottom); the rest goes to the next outer layer, or
    // into the outer bottom layer itself.
    void exhausted(int K, int k, double h) {
        const bool ends = Ei(k + 1) >= Eo(K + 1);
        const double f = share(k, h, ends);
        if (ends || K == Kb_o) {
            set(K, sum + f + rest);
        } else {
            set(K, sum + f);
            set(K + 1, rest);
        }
        rest = 0;
        open = Kb_i + 1;
    }
    // After the walk: the inner flow that no outer layer took goes to the outer bottom layer;
    // the outer layers that the walk did not reach carry nothing.
    void finish() {
        double left = 0;
        for (int k = open < Kt_i ? Kt_i : open; k <= Kb_i; ++k) left += k == open ? rest : q(k);
        if (last == Kb_o) {
            if (left != 0) set(Kb_o, last_flow + left);
        } else {
            for (int K = last < Ks ? Ks : last + 1; K <= Kb_o; ++K)
                m.HORIZONTAL_VELOCITY(K, IU - 1) = 0;
        }
    }
};

// Head profiles: copy within one connected layer, volume-weighted mean over several.
struct ProfileRule {
    Model& m;
    Array<double, 1>& conc_sum;
    int S, col, Ks, Kt_i;
    bool upstream;
    double V = 0, sum_t2 = 0, sum_temp = 0;  // volume per unit length [m2] and weighted sums

    void copy(int K, int k) {
        m.T2(K, col) = m.T2(k, S);
        m.TEMPERATURE(K, col) = m.TEMPERATURE(k, S);
        for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
            const int c = m.ACTIVE_CONST_LIST(j);
            const double v = m.CONSTITUENT_CONC_OLD(k, S, c);
            m.CONSTITUENT_CONC_OLD(K, col, c) = v;
            m.CONSTITUENT_CONC_NEW(K, col, c) = v;
            m.CONSTITUENT_CONC(K, col, c) = v;
        }
    }
    void inside(int K, int k, double) { copy(K, k); }
    void begin_span(int) {
        V = 0;
        sum_t2 = 0;
        sum_temp = 0;
        conc_sum.fill(0.0);
    }
    void whole(int K, int k, double h) {
        const double w =
            (k == Kt_i && K == Ks) ? m.SURFACE_CELL_AREA_OLD(S) : h * m.CELL_WIDTH(k, S);
        V += w;
        sum_t2 += w * m.T2(k, S);
        sum_temp += w * m.TEMPERATURE(k, S);
        for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
            const int c = m.ACTIVE_CONST_LIST(j);
            conc_sum(c) += w * m.CONSTITUENT_CONC_OLD(k, S, c);
        }
    }
    bool stop(int K, int k, double h) {
        const double wp = h * m.CELL_WIDTH(k, S);
        if (upstream) {
            V += wp;
            if (V <= 0) {
                copy(K, k);
                return true;
            }
        } else {
            if (V + wp == 0) return false;
            V += wp;
        }
        write_partial(K, k, wp);
        return true;
    }
    void write_partial(int K, int k, double wp) {
        const double r = 1 / V;
        m.T2(K, col) = (sum_t2 + wp * m.T2(k, S)) * r;
        m.TEMPERATURE(K, col) = (sum_temp + wp * m.TEMPERATURE(k, S)) * r;
        for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
            const int c = m.ACTIVE_CONST_LIST(j);
            const double v = (conc_sum(c) + wp * m.CONSTITUENT_CONC_OLD(k, S, c)) * r;
            m.CONSTITUENT_CONC_OLD(K, col, c) = v;
            m.CONSTITUENT_CONC_NEW(K, col, c) = v;
            m.CONSTITUENT_CONC(K, col, c) = v;
        }
    }
    // The connected column ended above the boundary layer's bottom: upstream, the mean of the
    // whole layers taken (or, without volume, the values of layer k just below the connected
    // bottom layer); downstream, layer K is left as it was.
    void exhausted(int K, int k, double) {
        if (!upstream) return;
        if (V <= 0) {
            copy(K, k);
            return;
        }
        const double r = 1 / V;
        m.T2(K, col) = sum_t2 * r;
        m.TEMPERATURE(K, col) = sum_temp * r;
        for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
            const int c = m.ACTIVE_CONST_LIST(j);
            const double v = conc_sum(c) * r;
            m.CONSTITUENT_CONC_OLD(K, col, c) = v;
            m.CONSTITUENT_CONC_NEW(K, col, c) = v;
            m.CONSTITUENT_CONC(K, col, c) = v;
        }
    }
};

// Junction momentum: the joining branch's head flows and face flows, gathered over its layers
// that overlap each layer of the junction segment.
struct JunctionRule {
    Model& m;
    const Array<double, 2>& head_flow;  // UP_HEAD_FLOW or DOWN_HEAD_FLOW [m3]
    int I, J, FC, W, OB, Kt_i, KT_I;
    double c, s;
    double sum = 0;    // area x velocity of the whole inner layers, by overlap [m3 s-1]
    double total = 0;  // head flow of the inner layers, by overlap [m3 s-1]

    double F(int k) const { return head_flow(k, OB) / m.DLT; }
    double th(int k) const {
        return k == Kt_i ? m.SURFACE_THICKNESS_OLD(J) : m.LAYER_THICKNESS(k, W);
    }
    double A(int k) const {
        return k == Kt_i ? m.SURFACE_FACE_AREA_OLD(FC) : m.INTERFACE_AREA(k, FC);
    }
    double a(int K) const {
        return K == KT_I ? m.SURFACE_FACE_AREA_OLD(I) : m.INTERFACE_AREA(K, I);
    }
    void add(int K, double x, double au) {
        m.JUNCTION_X_MOMENTUM(K, I) += std::fabs(x * (au / a(K)) * c) / m.SEGMENT_LENGTH(I);
        m.JUNCTION_LATERAL_FLOW(K, I) += std::fabs(x * s);
    }
    void inside(int K, int k, double h) {
        const double x = F(k) * h / th(k);
        add(K, x, A(k) * m.HORIZONTAL_VELOCITY(k, FC));
    }
    void begin_span(int) {
        sum = 0;
        total = 0;
    }
    void whole(int, int k, double h) {
        sum += h / th(k) * A(k) * m.HORIZONTAL_VELOCITY(k, FC);
        total += h / th(k) * F(k);
    }
    // The stopping layer's share enters the flow total only; a stopping layer of zero nominal
    // thickness gives layer K nothing.
    bool stop(int K, int k, double h) {
        if (m.LAYER_THICKNESS(k, W) == 0) return true;
        total += h / th(k) * F(k);
        add(K, total, sum);
        return true;
    }
    void exhausted(int K, int k, double h) { stop(K, k, h); }
};

// Head flows: the branch's head flows gathered over the branch layers that overlap each layer
// of the connected segment.
struct FlowRule {
    Model& m;
    const Array<double, 2>& head_flow;  // UP_HEAD_FLOW or DOWN_HEAD_FLOW [m3]
    Array<double, 2>& transfer;         // UP_ or DOWN_HEAD_TRANSFER_FLOW [m3 s-1]
    int S, E, Ks, JB, JW;
    bool upstream;
    double q = 0;  // flow of the outer layer being gathered [m3 s-1]

    double Fc(int k) const { return head_flow(k, JB) / m.DLT; }
    double thc(int k) const {
        return k == Ks ? m.SURFACE_THICKNESS_OLD(E) : m.LAYER_THICKNESS(k, JW);
    }
    void store(int K, double flow) {
        transfer(K, S) = flow;
        if (upstream) {
            m.CELL_VOLUME_SOURCE(K, S) -= flow;  // the water leaves the connected segment
        } else {
            m.CELL_VOLUME_SOURCE(K, S) += flow;
        }
    }
    void inside(int K, int k, double h) { store(K, Fc(k) * h / thc(k)); }
    void begin_span(int) { q = 0; }
    void whole(int, int k, double h) { q += h / thc(k) * Fc(k); }
    bool stop(int K, int k, double h) {
        if (m.LAYER_THICKNESS(k, JW) != 0) q += h / m.LAYER_THICKNESS(k, JW) * Fc(k);
        store(K, q);
        return true;
    }
    void exhausted(int K, int k, double h) { stop(K, k, h); }
};

// Head transport: the stored transfer flow of each connected layer times the upwind value of
// the field, averaged over the branch layers it overlaps.
struct TransportRule {
    Model& m;
    const Array<double, 2>& transfer;
    const View<double, 2>& field;
    const View<double, 2>& source;
    int S, E, Ks, K_first;
    int col_out, col_in;  // upwind column for Q >= 0 and otherwise
    bool upstream;
    double Q = 0;            // transfer flow of the outer layer [m3 s-1]
    int col = 0;             // upwind column of the outer layer
    double sw = 0, swf = 0;  // sum of weights [m2] and of weights x field

    void select(int K) {
        Q = transfer(K, S);
        col = Q >= 0 ? col_out : col_in;
    }
    void apply(int K, double value) {
        if (upstream) {
            source(K, S) -= Q * value;
        } else {
            source(K, S) += Q * value;
        }
    }
    void inside(int K, int k, double) {
        select(K);
        apply(K, field(k, col));
    }
    void begin_span(int K) {
        select(K);
        sw = 0;
        swf = 0;
    }
    void whole(int K, int k, double h) {
        const double w =
            (k == Ks && K == K_first) ? m.SURFACE_CELL_AREA_OLD(E) : h * m.CELL_WIDTH(k, E);
        sw += w;
        swf += w * field(k, col);
    }
    bool stop(int K, int k, double h) {
        const double wp = h * m.CELL_WIDTH(k, E);
        apply(K, (swf + wp * field(k, col)) / (sw + wp));
        return true;
    }
    void exhausted(int K, int k, double h) { stop(K, k, h); }
};

}  // namespace

void WaterBodyCoupling::coupled_upstream_head_velocities(Model& m) {
    const int JB = m.CURRENT_BRANCH;
    const int IU = m.CURRENT_FIRST_SEGMENT;
    const int Ks = m.CURRENT_SURFACE_LAYER;
    const int Kb_o = m.SEGMENT_BOTTOM_LAYER(IU);
    const int S = m.BRANCH_UP_JOIN_SEGMENT(JB);
    const int W = find_other_side(m, S);
    const int OB = m.OTHER_BRANCH;
    const int Kt_i = m.KT(W);
    const int Kb_i = m.SEGMENT_BOTTOM_LAYER(S);

    // Inner: the connected segment at its downstream face; outer: IU at its upstream face.
    const double shift_i = face_shift(m, S, OB, Face::Downstream);
    fill_face_elevations(m, COUPLING_ELEV_A, S, Kt_i, Kb_i, shift_i);
    fill_face_elevations(m, COUPLING_ELEV_B, IU, Ks, Kb_o, face_shift(m, IU, JB, Face::Upstream));
    const double T = face_surface(m, S, OB, Kt_i, shift_i);

    // A water body that comes earlier in the pass has its velocities of this step, which go
    // with the new surface-face area; a later one still holds the start of the step.
    const double inner_surface_area =
        W < m.CURRENT_WB ? m.SURFACE_FACE_AREA_NEW(S) : m.SURFACE_FACE_AREA_OLD(S);
    VelocityRule rule{m, COUPLING_ELEV_B,   COUPLING_ELEV_A, S, IU, Kt_i, Kb_i, Ks, Kb_o,
                      T, inner_surface_area};
    overlap_walk(COUPLING_ELEV_B, Ks, Kb_o, COUPLING_ELEV_A, Kt_i, Kb_i, Kb_i - 1, T, rule);
    rule.finish();
}

void WaterBodyCoupling::coupled_upstream_head_profiles(Model& m) {
    head_profiles(m, true);
}

void WaterBodyCoupling::coupled_downstream_head_profiles(Model& m) {
    head_profiles(m, false);
}

void WaterBodyCoupling::head_profiles(Model& m, bool upstream) {
    const int JB = m.CURRENT_BRANCH;
    const int Ks = m.CURRENT_SURFACE_LAYER;
    const int Iend = upstream ? m.CURRENT_FIRST_SEGMENT : m.CURRENT_LAST_SEGMENT;
    const int col = upstream ? Iend - 1 : Iend + 1;
    const int Kb_o = m.SEGMENT_BOTTOM_LAYER(Iend);
    const int S = upstream ? m.BRANCH_UP_JOIN_SEGMENT(JB) : m.BRANCH_DOWN_JOIN_WORK(JB);
    const int W = find_other_side(m, S);
    const int OB = m.OTHER_BRANCH;
    const int Kt_i = m.KT(W);
    const int Kb_i = m.SEGMENT_BOTTOM_LAYER(S);

    // Upstream: the boundary at IU's upstream face faces S's downstream face; downstream the
    // mirror.
    Array<double, 1>& Eo = upstream ? COUPLING_ELEV_B : COUPLING_ELEV_A;
    Array<double, 1>& Ei = upstream ? COUPLING_ELEV_A : COUPLING_ELEV_B;
    const double shift_o = face_shift(m, Iend, JB, upstream ? Face::Upstream : Face::Downstream);
    const double shift_i = face_shift(m, S, OB, upstream ? Face::Downstream : Face::Upstream);
    fill_face_elevations(m, Eo, Iend, Ks, Kb_o, shift_o);
    fill_face_elevations(m, Ei, S, Kt_i, Kb_i, shift_i);
    const double T = face_surface(m, S, OB, Kt_i, shift_i);

    ProfileRule rule{m, COUPLING_CONC_SUM, S, col, Ks, Kt_i, upstream};
    overlap_walk(Eo, Ks, Kb_o, Ei, Kt_i, Kb_i, Kb_i, T, rule);
}

void WaterBodyCoupling::coupled_junction_momentum_upstream_end(Model& m) {
    junction_momentum(m, true);
}

void WaterBodyCoupling::coupled_junction_momentum_downstream_end(Model& m) {
    junction_momentum(m, false);
}

void WaterBodyCoupling::junction_momentum(Model& m, bool upstream_end) {
    const int I = m.CURRENT_SEGMENT;
    const int Ks = m.CURRENT_SURFACE_LAYER;
    const int Kb_o = m.SEGMENT_BOTTOM_LAYER(I);
    const int OB = m.OTHER_BRANCH;
    const int W = water_body_of_branch(m, OB);
    const int J = upstream_end ? m.BRANCH_UP_SEGMENT(OB) : m.BRANCH_DOWN_SEGMENT(OB);
    const int FC = upstream_end ? J - 1 : J;  // the column that owns J's face values
    const int Kt_i = m.KT(W);
    const int Kb_i = m.SEGMENT_BOTTOM_LAYER(J);
    // Whole layers are taken only above the bottom layer of the segment after J, and never
    // below J's own bottom layer, whose elevations are the last prepared.
    const int Kj_next = m.SEGMENT_BOTTOM_LAYER(J + 1);
    const int Kj = Kj_next < Kb_i ? Kj_next : Kb_i;

    fill_face_elevations(m, COUPLING_ELEV_A, I, Ks, Kb_o, 0.0);
    const double shift_i = face_shift(m, J, OB, upstream_end ? Face::Upstream : Face::Downstream);
    fill_face_elevations(m, COUPLING_ELEV_B, J, Kt_i, Kb_i, shift_i);
    const double T = face_surface(m, J, OB, Kt_i, shift_i);

    JunctionRule rule{m,
                      upstream_end ? m.UP_HEAD_FLOW : m.DOWN_HEAD_FLOW,
                      I,
                      J,
                      FC,
                      W,
                      OB,
                      Kt_i,
                      m.KT(m.CURRENT_WB),
                      std::cos(m.JUNCTION_ANGLE),
                      std::sin(m.JUNCTION_ANGLE)};
    overlap_walk(COUPLING_ELEV_A, Ks, Kb_o, COUPLING_ELEV_B, Kt_i, Kb_i, Kj - 1, T, rule);
}

void WaterBodyCoupling::coupled_upstream_head_flows(Model& m) {
    head_flows(m, true);
}

void WaterBodyCoupling::coupled_downstream_head_flows(Model& m) {
    head_flows(m, false);
}

namespace {

// The columns of a head link as the flow and transport entries see them: the connected segment
// S at its centre (outer) and the branch's end segment E at its linked face (inner).
struct HeadLink {
    int S, W, E, Ks, Kb_e, Kt_o, Kb_o;
    double T;
};

HeadLink prepare_head_link(Model& m, bool upstream, Array<double, 1>& Eo, Array<double, 1>& Ei) {
    HeadLink L{};
    const int JB = m.CURRENT_BRANCH;
    L.S = upstream ? m.BRANCH_UP_JOIN_SEGMENT(JB) : m.BRANCH_DOWN_JOIN_WORK(JB);
    L.W = find_other_side(m, L.S);
    L.E = upstream ? m.CURRENT_FIRST_SEGMENT : m.CURRENT_LAST_SEGMENT;
    L.Ks = m.CURRENT_SURFACE_LAYER;
    L.Kb_e = m.SEGMENT_BOTTOM_LAYER(L.E);
    L.Kt_o = m.KT(L.W);
    L.Kb_o = m.SEGMENT_BOTTOM_LAYER(L.S);
    fill_face_elevations(m, Eo, L.S, L.Kt_o, L.Kb_o, 0.0);
    const double shift = face_shift(m, L.E, JB, upstream ? Face::Upstream : Face::Downstream);
    fill_face_elevations(m, Ei, L.E, L.Ks, L.Kb_e, shift);
    L.T = face_surface(m, L.E, JB, L.Ks, shift);
    return L;
}

}  // namespace

void WaterBodyCoupling::head_flows(Model& m, bool upstream) {
    Array<double, 1>& Eo = upstream ? COUPLING_ELEV_A : COUPLING_ELEV_B;
    Array<double, 1>& Ei = upstream ? COUPLING_ELEV_B : COUPLING_ELEV_A;
    const HeadLink L = prepare_head_link(m, upstream, Eo, Ei);
    FlowRule rule{m,
                  upstream ? m.UP_HEAD_FLOW : m.DOWN_HEAD_FLOW,
                  upstream ? UP_HEAD_TRANSFER_FLOW : DOWN_HEAD_TRANSFER_FLOW,
                  L.S,
                  L.E,
                  L.Ks,
                  m.CURRENT_BRANCH,
                  m.CURRENT_WB,
                  upstream};
    overlap_walk(Eo, L.Kt_o, L.Kb_o, Ei, L.Ks, L.Kb_e, L.Kb_e, L.T, rule);
}

void WaterBodyCoupling::coupled_upstream_head_transport(Model& m, const View<double, 2>& field,
                                                        const View<double, 2>& source) {
    head_transport(m, true, field, source);
}

void WaterBodyCoupling::coupled_downstream_head_transport(Model& m, const View<double, 2>& field,
                                                          const View<double, 2>& source) {
    head_transport(m, false, field, source);
}

void WaterBodyCoupling::head_transport(Model& m, bool upstream, const View<double, 2>& field,
                                       const View<double, 2>& source) {
    Array<double, 1>& Eo = upstream ? COUPLING_ELEV_A : COUPLING_ELEV_B;
    Array<double, 1>& Ei = upstream ? COUPLING_ELEV_B : COUPLING_ELEV_A;
    const HeadLink L = prepare_head_link(m, upstream, Eo, Ei);
    // A positive transfer flow comes from the boundary column upstream (it leaves the connected
    // segment) and from the last segment downstream.
    const int col_pos = upstream ? L.E - 1 : L.E;
    const int col_neg = upstream ? L.E : L.E + 1;
    TransportRule rule{m,       upstream ? UP_HEAD_TRANSFER_FLOW : DOWN_HEAD_TRANSFER_FLOW,
                       field,   source,
                       L.S,     L.E,
                       L.Ks,    L.Kt_o,
                       col_pos, col_neg,
                       upstream};
    overlap_walk(Eo, L.Kt_o, L.Kb_o, Ei, L.Ks, L.Kb_e, L.Kb_e, L.T, rule);
}

}  // namespace kx
