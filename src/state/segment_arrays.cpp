#include "state/segment_arrays.hpp"

namespace kx {

void SegmentArrays::allocate_segment_arrays(const Dimensions& /*d*/) {}

}  // namespace kx
