// Second time level and hand-off.
#include "init/second_time_level.hpp"

#include "report/calendar.hpp"
#include "timeloop/timestep_control.hpp"

namespace kx {

// The choice of arrays to copy rests with save_step_start alone.
void copy_second_time_level(Model& m) { save_step_start(m); }

// An empty open_input_series leaves the input files unopened; calling it unchecked would throw
// std::bad_function_call.
void set_second_level_and_open_inputs(Model& m, const OpenInputSeries& open_input_series) {
    copy_second_time_level(m);
    calendar_date(m);
    if (open_input_series) open_input_series(m);
}

}  // namespace kx
