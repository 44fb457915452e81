// The files that the run opens on fixed units (the control file, the restart files, the warning,
// error and pipe-warning files) each have a unit of their own, below the first unit that the
// counter numbers the other files from, or (the pipe warnings) one that the counter skips.
#include <gtest/gtest.h>

#include <set>

#include "state/constants.hpp"

namespace kx {
namespace {

TEST(FixedUnits, every_fixed_file_has_its_own_unit_outside_the_numbered_ones) {
    const int below_counter[] = {CONTROL_FILE_UNIT, RESTART_IN_UNIT, RESTART_OUT_UNIT,
                                 WARNING_FILE_UNIT, ERROR_FILE_UNIT};
    std::set<int> seen;
    for (const int u : below_counter) {
        EXPECT_TRUE(seen.insert(u).second) << "unit " << u << " is taken twice";
        EXPECT_LT(u, FIRST_NUMBERED_UNIT) << u;
        EXPECT_GT(u, 0) << u;
    }
    EXPECT_TRUE(seen.insert(CULVERT_WARNING_UNIT).second);
    EXPECT_GT(CULVERT_WARNING_UNIT, FIRST_NUMBERED_UNIT);
}

}  // namespace
}  // namespace kx
