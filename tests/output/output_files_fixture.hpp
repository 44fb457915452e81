// A small model ready for the output phases: one water body of two branches (segments 2..5 and
// 7..10 of 12, 8 layers), surface layer 2, bottom layer 7, named constituents and derived
// constituents, numbered output units, title lines, and the message files open in a scratch
// directory that the test works in.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/unit_table.hpp"
#include "init/init_model.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {

struct OutputCounts {
    int time_series_points = 0;
    int outflow_segments = 0;
};

inline std::unique_ptr<Model> output_model(const OutputCounts& oc = {}, const SmallCounts& c = {}) {
    auto mp = small_model(c);
    Model& m = *mp;
    for (int t = 1; t <= 11; ++t) m.TITLE(t) = "Title line " + std::to_string(t);
    m.ESCAPE_CHAR = "\x1b";
    m.DEGREES_C_TEXT =
        "\xf8"
        "C";
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) m.KT(jw) = 2;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        m.SEGMENT_BOTTOM_LAYER(i) = 7;
        m.SEGMENT_LENGTH(i) = 100.0 * i;
    }
    for (int jw = 1; jw <= m.WB_COUNT; ++jw)
        for (int k = 1; k <= m.LAYER_COUNT; ++k) m.LAYER_THICKNESS(k, jw) = 1.5;
    for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c) {
        std::ostringstream s;
        s << "      C" << c;
        m.CONSTITUENT_SHORT_NAME(c) = s.str().substr(s.str().size() - 8);
        m.CONSTITUENT_NAME(c) = "Constituent number " + std::to_string(c) + ", g/m^3";
        m.CONSTITUENT_LABEL(c) = "Constituent " + std::to_string(c);
        m.CONSTITUENT_OUTPUT_MULT(c) = 1.0;
        for (int jw = 1; jw <= m.WB_COUNT; ++jw) m.CONSTITUENT_WB_WORD(c, jw) = "     OFF";
    }
    for (int d = 1; d <= DERIVED_COUNT; ++d) {
        std::ostringstream s;
        s << "      D" << d;
        m.DERIVED_SHORT_NAME(d) = s.str().substr(s.str().size() - 8);
        m.DERIVED_NAME(d) = "Derived number " + std::to_string(d);
        m.DERIVED_OUTPUT_MULT(d) = 1.0;
        for (int jw = 1; jw <= m.WB_COUNT; ++jw) m.DERIVED_WB_WORD(d, jw) = "     OFF";
    }
    m.TIME_SERIES_POINT_COUNT = oc.time_series_points;
    m.OUTFLOW_FILE_SEG_COUNT = oc.outflow_segments;
    m.NEXT_FILE_UNIT = FIRST_NUMBERED_UNIT;
    number_output_units(m);
    return mp;
}

// The lines of a text file (without their newlines).
inline std::vector<std::string> file_lines(const ScratchDir& dir, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(dir.read(name));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace kx::test
