/*
 * Supplies the numerical kernels of the pipe flow: a dense linear solver and the geometry of a
 * circular section. lu_decompose overwrites the matrix with its factors and records the row swaps,
 * which lu_solve needs unchanged to turn a right-hand side into the solution in place. The section
 * functions switch to full-pipe values once the depth reaches the diameter, and critical_depth
 * searches for the root of a residual built on the flow area.
 */
#include "structures/pipe_routines.hpp"

namespace kx {

namespace {

// Element (i, j), 1-based, of a column-major matrix with leading dimension lda.
inline double& at(double* A, int lda, int i, int j) {
    // With lda = 19, element (2, 3) is at index 2 * 19 + 1 = 39.
    return A[(j - 1) * lda + (i - 1)];
}
inline double at(const double* A, int lda, int i, int j) {
    return A[(j - 1) * lda + (i - 1)];
}

constexpr double PIVOT_FLOOR = 1.0e-20;  // replaces a zero pivot

}  // namespace

// Upper factor ends on and above the diagonal, the multipliers below it; the lower factor's unit
// diagonal is implied, not stored.
void lu_decompose(double* A, int n, int lda, int* pivots, double& parity, double* scale) {
    parity = 1.0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j) {
            const double v = std::abs(at(A, lda, i, j));
            if (v > big) big = v;
        }
        scale[i - 1] = 1.0 / big;  // a row of zeros gives an infinite scale factor
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double sum = at(A, lda, i, j);
            for (int k = 1; k < i; ++k) sum -= at(A, lda, i, k) * at(A, lda, k, j);
            at(A, lda, i, j) = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i <= n; ++i) {
            double sum = at(A, lda, i, j);
            for (int k = 1; k < j; ++k) sum -= at(A, lda, i, k) * at(A, lda, k, j);
            at(A, lda, i, j) = sum;
            // Greater or equal: of equally good candidates the last row wins.
            const double merit = scale[i - 1] * std::abs(sum);
            if (merit >= big) {
                big = merit;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 1; k <= n; ++k) {
                const double t = at(A, lda, imax, k);
                at(A, lda, imax, k) = at(A, lda, j, k);
                at(A, lda, j, k) = t;
            }
            parity = -parity;
            // Row j's scale follows it to row imax; the new pivot row's own scale is not read
            // again.
            scale[imax - 1] = scale[j - 1];
        }
        pivots[j - 1] = imax;
        if (at(A, lda, j, j) == 0.0) at(A, lda, j, j) = PIVOT_FLOOR;
        if (j < n) {
            const double inv = 1.0 / at(A, lda, j, j);
            for (int i = j + 1; i <= n; ++i) at(A, lda, i, j) *= inv;
        }
    }
}

void lu_solve(const double* A, int n, int lda, const int* pivots, double* b) {
    int first = 0;  // first non-zero entry of the permuted right-hand side
    for (int i = 1; i <= n; ++i) {
        const int p = pivots[i - 1];
        double sum = b[p - 1];
        b[p - 1] = b[i - 1];
        // Leading zeros add nothing to the sums: for b = (0, 0, 5, ...) after the swaps, row 4
        // starts at j = 3.
        if (first != 0) {
            for (int j = first; j < i; ++j) sum -= at(A, lda, i, j) * b[j - 1];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i - 1] = sum;
    }
    for (int i = n; i >= 1; --i) {
        double sum = b[i - 1];
        for (int j = i + 1; j <= n; ++j) sum -= at(A, lda, i, j) * b[j - 1];
        b[i - 1] = sum / at(A, lda, i, i);
    }
}

// At y = D / 2 the first two terms vanish, leaving the half circle; a negative y gives NaN from
// the square root.
double pipe_flow_area(double y, double D) {
    if (y >= D) return PIPE_QUARTER_PI * D * D;
    return 0.25 * D * D * std::asin(2.0 * (y - 0.5 * D) / D) +
           (y - 0.5 * D) * std::sqrt(y * (D - y)) + PIPE_EIGHTH_PI * D * D;
}

double pipe_top_width(double y, double D) {
    // The circle formula would give zero width at y = D.
    if (y >= D) return PIPE_SLOT_FRACTION * D;
    return 2.0 * std::sqrt(y * (D - y));
}

double pipe_wetted_perimeter(double y, double D) {
    if (y >= D) return PI * D;
    return D * (std::asin(2.0 * (y - 0.5 * D) / D) + PIPE_HALF_PI);
}

double critical_flow_residual(double y, double Q, double D) {
    const double T = y >= D ? PIPE_SLOT_FRACTION * D : 2.0 * std::sqrt(y * (D - y));
    const double A = pipe_flow_area(y, D);
    return Q * Q * T / (A * A * A * GRAVITY) - 1.0;
}

double critical_depth(double Q, double D) {
    // Starts just above zero, where width and area both vanish and the residual would be 0 / 0. Q
    // must be non-zero, or the residual is -1 throughout the bracket.
    double x1 = 1e-7 * D;
    double x2 = D;
    return bracketed_root([D](double y, double q) { return critical_flow_residual(y, q, D); }, x1,
                          x2, 0.001, Q);
}

}  // namespace kx
