#include "state/model.hpp"

namespace kx {

void Model::allocate_state() {
    const Dimensions& d = *this;
    allocate_run_state(d);
    allocate_water_body_options(d);
    allocate_water_body_values(d);
    allocate_branch_arrays(d);
    allocate_segment_arrays(d);
    allocate_cell_arrays(d);
    allocate_lists(d);
    allocate_structures(d);
    allocate_groups(d);
    allocate_file_units(d);
    bind_views();
}

void Model::bind_views() {}

}  // namespace kx
