// Reading a deck of the deck builder card phase by card phase, for the tests of the control-file
// cards.
#pragma once

#include <string>

#include "app/startup.hpp"
#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "input/control_cards.hpp"
#include "state/model.hpp"
#include "support/deck_builder.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {

// A working directory with the deck's control file in it, opened on unit 10, with the title and
// dimension records read by start-up and the state allocated: the point at which the card
// phases begin.
class ControlDeckReader {
    ScratchDir dir_;  // first: it outlives the open unit

public:
    explicit ControlDeckReader(const ControlFile& file) : dir_(ScratchDir::ChangeInto) {
        write_control_file(dir_.path(), file);
        RecordReader reader(units);
        start_up(m, units, reader, [](Model&) {});
    }
    explicit ControlDeckReader(const Deck& deck) : ControlDeckReader(deck.control_file()) {}

    // Reads every card up to the end of output control.
    void read_cards() { read_control_cards_to_output_control(m, units); }
    // Reads the whole control file and closes it.
    void read_all() { read_control_file(m, units); }
    long record() const { return units.record_number(10); }

    Model m;
    UnitTable units;
};

// The last record of the output-control cards: the record before the constituent cards.
inline int output_control_end(const ControlFile& file) { return file.data_record("constituent names") - 3; }

}  // namespace kx::test
