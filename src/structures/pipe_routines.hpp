// Numerical routines of the pipe (culvert) computations: the LU decomposition and substitution
// that solve the culvert solver's linear system, the geometry of a partly or completely filled
// circular pipe, the critical-flow condition, and a bracketing root finder with Brent's method
// that gives the critical depth. None of them keeps state between calls or allocates.
#pragma once

#include <cmath>

#include "state/constants.hpp"

namespace kx {

// Fractions of the model's PI as the pipe geometry has always written them.
inline constexpr double PIPE_HALF_PI = 1.570796326795;
inline constexpr double PIPE_QUARTER_PI = 0.7853981633975;
inline constexpr double PIPE_EIGHTH_PI = 0.39269908169875;
// Water-surface width of a full pipe, as a fraction of the diameter: a narrow slot over the
// crown lets a pressurised pipe be computed with the open-channel equations.
inline constexpr double PIPE_SLOT_FRACTION = 0.005;

// Crout LU decomposition with partial pivoting on implicitly scaled rows, in place.
// `A` is column-major with leading dimension `lda` >= n (element (i, j) at A[(j-1)*lda + i-1]).
// On return the strict lower triangle holds the multipliers (unit diagonal implied) and the
// upper triangle U, both of the row-permuted matrix; pivots[j-1] is the row exchanged with row j
// (1-based) and parity is +1 or -1 after an even or odd number of exchanges. `scale` is a work
// vector of n values. A zero pivot is replaced by 1e-20, so a singular matrix is factored
// without complaint; a row of zeros gives infinite scale factors and NaNs.
void lu_decompose(double* A, int n, int lda, int* pivots, double& parity, double* scale);

// Forward and back substitution with the factors of lu_decompose: b (n values) is replaced by
// the solution of A x = b. Leading zeros of the permuted right-hand side are skipped.
void lu_solve(const double* A, int n, int lda, const int* pivots, double* b);

// Flow area [m2] of a circular pipe of diameter D [m] filled to depth y [m]; the full area at
// and above the crown.
double pipe_flow_area(double y, double D);
// Water-surface width [m]; 0.005 D (the slot) at and above the crown.
double pipe_top_width(double y, double D);
// Wetted perimeter [m]; the full circumference at and above the crown.
double pipe_wetted_perimeter(double y, double D);

// Residual of the critical-flow condition Q^2 T / (g A^3) - 1 at trial depth y [m] for flow
// Q [m3 s-1] in a pipe of diameter D [m]: zero at critical flow, positive below the critical
// depth and negative above it.
double critical_flow_residual(double y, double Q, double D);

// Root of f(x, data) near [x1, x2] with tolerance tol. The lower bound is first lowered tenfold
// (at most 40 times) until f(x1) > 0, then the interval is widened by a tenth of its length on
// the side with the smaller residual (at most 50 times) until it brackets a sign change; the
// widened bounds are written back. Brent's method then runs on them for at most 100 iterations,
// whether a sign change was found or not, and its last estimate is returned.
template <typename F>
double bracketed_root(F&& f, double& x1, double& x2, double tol, double data);

// Critical depth [m] of flow Q [m3 s-1] in a pipe of diameter D [m]: the root of the
// critical-flow residual searched between 1e-7 D and D with tolerance 0.001.
double critical_depth(double Q, double D);

template <typename F>
double bracketed_root(F&& f, double& x1, double& x2, double tol, double data) {
    double f1 = f(x1, data);
    double f2 = f(x2, data);
    if (f1 <= 0.0) {
        for (int k = 1; k <= 40; ++k) {
            x1 = 0.1 * x1;
            f1 = f(x1, data);
            if (f1 > 0.0) break;
        }
    }
    for (int k = 1; k <= 50; ++k) {
        if (f1 * f2 < 0.0) break;
        if (std::abs(f1) < std::abs(f2)) {
            x1 = x1 + 0.1 * (x1 - x2);
            f1 = f(x1, data);
        } else {
            x2 = x2 + 0.1 * (x2 - x1);
            f2 = f(x2, data);
        }
    }

    // Brent's method: inverse quadratic interpolation, secant steps and bisection.
    double a = x1;
    double b = x2;
    double fa = f(a, data);
    double fb = f(b, data);
    double c = b;
    double fc = fb;
    double d = 0.0;
    double e = 0.0;
    for (int iter = 1; iter <= 100; ++iter) {
        if (fb * fc > 0.0) {
            c = a;
            fc = fa;
            d = b - a;
            e = d;
        }
        if (std::abs(fc) < std::abs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 6e-8 * std::abs(b) + 0.5 * tol;
        const double m = 0.5 * (c - b);
        if (fb == 0.0 || std::abs(m) <= tol1) return b;
        if (std::abs(e) >= tol1 && std::abs(fa) > std::abs(fb)) {
            const double s = fb / fa;
            double p;
            double q;
            if (a == c) {
                p = 2.0 * m * s;
                q = 1.0 - s;
            } else {
                const double qq = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * m * qq * (qq - r) - (b - a) * (r - 1.0));
                q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::abs(p);
            const double bound1 = 3.0 * m * q - std::abs(tol1 * q);
            const double bound2 = std::abs(e * q);
            if (2.0 * p < (bound1 < bound2 ? bound1 : bound2)) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = m;
            }
        } else {
            d = m;
            e = m;
        }
        a = b;
        fa = fb;
        if (std::abs(d) > tol1)
            b = b + d;
        else
            b = b + (m >= 0.0 ? tol1 : -tol1);
        fb = f(b, data);
    }
    return b;
}

}  // namespace kx
