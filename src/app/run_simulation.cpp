// The main driver. For now it opens the control file and reads its title.
#include "app/run_simulation.hpp"

#include "common/array.hpp"
#include "common/record_reader.hpp"
#include "common/text.hpp"
#include "common/unit_table.hpp"

namespace kx {

namespace {
constexpr int kControlUnit = 10;  // unit of the control file
}  // namespace

void run_simulation() {
    UnitTable units;
    RecordReader reader(units);
    units.open(kControlUnit, "kx_con.npt", FileStatus::Old);
    Array<Text<72>, 1> title(10);  // the 10 title lines of the control file
    reader.read(kControlUnit, "(///(8X,A72))", title);
    units.close(kControlUnit);
}

}  // namespace kx
