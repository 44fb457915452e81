// Speed of the transport solver: temperature and 20 constituents carried through one branch of
// 200 segments and 60 layers for 1000 steps, each scheme in turn. Reports cell-steps per second of
// the temperature pass (which also builds the implicit coefficients) and per constituent pass.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "state/constituent_layout.hpp"
#include "state/model.hpp"
#include "transport/transport_solver.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The timed range is segments 2 to 201 and layers 2 to 61; set_up adds one more at each end of
// both, so the model has 202 segments and 62 layers.
constexpr int NSEG = 200, NLAY = 60, NCONST = 20, STEPS = 1000;

// Fills a new model and solver with a uniform grid and smoothly varying fields. The counts must be
// set before derive_counts and allocate_state use them, and the arrays can be filled only after
// allocation. `scheme` is the index into the names in main.
void set_up(kx::Model& m, kx::TransportSolver& t, int scheme) {
    m.WB_COUNT = 1;
    m.BRANCH_COUNT = 1;
    m.SEGMENT_COUNT = NSEG + 2;
    m.LAYER_COUNT = NLAY + 2;
    m.GENERIC_COUNT = NCONST;  // constituents 2..21 are the generic ones
    m.MAX_DATE_ENTRIES = 1;
    kx::derive_counts(m);
    m.allocate_state();
    t.allocate(m);
    const int S = m.SEGMENT_COUNT, L = m.LAYER_COUNT, KT = 2, KB = NLAY + 1;
    const double D = 500.0, H = 1.0, B = 50.0;
    m.KT(1) = KT;
    m.WB_FIRST_BRANCH(1) = m.WB_LAST_BRANCH(1) = 1;
    m.BRANCH_INPUT_UP_SEGMENT(1) = m.BRANCH_UP_SEGMENT(1) = 2;
    m.BRANCH_DOWN_SEGMENT(1) = NSEG + 1;
    // Scheme 0 sets the first switch and 2 the second; 1 leaves both off, which is the QUICKEST
    // run.
    m.UPWIND_ON(1) = scheme == 0;
    m.ULTIMATE_ON(1) = scheme == 2;
    m.VERTICAL_IMPLICIT_WEIGHT(1) = 0.5;
    m.CONSTITUENTS_ON = 1;
    for (int K = 1; K <= L; ++K) m.LAYER_THICKNESS(K, 1) = m.LAYER_INTERFACE_SPACING(K, 1) = H;
    for (int I = 1; I <= S; ++I) {
        m.SEGMENT_LENGTH(I) = m.SEGMENT_CENTRE_DISTANCE(I) = D;
        m.SEGMENT_BOTTOM_LAYER(I) = KB;
        m.SURFACE_THICKNESS_NEW(I) = m.SURFACE_LOWER_SPACING(I) = H;
        m.SURFACE_CELL_AREA_OLD(I) = m.SURFACE_CELL_AREA_NEW(I) = m.SURFACE_FACE_AREA_NEW(I) = B * H;
        for (int K = KT; K <= KB; ++K) {
            m.CELL_AREA(K, I) = m.INTERFACE_AREA(K, I) = B * H;
            // The bottom layer, K = 61, gets half the width: 25 instead of 50.
            m.CELL_BOTTOM_WIDTH(K, I) = K < KB ? B : 0.5 * B;
            // Stays between 0.1 and 0.3, so the horizontal flow does not reverse; the vertical
            // velocity below does change sign.
            m.HORIZONTAL_VELOCITY(K, I) = 0.2 + 0.1 * std::sin(0.1 * I + 0.2 * K);
            m.HORIZ_DIFFUSIVITY(K, I) = 1.0;
            m.VERTICAL_VELOCITY(K, I) = 1e-5 * std::cos(0.05 * I * K);
            // Cannot fall below zero, since the sine is at least -1: the range is 0 to 2e-4.
            m.VERT_DIFFUSIVITY(K, I) = 1e-4 * (1.0 + std::sin(0.3 * K));
            m.VERT_DIFFUSIVITY_CAPPED(K, I) = m.VERT_DIFFUSIVITY(K, I);
            m.TEMPERATURE(K, I) = 10.0 + 5.0 * std::sin(0.07 * I) * std::cos(0.1 * K);
            for (int c = 2; c <= NCONST + 1; ++c)
                m.CONSTITUENT_CONC_OLD(K, I, c) = 1.0 + std::sin(0.03 * c * I + 0.1 * K);
        }
    }
    // Follows the loops because it takes the grid from the model they fill.
    t.transport_grid_weights(m);
    // At the top speed of 0.3 a step covers 0.3 * 300 = 90 of the 500 of a segment, a Courant
    // number of 0.18.
    m.DLT = 300.0;
    // The flux, update and solve calls take only the model, so the range they work on is set here.
    m.CURRENT_WB = 1;
    m.CURRENT_BRANCH = 1;
    m.CURRENT_SURFACE_LAYER = KT;
    m.CURRENT_FIRST_SEGMENT = 2;
    m.CURRENT_LAST_SEGMENT = NSEG + 1;
}

}  // namespace

int main() {
    const char* names[] = {"upwind", "QUICKEST", "ULTIMATE"};
    const double cells = static_cast<double>(NSEG) * NLAY * STEPS;
    std::printf("transport of temperature and %d constituents, %d segments x %d layers, %d steps\n",
                NCONST, NSEG, NLAY, STEPS);
    for (int scheme = 0; scheme < 3; ++scheme) {
        // New objects for each scheme, so all three start from the same fields.
        kx::Model m;
        kx::TransportSolver t;
        set_up(m, t, scheme);
        double temperature_s = 0.0, constituent_s = 0.0, checksum = 0.0;
        for (int n = 0; n < STEPS; ++n) {
            const auto t0 = Clock::now();
            // The calls after this one work on the fields bound last, so binding comes first in
            // each pass.
            t.bind_temperature_fields(m, t.coefficients);
            t.horizontal_advective_flux(m);
            t.vertical_advective_flux(m);
            t.explicit_transport_update(m);
            // Built once a step, here; the constituent passes solve with the same coefficients and
            // so must follow the temperature pass.
            t.vertical_implicit_coefficients(m);
            t.vertical_tridiagonal_solve(m);
            const auto t1 = Clock::now();
            for (int c = 2; c <= NCONST + 1; ++c) {
                t.bind_constituent_fields(m, c, t.coefficients);
                t.horizontal_advective_flux(m);
                t.vertical_advective_flux(m);
                t.explicit_transport_update(m);
                t.vertical_tridiagonal_solve(m);
            }
            const auto t2 = Clock::now();
            temperature_s += std::chrono::duration<double>(t1 - t0).count();
            constituent_s += std::chrono::duration<double>(t2 - t1).count();
            // The new level becomes the old one, so every step transports a changing field.
            for (int I = 2; I <= NSEG + 1; ++I)
                for (int K = 2; K <= NLAY + 1; ++K) {
                    // This copying lies outside both timed spans.
                    m.TEMPERATURE(K, I) = m.T2(K, I);
                    for (int c = 2; c <= NCONST + 1; ++c)
                        m.CONSTITUENT_CONC_OLD(K, I, c) = m.CONSTITUENT_CONC_NEW(K, I, c);
                }
        }
        for (int c = 2; c <= NCONST + 1; ++c) checksum += m.CONSTITUENT_CONC_NEW(30, 100, c);
        // The total holds 20 passes for each step. With 12,000,000 cell-steps a pass, 0.5 s would
        // print as 24.0 M cell-steps/s.
        const double per_constituent = constituent_s / NCONST;
        std::printf("%-9s temperature pass %7.3f s  %6.1f M cell-steps/s | constituent pass %7.3f s  "
                    "%6.1f M cell-steps/s per constituent | ratio %.2f | checksum %.6f\n",
                    names[scheme], temperature_s, cells / temperature_s / 1e6, per_constituent,
                    cells / per_constituent / 1e6, per_constituent / temperature_s, checksum);
    }
    return 0;
}
