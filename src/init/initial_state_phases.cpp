// The first phases of the initial state.
#include "init/initial_state_phases.hpp"

#include "init/branch_structure_arrays.hpp"
#include "init/option_switches.hpp"
#include "init/rate_units.hpp"
#include "init/run_banner.hpp"
#include "init/schedules.hpp"
#include "init/selection_lists.hpp"
#include "init/state_reset.hpp"
#include "init/structure_links.hpp"

namespace kx {

// Order matters: the option switches write some arrays only where a condition holds and rely on
// the reset for the rest.
void prepare_initial_state(Model& m, UnitTable& units) {
    reset_model_state(m, units);
    set_option_switches(m);
    // Scales the coefficients in place, so it may run only once per reading of the cards.
    convert_rates_and_angles(m);
    set_clock_and_schedules(m);
    set_structure_links(m);
    size_branch_structure_arrays(m);
    build_selection_lists(m);
    write_run_banner(m);
}

}  // namespace kx
