// Grid geometry: elevations, surface and bottom layers, branch set-up, widths, areas, volumes.
#include "init/grid_geometry.hpp"

#include <algorithm>
#include <string>

#include "common/io_error.hpp"

namespace kx {

namespace {

// How the bottom line of a sloped branch is walked from the segment whose bottom is known.
enum class Walk {
    FromLast,    // the boundary segment DS+1 is known: walk upstream
    FromFirst,   // the boundary segment US-1 is known: walk downstream
    FromJoined,  // segment IJ of the branch is known: walk both ways from it
};

[[noreturn]] void refuse_grid(const std::string& field, int value, const std::string& reason) {
    throw InputError("kx_con.npt", "grid geometry", 0, field, std::to_string(value), reason);
}

// Fills the bottom line and the layer tops of branch JB of water body JW, then its boundary
// segments.
void walk_sloped_branch(Model& m, int JW, int JB, Walk walk, int IJ) {
    auto& EL = m.LAYER_TOP_ELEVATION;
    auto& DLX = m.SEGMENT_LENGTH;
    const int KMX = m.LAYER_COUNT;
    const int US = m.BRANCH_INPUT_UP_SEGMENT(JB);
    const int DS = m.BRANCH_DOWN_SEGMENT(JB);
    const double SINA = m.BRANCH_SLOPE_SINE(JB);
    const double COSA = m.BRANCH_SLOPE_COSINE(JB);

    auto fill_layers = [&](int I) {
        for (int K = KMX - 1; K >= 1; --K)
            EL(K, I) = EL(K + 1, I) + m.LAYER_THICKNESS(K, JW) * COSA;
    };
    // Segment I from its downstream neighbour (upstream walk), and from its upstream neighbour.
    auto from_downstream = [&](int I) {
        EL(KMX, I) = EL(KMX, I + 1) + 0.5 * (DLX(I) + DLX(I + 1)) * SINA;
        fill_layers(I);
    };
    auto from_upstream = [&](int I) {
        EL(KMX, I) = EL(KMX, I - 1) - 0.5 * (DLX(I - 1) + DLX(I)) * SINA;
        fill_layers(I);
    };

    switch (walk) {
        case Walk::FromLast:
            EL(KMX, DS) = EL(KMX, DS + 1);
            fill_layers(DS);
            for (int I = DS - 1; I >= US; --I) from_downstream(I);
            break;
        case Walk::FromFirst:
            EL(KMX, US) = EL(KMX, US - 1);
            fill_layers(US);
            for (int I = US + 1; I <= DS; ++I) from_upstream(I);
            break;
        case Walk::FromJoined:
            fill_layers(IJ);
            for (int I = IJ + 1; I <= DS; ++I) from_upstream(I);
            for (int I = IJ - 1; I >= US; --I) from_downstream(I);
            break;
    }

    for (int K = KMX; K >= 1; --K) {
        EL(K, US - 1) = m.BRANCH_UP_HEAD_BC(JB) ? EL(K, US) + SINA * DLX(US) : EL(K, US);
        EL(K, DS + 1) = m.BRANCH_DN_HEAD_BC(JB) ? EL(K, DS) - SINA * DLX(DS) : EL(K, DS);
    }
}

// Spreads the elevations of a water body with sloped branches from its reference branch over
// the junctions between its branches.
void sloped_elevations(Model& m, int JW) {
    auto& EL = m.LAYER_TOP_ELEVATION;
    auto& DLX = m.SEGMENT_LENGTH;
    const int KMX = m.LAYER_COUNT;
    const int BS = m.WB_FIRST_BRANCH(JW);
    const int BE = m.WB_LAST_BRANCH(JW);
    const int NB = BE - BS + 1;
    auto US = [&](int b) { return m.BRANCH_INPUT_UP_SEGMENT(b); };
    auto DS = [&](int b) { return m.BRANCH_DOWN_SEGMENT(b); };
    auto UHS = [&](int b) { return m.BRANCH_UP_JOIN_SEGMENT(b); };
    auto DHS = [&](int b) { return m.BRANCH_DOWN_JOIN_SEGMENT(b); };
    auto SINA = [&](int b) { return m.BRANCH_SLOPE_SINE(b); };

    const int JR = m.WB_DOWNSTREAM_BRANCH(JW);
    if (JR < BS || JR > BE)
        refuse_grid("reference branch of water body " + std::to_string(JW), JR,
                    "not a branch of the water body");
    EL(KMX, DS(JR) + 1) = m.WB_BOTTOM_ELEVATION(JW);
    m.BRANCH_ELEVATION_SET(JR) = 1;
    int done = 1;
    int JB = JR;
    Walk walk = Walk::FromLast;
    int IJ = 0;

    for (;;) {
        m.CURRENT_BRANCH = JB;
        walk_sloped_branch(m, JW, JB, walk, IJ);
        if (done == NB) return;

        bool found = false;
        for (int jb = BS; jb <= BE && !found; ++jb) {
            if (m.BRANCH_ELEVATION_SET(jb) == 1) continue;
            for (int jj = BS; jj <= BE && !found; ++jj) {
                if (m.BRANCH_ELEVATION_SET(jj) != 1) continue;
                if (US(jj) <= DHS(jb) && DHS(jb) <= DS(jj)) {  // jb flows into jj
                    EL(KMX, DS(jb) + 1) =
                        EL(KMX, DHS(jb)) + 0.5 * (DLX(DS(jb)) + DLX(DHS(jb))) * SINA(jb);
                    walk = Walk::FromLast;
                } else if (UHS(jj) == DS(jb)) {  // jb feeds the upstream end of jj
                    EL(KMX, DS(jb) + 1) =
                        EL(KMX, US(jj)) + 0.5 * (SINA(jb) * DLX(DS(jb)) + SINA(jj) * DLX(US(jj)));
                    walk = Walk::FromLast;
                } else if (US(jb) <= UHS(jj) && UHS(jj) <= DS(jb)) {  // jj leaves jb
                    IJ = UHS(jj);
                    EL(KMX, IJ) = EL(KMX, US(jj)) + 0.5 * SINA(jj) * DLX(US(jj));
                    walk = Walk::FromJoined;
                } else if (US(jj) <= UHS(jb) && UHS(jb) <= DS(jj)) {  // jb leaves jj
                    EL(KMX, US(jb) - 1) = EL(KMX, UHS(jb)) - 0.5 * SINA(jb) * DLX(US(jb));
                    walk = Walk::FromFirst;
                } else {
                    continue;
                }
                found = true;
                JB = jb;
            }
        }
        // A branch that no junction reaches would leave the walk without an end.
        if (!found) {
            for (int jb = BS; jb <= BE; ++jb)
                if (m.BRANCH_ELEVATION_SET(jb) != 1)
                    refuse_grid("branch", jb,
                                "sloped branch not joined to the reference branch of water body " +
                                    std::to_string(JW));
        }
        m.BRANCH_ELEVATION_SET(JB) = 1;
        ++done;
    }
}

// Bottom layer of the boundary segment BC of an internal head whose join segment J lies in
// branch HB; N is the segment next to the boundary (CUS for the upstream end, DS downstream).
void internal_head_bottom(Model& m, int JW, int HB, int J, int N, int BC) {
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto& EL = m.LAYER_TOP_ELEVATION;
    const int KT = m.KT(JW);
    const bool same_water_body = m.WB_FIRST_BRANCH(JW) <= HB && HB <= m.WB_LAST_BRANCH(JW);
    // A dry column (bottom layer 0) has no layer elevation to compare: the smaller bottom holds.
    if (same_water_body || KB(J) < 1 || KB(N) < 1) {
        KB(BC) = std::min(KB(N), KB(J));
        return;
    }
    const double E = EL(KB(J), J);  // top of the joined segment's bottom layer
    if (EL(KB(N), N) >= E) {
        KB(BC) = KB(N);
        return;
    }
    for (int K = KT; K <= KB(N); ++K) {
        if (EL(K, N) <= E) {
            KB(BC) = K;
            return;
        }
    }
}

// Width of layer K of boundary segment BC matched by elevation against segment J of another
// water body (head branch HB). N is the neighbour of the boundary inside the branch; `own` is the
// offset of the branch's layer faces (+ upstream, - downstream) and `join` the offset of the
// joined segment's layer faces (- upstream, + downstream). At the upstream end a top exactly on a
// join-layer face belongs to the layer above it, at the downstream end to the layer below.
void matched_width(Model& m, int K, int N, int BC, int J, double own, double join,
                   bool upstream) {
    auto& B = m.CELL_WIDTH;
    auto& EL = m.LAYER_TOP_ELEVATION;
    const int KMX = m.LAYER_COUNT;
    const double TOP = EL(K, N) + own;
    const double BOT = EL(K + 1, N) + own;
    auto face = [&](int L) { return EL(L, J) + join; };  // shifted top of join layer L

    if (TOP >= face(2)) {
        B(K, BC) = B(2, J);
        return;
    }
    int L = 0;
    for (int c = 2; c <= KMX - 1; ++c) {
        if (upstream ? face(c + 1) <= TOP : face(c + 1) < TOP) {
            L = c;
            break;
        }
    }
    if (L > 0) {
        if (BOT >= face(L + 1)) {
            B(K, BC) = B(L, J);
        } else {
            // Overlap-weighted mean of the join widths over the part of the layer that the joined
            // column's layers span, every one of them down to its bottom layer.
            double S = 0.0;        // [m2]
            double covered = 0.0;  // [m]
            double t = TOP;
            for (int n = L; n <= std::min(m.SEGMENT_BOTTOM_LAYER(J), KMX - 1) && t > BOT; ++n) {
                const double b = std::max(face(n + 1), BOT);
                S += (t - b) * B(n, J);
                covered += t - b;
                t = b;
            }
            if (covered > 0.0) B(K, BC) = S / covered;
        }
    }
    // Layer 1 has no layer above to fall back on; it keeps the width found.
    if (K > 1) {
        if (EL(KMX, J) > EL(K, N)) B(K, BC) = B(K - 1, BC);
        if (B(K, BC) == 0.0) B(K, BC) = B(K - 1, BC);
    }
}

}  // namespace

int branch_holding_segment(const Model& m, int segment, const char* what, int branch) {
    for (int b = 1; b <= m.BRANCH_COUNT; ++b)
        if (m.BRANCH_INPUT_UP_SEGMENT(b) <= segment && segment <= m.BRANCH_DOWN_SEGMENT(b))
            return b;
    refuse_grid(std::string(what) + " of branch " + std::to_string(branch), segment,
                "segment lies in no branch");
}

void set_layer_elevations(Model& m) {
    auto& EL = m.LAYER_TOP_ELEVATION;
    const int KMX = m.LAYER_COUNT;
    for (int JB = 1; JB <= m.BRANCH_COUNT; ++JB) m.BRANCH_ELEVATION_SET(JB) = 0;

    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        m.CURRENT_WB = JW;
        if (m.WB_ZERO_SLOPE(JW)) {
            // Horizontal layers: every segment of the water body, those between branches too.
            const int first = m.BRANCH_INPUT_UP_SEGMENT(m.WB_FIRST_BRANCH(JW)) - 1;
            const int last = m.BRANCH_DOWN_SEGMENT(m.WB_LAST_BRANCH(JW)) + 1;
            for (int I = first; I <= last; ++I) {
                EL(KMX, I) = m.WB_BOTTOM_ELEVATION(JW);
                for (int K = KMX - 1; K >= 1; --K)
                    EL(K, I) = EL(K + 1, I) + m.LAYER_THICKNESS(K, JW);
            }
        } else {
            sloped_elevations(m, JW);
        }
    }

    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        for (int K = KMX - 1; K >= 1; --K) {
            m.MIN_LAYER_HEIGHT = std::min(m.MIN_LAYER_HEIGHT, m.LAYER_THICKNESS(K, JW));
            m.MAX_LAYER_HEIGHT = std::max(m.MAX_LAYER_HEIGHT, m.LAYER_THICKNESS(K, JW));
        }
    }
    m.MAX_LAYER_THICKNESS_SQ = m.MAX_LAYER_HEIGHT * m.MAX_LAYER_HEIGHT;
}

void set_surface_and_bottom_layers(Model& m) {
    auto& EL = m.LAYER_TOP_ELEVATION;
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto& SSL = m.SEGMENT_SURFACE_LAYER;
    const int KMX = m.LAYER_COUNT;
    const bool new_run = !m.RESTART_IN_ON;

    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        m.CURRENT_WB = JW;
        const int BS = m.WB_FIRST_BRANCH(JW);
        const int BE = m.WB_LAST_BRANCH(JW);
        for (int JB = BS; JB <= BE; ++JB) {
            m.CURRENT_BRANCH = JB;
            const int US = m.BRANCH_INPUT_UP_SEGMENT(JB);
            const int DS = m.BRANCH_DOWN_SEGMENT(JB);
            for (int I = US - 1; I <= DS + 1; ++I) {
                m.CURRENT_SEGMENT = I;
                if (new_run) {
                    // First layer from 2 down whose top is at or below the surface; the search
                    // stops at layer KMX-1 so that every surface layer lies inside the grid.
                    int KF = 2;
                    while (KF < KMX - 1 && EL(KF, I) > m.ELWS(I)) ++KF;
                    m.Z(I) = (EL(KF, I) - m.ELWS(I)) / m.BRANCH_SLOPE_COSINE(JB);
                    if (m.WB_MAX_DEVIATION(JW) < m.Z(I)) m.WB_MAX_DEV_SEGMENT(JW) = I;
                    m.WB_MAX_DEVIATION(JW) = std::max(m.WB_MAX_DEVIATION(JW), m.Z(I));
                    m.KT(JW) = std::max({2, KF, m.KT(JW)});
                    SSL(I) = std::max(2, KF - 1);
                }
                // Bottom layer: the last of the run of positive widths from layer 2, at most
                // KMX-1; a column whose layer-2 width is not positive keeps its value.
                for (int K = 2; K <= KMX - 1 && m.CELL_WIDTH(K, I) > 0.0; ++K) KB(I) = K;
                m.SPREADSHEET_MAX_LAYER(JW) = std::max(m.SPREADSHEET_MAX_LAYER(JW), KB(I));
            }
            KB(US - 1) = KB(US);
            KB(DS + 1) = KB(DS);
        }
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) m.SEGMENT_START_BOTTOM(I) = KB(I);

        m.CURRENT_SURFACE_LAYER = m.KT(JW);
        auto for_every_segment = [&](auto&& f) {
            for (int JB = BS; JB <= BE; ++JB)
                for (int I = m.BRANCH_INPUT_UP_SEGMENT(JB) - 1; I <= m.BRANCH_DOWN_SEGMENT(JB) + 1;
                     ++I)
                    f(I);
        };
        if (new_run) {
            // Refer every deviation to the top of the water body's surface layer.
            const int KT = m.KT(JW);
            for_every_segment([&](int I) {
                for (int K = SSL(I) + 1; K <= KT - 1; ++K) m.Z(I) -= m.LAYER_THICKNESS(K, JW);
            });
            // The surface lies in the upper fifth of the layer above KT everywhere: KT moves up.
            // At KT = 2 there is no layer to move to and the deviations stay as they are.
            if (!m.VERT_PROFILE_USED(JW) &&
                m.WB_MAX_DEVIATION(JW) < -0.8 * m.LAYER_THICKNESS(KT - 1, JW)) {
                const int raised = std::max(2, KT - 1);
                if (raised != KT) {
                    m.KT(JW) = raised;
                    for_every_segment([&](int I) { m.Z(I) += m.LAYER_THICKNESS(raised, JW); });
                }
            }
        }
        const int D = m.BRANCH_DOWN_SEGMENT(BE);
        m.ELKT(JW) = EL(m.KT(JW), D) - m.Z(D) * m.BRANCH_SLOPE_COSINE(BE);
    }

    if (m.LINK_TARGET_BRANCH > 0)
        m.LINK_TARGET_BOT_LAYER =
            std::min(m.LINK_TARGET_BOT_LAYER, KB(m.BRANCH_INPUT_UP_SEGMENT(m.LINK_TARGET_BRANCH)));
}

void set_up_branches(Model& m) {
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto& DLX = m.SEGMENT_LENGTH;
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        m.CURRENT_WB = JW;
        const int KT = m.KT(JW);
        m.CURRENT_SURFACE_LAYER = KT;
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            m.CURRENT_BRANCH = JB;
            const int US = m.BRANCH_INPUT_UP_SEGMENT(JB);
            const int DS = m.BRANCH_DOWN_SEGMENT(JB);
            m.CURRENT_FIRST_SEGMENT = US;
            m.CURRENT_LAST_SEGMENT = DS;

            // First active segment: one past the last segment with too few layers.
            int CUS = US;
            for (int I = US; I <= DS; ++I) {
                m.SEGMENT_ONE_LAYER(I) = KT == KB(I);
                if (KB(I) - KT < m.BRANCH_MIN_LAYERS(JB) - 1) CUS = I + 1;
            }
            m.BRANCH_UP_SEGMENT(JB) = CUS;

            if (m.BRANCH_UP_EXTERNAL_HEAD(JB)) KB(CUS - 1) = KB(CUS);
            if (m.BRANCH_DN_EXTERNAL_HEAD(JB)) KB(DS + 1) = KB(DS);

            if (m.INFLOW_ITEMS_PRESENT)
                for (int JT = 1; JT <= m.TRIB_COUNT; ++JT)
                    if (US <= m.INFLOW_ITEM_SEGMENT(JT) && m.INFLOW_ITEM_SEGMENT(JT) <= DS)
                        m.INFLOW_ITEM_BRANCH(JT) = JB;
            if (m.OUTFLOW_ITEMS_PRESENT)
                for (int JWD = 1; JWD <= m.WITHDRAWAL_COUNT; ++JWD)
                    if (US <= m.OUTFLOW_ITEM_SEGMENT(JWD) && m.OUTFLOW_ITEM_SEGMENT(JWD) <= DS)
                        m.OUTFLOW_ITEM_BRANCH(JWD) = JB;

            const int UHS = m.BRANCH_UP_JOIN_SEGMENT(JB);
            const int DHS = m.BRANCH_DOWN_JOIN_SEGMENT(JB);
            if (m.BRANCH_UP_INTERNAL_HEAD(JB) ||
                (m.BRANCH_UP_FROM_BRANCH(JB) && m.BRANCH_UP_MUTUAL_JOIN(JB))) {
                m.OTHER_BRANCH = branch_holding_segment(m, UHS, "upstream join segment", JB);
                m.BRANCH_UP_HEAD_BRANCH(JB) = m.OTHER_BRANCH;
            }
            if (m.BRANCH_DN_INTERNAL_HEAD(JB)) {
                m.OTHER_BRANCH = branch_holding_segment(m, DHS, "downstream join segment", JB);
                m.BRANCH_DN_HEAD_BRANCH(JB) = m.OTHER_BRANCH;
            }

            if (m.BRANCH_UP_INTERNAL_HEAD(JB))
                internal_head_bottom(m, JW, m.BRANCH_UP_HEAD_BRANCH(JB), UHS, CUS, CUS - 1);
            if (m.BRANCH_DN_INTERNAL_HEAD(JB))
                internal_head_bottom(m, JW, m.BRANCH_DN_HEAD_BRANCH(JB), DHS, DS, DS + 1);

            DLX(US - 1) = DLX(US);
            DLX(DS + 1) = DLX(DS);
            for (int I = US - 1; I <= DS; ++I) {
                m.INTERFACE_BOTTOM_LAYER(I) = std::min(KB(I), KB(I + 1));
                m.SEGMENT_CENTRE_DISTANCE(I) = 0.5 * (DLX(I) + DLX(I + 1));
            }
            m.INTERFACE_BOTTOM_LAYER(DS + 1) = m.INTERFACE_BOTTOM_LAYER(DS);
            m.SEGMENT_CENTRE_DISTANCE(DS + 1) = DLX(DS);

            for (int I = US; I <= DS; ++I) {
                m.MIN_SEGMENT_LENGTH = std::min(m.MIN_SEGMENT_LENGTH, DLX(I));
                m.MAX_SEGMENT_LENGTH = std::max(m.MAX_SEGMENT_LENGTH, DLX(I));
            }
        }
    }
}

void set_widths_areas_volumes(Model& m) {
    auto& B = m.CELL_WIDTH;
    auto& EL = m.LAYER_TOP_ELEVATION;
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto& DLX = m.SEGMENT_LENGTH;
    auto& A = m.CELL_AREA;
    const int KMX = m.LAYER_COUNT;

    // Widths above and below the active column, every water body first: the matched widths of a
    // boundary against another water body read the joined column's filled widths.
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            for (int I = m.BRANCH_INPUT_UP_SEGMENT(JB) - 1; I <= m.BRANCH_DOWN_SEGMENT(JB) + 1;
                 ++I) {
                B(1, I) = B(2, I);
                // A dry column (bottom layer 0) has no bottom width to repeat.
                const double fill =
                    m.BRANCH_SLOPE(JB) == 0.0 ? (KB(I) >= 1 ? B(KB(I), I) : 0.0) : 0.01;
                for (int K = KB(I) + 1; K <= KMX; ++K) B(K, I) = fill;
            }
        }
    }

    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        m.CURRENT_WB = JW;
        const int KT = m.KT(JW);
        m.CURRENT_SURFACE_LAYER = KT;
        auto H = [&](int K) { return m.LAYER_THICKNESS(K, JW); };
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            m.CURRENT_BRANCH = JB;
            const int US = m.BRANCH_INPUT_UP_SEGMENT(JB);
            const int DS = m.BRANCH_DOWN_SEGMENT(JB);
            const double SINA = m.BRANCH_SLOPE_SINE(JB);
            const double COSA = m.BRANCH_SLOPE_COSINE(JB);
            auto in_this_water_body = [&](int b) {
                return m.WB_FIRST_BRANCH(JW) <= b && b <= m.WB_LAST_BRANCH(JW);
            };

            // Boundary widths: copies of the neighbour, or of the joined column.
            const bool up_joined = m.BRANCH_UP_INTERNAL_HEAD(JB) || m.BRANCH_UP_MUTUAL_JOIN(JB);
            for (int K = 1; K <= KMX - 1; ++K) {
                B(K, US - 1) = B(K, US);
                if (!up_joined) continue;
                const int HB = m.BRANCH_UP_HEAD_BRANCH(JB);
                const int J = m.BRANCH_UP_JOIN_SEGMENT(JB);
                if (in_this_water_body(HB)) {
                    B(K, US - 1) = B(K, J);
                } else {
                    const double a0 = 0.5 * SINA * DLX(US);
                    const double a1 = 0.5 * m.BRANCH_SLOPE_SINE(HB) * DLX(J);
                    matched_width(m, K, US, US - 1, J, a0, -a1, true);
                }
            }
            for (int K = 1; K <= KMX - 1; ++K) {
                B(K, DS + 1) = B(K, DS);
                if (!m.BRANCH_DN_INTERNAL_HEAD(JB)) continue;
                const int HB = m.BRANCH_DN_HEAD_BRANCH(JB);
                const int J = m.BRANCH_DOWN_JOIN_SEGMENT(JB);
                if (in_this_water_body(HB)) {
                    B(K, DS + 1) = B(K, J);
                } else {
                    const double a0 = 0.5 * SINA * DLX(DS);
                    const double a1 = 0.5 * m.BRANCH_SLOPE_SINE(HB) * DLX(J);
                    matched_width(m, K, DS, DS + 1, J, -a0, a1, false);
                }
            }

            // Cell areas and the surface cell of every segment, boundaries included.
            for (int I = US - 1; I <= DS + 1; ++I) {
                for (int K = 1; K <= KMX - 1; ++K) {
                    A(K, I) = B(K, I) * H(K);
                    m.CELL_BOTTOM_WIDTH(K, I) = 0.5 * (B(K, I) + B(K + 1, I));
                }
                A(KMX, I) = A(KMX - 1, I);
            }
            for (int I = US - 1; I <= DS + 1; ++I) {
                const int KTI = m.SEGMENT_SURFACE_LAYER(I);
                const double HS = H(KT) - m.Z(I);  // surface-cell thickness [m]
                m.SURFACE_THICKNESS_OLD(I) = HS;
                m.SURFACE_LOWER_SPACING(I) = 0.5 * (H(KT + 1) + HS);
                double area;  // surface-cell area [m2]
                if (KTI == KT) {
                    area = HS * B(KT, I);
                } else {
                    area = (EL(KT, I) - EL(KTI + 1, I) - m.Z(I) * COSA) * B(KTI, I) / COSA;
                    for (int K = KTI + 1; K <= KT; ++K) area += A(K, I);
                }
                m.SURFACE_CELL_AREA_OLD(I) = area;
                m.SURFACE_CELL_AREA_NEW(I) = area;
                m.SURFACE_CELL_AUX(I) = area / HS;
            }

            // Faces between segments; the last boundary segment's face takes its own values.
            for (int I = US - 1; I <= DS; ++I) {
                m.SURFACE_FACE_THICKNESS(I) =
                    0.5 * (m.SURFACE_THICKNESS_OLD(I) + m.SURFACE_THICKNESS_OLD(I + 1));
                m.SURFACE_FACE_AREA_OLD(I) =
                    0.5 * (m.SURFACE_CELL_AREA_OLD(I) + m.SURFACE_CELL_AREA_OLD(I + 1));
                for (int K = 1; K <= KMX; ++K) {
                    m.INTERFACE_WIDTH(K, I) = 0.5 * (B(K, I) + B(K, I + 1));
                    m.INTERFACE_AREA(K, I) = 0.5 * (A(K, I) + A(K, I + 1));
                }
            }
            m.SURFACE_FACE_THICKNESS(DS + 1) = m.SURFACE_THICKNESS_OLD(DS + 1);
            m.SURFACE_FACE_AREA_OLD(DS + 1) = m.SURFACE_CELL_AREA_OLD(DS + 1);
            for (int K = 1; K <= KMX - 1; ++K) {
                m.INTERFACE_WIDTH(K, DS + 1) = B(K, DS + 1);
                m.INTERFACE_AREA(K, DS + 1) = A(K, DS + 1);
            }
            for (int K = 1; K <= KMX - 1; ++K)
                m.LAYER_INTERFACE_SPACING(K, JW) = 0.5 * (H(K) + H(K + 1));

            // Volumes and depths below the surface; the upstream boundary too at a head.
            for (int I = m.BRANCH_UP_HEAD_BC(JB) ? US - 1 : US; I <= DS; ++I) {
                const double HS = m.SURFACE_THICKNESS_OLD(I);
                m.SURFACE_CELL_VOLUME(I) = DLX(I) * m.SURFACE_CELL_AREA_OLD(I);
                for (int K = 1; K <= KMX - 1; ++K) m.CELL_VOLUME(K, I) = DLX(I) * A(K, I);
                auto& DB = m.DEPTH_TO_LAYER_BOTTOM;
                auto& DM = m.DEPTH_TO_LAYER_MIDDLE;
                DB(KT, I) = HS;
                DM(KT, I) = 0.5 * HS;
                DB(KT + 1, I) = HS + H(KT + 1);
                DM(KT + 1, I) = HS + 0.5 * H(KT + 1);
                for (int K = KT + 2; K <= KMX; ++K) {
                    DB(K, I) = DB(K - 1, I) + H(K);
                    DM(K, I) = DM(K - 1, I) + 0.5 * (H(K - 1) + H(K));
                }
            }
        }
    }
}

void set_grid_totals(Model& m) {
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto& DLX = m.SEGMENT_LENGTH;

    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        m.SURFACE_THICKNESS_NEW(I) = m.SURFACE_THICKNESS_OLD(I);
        m.SURFACE_CELL_AREA_NEW(I) = m.SURFACE_CELL_AREA_OLD(I);
        m.SURFACE_FACE_AREA_NEW(I) = m.SURFACE_FACE_AREA_OLD(I);
    }

    // A join into segments upstream of the joined branch's first active segment moves down to it.
    for (int JB = 1; JB <= m.BRANCH_COUNT; ++JB) {
        const int DHS = m.BRANCH_DOWN_JOIN_SEGMENT(JB);
        if (DHS <= 0) continue;
        m.OTHER_BRANCH = branch_holding_segment(m, DHS, "downstream join segment", JB);
        if (m.BRANCH_UP_SEGMENT(m.OTHER_BRANCH) > DHS)
            m.BRANCH_DOWN_JOIN_WORK(JB) = m.BRANCH_UP_SEGMENT(m.OTHER_BRANCH);
    }

    int cells = 0;  // active cells over all branches so far
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        m.CURRENT_WB = JW;
        const int KT = m.KT(JW);
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            m.CURRENT_BRANCH = JB;
            const int US = m.BRANCH_INPUT_UP_SEGMENT(JB);
            const int DS = m.BRANCH_DOWN_SEGMENT(JB);
            for (int I = m.BRANCH_UP_SEGMENT(JB); I <= DS; ++I)
                if (KB(I) >= KT) cells += KB(I) - KT + 1;
            m.MAX_ACTIVE_CELLS = cells;
            m.MIN_ACTIVE_CELLS = cells;
            for (int I = US; I <= DS; ++I)
                m.FETCH_FROM_UPSTREAM(I, JB) = m.FETCH_FROM_UPSTREAM(I - 1, JB) + DLX(I);
            for (int I = DS; I >= US; --I)
                m.FETCH_FROM_DOWNSTREAM(I, JB) = m.FETCH_FROM_DOWNSTREAM(I + 1, JB) + DLX(I);
        }
    }

    for (int JW = 1; JW <= m.WB_COUNT; ++JW)
        for (int j = 1; j <= m.SNAPSHOT_SEG_COUNT(JW); ++j)
            m.SNAPSHOT_MAX_LAYER(JW) =
                std::max(m.SNAPSHOT_MAX_LAYER(JW), KB(m.SNAPSHOT_SEGMENTS(j, JW)));

    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        m.CURRENT_WB = JW;
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            const int US = m.BRANCH_INPUT_UP_SEGMENT(JB);
            for (int I = US; I <= m.BRANCH_DOWN_SEGMENT(JB); ++I)
                m.PRESSURE_GRADIENT_FACTOR(I) =
                    0.5 / (m.SEGMENT_CENTRE_DISTANCE(I) * REFERENCE_DENSITY);
            if (m.BRANCH_UP_HEAD_BC(JB))
                m.PRESSURE_GRADIENT_FACTOR(US - 1) =
                    0.5 / (m.SEGMENT_CENTRE_DISTANCE(US) * REFERENCE_DENSITY);
        }
    }
    m.CURRENT_WB = m.WB_COUNT + 1;
}

void compute_grid_geometry(Model& m) {
    set_layer_elevations(m);
    set_surface_and_bottom_layers(m);
    set_up_branches(m);
    set_widths_areas_volumes(m);
    set_grid_totals(m);
}

}  // namespace kx
