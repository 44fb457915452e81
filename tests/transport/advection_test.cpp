// Advection and diffusion along a straight one-layer channel, against the analytic behaviour of
// a shifted, spreading pulse.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "transport/channel.hpp"

namespace kx::test {
namespace {

struct Moments {
    double mass, centre, variance;  // [quantity m], [m], [m2]
};

// Moments of the temperature field along the channel (x = distance of the cell centre from the
// upstream end of the branch).
Moments moments(Channel& c) {
    Model& m = c.m();
    double s0 = 0, s1 = 0, s2 = 0;
    for (int I = c.first(); I <= c.last(); ++I) {
        const double x = (I - c.first() + 0.5) * c.D;
        const double v = m.TEMPERATURE(c.KT(), I) * c.D;
        s0 += v;
        s1 += v * x;
        s2 += v * x * x;
    }
    const double mean = s1 / s0;
    return {s0, mean, s2 / s0 - mean * mean};
}

void run(Channel& c, double dlt, int steps) {
    for (int n = 0; n < steps; ++n) {
        c.temperature_step(dlt);
        c.advance_temperature();
    }
}

TEST(TransportAdvection, courant_one_without_diffusion_shifts_by_one_cell_with_every_scheme) {
    for (Scheme scheme : {Scheme::Upwind, Scheme::Quickest, Scheme::Ultimate}) {
        SCOPED_TRACE(static_cast<int>(scheme));
        const double D = 100.0, dlt = 10.0, U = D / dlt;
        Channel c(12, 1, D, 1.0, 1.0, scheme);
        Model& m = c.m();
        c.set_horizontal(U, 0.0);
        c.solver.transport_grid_weights(m);
        // An irregular profile with a peak, a step and a trough, and a value upstream.
        const std::vector<double> profile{3, 0, 1, 5, 2, 2, 2, -1, 0.5, 7, 7, 0, 4, 1};
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) m.TEMPERATURE(c.KT(), I) = profile[I - 1];
        std::vector<double> before(profile);
        c.temperature_step(dlt);
        for (int I = c.first() + 1; I <= c.last() - 1; ++I)
            EXPECT_NEAR(m.T2(c.KT(), I), before[I - 2], 1e-12) << "segment " << I;
    }
}

// A normal-shaped pulse of standard deviation sigma0 cells centred in the first third of the
// channel; returns the change of its moments after the given steps.
struct PulseRun {
    Moments start, end;
    double time;
};

PulseRun advect_pulse(Scheme scheme, double C, double DX) {
    const double D = 10.0, dlt = 8.0, U = C * D / dlt;
    const int nseg = 400;
    Channel c(nseg, 1, D, 1.0, 1.0, scheme);
    Model& m = c.m();
    c.set_horizontal(U, DX);
    c.solver.transport_grid_weights(m);
    const double x0 = 100.0 * D, sigma0 = 6.0 * D;
    for (int I = c.first(); I <= c.last(); ++I) {
        const double x = (I - c.first() + 0.5) * D;
        m.TEMPERATURE(c.KT(), I) = std::exp(-0.5 * (x - x0) * (x - x0) / (sigma0 * sigma0));
    }
    PulseRun r;
    r.start = moments(c);
    const int steps = static_cast<int>(1500.0 / (U * dlt));  // travel 150 cells
    run(c, dlt, steps);
    r.end = moments(c);
    r.time = steps * dlt;
    return r;
}

TEST(TransportAdvection, quickest_pulse_keeps_mass_moves_at_flow_speed_and_spreads_by_diffusion) {
    for (double C : {0.2, 0.5, 0.8}) {
        SCOPED_TRACE(C);
        const double DX = 0.5, U = C * 10.0 / 8.0;
        const PulseRun r = advect_pulse(Scheme::Quickest, C, DX);
        EXPECT_NEAR(r.end.mass, r.start.mass, 1e-12 * r.start.mass);
        EXPECT_NEAR(r.end.centre - r.start.centre, U * r.time, 1e-3 * U * r.time);
        const double growth = r.end.variance - r.start.variance;
        EXPECT_NEAR(growth / (2.0 * DX * r.time), 1.0, 0.01);
    }
}

TEST(TransportAdvection, upwind_pulse_spreads_faster_by_the_numerical_diffusion) {
    const double C = 0.4, D = 10.0, DX = 0.5, U = C * D / 8.0;
    const PulseRun r = advect_pulse(Scheme::Upwind, C, DX);
    EXPECT_NEAR(r.end.mass, r.start.mass, 1e-12 * r.start.mass);
    EXPECT_NEAR(r.end.centre - r.start.centre, U * r.time, 1e-3 * U * r.time);
    const double numerical = U * D * (1.0 - C) / 2.0;  // [m2 s-1]
    const double growth = r.end.variance - r.start.variance;
    EXPECT_NEAR(growth / (2.0 * (DX + numerical) * r.time), 1.0, 0.01);
}

TEST(TransportAdvection, limiter_keeps_a_square_pulse_within_its_bounds_where_quickest_overshoots) {
    auto extremes = [](Scheme scheme) {
        const double D = 10.0, dlt = 10.0, U = 0.5;  // Courant number 0.5
        Channel c(120, 1, D, 1.0, 1.0, scheme);
        Model& m = c.m();
        c.set_horizontal(U, 0.0);
        c.solver.transport_grid_weights(m);
        for (int I = 20; I < 40; ++I) m.TEMPERATURE(c.KT(), I) = 1.0;
        const double mass0 = moments(c).mass;
        double lo = 0.0, hi = 1.0;
        for (int n = 0; n < 100; ++n) {
            run(c, dlt, 1);
            for (int I = c.first(); I <= c.last(); ++I) {
                lo = std::min(lo, m.TEMPERATURE(c.KT(), I));
                hi = std::max(hi, m.TEMPERATURE(c.KT(), I));
            }
        }
        EXPECT_NEAR(moments(c).mass, mass0, 1e-12 * mass0);
        return std::pair{lo, hi};
    };
    const auto [lo, hi] = extremes(Scheme::Ultimate);
    EXPECT_GE(lo, -1e-12);
    EXPECT_LE(hi, 1.0 + 1e-12);
    const auto [qlo, qhi] = extremes(Scheme::Quickest);
    EXPECT_LT(qlo, -0.01);
    EXPECT_GT(qhi, 1.01);
}

}  // namespace
}  // namespace kx::test
