// Water density of the current water body.
#include "structures/water_density.hpp"

#include "state/model.hpp"

namespace kx {

double water_density(const Model& m, double temperature, double dissolved, double suspended) {
    const int wb = m.CURRENT_WB;
    return water_density(temperature, dissolved, suspended, m.FRESH_WATER(wb) != 0,
                         m.SALT_WATER(wb) != 0, m.SUSPENDED_SOLIDS_ON);
}

}  // namespace kx
