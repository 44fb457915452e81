#include "kinetics/gas_transfer.hpp"

#include <algorithm>
#include <cmath>

#include "kinetics/rate_multipliers.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

constexpr double KCFS_PER_M3_S = 0.035313;  // m3 s-1 to thousands of cubic feet per second
constexpr double MAX_TOTAL_GAS = 145.0;     // cap of the total dissolved gas [% of saturation]

}  // namespace

void structure_gas_transfer(const Model& m, int kind, int number, double temperature, double& concentration) {
    const bool spillway = kind == 0;
    const int equation = spillway ? m.SPILLWAY_GAS_EQUATION(number) : m.GATE_GAS_EQUATION(number);
    const double c1 = spillway ? m.SPILLWAY_GAS_COEF_1(number) : m.GATE_GAS_COEF_1(number);
    const double c2 = spillway ? m.SPILLWAY_GAS_COEF_2(number) : m.GATE_GAS_COEF_2(number);
    const double c3 = spillway ? m.SPILLWAY_GAS_COEF_3(number) : m.GATE_GAS_COEF_3(number);
    const double Q = spillway ? m.SPILLWAY_FLOW(number) : m.GATE_FLOW(number);

    const double T = temperature;
    const double Cs = oxygen_saturation(T, 0.0, m.ALTITUDE_PRESSURE_RATIO, false);  // fresh water

    if (equation == 1 || equation == 2) {
        const double Qk = KCFS_PER_M3_S * Q;
        double G = equation == 1 ? c2 + c1 * Qk : c1 + c2 * std::exp(c3 * Qk);
        G = std::min(G, MAX_TOTAL_GAS);
        concentration = G < 100.0 ? Cs : Cs * G * 0.01;
        return;
    }

    // Head-based form: c1 and c2 are the structure and water-quality factors, c3 the height of
    // the fall [m]; R is the ratio of the oxygen deficit above the structure to that below it.
    const double R = 1.0 + 0.38 * c1 * c2 * c3 * (1.0 - 0.11 * c3) * (1.0 + 0.046 * T);
    // Above a fall of about 9.1 m the ratio is no longer positive and says nothing about the
    // deficit: the water then passes unchanged rather than with an infinite or reversed deficit.
    if (R <= 0.0) return;
    concentration = Cs - (Cs - concentration) / R;
}

}  // namespace kx
