// Two linked water bodies for the tests of the water-body coupling. Water body 1 holds branch 1
// (segments 2..4, boundary segments 1 and 5), water body 2 holds branch 2 (segments 7..9,
// boundary segments 6 and 10). Both have their surface layer 2 with its top at elevation 10 m
// and Z = 0; each water body's layers have one thickness, set by the test, so that the two sides
// line up or not. Branches are horizontal unless a test tilts one; segments are 1000 m long.
#pragma once

#include "state/model.hpp"
#include "structures/water_body_coupling.hpp"

namespace kx::test {

struct CouplingCase {
    Model m;
    WaterBodyCoupling coupling;

    CouplingCase() {
        m.WB_COUNT = 2;
        m.BRANCH_COUNT = 2;
        m.SEGMENT_COUNT = 10;
        m.LAYER_COUNT = 8;
        m.GENERIC_COUNT = 1;
        m.MAX_DATE_ENTRIES = 1;
        m.allocate_state();
        coupling.allocate(m);

        for (int w = 1; w <= 2; ++w) {
            m.WB_FIRST_BRANCH(w) = w;
            m.WB_LAST_BRANCH(w) = w;
            m.KT(w) = 2;
        }
        m.BRANCH_UP_SEGMENT(1) = 2;
        m.BRANCH_DOWN_SEGMENT(1) = 4;
        m.BRANCH_UP_SEGMENT(2) = 7;
        m.BRANCH_DOWN_SEGMENT(2) = 9;
        for (int jb = 1; jb <= 2; ++jb) {
            m.BRANCH_SLOPE_SINE(jb) = 0.0;
            m.BRANCH_SLOPE_COSINE(jb) = 1.0;
        }
        for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.SEGMENT_LENGTH(i) = 1000.0;
        m.DLT = 10.0;
        layers(1, 1.0, 5);
        layers(2, 1.0, 5);
    }

    static int first_segment_of(int w) { return w == 1 ? 1 : 6; }

    // Every segment of water body w (boundary segments included) gets layers of thickness th,
    // the top of layer 2 at 10 m, and bottom layer kb.
    void layers(int w, double th, int kb) {
        for (int K = 1; K <= m.LAYER_COUNT; ++K) m.LAYER_THICKNESS(K, w) = th;
        for (int i = first_segment_of(w); i < first_segment_of(w) + 5; ++i) {
            for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                m.LAYER_TOP_ELEVATION(K, i) = 10.0 - (K - 2) * th;
            }
            m.SEGMENT_BOTTOM_LAYER(i) = kb;
            m.SURFACE_THICKNESS_OLD(i) = th;
        }
    }

    // The current indices a caller sets for branch jb of water body jb.
    void select_branch(int jb) {
        m.CURRENT_WB = jb;
        m.CURRENT_BRANCH = jb;
        m.CURRENT_FIRST_SEGMENT = m.BRANCH_UP_SEGMENT(jb);
        m.CURRENT_LAST_SEGMENT = m.BRANCH_DOWN_SEGMENT(jb);
        m.CURRENT_SURFACE_LAYER = m.KT(jb);
        m.OTHER_BRANCH = 0;
    }

    // Constituents 1 and 3 are computed; constituent 2 is not.
    void two_active_constituents() {
        m.ACTIVE_CONSTITUENT_COUNT = 2;
        m.ACTIVE_CONST_LIST(1) = 1;
        m.ACTIVE_CONST_LIST(2) = 3;
    }
};

}  // namespace kx::test
