// Time-series output.
#include "output/time_series_output.hpp"

#include <cmath>

#include "common/number_format.hpp"
#include "common/record_writer.hpp"
#include "common/text.hpp"
#include "output/output_schedule.hpp"

namespace kx {

namespace {

constexpr double kShortWaveFactor = 1.06;  // the short-wave column shows SRON x 1.06

// A value as "(E10.3)" text.
Text<10> exponent_text(double x) {
    Text<10> t;
    fmt::format_exp(t.data(), 10, 3, x);
    return t;
}

}  // namespace

int time_series_water_body(const Model& m, int segment) {
    for (int w = 1; w <= m.WB_COUNT; ++w) {
        if (m.BRANCH_INPUT_UP_SEGMENT(m.WB_FIRST_BRANCH(w)) - 1 <= segment &&
            segment <= m.BRANCH_DOWN_SEGMENT(m.WB_LAST_BRANCH(w)) + 1)
            return w;
    }
    return 0;
}

int time_series_layer(const Model& m, int w, int s, double depth) {
    if (depth < 0) {
        // Truncated; a layer number outside the grid is held to its first or last layer, so
        // that no cell outside the arrays is read.
        const double layer = std::trunc(std::fabs(depth));
        if (!(layer >= 1)) return 1;
        if (layer > m.LAYER_COUNT) return m.LAYER_COUNT;
        return static_cast<int>(layer);
    }
    const int KB = m.SEGMENT_BOTTOM_LAYER(s);
    for (int k = m.KT(w); k <= KB; ++k)
        if (m.DEPTH_TO_LAYER_BOTTOM(k, s) > depth) return k;
    // A column without cells (a layer-2 width of 0) reports its empty surface cell.
    return KB >= m.KT(w) ? KB : m.KT(w);
}

void write_time_series(Model& m, UnitTable& units) {
    if (!(m.TIME_SERIES_ON && output_due(m, RunOutput::TimeSeries))) return;
    const std::string_view layout =
        m.ICE_CALC_ANY ? "(F10.3,10F10.2,1000A)" : "(F10.3,9F10.2,1000A)";
    for (int j = 1; j <= m.TIME_SERIES_POINT_COUNT; ++j) {
        const int s = m.TIME_SERIES_SEGMENT(j);
        const int w = time_series_water_body(m, s);
        m.CURRENT_SEGMENT = s;
        if (w == 0) continue;  // no water body, no surface layer: nothing to report
        m.CURRENT_WB = w;
        const int K = time_series_layer(m, w, s, m.TIME_SERIES_DEPTH(j));

        auto constituents = elements(m.ACTIVE_CONSTITUENT_COUNT, [&](int jc) {
            const int c = m.ACTIVE_CONST_LIST(jc);
            return exponent_text(m.CONSTITUENT_CONC(K, s, c) * m.CONSTITUENT_OUTPUT_MULT(c));
        });
        auto derived = elements(m.DERIVED_SELECTED_COUNT(w), [&](int jd) {
            const int d = m.DERIVED_SELECTED(jd, w);
            return exponent_text(m.DERIVED_VALUES(K, s, d) * m.DERIVED_OUTPUT_MULT(d));
        });
        auto epiphyton = elements(m.EPIPHYTON_GROUP_COUNT,
                                  [&](int g) { return exponent_text(m.EPI_BIOMASS(K, s, g)); });

        const int KB = m.SEGMENT_BOTTOM_LAYER(s);
        const double depth = KB >= 1 ? m.DEPTH_TO_LAYER_BOTTOM(KB, s) : 0.0;
        const double width = m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(s), s);
        const int u = m.TIME_SERIES_UNIT(j);
        if (m.ICE_CALC_ANY)
            write(units, u, layout, m.JDAY, m.DLT, m.ELWS(s), m.T2(K, s), m.Q(s),
                  m.SRON(w) * kShortWaveFactor, m.ET(s), depth, width, m.SHADE(s), m.ICETH(s),
                  constituents, derived, epiphyton);
        else
            write(units, u, layout, m.JDAY, m.DLT, m.ELWS(s), m.T2(K, s), m.Q(s),
                  m.SRON(w) * kShortWaveFactor, m.ET(s), depth, width, m.SHADE(s), constituents,
                  derived, epiphyton);
    }
}

}  // namespace kx
