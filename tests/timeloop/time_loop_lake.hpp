// A still rectangular lake for the tests of the time loop, the time-step control and the time
// advance: the small model of the initial-state tests (one water body; branch jb owns segments
// 5(jb-1)+2 .. 5jb with a boundary segment at each end) with every column WIDTH wide, DX long and
// layers H thick, the surface at the top of layer 2 (KT = 2, Z = 0), the bottom layer
// LAYER_COUNT - 1, uniform density, no flow, the step limits off and one time-step window from
// the start day.
#pragma once

#include <memory>

#include "init/init_model.hpp"
#include "state/model.hpp"

namespace kx::test {

struct LakeShape {
    double width = 10.0;    // [m]
    double dx = 100.0;      // [m]
    double h = 1.0;         // [m]
    double max_dlt = 60.0;  // maximum step of the one window [s]
    double fraction = 0.9;  // its safety fraction [-]
    double min_dlt = 1.0;   // [s]
    double start_day = 100.0;
    double end_day = 101.0;
    int year = 2001;
};

// The clock of a new run at the shape's start day, and one time-step window from it.
inline void set_clock(Model& m, const LakeShape& s) {
    m.START_DAY = s.start_day;
    m.END_DAY = s.end_day;
    m.JDAY = s.start_day;
    m.ELAPSED_SECONDS = s.start_day * SECONDS_PER_DAY;
    m.NEXT_INPUT_UPDATE_DAY = s.start_day;
    m.DAY_OF_YEAR = static_cast<int>(s.start_day);
    m.WHOLE_DAY_COUNT = m.DAY_OF_YEAR + 1;
    m.YEAR = s.year;
    m.LEAP_YEAR = s.year % 4 == 0;

    m.TIMESTEP_WINDOW_COUNT = 1;
    m.WINDOW_START_DAY.fill(m.END_DAY + 1.0);
    m.WINDOW_START_DAY(1) = m.START_DAY;
    m.WINDOW_MAX_DLT(1) = s.max_dlt;
    m.WINDOW_DLT_FRACTION(1) = s.fraction;
    m.TIMESTEP_WINDOW_INDEX = 1;
    m.MIN_DLT = s.min_dlt;
    m.DLT = s.max_dlt;
    m.PREVIOUS_DLT = s.max_dlt;
    m.MINDLT = s.max_dlt;
    m.STABLE_DLT_LIMIT = s.max_dlt / s.fraction;
    m.KINETICS_UPDATE_INTERVAL = 1;
}

inline void make_still_lake(Model& m, const LakeShape& s = {}) {
    const int L = m.LAYER_COUNT;
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.KT(jw) = 2;
        for (int K = 1; K <= L; ++K) m.LAYER_THICKNESS(K, jw) = s.h;
    }
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) m.BRANCH_SLOPE_COSINE(jb) = 1.0;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        const int KB = L - 1;
        m.SEGMENT_LENGTH(I) = s.dx;
        m.SEGMENT_BOTTOM_LAYER(I) = KB;
        m.SEGMENT_SURFACE_LAYER(I) = 2;
        for (int K = 1; K <= L; ++K) {
            const bool water = K >= 2 && K <= KB;
            m.CELL_WIDTH(K, I) = water ? s.width : 0.0;
            m.CELL_AREA(K, I) = water ? s.width * s.h : 0.0;
            m.INTERFACE_AREA(K, I) = water ? s.width * s.h : 0.0;
            m.CELL_BOTTOM_WIDTH(K, I) = water && K < KB ? s.width : 0.0;
            m.LAYER_TOP_ELEVATION(K, I) = (L - K + 1) * s.h;
            m.DEPTH_TO_LAYER_BOTTOM(K, I) = (K - 1) * s.h;
            m.CELL_DENSITY(K, I) = 1000.0;
        }
        m.SURFACE_THICKNESS_NEW(I) = s.h;
        m.SURFACE_THICKNESS_OLD(I) = s.h;
        m.SURFACE_CELL_AREA_NEW(I) = s.width * s.h;
        m.SURFACE_CELL_AREA_OLD(I) = s.width * s.h;
        m.SURFACE_FACE_AREA_NEW(I) = s.width * s.h;
        m.SURFACE_FACE_AREA_OLD(I) = s.width * s.h;
        m.SURFACE_CELL_AUX(I) = s.width;
        m.SURFACE_CELL_VOLUME(I) = s.width * s.h * s.dx;
    }

    set_clock(m, s);
}
// The small model (one water body of `branches` branches) as a still lake.
inline std::unique_ptr<Model> still_lake(int branches = 1, const LakeShape& s = {}) {
    SmallCounts c;
    c.branches = branches;
    c.segments = 5 * branches + 1;
    c.layers = 6;
    auto m = small_model(c);
    make_still_lake(*m, s);
    return m;
}

}  // namespace kx::test
