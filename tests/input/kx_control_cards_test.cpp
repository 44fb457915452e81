// The kx executable on a deck with a bad card value: one line naming the card, exit status 2.
#include <gtest/gtest.h>

#include <string>

#include "support/deck_builder.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

TEST(KxControlCards, a_branch_beyond_the_grid_stops_the_run_with_one_line_naming_the_card) {
    ScratchDir dir(ScratchDir::ChangeInto);
    Deck deck;
    deck.dimensions.segment_count = 7;
    deck.branches[0].down_segment = 9;
    deck.write(dir.path());
    const int record = deck.control_file().data_record("branch card");
    EXPECT_EQ(run_kx_in(dir.path()), 2);
    EXPECT_EQ(dir.read("stderr.txt"),
              "kx: invalid input: file \"kx_con.npt\", card \"branch card\", record " + std::to_string(record) +
                  ", field \"BRANCH_DOWN_SEGMENT(1)\" = \"9\": not a segment of the grid (1 to 7)\n");
}

}  // namespace
}  // namespace kx::test
