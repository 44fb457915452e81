// Start-up of a run, the first phase of the main driver: takes the starting CPU time, opens the
// control file, reads its title and its four dimension records, derives the constituent layout
// and the item totals, allocates the whole model state, lets the components create their own
// state, and numbers the first file units. The control file stays open on its unit for the cards
// that the next phase reads.
#pragma once

#include <functional>

#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// Creates the state of the components that own state of their own, in this order: the transport
// solver, the kinetics, the water-body coupling, the culvert solver and the pipe driver. Called
// once, after the model state exists and before the first file units are numbered.
using ComponentAllocation = std::function<void(Model&)>;

// Reads the title and the dimension records of "kx_con.npt" into `m` and sizes the state.
// Throws IoError for a missing file, a field that does not convert or a file that ends inside
// the records read; InputError for a negative count or fewer than 3 layers.
void start_up(Model& m, UnitTable& units, RecordReader& reader,
              const ComponentAllocation& allocate_components);

// Refuses dimension counts that would size the state wrongly: every count must be at least 0 and
// the grid needs at least 3 layers (layers 1 and LAYER_COUNT never hold water). `record` is the
// number of the dimension record (1..4) whose counts are checked; `record_number` its record
// in the file, for the message.
void check_dimension_record(const Dimensions& d, int record, long record_number);

}  // namespace kx
