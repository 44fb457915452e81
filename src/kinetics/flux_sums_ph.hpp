// Kinetic flux sums and the pH/carbonate equilibrium of the kinetics component: the companion
// functions of the equilibrium, so that one cell can be solved on its own.
#pragma once

namespace kx {

// Equilibrium constants of the carbonate system in fresh water at the absolute temperature Ta
// [K], before the activity corrections: water, first and second dissociation of carbonic acid.
struct CarbonateConstants {
    double Kw = 0;  // ion product of water
    double K1 = 0;  // H2CO3* = H+ + HCO3-
    double K2 = 0;  // HCO3- = H+ + CO3--
};
CarbonateConstants carbonate_constants(double Ta);

// Activity coefficients at ionic strength I: monovalent ions, divalent ions and dissolved CO2.
struct ActivityCoefficients {
    double g1 = 0;
    double g2 = 0;
    double gC = 0;
};
ActivityCoefficients activity_coefficients(double I);

// Conditional (activity-corrected) constants Kw', K1', K2'.
CarbonateConstants conditional_constants(const CarbonateConstants& k, const ActivityCoefficients& g);

// Charge-balance residual at hydrogen-ion activity H for C mol/l of carbon and A eq/l of
// alkalinity; it falls as H rises and is zero at the equilibrium.
double charge_balance_residual(double H, double C, double A, const CarbonateConstants& kc, double g1);

// The pH search: starts 2.1 pH units above the cell's previous pH (at pH 14 when that is 0 or
// below) and walks down with steps 1, 0.1 and 0.01 until the residual turns non-positive.
// Returns log10 of the hydrogen-ion activity that the search ends on.
double ph_search_log_h(double previous_ph, double C, double A, const CarbonateConstants& kc, double g1);

}  // namespace kx
