#include "state/file_units.hpp"

namespace kx {

void FileUnits::allocate_file_units(const Dimensions& /*d*/) {}

}  // namespace kx
