// Water density: the only equation of state of the model. Initial cell densities, inflow
// densities, the column and head densities of the hydrodynamic passes and the densities after a
// grid change all come from here; the withdrawal zones and the pressure terms read the result.
//
// Fresh water is the standard-mean-ocean-water polynomial of the 1980 international equation of
// state of seawater; salt water adds that standard's one-atmosphere salinity terms. A fresh-water
// body adds a linear dissolved-solids term instead, and suspended solids add a term of their own.
#pragma once

#include <cmath>

namespace kx {

struct Model;

// Density of water [kg m-3] from temperature T [deg C], the dissolved quantity D (total dissolved
// solids [g m-3] in a fresh-water body, salinity in a salt-water body) and suspended solids X
// [g m-3]. `fresh` and `salt` say which form the dissolved term takes (at most one is true; with
// neither, D does not enter); `suspended` adds the suspended-solids term. Nothing is checked: a
// negative salinity gives NaN.
inline double water_density(double T, double D, double X, bool fresh, bool salt, bool suspended) {
    // The small terms are summed first and 999 is added last.
    double r = 0.842594 +
               T * (0.06793952 +
                    T * (-0.00909529 + T * (1.001685e-4 + T * (-1.120083e-6 + 6.536332e-9 * T))));
    if (suspended) r = r + 0.00062 * X;
    if (fresh) r = r + D * (0.0008221 + T * (-3.87e-6 + 4.99e-8 * T));
    if (salt) {
        const double S = D;
        const double A =
            0.824493 + T * (-0.0040899 + T * (7.6438e-5 + T * (-8.2467e-7 + 5.3875e-9 * T)));
        const double B = -0.00572466 + T * (1.0227e-4 - 1.6546e-6 * T);
        const double C = 4.8314e-4;
        r = C * (S * S) + (B * std::pow(S, 1.5) + (A * S + r));
    }
    return r + 999.0;
}

// Density of water of the current water body (CURRENT_WB): its FRESH_WATER or SALT_WATER switch
// chooses the dissolved term, SUSPENDED_SOLIDS_ON the suspended-solids term. Callers that pass
// cell values pass dissolved and suspended solids floored at 0.
double water_density(const Model& m, double temperature, double dissolved, double suspended);

}  // namespace kx
