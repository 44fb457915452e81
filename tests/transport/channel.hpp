// Test helper: a tiny model of one water body and one straight branch with uniform segments and
// layers, the geometry the transport solver reads, and the solver allocated on it.
//
// Grid: segments 1 and nseg + 2 are the boundary segments, the branch runs from 2 to nseg + 1;
// layer 1 lies above the surface layer KT = 2, the active layers are 2 .. nlay + 1 and layer
// nlay + 2 lies below the bottom.
#pragma once

#include <memory>

#include "state/constituent_layout.hpp"
#include "state/model.hpp"
#include "transport/transport_solver.hpp"

namespace kx::test {

enum class Scheme { Upwind, Quickest, Ultimate };

struct Channel {
    int nseg, nlay;
    double D, H, width;  // segment length, layer thickness [m], width [m]
    std::unique_ptr<Model> model = std::make_unique<Model>();
    TransportSolver solver;

    Model& m() { return *model; }
    int KT() const { return 2; }
    int first() const { return 2; }
    int last() const { return nseg + 1; }
    int bottom() const { return nlay + 1; }  // bottom layer of every segment

    Channel(int nseg_, int nlay_, double D_, double H_, double width_, Scheme scheme,
            int constituents = 0)
        : nseg(nseg_), nlay(nlay_), D(D_), H(H_), width(width_) {
        Model& s = m();
        s.WB_COUNT = 1;
        s.BRANCH_COUNT = 1;
        s.SEGMENT_COUNT = nseg + 2;
        s.LAYER_COUNT = nlay + 2;
        s.GENERIC_COUNT = constituents;
        s.MAX_DATE_ENTRIES = 1;
        derive_counts(s);
        s.allocate_state();
        solver.allocate(s);

        const int S = s.SEGMENT_COUNT, L = s.LAYER_COUNT;
        s.KT(1) = KT();
        s.WB_FIRST_BRANCH(1) = 1;
        s.WB_LAST_BRANCH(1) = 1;
        s.BRANCH_INPUT_UP_SEGMENT(1) = first();
        s.BRANCH_UP_SEGMENT(1) = first();
        s.BRANCH_DOWN_SEGMENT(1) = last();
        s.UPWIND_ON(1) = scheme == Scheme::Upwind;
        s.ULTIMATE_ON(1) = scheme == Scheme::Ultimate;
        for (int K = 1; K <= L; ++K) {
            s.LAYER_THICKNESS(K, 1) = H;
            s.LAYER_INTERFACE_SPACING(K, 1) = H;
        }
        for (int I = 1; I <= S; ++I) {
            s.SEGMENT_LENGTH(I) = D;
            s.SEGMENT_CENTRE_DISTANCE(I) = D;
            set_bottom(I, bottom());
        }
        set_surface(H, H);
    }

    // Bottom layer of segment I, with the widths, areas and surface flags that follow from it.
    void set_bottom(int I, int kb) {
        Model& s = m();
        s.SEGMENT_BOTTOM_LAYER(I) = kb;
        s.SEGMENT_ONE_LAYER(I) = kb == KT();
        for (int K = 1; K <= s.LAYER_COUNT; ++K) s.CELL_WIDTH(K, I) = (K >= KT() && K <= kb) ? width : 0.0;
        for (int K = 1; K <= s.LAYER_COUNT; ++K) {
            s.CELL_AREA(K, I) = s.CELL_WIDTH(K, I) * H;
            s.CELL_BOTTOM_WIDTH(K, I) =
                K < s.LAYER_COUNT ? 0.5 * (s.CELL_WIDTH(K, I) + s.CELL_WIDTH(K + 1, I)) : 0.0;
        }
        for (int J = I - 1; J <= I; ++J) {
            if (J < 1 || J >= s.SEGMENT_COUNT) continue;
            for (int K = 1; K <= s.LAYER_COUNT; ++K)
                s.INTERFACE_AREA(K, J) = 0.5 * (s.CELL_AREA(K, J) + s.CELL_AREA(K, J + 1));
        }
    }

    // Surface-cell thickness at the start and at the end of the step (same width as below).
    void set_surface(double h_old, double h_new) {
        Model& s = m();
        for (int I = 1; I <= s.SEGMENT_COUNT; ++I) {
            s.SURFACE_THICKNESS_OLD(I) = h_old;
            s.SURFACE_THICKNESS_NEW(I) = h_new;
            s.SURFACE_LOWER_SPACING(I) = 0.5 * (h_new + H);
            s.SURFACE_CELL_AREA_OLD(I) = h_old * width;
            s.SURFACE_CELL_AREA_NEW(I) = h_new * width;
            s.SURFACE_FACE_AREA_NEW(I) = h_new * width;
        }
    }

    // Uniform velocity and horizontal diffusivity at every face of the active layers.
    void set_horizontal(double U, double DX) {
        Model& s = m();
        for (int I = 1; I <= s.SEGMENT_COUNT; ++I)
            for (int K = KT(); K <= bottom(); ++K) {
                s.HORIZONTAL_VELOCITY(K, I) = U;
                s.HORIZ_DIFFUSIVITY(K, I) = DX;
            }
    }

    // Points the current indices at the branch, as the scalar step does.
    void select_branch(double dlt) {
        Model& s = m();
        s.DLT = dlt;
        s.CURRENT_WB = 1;
        s.CURRENT_BRANCH = 1;
        s.CURRENT_SURFACE_LAYER = KT();
        s.CURRENT_FIRST_SEGMENT = first();
        s.CURRENT_LAST_SEGMENT = last();
    }

    // One temperature pass: fluxes, update, implicit coefficients, solve; T2 holds the result.
    void temperature_step(double dlt) {
        select_branch(dlt);
        solver.bind_temperature_fields(m(), solver.coefficients);
        solver.horizontal_advective_flux(m());
        solver.vertical_advective_flux(m());
        solver.explicit_transport_update(m());
        solver.vertical_implicit_coefficients(m());
        solver.vertical_tridiagonal_solve(m());
    }

    // One constituent pass for constituent c, reusing the temperature pass's coefficients.
    void constituent_step(int c) {
        solver.bind_constituent_fields(m(), c, solver.coefficients);
        solver.horizontal_advective_flux(m());
        solver.vertical_advective_flux(m());
        solver.explicit_transport_update(m());
        solver.vertical_tridiagonal_solve(m());
    }

    // Copies T2 into TEMPERATURE over the active cells, as the time advance does.
    void advance_temperature() {
        Model& s = m();
        for (int I = first(); I <= last(); ++I)
            for (int K = KT(); K <= s.SEGMENT_BOTTOM_LAYER(I); ++K) s.TEMPERATURE(K, I) = s.T2(K, I);
    }

    // Sum of volume times value over the active cells, with the surface cell's area old or new.
    double content(const View<double, 2>& f, bool new_surface) {
        Model& s = m();
        double sum = 0.0;
        for (int I = first(); I <= last(); ++I) {
            const double as = new_surface ? s.SURFACE_CELL_AREA_NEW(I) : s.SURFACE_CELL_AREA_OLD(I);
            sum += f(KT(), I) * as * s.SEGMENT_LENGTH(I);
            for (int K = KT() + 1; K <= s.SEGMENT_BOTTOM_LAYER(I); ++K)
                sum += f(K, I) * s.CELL_AREA(K, I) * s.SEGMENT_LENGTH(I);
        }
        return sum;
    }
};

}  // namespace kx::test
