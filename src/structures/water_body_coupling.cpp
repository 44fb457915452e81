#include "structures/water_body_coupling.hpp"

#include "state/model.hpp"

namespace kx {

void WaterBodyCoupling::allocate(const Model& m) {
    COUPLING_ELEV_A.allocate(m.LAYER_COUNT);
    COUPLING_ELEV_B.allocate(m.LAYER_COUNT);
    COUPLING_CONC_SUM.allocate(m.CONSTITUENT_COUNT);
    UP_HEAD_TRANSFER_FLOW.allocate(m.LAYER_COUNT, m.SEGMENT_COUNT);
    DOWN_HEAD_TRANSFER_FLOW.allocate(m.LAYER_COUNT, m.SEGMENT_COUNT);
}

}  // namespace kx
