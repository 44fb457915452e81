// Time-series output: on the time-series schedule, one record per time-series point with the
// clock, the surface and heat-exchange figures of the point's segment, the temperature of the
// layer at the point's depth and, as 10-character texts, the constituents, the selected derived
// constituents and the epiphyton there.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// The water body of a time-series point's segment: the first whose segments, with the boundary
// segment beyond each end, hold it; 0 when none does.
int time_series_water_body(const Model& m, int segment);

// The layer written for a time-series point at `depth` below the surface of segment s in water
// body w: a negative depth names the layer INT(|depth|) directly (held to 1..LAYER_COUNT);
// otherwise the first layer from KT(w) down whose bottom lies deeper than `depth`, or the
// segment's bottom layer.
int time_series_layer(const Model& m, int w, int s, double depth);

// When TIME_SERIES_ON and the schedule is due, one record to the file of every point. A point
// whose segment lies in no water body gets no record. Leaves CURRENT_WB and CURRENT_SEGMENT at
// the last point's water body and segment.
void write_time_series(Model& m, UnitTable& units);

}  // namespace kx
