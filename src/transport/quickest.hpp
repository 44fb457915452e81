// Grid weights and face formulas of the third-order upwind (QUICKEST) scheme and of the ULTIMATE
// limiter, as small functions of lengths and field values. The transport solver stores the
// weights once at start-up and combines them with velocities and field values every step.
#pragma once

#include <cmath>

namespace kx::quickest {

inline constexpr double ONE_SIXTH = 1.0 / 6.0;  // 0.16666666666666666

// Interpolation weights of one face for one flow direction. The face lies between the upstream
// cell (length d) and the downstream cell (length e); b is the far-upstream cell beyond the
// upstream one. Left, middle and right are the stencil cells in order of increasing index:
// direction 1 (flow towards higher indices) = far upstream, upstream, downstream;
// direction 2 (flow towards lower indices) = downstream, upstream, far upstream.
struct FaceWeights {
    double linear_down;      // d/(d+e): linear weight of the downstream cell
    double upstream_len_sq;  // d^2 [m2]
    double linear_up;        // e/(d+e): linear weight of the upstream cell
    double curv_denom_l, curv_denom_m, curv_denom_r;  // Lagrange denominators of the quadratic [m2]
    double slope_num_l, slope_num_m, slope_num_r;     // slope numerators at the face [m2]
    double face_spacing;                              // (d+e)/2, distance between the two centres [m]

    // Weight of a stencil point in the slope at the face [m-1].
    double grad_weight_l() const { return slope_num_l / (curv_denom_l * face_spacing); }
    double grad_weight_m() const { return slope_num_m / (curv_denom_m * face_spacing); }
    double grad_weight_r() const { return slope_num_r / (curv_denom_r * face_spacing); }
};

inline FaceWeights face_weights(int direction, double d, double e, double b) {
    const double m = d < e ? d : e;
    const double s = b + 2.0 * d + e;
    const double inv = 1.0 / (d + e);
    FaceWeights w;
    w.linear_down = d * inv;
    w.upstream_len_sq = d * d;
    w.linear_up = e * inv;
    w.face_spacing = (d + e) / 2.0;
    if (direction == 1) {
        w.curv_denom_l = (b + d) * s / 4.0;
        w.curv_denom_m = -(d + e) * (b + d) / 4.0;
        w.curv_denom_r = (d + e) * s / 4.0;
        w.slope_num_l = (d - e) * m / 2.0;
        w.slope_num_m = (b + 2.0 * d - e) * m / 2.0;
        w.slope_num_r = (3.0 * d + b) * m / 2.0;
    } else {
        w.curv_denom_l = s * (d + e) / 4.0;
        w.curv_denom_m = -(b + d) * (d + e) / 4.0;
        w.curv_denom_r = (b + d) * s / 4.0;
        w.slope_num_l = -(3.0 * d + b) * m / 2.0;
        w.slope_num_m = (e - 2.0 * d - b) * m / 2.0;
        w.slope_num_r = (e - d) * m / 2.0;
    }
    return w;
}

// Weights of the left, middle and right stencil values in the face value.
struct FaceCoefficients {
    double l, m, r;
};

// Face-value weights for Courant number C (signed) and diffusion number DLT x D / spacing^2.
// The linear weights go to the upstream (middle) and the downstream cell; the three sum to 1.
// W is any record of the interpolation weights of a face (FaceWeights, or the solver's own
// per-face records holding the same fields).
template <typename W>
inline FaceCoefficients face_coefficients(const W& w, int direction, double C, double diffusion_number) {
    const double A = (C * C * ONE_SIXTH + diffusion_number - ONE_SIXTH) * w.upstream_len_sq * 2.0;
    FaceCoefficients f;
    f.l = (A - C * w.slope_num_l * 0.5) / w.curv_denom_l;
    f.m = (A - C * w.slope_num_m * 0.5) / w.curv_denom_m + w.linear_up;
    f.r = (A - C * w.slope_num_r * 0.5) / w.curv_denom_r;
    if (direction == 1)
        f.r += w.linear_down;
    else
        f.l += w.linear_down;
    return f;
}

// Limiter factors of a cell centre with spacing p to the previous centre, q to the next one and
// own length L: the slope ratio p/q and the weights of L^2 times the three-point curvature.
struct LimiterFactors {
    double spacing_ratio;
    double curv_l, curv_m, curv_r;
};

inline LimiterFactors limiter_factors(double p, double q, double L) {
    const double g = 2.0 * L * L;
    return {p / q, g / ((p + q) * p), -g / (p * q), g / ((p + q) * q)};
}

// The uniform node: equal spacings.
inline constexpr LimiterFactors UNIFORM_NODE{1.0, 1.0, -2.0, 1.0};

// Limiter factors of a node with the two quotients of its slope ratio r that the limiter uses,
// 1/r and 1/r - r, taken once so that every field limited at the node shares them.
struct NodeFactors {
    double spacing_ratio, inverse_ratio, inverse_less_ratio;
    double curv_l, curv_m, curv_r;
};

inline NodeFactors node_factors(const LimiterFactors& lf) {
    const double inv = 1.0 / lf.spacing_ratio;
    return {lf.spacing_ratio, inv, inv - lf.spacing_ratio, lf.curv_l, lf.curv_m, lf.curv_r};
}

// ULTIMATE limiter: the face value that replaces the QUICKEST value phif where the profile
// across the upstream cell is too strongly curved. phiL, phiM, phiR are the stencil values
// (phiM upstream), phiU the far-upstream and phiD the downstream value, sigma +1 for flow towards
// higher indices and -1 otherwise, nf the factors of the upstream node, C the Courant number.
// N: NodeFactors, or any record with the same members that read as doubles.
template <typename N>
inline double ultimate_face(double phiL, double phiM, double phiR, double phiU, double phiD,
                            double phif, double sigma, const N& nf, double C) {
    // The change across the upstream cell in the flow direction is DEL = sigma x del; the tests
    // below need only the sizes of DEL and of the curvature, and the sign of DEL.
    const double del = static_cast<double>(nf.spacing_ratio) * phiR +
                       static_cast<double>(nf.inverse_less_ratio) * phiM -
                       static_cast<double>(nf.inverse_ratio) * phiL;
    const double CURV = std::fabs(static_cast<double>(nf.curv_l) * phiL + static_cast<double>(nf.curv_m) * phiM +
                                  static_cast<double>(nf.curv_r) * phiR);
    const double adel = std::fabs(del);
    if (0.6 * adel >= CURV) return phif;  // smooth enough
    if (CURV >= adel) return phiM;        // an extremum at the upstream cell
    const double aC = C < 0.0 ? -C : C;
    if (aC <= 0.0) return 0.0;
    const double phiref = phiU + (phiM - phiU) / aC;
    if (sigma * del > 0.0) {
        const double B = phiM > phiref ? phiD : (phiD < phiref ? phiD : phiref);
        if (phiM <= phif && phif <= B) return phif;
        return (phiM + B) / 2.0;
    }
    const double B = phiM < phiref ? phiD : (phiD > phiref ? phiD : phiref);
    if (B <= phif && phif <= phiM) return phif;
    if (phif <= 0.0) return 0.0;
    return (phiM + B) / 2.0;
}

inline double ultimate_face(double phiL, double phiM, double phiR, double phiU, double phiD,
                            double phif, double sigma, const LimiterFactors& lf, double C) {
    return ultimate_face<NodeFactors>(phiL, phiM, phiR, phiU, phiD, phif, sigma, node_factors(lf), C);
}

}  // namespace kx::quickest
