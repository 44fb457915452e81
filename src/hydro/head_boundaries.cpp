// Head boundaries of one branch (hydrodynamic pass one, first stage).
#include "hydro/head_boundaries.hpp"

#include "common/loop_hints.hpp"
#include "structures/water_density.hpp"

namespace kx {

namespace {

// Solids enter the density floored at 0; a value that is not a number counts as 0.
inline double floor_zero(double x) {
    return x > 0.0 ? x : 0.0;
}

// Current indices of the branch being handled.
struct BranchContext {
    int JW, JB, KT, IU, ID;
};

inline bool in_water_body(const Model& m, int JW, int JB) {
    return m.WB_FIRST_BRANCH(JW) <= JB && JB <= m.WB_LAST_BRANCH(JW);
}

// Copies the old concentration of constituent c in layers k1..k2 of column `from` into the three
// concentration levels of column `to`.
inline void copy_column_to_all_levels(Model& m, int c, int k1, int k2, int to, int from) {
    const double* V = column_ptr(m.CONSTITUENT_CONC_OLD, from, c);
    double* OLD = column_ptr(m.CONSTITUENT_CONC_OLD, to, c);
    double* NEW = column_ptr(m.CONSTITUENT_CONC_NEW, to, c);
    double* NOW = column_ptr(m.CONSTITUENT_CONC, to, c);
    // Distinct arrays, or another column of the same one: the layers are independent.
    KX_IVDEP
    for (int K = k1; K <= k2; ++K) {
        const double v = V[K];
        OLD[K] = v;
        NEW[K] = v;
        NOW[K] = v;
    }
}

// Density of cell (K, I) from its own temperature and solids.
inline void column_density(Model& m, int K, int I) {
    m.CELL_DENSITY(K, I) =
        water_density(m, m.TEMPERATURE(K, I), floor_zero(m.DISSOLVED_SOLIDS_CONC(K, I)),
                      floor_zero(m.TOTAL_SUSPENDED_SOLIDS(K, I)));
}

// A. Upstream flow boundary, from the inflow files and the outlet flow received from other
// branches.
void inflow_from_files(Model& m, const BranchContext& b) {
    const int JB = b.JB;
    const int IU = b.IU;
    const int KB = m.SEGMENT_BOTTOM_LAYER(IU);
    if (KB < b.KT) return;  // no layer of the first segment lies below the surface layer
    const int NC = m.ACTIVE_CONSTITUENT_COUNT;

    if (m.BRANCH_UP_LINK_OUTFLOW(JB)) {
        // Water leaves the branch through its upstream end: the column copies the first segment.
        for (int K = b.KT; K <= KB; ++K) {
            m.T2(K, IU - 1) = m.T2(K, IU);
            m.TEMPERATURE(K, IU - 1) = m.TEMPERATURE(K, IU);
            for (int n = 1; n <= NC; ++n) {
                const int c = m.ACTIVE_CONST_LIST(n);
                m.CONSTITUENT_CONC_OLD(K, IU - 1, c) = m.CONSTITUENT_CONC_OLD(K, IU, c);
            }
        }
        return;
    }

    // The branch values do not depend on the layer: they are mixed once.
    const double QF = m.BRANCH_IN_FLOW_SERIES(JB);
    const double QR = m.RECEIVED_INFLOW(JB);
    const double Q = QF + QR;
    if (Q > 0.0) {
        const double Q_INV = 1.0 / Q;
        m.TIN(JB) = (m.BRANCH_IN_TEMP_SERIES(JB) * QF + m.RECEIVED_INFLOW_TEMP(JB) * QR) * Q_INV;
        for (int n = 1; n <= NC; ++n) {
            const int c = m.ACTIVE_CONST_LIST(n);
            m.CIN(c, JB) =
                (m.RECEIVED_INFLOW_CONC(c, JB) * QR + m.BRANCH_IN_CONC_SERIES(c, JB) * QF) * Q_INV;
        }
        m.QIN(JB) = Q;
        for (int K = b.KT; K <= KB; ++K) {
            m.T2(K, IU - 1) = m.TIN(JB);
            m.TEMPERATURE(K, IU - 1) = m.TIN(JB);
        }
        for (int n = 1; n <= NC; ++n) {
            const int c = m.ACTIVE_CONST_LIST(n);
            const double v = m.CIN(c, JB);
            double* C = column_ptr(m.CONSTITUENT_CONC_OLD, IU - 1, c);
            for (int K = b.KT; K <= KB; ++K) C[K] = v;
        }
    } else {
        // No inflow (or a flow that is not a number): the column takes the file's values and
        // CIN keeps what it held.
        m.QIN(JB) = 0.0;
        m.TIN(JB) = m.BRANCH_IN_TEMP_SERIES(JB);
        for (int K = b.KT; K <= KB; ++K) {
            m.T2(K, IU - 1) = m.BRANCH_IN_TEMP_SERIES(JB);
            m.TEMPERATURE(K, IU - 1) = m.BRANCH_IN_TEMP_SERIES(JB);
            for (int n = 1; n <= NC; ++n) {
                const int c = m.ACTIVE_CONST_LIST(n);
                m.CONSTITUENT_CONC_OLD(K, IU - 1, c) = m.BRANCH_IN_CONC_SERIES(c, JB);
            }
        }
    }
}

// A. Upstream flow boundary fed by another branch: its outlet structures, or its downstream end
// joined end to end to this branch's upstream end.
void inflow_from_branch(Model& m, const BranchContext& b, WaterBodyCoupling& coupling) {
    const int JB = b.JB;
    const int IU = b.IU;
    const int KT = b.KT;
    const int NC = m.ACTIVE_CONSTITUENT_COUNT;

    if (m.BRANCH_UP_FED_BY_OUTLETS(JB)) {
        m.TIN(JB) = m.RECEIVED_INFLOW_TEMP(JB);
        m.QIN(JB) = m.RECEIVED_INFLOW(JB);
        for (int n = 1; n <= NC; ++n) {
            const int c = m.ACTIVE_CONST_LIST(n);
            m.CIN(c, JB) = m.RECEIVED_INFLOW_CONC(c, JB);
        }
        // The column reaches down to the bottom of the branch's last segment.
        for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(b.ID); ++K) {
            m.T2(K, IU - 1) = m.RECEIVED_INFLOW_TEMP(JB);
            m.TEMPERATURE(K, IU - 1) = m.RECEIVED_INFLOW_TEMP(JB);
            for (int n = 1; n <= NC; ++n) {
                const int c = m.ACTIVE_CONST_LIST(n);
                m.CONSTITUENT_CONC_OLD(K, IU - 1, c) = m.CIN(c, JB);
            }
        }
    } else if (in_water_body(m, b.JW, m.BRANCH_UP_HEAD_BRANCH(JB))) {
        const int UHS = m.BRANCH_UP_JOIN_SEGMENT(JB);
        m.TIN(JB) = m.T2(KT, UHS);
        for (int n = 1; n <= NC; ++n) {
            const int c = m.ACTIVE_CONST_LIST(n);
            m.CIN(c, JB) = m.CONSTITUENT_CONC_OLD(KT, UHS, c);
        }
        const int KB = m.SEGMENT_BOTTOM_LAYER(IU);
        for (int K = KT; K <= KB; ++K) {
            m.T2(K, IU - 1) = m.T2(K, UHS);
            m.TEMPERATURE(K, IU - 1) = m.T2(K, UHS);
        }
        for (int n = 1; n <= NC; ++n)
            copy_column_to_all_levels(m, m.ACTIVE_CONST_LIST(n), KT, KB, IU - 1, UHS);
    } else {
        coupling.coupled_upstream_head_profiles(m);
        m.TIN(JB) = m.T2(KT, IU - 1);
        for (int n = 1; n <= NC; ++n) {
            const int c = m.ACTIVE_CONST_LIST(n);
            m.CIN(c, JB) = m.CONSTITUENT_CONC_NEW(KT, IU - 1, c);
        }
    }
}

// B. Downstream flow boundary: the water entering through the outlet structures, or a copy of
// the last segment's old level.
void downstream_flow_boundary(Model& m, const BranchContext& b) {
    const int JB = b.JB;
    const int ID = b.ID;
    const int NC = m.ACTIVE_CONSTITUENT_COUNT;
    const bool struct_inflow = m.BRANCH_STRUCT_INFLOW(JB) != 0;
    const int KB = m.SEGMENT_BOTTOM_LAYER(ID);
    for (int K = b.KT; K <= KB; ++K) {
        const double T = struct_inflow ? m.STRUCT_INFLOW_TEMP(JB) : m.TEMPERATURE(K, ID);
        m.T2(K, ID + 1) = T;
        m.TEMPERATURE(K, ID + 1) = T;
    }
    for (int n = 1; n <= NC; ++n) {
        const int c = m.ACTIVE_CONST_LIST(n);
        double* C = column_ptr(m.CONSTITUENT_CONC_OLD, ID + 1, c);
        if (struct_inflow) {
            const double v = m.STRUCT_INFLOW_CONC(c, JB);
            for (int K = b.KT; K <= KB; ++K) C[K] = v;
        } else {
            const double* C_LAST = column_ptr(m.CONSTITUENT_CONC_OLD, ID, c);
            // Two columns of one array: the layers are independent.
            KX_IVDEP
            for (int K = b.KT; K <= KB; ++K) C[K] = C_LAST[K];
        }
    }
}

// C and D. A head boundary at column IH (IU - 1 or ID + 1). An internal head copies the column
// from the joined segment HS of branch HB (of this water body) or has the coupling fill it (from
// another water body), and then recomputes the density down to layer KB_DENSITY. An external head
// takes the head profiles; each cell's density uses the profile temperature with the solids the
// cell held before its concentrations are replaced.
struct HeadEnd {
    int IH;          // boundary column
    int HS;          // joined segment of an internal head
    int HB;          // branch holding HS
    int KB_COPY;     // bottom layer of the copy from this water body and of the external loop
    int KB_DENSITY;  // bottom layer of the density recomputation of an internal head
    bool internal;
    bool external;
    const Array<double, 2>* temp_profile;  // head temperature profile (layer, branch)
    const Array<double, 3>*
        conc_profile;  // head concentration profile (layer, constituent, branch)
};

void head_boundary(Model& m, const BranchContext& b, const HeadEnd& h, bool upstream,
                   WaterBodyCoupling& coupling) {
    const int IH = h.IH;
    const int NC = m.ACTIVE_CONSTITUENT_COUNT;
    if (h.internal) {
        if (in_water_body(m, b.JW, h.HB)) {
            for (int K = b.KT; K <= h.KB_COPY; ++K) {
                m.CELL_DENSITY(K, IH) = m.CELL_DENSITY(K, h.HS);
                m.T2(K, IH) = m.TEMPERATURE(K, h.HS);
                m.TEMPERATURE(K, IH) = m.TEMPERATURE(K, h.HS);
            }
            for (int n = 1; n <= NC; ++n)
                copy_column_to_all_levels(m, m.ACTIVE_CONST_LIST(n), b.KT, h.KB_COPY, IH, h.HS);
        } else if (upstream) {
            coupling.coupled_upstream_head_profiles(m);
        } else {
            coupling.coupled_downstream_head_profiles(m);
        }
        for (int K = b.KT; K <= h.KB_DENSITY; ++K) column_density(m, K, IH);
    } else if (h.external) {
        const Array<double, 2>& TP = *h.temp_profile;
        const Array<double, 3>& CP = *h.conc_profile;
        const int JB = b.JB;
        // Every density is taken before any concentration is replaced.
        for (int K = b.KT; K <= h.KB_COPY; ++K) {
            m.CELL_DENSITY(K, IH) =
                water_density(m, TP(K, JB), floor_zero(m.DISSOLVED_SOLIDS_CONC(K, IH)),
                              floor_zero(m.TOTAL_SUSPENDED_SOLIDS(K, IH)));
            m.T2(K, IH) = TP(K, JB);
            m.TEMPERATURE(K, IH) = TP(K, JB);
        }
        for (int n = 1; n <= NC; ++n) {
            const int c = m.ACTIVE_CONST_LIST(n);
            const double* V = &CP(1, c, JB) - 1;
            double* OLD = column_ptr(m.CONSTITUENT_CONC_OLD, IH, c);
            double* NEW = column_ptr(m.CONSTITUENT_CONC_NEW, IH, c);
            double* NOW = column_ptr(m.CONSTITUENT_CONC, IH, c);
            for (int K = b.KT; K <= h.KB_COPY; ++K) {
                OLD[K] = V[K];
                NEW[K] = V[K];
                NOW[K] = V[K];
            }
        }
    }
}

}  // namespace

void head_boundaries(Model& m, WaterBodyCoupling& coupling) {
    const BranchContext b{m.CURRENT_WB, m.CURRENT_BRANCH, m.CURRENT_SURFACE_LAYER,
                          m.CURRENT_FIRST_SEGMENT, m.CURRENT_LAST_SEGMENT};
    const int JB = b.JB;
    const auto& KB = m.SEGMENT_BOTTOM_LAYER;

    if (m.BRANCH_UP_FLOW_BC(JB)) {
        if (m.BRANCH_UP_FROM_BRANCH(JB))
            inflow_from_branch(m, b, coupling);
        else
            inflow_from_files(m, b);
    }

    if (m.BRANCH_DN_FLOW_BC(JB)) downstream_flow_boundary(m, b);

    if (m.BRANCH_UP_HEAD_BC(JB)) {
        const HeadEnd up{b.IU - 1,
                         m.BRANCH_UP_JOIN_SEGMENT(JB),
                         m.BRANCH_UP_HEAD_BRANCH(JB),
                         KB(b.IU - 1),
                         KB(b.IU - 1),
                         m.BRANCH_UP_INTERNAL_HEAD(JB) != 0,
                         m.BRANCH_UP_EXTERNAL_HEAD(JB) != 0,
                         &m.UP_HEAD_TEMP_PROFILE,
                         &m.UP_HEAD_CONC_PROFILE};
        head_boundary(m, b, up, true, coupling);
    }

    if (m.BRANCH_DN_HEAD_BC(JB)) {
        const HeadEnd down{b.ID + 1,
                           m.BRANCH_DOWN_JOIN_SEGMENT(JB),
                           m.BRANCH_DN_HEAD_BRANCH(JB),
                           KB(b.ID + 1),
                           KB(b.ID),
                           m.BRANCH_DN_INTERNAL_HEAD(JB) != 0,
                           m.BRANCH_DN_EXTERNAL_HEAD(JB) != 0,
                           &m.DN_HEAD_TEMP_PROFILE,
                           &m.DN_HEAD_CONC_PROFILE};
        head_boundary(m, b, down, false, coupling);
    }
}

}  // namespace kx
