// A small level channel for the tests of the boundary flows: one water body whose branches own
// segments 2..5, 7..10 (and 12..15 with a third branch); layers of 1 m with the top of layer K at
// 102 - K m, the surface at the top of layer 2 (100 m) and the bottom of every column at layer 7;
// cells 10 m wide and segments 100 m long, so every full cell holds 1000 m3.
#pragma once

#include <memory>

#include "app/components.hpp"
#include "common/unit_table.hpp"
#include "init/init_model.hpp"
#include "state/model.hpp"
#include "structures/water_density.hpp"

namespace kx::test {

constexpr int CHANNEL_KB = 7;
constexpr double CHANNEL_WIDTH = 10.0;
constexpr double CHANNEL_LENGTH = 100.0;

struct Channel {
    std::unique_ptr<Model> model;
    std::unique_ptr<Components> components;
    Model& m;
    UnitTable units;

    explicit Channel(SmallCounts counts = {})
        : model(make(counts)), components(std::make_unique<Components>()), m(*model) {
        components->allocate(m);
        m.DLT = 60.0;
        for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
            m.KT(jw) = 2;
            for (int K = 1; K <= m.LAYER_COUNT; ++K) m.LAYER_THICKNESS(K, jw) = 1.0;
        }
        for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) {
            m.BRANCH_SLOPE_COSINE(jb) = 1.0;
            m.BRANCH_SLOPE_SINE(jb) = 0.0;
        }
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            m.SEGMENT_LENGTH(I) = CHANNEL_LENGTH;
            m.SEGMENT_BOTTOM_LAYER(I) = CHANNEL_KB;
            m.SEGMENT_SURFACE_LAYER(I) = 2;
            m.INTERFACE_BOTTOM_LAYER(I) = CHANNEL_KB;
            for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                m.LAYER_TOP_ELEVATION(K, I) = 102.0 - K;
                const bool water = K >= 2 && K <= CHANNEL_KB;
                m.CELL_WIDTH(K, I) = water ? CHANNEL_WIDTH : 0.0;
                m.CELL_AREA(K, I) = m.CELL_WIDTH(K, I) * 1.0;
                m.INTERFACE_AREA(K, I) = m.CELL_AREA(K, I);
                m.CELL_VOLUME(K, I) = m.CELL_AREA(K, I) * CHANNEL_LENGTH;
            }
            set_surface_cell(I);
        }
        set_uniform_temperature(20.0);
    }

    // Surface-cell values of segment I from its cell width and Z.
    void set_surface_cell(int I) {
        const double thickness = 1.0 - m.Z(I);
        m.SURFACE_THICKNESS_OLD(I) = thickness;
        m.SURFACE_CELL_AREA_OLD(I) = CHANNEL_WIDTH * thickness;
        m.SURFACE_CELL_VOLUME(I) = m.SURFACE_CELL_AREA_OLD(I) * CHANNEL_LENGTH;
        m.SURFACE_FACE_AREA_OLD(I) = CHANNEL_WIDTH * thickness;
    }

    void set_uniform_temperature(double T) {
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = 1; K <= m.LAYER_COUNT; ++K) set_temperature(K, I, T);
    }

    // Temperature of a cell and its density (fresh water without dissolved terms).
    void set_temperature(int K, int I, double T) {
        m.TEMPERATURE(K, I) = T;
        m.CELL_DENSITY(K, I) = water_density(T, 0.0, 0.0, false, false, false);
    }

    // Sum of the volume sources of every cell [m3 s-1].
    double total_volume_source() const {
        double s = 0.0;
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = 1; K <= m.LAYER_COUNT; ++K) s += m.CELL_VOLUME_SOURCE(K, I);
        return s;
    }

    // Sum of the volume sources of segment I [m3 s-1].
    double segment_volume_source(int I) const {
        double s = 0.0;
        for (int K = 1; K <= m.LAYER_COUNT; ++K) s += m.CELL_VOLUME_SOURCE(K, I);
        return s;
    }

  private:
    static std::unique_ptr<Model> make(const SmallCounts& counts) {
        auto model = small_model(counts);
        for (int jb = 1; jb <= model->BRANCH_COUNT; ++jb)
            set_branch(*model, jb, 5 * (jb - 1) + 2, 5 * jb);
        one_water_body_of_all_branches(*model);
        return model;
    }
};

}  // namespace kx::test
