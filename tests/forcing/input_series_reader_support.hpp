// Shared set-up of the InputSeriesReader tests: a small model, the fixture files of a run in a
// scratch directory, and writers of dated records in the fixed-column layouts.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/unit_table.hpp"
#include "forcing/input_series_reader.hpp"
#include "state/model.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {

// An 8-column field holding v.
inline std::string field(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.3f", v);
    return buf;
}

// The three header lines every input series file starts with.
inline std::string series_header() {
    return "header line 1\nheader line 2\nheader line 3\n";
}

// A one-line record: the day and its values.
inline std::string one_line(double day, const std::vector<double>& values) {
    std::string s = field(day);
    for (double v : values) s += field(v);
    return s + "\n";
}

// A wrapped record: the day and up to 9 values, then 9 values per continuation line, whose
// columns 1-8 carry a label that the reader must ignore.
inline std::string wrapped(double day, const std::vector<double>& values) {
    std::string s = field(day);
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k >= 9 && k % 9 == 0) s += "\ncontinue";
        s += field(values[k]);
    }
    return s + "\n";
}

// A one-line series of one value per record: {day, value} pairs.
inline std::string scalar_series(const std::vector<std::pair<double, double>>& records) {
    std::string s = series_header();
    for (const auto& [day, v] : records) s += one_line(day, {v});
    return s;
}

// A model of one water body with one branch (segments 2..4 of 5, five layers) and constituents
// off, with the files every run opens (wind sheltering, shade, meteorology) in a scratch
// directory. A test changes the dimensions before `allocate()`, the switches and names after it,
// and writes the files its switches call for before `open()`.
class InputSeriesTest : public ::testing::Test {
  protected:
    InputSeriesTest() {
        m.WB_COUNT = 1;
        m.BRANCH_COUNT = 1;
        m.SEGMENT_COUNT = 5;
        m.LAYER_COUNT = 5;
        m.MAX_STRUCT_PER_BRANCH = 1;
        m.MAX_DATE_ENTRIES = 1;
    }

    // Allocates the model and gives it the branch layout, file names and default files.
    void allocate() {
        m.allocate_state();
        for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
            m.WB_FIRST_BRANCH(jw) = jw;
            m.WB_LAST_BRANCH(jw) = jw;
            m.MET_FILE(jw) = "met" + std::to_string(jw) + ".npt";
            m.EXTINCTION_FILE(jw) = "ext" + std::to_string(jw) + ".npt";
        }
        for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) {
            m.BRANCH_INPUT_UP_SEGMENT(jb) = 2;
            m.BRANCH_DOWN_SEGMENT(jb) = m.SEGMENT_COUNT - 1;
            const std::string b = std::to_string(jb);
            m.BRANCH_INFLOW_FILE(jb) = "qin" + b + ".npt";
            m.BRANCH_INFLOW_TEMP_FILE(jb) = "tin" + b + ".npt";
            m.BRANCH_INFLOW_CONC_FILE(jb) = "cin" + b + ".npt";
            m.BRANCH_OUTFLOW_FILE(jb) = "qot" + b + ".npt";
            m.PRECIP_FILE(jb) = "pre" + b + ".npt";
            m.PRECIP_TEMP_FILE(jb) = "tpr" + b + ".npt";
            m.PRECIP_CONC_FILE(jb) = "cpr" + b + ".npt";
            m.DIST_TRIB_FLOW_FILE(jb) = "qdt" + b + ".npt";
            m.DIST_TRIB_TEMP_FILE(jb) = "tdt" + b + ".npt";
            m.DIST_TRIB_CONC_FILE(jb) = "cdt" + b + ".npt";
            m.UP_HEAD_ELEV_FILE(jb) = "euh" + b + ".npt";
            m.UP_HEAD_TEMP_FILE(jb) = "tuh" + b + ".npt";
            m.UP_HEAD_CONC_FILE(jb) = "cuh" + b + ".npt";
            m.DN_HEAD_ELEV_FILE(jb) = "edh" + b + ".npt";
            m.DN_HEAD_TEMP_FILE(jb) = "tdh" + b + ".npt";
            m.DN_HEAD_CONC_FILE(jb) = "cdh" + b + ".npt";
        }
        for (int j = 1; j <= m.TRIB_COUNT; ++j) {
            const std::string t = std::to_string(j);
            m.TRIB_FLOW_FILE(j) = "qtr" + t + ".npt";
            m.TRIB_TEMP_FILE(j) = "ttr" + t + ".npt";
            m.TRIB_CONC_FILE(j) = "ctr" + t + ".npt";
        }
        for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.SEGMENT_BOTTOM_LAYER(i) = m.LAYER_COUNT - 1;
        m.WIND_SHELTER_FILE = "shelter.npt";
        m.SHADE_FILE = "shade.npt";
        m.WITHDRAWAL_FILE = "qwd.npt";
        m.GATE_FILE = "gates.npt";
        m.NEXT_FILE_UNIT = 50;

        write_shelter({{0.0, 1.0}, {1000.0, 1.0}});
        write_shade(1.0);
        for (int jw = 1; jw <= m.WB_COUNT; ++jw)
            write_met(jw, {{0.0, {20, 10, 3, 1, 5}}, {1000.0, {20, 10, 3, 1, 5}}});
    }

    void open() { reader.open_input_series(m, units); }
    double advance_to(double jday) {
        m.JDAY = jday;
        double next = jday;
        reader.advance_input_series(m, next);
        return next;
    }

    // Wind-sheltering records: the same coefficient for every segment.
    void write_shelter(const std::vector<std::pair<double, double>>& records) {
        std::string s = series_header();
        for (const auto& [day, v] : records)
            s += wrapped(day, std::vector<double>(static_cast<std::size_t>(m.SEGMENT_COUNT), v));
        dir.write("shelter.npt", s);
    }
    // One shade line per segment with the fixed value `fixed` and the other fields 0.
    void write_shade(double fixed) {
        std::string s = series_header();
        for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
            s += "seg " + std::to_string(i);
            s.resize(s.size() + 8 - (4 + std::to_string(i).size()), ' ');
            s += field(fixed);
            for (int k = 2; k <= 29; ++k) s += field(0.0);
            s += "\n";
        }
        dir.write("shade.npt", s);
    }
    void write_met(int jw, const std::vector<std::pair<double, std::vector<double>>>& records) {
        std::string s = series_header();
        for (const auto& [day, v] : records) s += one_line(day, v);
        dir.write("met" + std::to_string(jw) + ".npt", s);
    }

    ScratchDir dir{ScratchDir::ChangeInto};
    UnitTable units;
    Model m;
    InputSeriesReader reader;
};

}  // namespace kx::test
