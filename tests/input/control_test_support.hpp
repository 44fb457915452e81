// Reading a deck of the deck builder up to the end of the output-control cards, for the tests of
// the control-file cards.
#pragma once

#include <string>

#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "input/control_cards.hpp"
#include "state/model.hpp"
#include "support/deck_builder.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {

// A working directory with the deck's control file in it, opened on unit 10, with the title and
// dimension records read and the state allocated: the point at which the card phases begin.
class ControlDeckReader {
    ScratchDir dir_;  // first: it outlives the open unit

public:
    explicit ControlDeckReader(const ControlFile& file) : dir_(ScratchDir::ChangeInto) {
        write_control_file(dir_.path(), file);
        units.open(10, "kx_con.npt", FileStatus::Old);
        RecordReader reader(units);
        Array<Text<72>, 1> title(10);
        reader.read(10, "(///(8X,A72))", title);
        reader.read(10, "(//8X,4I8)", m.WB_COUNT, m.BRANCH_COUNT, m.SEGMENT_COUNT, m.LAYER_COUNT);
        reader.read(10, "(//8X,8I8)", m.TRIB_COUNT, m.MAX_STRUCT_PER_BRANCH, m.INTERNAL_WEIR_COUNT,
                    m.WITHDRAWAL_COUNT, m.GATE_COUNT, m.SPILLWAY_COUNT, m.PIPE_COUNT, m.PUMP_COUNT);
        reader.read(10, "(//8X,5I8)", m.GENERIC_COUNT, m.SOLIDS_GROUP_COUNT, m.ALGAL_GROUP_COUNT,
                    m.EPIPHYTON_GROUP_COUNT, m.BOD_GROUP_COUNT);
        reader.read(10, "(//8X,I8)", m.MAX_DATE_ENTRIES);
        m.allocate_state();
    }
    explicit ControlDeckReader(const Deck& deck) : ControlDeckReader(deck.control_file()) {}

    // Reads every card up to the end of output control.
    void read_cards() { read_control_cards_to_output_control(m, units); }
    long record() const { return units.record_number(10); }

    Model m;
    UnitTable units;
};

}  // namespace kx::test
