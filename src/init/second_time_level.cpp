// Second time level and hand-off.
#include "init/second_time_level.hpp"

#include <algorithm>

#include "report/calendar.hpp"

namespace kx {

namespace {

template <typename T, std::size_t R>
void copy_whole(const Array<T, R>& from, Array<T, R>& to) {
    std::copy(from.begin(), from.end(), to.begin());
}

template <typename T, std::size_t R>
void copy_whole(const View<T, R>& from, Array<T, R>& to) {
    std::copy(from.begin(), from.end(), to.begin());
}

}  // namespace

void copy_second_time_level(Model& m) {
    copy_whole(m.Z, m.SEGMENT_RESTART_REAL);
    copy_whole(m.HORIZONTAL_VELOCITY, m.SAVED_HORIZ_VELOCITY);
    copy_whole(m.VERTICAL_VELOCITY, m.SAVED_VERT_VELOCITY);
    copy_whole(m.VERTICAL_VISCOSITY, m.SAVED_HYDRO_FIELD_6);
    copy_whole(m.SEGMENT_SURFACE_LAYER, m.SEGMENT_RESTART_INT);
    copy_whole(m.SURFACE_CELL_AUX, m.SAVED_SURFACE_CELL_AUX);
    copy_whole(m.SURFACE_LOWER_SPACING, m.SAVED_SURF_LOWER_SPACING);
    copy_whole(m.SURFACE_FACE_THICKNESS, m.SAVED_SURF_FACE_THICK);
}

void set_second_level_and_open_inputs(Model& m, const OpenInputSeries& open_input_series) {
    copy_second_time_level(m);
    calendar_date(m);
    if (open_input_series) open_input_series(m);
}

}  // namespace kx
