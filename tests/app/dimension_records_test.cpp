// The checks of the four dimension records of the control file: a negative count on any record is
// refused with that record's card, record number, field and value; the grid needs three layers
// (the surface-adjacent, one active and the bottom boundary layer), and three are enough.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/startup.hpp"
#include "common/io_error.hpp"
#include "state/model.hpp"

namespace kx {
namespace {

// Counts that every record accepts: one water body and branch, 5 segments, 3 layers, no items.
Dimensions valid_counts() {
    Dimensions d;
    d.WB_COUNT = d.BRANCH_COUNT = 1;
    d.SEGMENT_COUNT = 5;
    d.LAYER_COUNT = 3;
    d.MAX_DATE_ENTRIES = 1;
    return d;
}

TEST(DimensionRecords, each_record_refuses_its_own_bad_count_and_names_it) {
    struct Case {
        int record;
        const char* field;
        std::function<void(Dimensions&)> set;
        int value;
    };
    const Case cases[] = {
        {1, "WB_COUNT", [](Dimensions& d) { d.WB_COUNT = -1; }, -1},
        {1, "LAYER_COUNT", [](Dimensions& d) { d.LAYER_COUNT = 2; }, 2},
        {1, "LAYER_COUNT", [](Dimensions& d) { d.LAYER_COUNT = -4; }, -4},
        {2, "PUMP_COUNT", [](Dimensions& d) { d.PUMP_COUNT = -2; }, -2},
        {2, "TRIB_COUNT", [](Dimensions& d) { d.TRIB_COUNT = -1; }, -1},
        {3, "BOD_GROUP_COUNT", [](Dimensions& d) { d.BOD_GROUP_COUNT = -3; }, -3},
        {4, "MAX_DATE_ENTRIES", [](Dimensions& d) { d.MAX_DATE_ENTRIES = -1; }, -1},
    };
    for (const Case& c : cases) {
        Dimensions d = valid_counts();
        c.set(d);
        const long record_number = 13 + 3 * c.record;  // where the deck puts the record
        // The other records do not look at the bad count.
        for (int r = 1; r <= 4; ++r) {
            if (r != c.record) {
                EXPECT_NO_THROW(check_dimension_record(d, r, record_number)) << r;
            }
        }
        try {
            check_dimension_record(d, c.record, record_number);
            ADD_FAILURE() << c.field << " = " << c.value << " was accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(e.file(), "kx_con.npt");
            EXPECT_EQ(e.card(), "dimension record " + std::to_string(c.record)) << c.field;
            EXPECT_EQ(e.record(), record_number) << c.field;
            EXPECT_EQ(e.field(), c.field);
            EXPECT_EQ(e.value(), std::to_string(c.value));
        }
    }
}

TEST(DimensionRecords, three_layers_and_zero_counts_are_accepted) {
    Dimensions d = valid_counts();  // three layers, every item and group count 0
    for (int r = 1; r <= 4; ++r) EXPECT_NO_THROW(check_dimension_record(d, r, 16)) << r;
    d.LAYER_COUNT = 4;
    EXPECT_NO_THROW(check_dimension_record(d, 1, 16));
}

}  // namespace
}  // namespace kx
