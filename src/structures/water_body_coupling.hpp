// Water-body coupling: carries heads, velocities, momentum and transported quantities across
// links between branches of different water bodies, whose layers do not line up. This header
// holds the component's work arrays and its allocation entry, called once at start-up; the
// exchange entries are added with the coupling itself.
#pragma once

#include "common/array.hpp"

namespace kx {

struct Model;

class WaterBodyCoupling {
public:
    // Sizes the work arrays from the model's dimension counts and zeroes them.
    void allocate(const Model& m);

    Array<double, 1> COUPLING_ELEV_A;    // face elevations of one column of the overlap walk [m]
    Array<double, 1> COUPLING_ELEV_B;    // face elevations of the other column [m]
    Array<double, 1> COUPLING_CONC_SUM;  // weighted per-constituent sums of a profile entry
    Array<double, 2> UP_HEAD_TRANSFER_FLOW;    // upstream-head flow on the other side's layers [m3 s-1]
    Array<double, 2> DOWN_HEAD_TRANSFER_FLOW;  // downstream-head flow on the other side's layers [m3 s-1]
};

}  // namespace kx
