// A small channel for the tests of the hydrodynamic passes: one water body, one branch of N
// segments (2..N+1, boundaries 1 and N+2), eight layers 1 m thick over a bottom at 100 m, flow
// boundaries at both ends, built by the grid-geometry phase from widths, lengths and surface
// elevations. Densities come from the temperatures (no dissolved or suspended solids) and
// there is no wind; the test sets friction, inflow, outflow and sources as it needs.
#pragma once

#include <cmath>
#include <functional>
#include <memory>

#include "hydro/hydro_passes.hpp"
#include "init/grid_geometry.hpp"
#include "init/grid_geometry_fixture.hpp"
#include "init/rate_units.hpp"
#include "structures/water_body_coupling.hpp"
#include "structures/water_density.hpp"

namespace kx::test {

struct ChannelSpec {
    int segments = 6;
    double dlt = 60.0;  // time step [s]
    // Width of layer k (2..7) of segment i; 0 ends the column.
    std::function<double(int k, int i)> width = [](int, int) { return 10.0; };
    std::function<double(int i)> length = [](int) { return 500.0; };
    std::function<double(int i)> surface = [](int) { return 104.3; };  // ELWS [m]
    std::function<double(int k)> temperature = [](int) { return 10.0; };
    // An external head in place of the flow boundary at the upstream or downstream end, with
    // the head elevation given; its temperature profile is the channel's.
    bool up_head = false, dn_head = false;
    double head_elevation = 104.3;  // [m]
    double slope = 0.0;             // bottom slope of the branch [-]
    double layer_thickness = 1.0;   // [m]
    // Thickness of layer k [m] in place of layer_thickness, when given.
    std::function<double(int k)> thickness = nullptr;
};

inline constexpr int CHANNEL_LAYERS = 8;

// Steps of `dlt`, the wind, interface friction and turbulence settings of water body 1, and
// still water at `temperature(k)` in every cell, with a Chezy bed friction of 40 and no wind.
inline void settle_still_water(Model& m, double dlt, const std::function<double(int k)>& temperature) {
    m.DLT = dlt;
    m.WIND_HEIGHT(1) = 10.0;
    m.INTERFACE_FRICTION(1) = 0.01;
    m.TURB_REF_VISCOSITY(1) = 1.0e-4;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        m.WIND_SHELTERING(i) = 1.0;
        m.WIND_ICE_FACTOR(i) = 1.0;
        m.SEGMENT_FRICTION(i) = 40.0;  // Chezy
        for (int k = 1; k <= CHANNEL_LAYERS; ++k) {
            m.TEMPERATURE(k, i) = temperature(k);
            m.T2(k, i) = temperature(k);
            m.CELL_DENSITY(k, i) = water_density(temperature(k), 0.0, 0.0, true, false, false);
            m.VERTICAL_VISCOSITY(k, i) = MIN_VERTICAL_VISCOSITY;
            m.WIND_STRESS_DECAY(k, i) = std::exp(-30.0);
        }
    }
}

inline std::unique_ptr<Model> make_channel(const ChannelSpec& s) {
    auto p = make_grid_model(
        {.water_bodies = 1, .branches = 1, .segments = s.segments + 2, .layers = CHANNEL_LAYERS});
    Model& m = *p;
    const int IU = 2;
    const int ID = s.segments + 1;
    one_flat_branch(m, ID, 1);
    for (int k = 1; k <= CHANNEL_LAYERS; ++k)
        m.LAYER_THICKNESS(k, 1) = s.thickness ? s.thickness(k) : s.layer_thickness;
    m.BRANCH_SLOPE(1) = s.slope;
    set_branch_angles(m);
    m.BRANCH_UP_FLOW_BC(1) = !s.up_head;
    m.BRANCH_DN_FLOW_BC(1) = !s.dn_head;
    m.BRANCH_UP_HEAD_BC(1) = m.BRANCH_UP_EXTERNAL_HEAD(1) = s.up_head;
    m.BRANCH_DN_HEAD_BC(1) = m.BRANCH_DN_EXTERNAL_HEAD(1) = s.dn_head;
    m.ELUH(1) = m.ELDH(1) = s.head_elevation;
    for (int i = IU; i <= ID; ++i) {
        m.SEGMENT_LENGTH(i) = s.length(i);
        for (int k = 2; k <= CHANNEL_LAYERS - 1; ++k) m.CELL_WIDTH(k, i) = s.width(k, i);
    }
    for (int i = 1; i <= ID + 1; ++i) m.ELWS(i) = s.surface(std::clamp(i, IU, ID));
    compute_grid_geometry(m);

    settle_still_water(m, s.dlt, s.temperature);
    for (int k = 1; k <= CHANNEL_LAYERS; ++k)
        m.UP_HEAD_TEMP_PROFILE(k, 1) = m.DN_HEAD_TEMP_PROFILE(k, 1) = s.temperature(k);
    return p;
}

// What the time advance does to the surface arrays between steps: the new level becomes old.
inline void advance_surface(Model& m) {
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        m.SURFACE_THICKNESS_OLD(i) = m.SURFACE_THICKNESS_NEW(i);
        m.SURFACE_CELL_AREA_OLD(i) = m.SURFACE_CELL_AREA_NEW(i);
        m.SURFACE_FACE_AREA_OLD(i) = m.SURFACE_FACE_AREA_NEW(i);
        m.ELWS(i) = m.LAYER_TOP_ELEVATION(m.KT(1), i) - m.Z(i) * m.BRANCH_SLOPE_COSINE(1);
    }
}

// One step of both passes followed by the surface advance.
inline void hydro_step(Model& m, UnitTable& units, WaterBodyCoupling& coupling) {
    hydrodynamic_pass_one(m, coupling, eddy_viscosity_formulations(m));
    hydrodynamic_pass_two(m, units, coupling);
    advance_surface(m);
}

// Face area of layer k at face i at the end of the step [m2].
inline double face_area_new(const Model& m, int k, int i) {
    return k == m.KT(1) ? m.SURFACE_FACE_AREA_NEW(i) : m.INTERFACE_AREA(k, i);
}

// Flow through face i summed over its layers from the velocities [m3 s-1].
inline double face_flow(const Model& m, int i, int kbottom) {
    double q = 0.0;
    for (int k = m.KT(1); k <= kbottom; ++k)
        q += m.HORIZONTAL_VELOCITY(k, i) * face_area_new(m, k, i);
    return q;
}

// Water volume of the active segments of the branch, from the surface cell down [m3].
inline double branch_volume(const Model& m, bool new_level = true) {
    const int KT = m.KT(1);
    double v = 0.0;
    for (int i = m.BRANCH_UP_SEGMENT(1); i <= m.BRANCH_DOWN_SEGMENT(1); ++i) {
        double a = new_level ? m.SURFACE_CELL_AREA_NEW(i) : m.SURFACE_CELL_AREA_OLD(i);
        for (int k = KT + 1; k <= m.SEGMENT_BOTTOM_LAYER(i); ++k) a += m.CELL_AREA(k, i);
        v += a * m.SEGMENT_LENGTH(i);
    }
    return v;
}

}  // namespace kx::test
