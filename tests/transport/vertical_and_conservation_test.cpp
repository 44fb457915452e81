// Implicit vertical diffusion in a uniform column, conservation of content on a closed branch,
// and the sharing of the implicit coefficients between the temperature and constituent passes.
#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "transport/channel.hpp"

namespace kx::test {
namespace {

TEST(TransportVertical, column_modes_decay_by_the_implicit_factor) {
    const int N = 12;
    const double H = 1.5, DV = 2e-3, dlt = 600.0;
    const double r = DV * dlt / (H * H);
    for (int mode : {1, 3, 7}) {
        SCOPED_TRACE(mode);
        Channel c(1, N, 100.0, H, 4.0, Scheme::Quickest);
        Model& m = c.m();
        c.solver.transport_grid_weights(m);
        for (int K = c.KT(); K < c.bottom(); ++K) {
            m.VERT_DIFFUSIVITY(K, 2) = DV;
            m.VERT_DIFFUSIVITY_CAPPED(K, 2) = DV;
        }
        m.VERTICAL_IMPLICIT_WEIGHT(1) = 0.5;
        auto shape = [&](int K) {
            const double k = K - c.KT() + 1;
            return std::cos(mode * std::numbers::pi * (k - 0.5) / N);
        };
        for (int K = c.KT(); K <= c.bottom(); ++K) m.TEMPERATURE(K, 2) = shape(K);
        c.temperature_step(dlt);
        const double s = std::sin(mode * std::numbers::pi / (2.0 * N));
        const double factor = 1.0 / (1.0 + 4.0 * r * s * s);
        for (int K = c.KT(); K <= c.bottom(); ++K) EXPECT_NEAR(m.T2(K, 2), factor * shape(K), 1e-12);
    }
}

TEST(TransportVertical, still_column_without_diffusion_keeps_the_explicit_result) {
    Channel c(1, 5, 100.0, 1.0, 4.0, Scheme::Quickest);
    Model& m = c.m();
    c.solver.transport_grid_weights(m);
    for (int K = c.KT(); K <= c.bottom(); ++K) m.TEMPERATURE(K, 2) = K * K;
    c.set_surface(1.0, 1.25);  // the surface cell grows: its content stays
    c.temperature_step(60.0);
    for (int K = c.KT(); K <= c.bottom(); ++K) {
        EXPECT_DOUBLE_EQ(c.solver.TRI_DIAGONAL(K, 2), 1.0);
        EXPECT_DOUBLE_EQ(c.solver.coefficients.TRI_UPPER(K, 2), 0.0);
        EXPECT_DOUBLE_EQ(c.solver.TRI_LOWER(K, 2), 0.0);
    }
    EXPECT_NEAR(m.T2(c.KT(), 2), 4.0 / 1.25, 1e-12);
    for (int K = c.KT() + 1; K <= c.bottom(); ++K) EXPECT_NEAR(m.T2(K, 2), K * K, 1e-12);
}

// The implicit step on uneven layers, widths and areas, with a six-layer, a two-layer and a
// one-layer column: the solution satisfies every cell's implicit balance
// area (x(K) - rhs(K)) / DLT = G(K-1) B(K-1) - G(K) B(K), where G(K) = theta W(K) (x(K) + x(K+1))/2
// + DV(K) (x(K) - x(K+1)) / spacing(K) is the transport down through the lower face of cell K
// (spacing SURFACE_LOWER_SPACING below the surface cell, the layer spacing elsewhere), and the
// constituent solve on the same right-hand side gives the same solution.
TEST(TransportVertical, implicit_solution_balances_every_cell_of_uneven_columns) {
    const double dlt = 400.0, theta = 0.6;
    Channel c(3, 6, 100.0, 1.0, 4.0, Scheme::Quickest, 1);
    Model& m = c.m();
    std::mt19937 gen(99);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    const double H[] = {1.0, 0.7, 1.3, 0.9, 1.6, 0.5, 1.1, 0.8};
    for (int K = 1; K <= m.LAYER_COUNT; ++K) m.LAYER_THICKNESS(K, 1) = H[K - 1];
    for (int K = 1; K < m.LAYER_COUNT; ++K) m.LAYER_INTERFACE_SPACING(K, 1) = 0.5 * (H[K - 1] + H[K]);
    c.set_bottom(3, 3);
    c.set_bottom(4, 2);
    m.SEGMENT_ONE_LAYER(4) = 1;
    m.VERTICAL_IMPLICIT_WEIGHT(1) = theta;
    for (int I = c.first(); I <= c.last(); ++I) {
        m.SURFACE_CELL_AREA_NEW(I) = 2.0 + 3.0 * uni(gen);
        m.SURFACE_LOWER_SPACING(I) = 0.4 + uni(gen);
        for (int K = c.KT(); K <= m.SEGMENT_BOTTOM_LAYER(I); ++K) {
            m.CELL_AREA(K, I) = 1.0 + 6.0 * uni(gen);
            m.CELL_BOTTOM_WIDTH(K, I) = K < m.SEGMENT_BOTTOM_LAYER(I) ? 1.0 + 4.0 * uni(gen) : 0.0;
            m.VERTICAL_VELOCITY(K, I) = K < m.SEGMENT_BOTTOM_LAYER(I) ? 4e-3 * (uni(gen) - 0.5) : 0.0;
            m.VERT_DIFFUSIVITY(K, I) = K < m.SEGMENT_BOTTOM_LAYER(I) ? 2e-3 * uni(gen) : 0.0;
            m.T2(K, I) = 5.0 + 10.0 * uni(gen);
            m.CONSTITUENT_CONC_NEW(K, I, 2) = m.T2(K, I);
        }
    }
    const Array<double, 2> rhs = m.T2;
    c.select_branch(dlt);
    c.solver.bind_temperature_fields(m, c.solver.coefficients);
    c.solver.vertical_implicit_coefficients(m);
    c.solver.vertical_tridiagonal_solve(m);
    for (int I = c.first(); I <= c.last(); ++I) {
        const int KT = c.KT(), kb = m.SEGMENT_BOTTOM_LAYER(I);
        auto down = [&](int K) {  // G(K) B(K), zero at the surface and below the bottom cell
            if (K < KT || K >= kb) return 0.0;
            const double spacing = K == KT ? m.SURFACE_LOWER_SPACING(I) : m.LAYER_INTERFACE_SPACING(K, 1);
            const double x = m.T2(K, I), below = m.T2(K + 1, I);
            return (theta * m.VERTICAL_VELOCITY(K, I) * (x + below) / 2.0 +
                    m.VERT_DIFFUSIVITY(K, I) * (x - below) / spacing) *
                   m.CELL_BOTTOM_WIDTH(K, I);
        };
        for (int K = KT; K <= kb; ++K) {
            SCOPED_TRACE(testing::Message() << "cell (" << K << ", " << I << ")");
            const double area = K == KT ? m.SURFACE_CELL_AREA_NEW(I) : m.CELL_AREA(K, I);
            if (kb == KT) {
                EXPECT_EQ(m.T2(K, I), rhs(K, I));  // a one-layer column keeps the explicit value
                continue;
            }
            const double change = area * (m.T2(K, I) - rhs(K, I)) / dlt;
            EXPECT_NEAR(change, down(K - 1) - down(K), 1e-13 * area * rhs(K, I));
        }
    }
    c.solver.bind_constituent_fields(m, 2, c.solver.coefficients);
    c.solver.vertical_tridiagonal_solve(m);
    for (int I = c.first(); I <= c.last(); ++I)
        for (int K = c.KT(); K <= m.SEGMENT_BOTTOM_LAYER(I); ++K)
            EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC_NEW(K, I, 2), m.T2(K, I)) << K << ", " << I;
}

// An external source adds its quantity over the step to the cell it enters and nothing to the
// others: DLT x S over the cell's volume, in the surface cell and in a cell below, on segments of
// unequal length.
// First-order upwind between layers, fully explicit and without diffusion: a marked cell hands
// DLT x w / H of its value to the cell below through a face with downward flow and to the cell
// above through a face with upward flow, in the temperature pass and in the constituent sweep.
TEST(TransportVertical, upwind_carries_a_marked_cell_with_the_vertical_flow) {
    for (const double w : {1.0e-3, -1.0e-3}) {
        SCOPED_TRACE(w);
        Channel c(1, 4, 100.0, 1.0, 4.0, Scheme::Upwind, 1);
        Model& m = c.m();
        c.solver.transport_grid_weights(m);
        m.VERTICAL_IMPLICIT_WEIGHT(1) = 0.0;
        m.CONSTITUENTS_ON = 1;
        m.ACTIVE_CONSTITUENT_COUNT = 1;
        m.ACTIVE_CONST_LIST(1) = 1;
        const int I = c.first(), K = c.KT() + 1;  // the marked cell, below the surface
        m.TEMPERATURE(K, I) = 1.0;
        m.CONSTITUENT_CONC_OLD(K, I, 1) = 1.0;
        m.VERTICAL_VELOCITY(w > 0.0 ? K : K - 1, I) = w;  // the face the flow leaves it through
        const int to = w > 0.0 ? K + 1 : K - 1;
        const double moved = 100.0 * std::abs(w) / 1.0;
        c.temperature_step(100.0);
        c.solver.transport_constituents(m, c.solver.coefficients);
        for (int L = c.KT(); L <= c.bottom(); ++L) {
            const double expected = L == K ? 1.0 - moved : L == to ? moved : 0.0;
            EXPECT_NEAR(m.T2(L, I), expected, 1e-15) << L;
            EXPECT_NEAR(m.CONSTITUENT_CONC_NEW(L, I, 1), expected, 1e-15) << L;
        }
    }
}

TEST(TransportSources, a_source_adds_its_quantity_to_its_own_cell) {
    Channel c(3, 3, 50.0, 1.0, 4.0, Scheme::Quickest);
    Model& m = c.m();
    m.SEGMENT_LENGTH(2) = 40.0;
    m.SEGMENT_LENGTH(3) = 70.0;
    m.SEGMENT_LENGTH(4) = 55.0;
    for (int I = 1; I < m.SEGMENT_COUNT; ++I)
        m.SEGMENT_CENTRE_DISTANCE(I) = 0.5 * (m.SEGMENT_LENGTH(I) + m.SEGMENT_LENGTH(I + 1));
    c.solver.transport_grid_weights(m);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = c.KT(); K <= c.bottom(); ++K) m.TEMPERATURE(K, I) = 10.0;
    const double dlt = 60.0, source = 3.0;  // [quantity m3 s-1]
    m.HEAT_SOURCE(c.KT(), 3) = source;
    m.HEAT_SOURCE(3, 4) = 2.0 * source;
    c.temperature_step(dlt);
    for (int I = c.first(); I <= c.last(); ++I)
        for (int K = c.KT(); K <= c.bottom(); ++K) {
            const double volume = (K == c.KT() ? m.SURFACE_CELL_AREA_NEW(I) : m.CELL_AREA(K, I)) * m.SEGMENT_LENGTH(I);
            const double added = m.HEAT_SOURCE(K, I) * dlt / volume;
            EXPECT_NEAR(m.T2(K, I), 10.0 + added, 1e-12) << K << ", " << I;
        }
}

// Random velocities, diffusivities, surface areas, stepped bottom and implicit weight: with no
// sources and closed branch ends the content of the branch stays the same to round-off.
struct ConservationCase {
    Scheme scheme;
    double theta;
};

class TransportConservation : public testing::TestWithParam<ConservationCase> {};

// The branch of the conservation and sweep cases: the given bottom layer of every segment (first
// and last are the boundary columns), an internal weir in layers 2 and 3 of segment 8, the grid
// weights built for it, the implicit weight theta, constituents on.
void stepped_branch_with_weir(Channel& c, const std::array<int, 12>& bottoms, double theta) {
    Model& m = c.m();
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) c.set_bottom(I, bottoms[I - 1]);
    m.INTERNAL_WEIR_CELL(2, 8) = m.INTERNAL_WEIR_CELL(3, 8) = 1;
    c.solver.transport_grid_weights(m);
    m.VERTICAL_IMPLICIT_WEIGHT(1) = theta;
    m.CONSTITUENTS_ON = 1;
}

TEST_P(TransportConservation, content_of_a_closed_branch_is_unchanged) {
    const ConservationCase cc = GetParam();
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    Channel c(10, 6, 50.0, 1.0, 8.0, cc.scheme, 2);
    Model& m = c.m();
    // Stepped bottom, with a one-layer and a two-layer column.
    const std::array<int, 12> bottoms = {7, 7, 5, 7, 2, 3, 6, 7, 7, 4, 7, 7};
    stepped_branch_with_weir(c, bottoms, cc.theta);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        m.SURFACE_CELL_AREA_OLD(I) = 8.0 * (1.0 + 0.3 * uni(gen));
        m.SURFACE_CELL_AREA_NEW(I) = 8.0 * (1.0 + 0.3 * uni(gen));
        m.SURFACE_FACE_AREA_NEW(I) = 8.0 * (1.0 + 0.3 * uni(gen));
        m.SURFACE_THICKNESS_NEW(I) = m.SURFACE_CELL_AREA_NEW(I) / 8.0;
        m.SURFACE_LOWER_SPACING(I) = 0.5 * (m.SURFACE_THICKNESS_NEW(I) + 1.0);
        const int face_bottom = I < m.SEGMENT_COUNT ? std::min(bottoms[I - 1], bottoms[I]) : 0;
        for (int K = c.KT(); K <= m.LAYER_COUNT; ++K) {
            // No water moves below the shallower side of a face, nor through a weir.
            const bool face = K <= face_bottom && !m.INTERNAL_WEIR_CELL(K, I);
            m.HORIZONTAL_VELOCITY(K, I) = face ? 0.4 * uni(gen) : 0.0;
            m.HORIZ_DIFFUSIVITY(K, I) = face ? 2.0 * (1.0 + uni(gen)) : 0.0;
            m.VERTICAL_VELOCITY(K, I) = K < bottoms[I - 1] ? 2e-3 * uni(gen) : 0.0;
            m.VERT_DIFFUSIVITY(K, I) = K < bottoms[I - 1] ? 1e-3 * (1.0 + uni(gen)) : 0.0;
            m.VERT_DIFFUSIVITY_CAPPED(K, I) = std::min(m.VERT_DIFFUSIVITY(K, I), 1e-4);
            m.TEMPERATURE(K, I) = 10.0 + 5.0 * uni(gen);
            m.CONSTITUENT_CONC_OLD(K, I, 2) = 3.0 + uni(gen);
        }
    }
    const double dlt = 30.0;
    const double heat0 = c.content(m.TEMPERATURE, false);
    const double mass0 = c.content(m.CONSTITUENT_CONC_OLD.slab(2), false);
    c.temperature_step(dlt);
    c.constituent_step(2);
    EXPECT_NEAR(c.content(m.T2.view(), true), heat0, 1e-13 * heat0);
    EXPECT_NEAR(c.content(m.CONSTITUENT_CONC_NEW.slab(2), true), mass0, 1e-13 * mass0);

    // The constituent pass, which reuses the temperature pass's face terms, gives what a
    // temperature pass of the same field gives.
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = 1; K <= m.LAYER_COUNT; ++K) m.TEMPERATURE(K, I) = m.CONSTITUENT_CONC_OLD(K, I, 2);
    c.temperature_step(dlt);
    for (int I = c.first(); I <= c.last(); ++I)
        for (int K = c.KT(); K <= bottoms[I - 1]; ++K)
            EXPECT_NEAR(m.CONSTITUENT_CONC_NEW(K, I, 2), m.T2(K, I), 1e-13) << K << ", " << I;
}

INSTANTIATE_TEST_SUITE_P(Schemes, TransportConservation,
                         testing::Values(ConservationCase{Scheme::Upwind, 0.0},
                                         ConservationCase{Scheme::Quickest, 0.55},
                                         ConservationCase{Scheme::Ultimate, 1.0},
                                         ConservationCase{Scheme::Ultimate, 0.55},
                                         ConservationCase{Scheme::Quickest, 0.0}));

TEST(TransportPasses, constituents_reuse_the_temperature_coefficients_and_temperature_has_no_rate) {
    Channel c(4, 4, 50.0, 1.0, 8.0, Scheme::Quickest, 1);
    Model& m = c.m();
    c.solver.transport_grid_weights(m);
    m.CONSTITUENTS_ON = 1;
    m.VERTICAL_IMPLICIT_WEIGHT(1) = 0.5;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = c.KT(); K <= c.bottom(); ++K) {
            m.VERT_DIFFUSIVITY(K, I) = 1e-3 * K;
            m.TEMPERATURE(K, I) = 12.0;
            m.CONSTITUENT_EXT_SOURCE(K, I, 1) = 7.0;  // a source of constituent 1, not a heat rate
            m.CONSTITUENT_KIN_RATE(K, I, 2) = 1e-3;
            m.CONSTITUENT_CONC_OLD(K, I, 2) = 1.0;
        }
    c.temperature_step(100.0);
    const Array<double, 2> upper = c.solver.coefficients.TRI_UPPER, lower = c.solver.TRI_LOWER,
                           diagonal = c.solver.TRI_DIAGONAL;
    // A uniform field with no heat source stays uniform: plane 1 of the sources is not a rate.
    for (int I = c.first(); I <= c.last(); ++I)
        for (int K = c.KT(); K <= c.bottom(); ++K) EXPECT_NEAR(m.T2(K, I), 12.0, 1e-12);
    m.VERT_DIFFUSIVITY(3, 3) = 5.0;  // the constituent pass must not rebuild the coefficients
    c.constituent_step(2);
    for (int I = c.first(); I <= c.last(); ++I)
        for (int K = c.KT(); K <= c.bottom(); ++K) {
            EXPECT_EQ(c.solver.coefficients.TRI_UPPER(K, I), upper(K, I));
            EXPECT_EQ(c.solver.TRI_LOWER(K, I), lower(K, I));
            EXPECT_EQ(c.solver.TRI_DIAGONAL(K, I), diagonal(K, I));
        }
    // The rate adds DLT x rate to the uniform concentration.
    for (int I = c.first(); I <= c.last(); ++I)
        for (int K = c.KT(); K <= c.bottom(); ++K) EXPECT_NEAR(m.CONSTITUENT_CONC_NEW(K, I, 2), 1.1, 1e-12);
}

// With constituents on, the temperature pass adds DLT times its zero rate to every new value, as
// the constituent passes add theirs, and that sum turns an explicit value of -0 into +0. A still
// column of one layer whose every term is -0 (the end faces and the bottom face hold -0) shows
// it: +0 with constituents, -0 without.
TEST(TransportPasses, the_zero_temperature_rate_is_added_in_one_layer_columns_too) {
    for (const int constituents_on : {1, 0}) {
        SCOPED_TRACE(constituents_on);
        Channel c(1, 1, 50.0, 1.0, 8.0, Scheme::Quickest);
        Model& m = c.m();
        c.solver.transport_grid_weights(m);
        m.CONSTITUENTS_ON = constituents_on;
        const int KT = c.KT(), I = c.first();
        m.TEMPERATURE(KT, I) = -0.0;
        m.HEAT_SOURCE(KT, I) = -0.0;
        m.HORIZ_TRANSPORT_FLUX(KT, I) = -0.0;
        c.solver.VERT_TRANSPORT_FLUX(KT, I) = -0.0;
        c.select_branch(100.0);
        c.solver.bind_temperature_fields(m, c.solver.coefficients);
        c.solver.horizontal_advective_flux(m);
        c.solver.vertical_advective_flux(m);
        c.solver.vertical_implicit_coefficients(m);
        c.solver.explicit_update_and_solve(m);
        ASSERT_TRUE(m.SEGMENT_ONE_LAYER(I));
        EXPECT_EQ(m.T2(KT, I), 0.0);
        EXPECT_EQ(std::signbit(m.T2(KT, I)), constituents_on == 0);
    }
}

// A constituent pass applies only coefficients its own step's temperature pass built: a step
// that took none, and coefficients never built, are refused.
TEST(TransportPasses, a_constituent_pass_refuses_coefficients_of_another_step) {
    Channel c(4, 4, 50.0, 1.0, 8.0, Scheme::Quickest, 1);
    Model& m = c.m();
    c.solver.transport_grid_weights(m);
    m.CONSTITUENTS_ON = 1;
    EXPECT_THROW(c.solver.bind_constituent_fields(m, 2, c.solver.coefficients), std::logic_error);
    // With no active constituent there is nothing to transport, and nothing is touched.
    m.ACTIVE_CONSTITUENT_COUNT = 0;
    m.HORIZ_TRANSPORT_FLUX.fill(0.25);
    EXPECT_NO_THROW(c.solver.transport_constituents(m, c.solver.coefficients));
    for (double v : m.HORIZ_TRANSPORT_FLUX) EXPECT_EQ(v, 0.25);
    for (double v : m.CONSTITUENT_CONC_NEW) EXPECT_EQ(v, 0.0);
    c.temperature_step(100.0);
    EXPECT_NO_THROW(c.solver.bind_constituent_fields(m, 2, c.solver.coefficients));
    m.NIT += 1;
    m.ELAPSED_SECONDS += 100.0;
    EXPECT_THROW(c.solver.bind_constituent_fields(m, 2, c.solver.coefficients), std::logic_error);
    c.temperature_step(100.0);
    EXPECT_NO_THROW(c.constituent_step(2));
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 2;
    EXPECT_NO_THROW(c.solver.transport_constituents(m, c.solver.coefficients));
    // More active constituents than the solver's scratch holds are refused, not written past.
    m.ACTIVE_CONSTITUENT_COUNT = m.CONSTITUENT_COUNT + 1;
    EXPECT_THROW(c.solver.transport_constituents(m, c.solver.coefficients), std::logic_error);
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.NIT += 1;
    EXPECT_THROW(c.solver.transport_constituents(m, c.solver.coefficients), std::logic_error);
}

// The sweeps over the columns give, bit for bit, what the separate entries give: for the
// temperature pass the update and solve, for the constituents what one pass per constituent
// gives: the new concentrations of every active constituent, the inactive planes untouched, and
// the face arrays left holding the last constituent's fluxes. The branch has a stepped bottom
// (bottoms rising and falling, a one-layer and a two-layer column), an internal weir, flow both
// ways, sources and kinetic rates, and fluxes already held by the faces the passes do not compute
// (the end faces, the layers below a bottom, the bottom faces).
TEST_P(TransportConservation, column_sweeps_give_the_separate_passes) {
    const ConservationCase cc = GetParam();
    std::mt19937 gen(777);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    Channel c(10, 6, 50.0, 1.0, 8.0, cc.scheme, 4);
    Model& m = c.m();
    const std::array<int, 12> bottoms = {7, 7, 5, 7, 2, 3, 6, 7, 7, 4, 6, 7};
    stepped_branch_with_weir(c, bottoms, cc.theta);
    const int NC = 4;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        m.SURFACE_CELL_AREA_OLD(I) = 8.0 * (1.0 + 0.3 * uni(gen));
        m.SURFACE_CELL_AREA_NEW(I) = 8.0 * (1.0 + 0.3 * uni(gen));
        m.SURFACE_FACE_AREA_NEW(I) = 8.0 * (1.0 + 0.3 * uni(gen));
        m.SURFACE_THICKNESS_NEW(I) = m.SURFACE_CELL_AREA_NEW(I) / 8.0;
        m.SURFACE_LOWER_SPACING(I) = 0.5 * (m.SURFACE_THICKNESS_NEW(I) + 1.0);
        for (int K = c.KT(); K <= m.LAYER_COUNT; ++K) {
            m.HORIZONTAL_VELOCITY(K, I) = K <= bottoms[I - 1] ? 0.4 * uni(gen) : 0.0;
            m.HORIZ_DIFFUSIVITY(K, I) = 2.0 * (1.0 + uni(gen));
            m.VERTICAL_VELOCITY(K, I) = 2e-3 * uni(gen);
            m.VERT_DIFFUSIVITY(K, I) = 1e-3 * (1.0 + uni(gen));
            m.VERT_DIFFUSIVITY_CAPPED(K, I) = std::min(m.VERT_DIFFUSIVITY(K, I), 1e-4);
            m.TEMPERATURE(K, I) = 10.0 + 5.0 * uni(gen);
            for (int JC = 1; JC <= NC; ++JC) {
                // Sharp changes between cells, so the limiter acts on some faces; constituent 3
                // has low steps and deep troughs, for the limiter's outcomes at non-positive face values.
                m.CONSTITUENT_CONC_OLD(K, I, JC) =
                    JC == 3 ? (uni(gen) > 0.0 ? 0.2 : -2.0) + 0.1 * uni(gen) : 3.0 + (uni(gen) > 0.6 ? 4.0 : 0.0) + uni(gen);
                m.CONSTITUENT_EXT_SOURCE(K, I, JC) = 0.5 * uni(gen);
                m.CONSTITUENT_KIN_RATE(K, I, JC) = 1e-4 * uni(gen);
                m.CONSTITUENT_CONC_NEW(K, I, JC) = -99.0;
            }
        }
    }
    // The temperature pass's update and solve in one sweep give what the two entries give, with
    // constituents off (no rate term) and on; the pass with constituents on is the one kept.
    for (const int constituents_on : {0, 1}) {
        SCOPED_TRACE(constituents_on);
        m.CONSTITUENTS_ON = constituents_on;
        c.temperature_step(30.0);
        const Array<double, 2> t2 = m.T2, pivot = c.solver.coefficients.TRI_PIVOT,
                               ratio = c.solver.coefficients.TRI_RATIO;
        m.T2.fill(-99.0);
        c.solver.coefficients.TRI_PIVOT.fill(0.0);
        c.solver.coefficients.TRI_RATIO.fill(0.0);
        c.solver.bind_temperature_fields(m, c.solver.coefficients);
        c.solver.horizontal_advective_flux(m);
        c.solver.vertical_advective_flux(m);
        c.solver.vertical_implicit_coefficients(m);
        c.solver.explicit_update_and_solve(m);
        for (int I = c.first(); I <= c.last(); ++I)
            for (int K = c.KT(); K <= bottoms[I - 1]; ++K) {
                EXPECT_EQ(m.T2(K, I), t2(K, I)) << K << ", " << I;
                EXPECT_EQ(c.solver.coefficients.TRI_PIVOT(K, I), pivot(K, I)) << K << ", " << I;
                EXPECT_EQ(c.solver.coefficients.TRI_RATIO(K, I), ratio(K, I)) << K << ", " << I;
            }
    }
    // Fluxes the passes read but do not compute.
    for (int K = 1; K <= m.LAYER_COUNT; ++K) {
        m.HORIZ_TRANSPORT_FLUX(K, c.first() - 1) = 0.1 * uni(gen);
        m.HORIZ_TRANSPORT_FLUX(K, c.last()) = 0.1 * uni(gen);
        for (int I = c.first(); I < c.last(); ++I)
            if (K > bottoms[I - 1]) m.HORIZ_TRANSPORT_FLUX(K, I) = 0.1 * uni(gen);
    }
    for (int I = c.first(); I <= c.last(); ++I) c.solver.VERT_TRANSPORT_FLUX(bottoms[I - 1], I) = 1e-3 * uni(gen);
    const Array<double, 2> horizontal0 = m.HORIZ_TRANSPORT_FLUX, vertical0 = c.solver.VERT_TRANSPORT_FLUX;
    const Array<double, 3> new0 = m.CONSTITUENT_CONC_NEW;

    // The sweep takes the active constituents two at a time and an odd one alone: an odd count
    // with constituent 2 switched off between active ones, a pair across a switched-off one, and
    // two pairs.
    const std::vector<std::vector<int>> active_sets = {{1, 3, 4}, {2, 4}, {1, 2, 3, 4}};
    for (const std::vector<int>& active : active_sets) {
        SCOPED_TRACE(testing::Message() << active.size() << " active, the last " << active.back());
        m.ACTIVE_CONSTITUENT_COUNT = static_cast<int>(active.size());
        for (std::size_t j = 0; j < active.size(); ++j) m.ACTIVE_CONST_LIST(static_cast<int>(j) + 1) = active[j];
        m.HORIZ_TRANSPORT_FLUX = horizontal0;
        c.solver.VERT_TRANSPORT_FLUX = vertical0;
        m.CONSTITUENT_CONC_NEW = new0;
        for (int JC : active) c.constituent_step(JC);
        const Array<double, 2> horizontal = m.HORIZ_TRANSPORT_FLUX, vertical = c.solver.VERT_TRANSPORT_FLUX;
        const Array<double, 3> passes = m.CONSTITUENT_CONC_NEW;

        m.HORIZ_TRANSPORT_FLUX = horizontal0;
        c.solver.VERT_TRANSPORT_FLUX = vertical0;
        m.CONSTITUENT_CONC_NEW = new0;
        c.solver.transport_constituents(m, c.solver.coefficients);
        EXPECT_EQ(m.CURRENT_CONSTITUENT, active.back());
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                EXPECT_EQ(m.HORIZ_TRANSPORT_FLUX(K, I), horizontal(K, I)) << K << ", " << I;
                EXPECT_EQ(c.solver.VERT_TRANSPORT_FLUX(K, I), vertical(K, I)) << K << ", " << I;
                for (int JC = 1; JC <= NC; ++JC) {
                    EXPECT_EQ(m.CONSTITUENT_CONC_NEW(K, I, JC), passes(K, I, JC)) << K << ", " << I << ", " << JC;
                    // A switched-off constituent's plane is left untouched.
                    if (K >= c.KT() && std::find(active.begin(), active.end(), JC) == active.end()) {
                        EXPECT_EQ(m.CONSTITUENT_CONC_NEW(K, I, JC), -99.0) << K << ", " << I << ", " << JC;
                    }
                }
            }
    }
}

}  // namespace
}  // namespace kx::test
