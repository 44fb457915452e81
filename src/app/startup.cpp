#include "app/startup.hpp"

#include <string>
#include <utility>

#include "common/io_error.hpp"
#include "common/platform.hpp"
#include "state/constants.hpp"
#include "state/constituent_layout.hpp"
#include "state/file_units.hpp"

namespace kx {

namespace {

constexpr const char* kControlFileName = "kx_con.npt";

struct NamedCount {
    const char* name;
    int value;
};

// Refuses the first count below `least`, with `why`.
void check_counts(std::initializer_list<NamedCount> counts, int record, long record_number,
                  int least = 0, const char* why = "a count cannot be negative") {
    const std::string card = "dimension record " + std::to_string(record);
    for (const NamedCount& c : counts) {
        if (c.value < least)
            throw InputError(kControlFileName, card, record_number, c.name, std::to_string(c.value),
                             why);
    }
}

}  // namespace

void check_dimension_record(const Dimensions& d, int record, long record_number) {
    switch (record) {
        case 1:
            check_counts({{"WB_COUNT", d.WB_COUNT},
                          {"BRANCH_COUNT", d.BRANCH_COUNT},
                          {"SEGMENT_COUNT", d.SEGMENT_COUNT},
                          {"LAYER_COUNT", d.LAYER_COUNT}},
                         record, record_number);
            // Every water body holds at least one branch: a run without either has no grid
            // (a blank field reads 0).
            check_counts({{"WB_COUNT", d.WB_COUNT}, {"BRANCH_COUNT", d.BRANCH_COUNT}}, record,
                         record_number, 1, "a run needs at least one water body and one branch");
            check_counts({{"LAYER_COUNT", d.LAYER_COUNT}}, record, record_number, 3,
                         "the grid needs at least 3 layers");
            break;
        case 2:
            check_counts({{"TRIB_COUNT", d.TRIB_COUNT},
                          {"MAX_STRUCT_PER_BRANCH", d.MAX_STRUCT_PER_BRANCH},
                          {"INTERNAL_WEIR_COUNT", d.INTERNAL_WEIR_COUNT},
                          {"WITHDRAWAL_COUNT", d.WITHDRAWAL_COUNT},
                          {"GATE_COUNT", d.GATE_COUNT},
                          {"SPILLWAY_COUNT", d.SPILLWAY_COUNT},
                          {"PIPE_COUNT", d.PIPE_COUNT},
                          {"PUMP_COUNT", d.PUMP_COUNT}},
                         record, record_number);
            break;
        case 3:
            check_counts({{"GENERIC_COUNT", d.GENERIC_COUNT},
                          {"SOLIDS_GROUP_COUNT", d.SOLIDS_GROUP_COUNT},
                          {"ALGAL_GROUP_COUNT", d.ALGAL_GROUP_COUNT},
                          {"EPIPHYTON_GROUP_COUNT", d.EPIPHYTON_GROUP_COUNT},
                          {"BOD_GROUP_COUNT", d.BOD_GROUP_COUNT}},
                         record, record_number);
            break;
        case 4:
            check_counts({{"MAX_DATE_ENTRIES", d.MAX_DATE_ENTRIES}}, record, record_number);
            break;
        default:
            break;
    }
}

void start_up(Model& m, UnitTable& units, RecordReader& reader,
              const ComponentAllocation& allocate_components) {
    // 1. The CPU time the run starts from.
    m.START_CPU_TIME = cpu_time();

    // 2. The control file, which must exist.
    units.open(CONTROL_FILE_UNIT, kControlFileName, FileStatus::Old);

    // 3. The title: three free records, then ten lines of columns 9-80.
    m.reserve_title();
    reader.read(CONTROL_FILE_UNIT, "(///(8X,A72))", section(m.TITLE, 1, 10));

    // 4. The four dimension records, each after its two header records.
    reader.read(CONTROL_FILE_UNIT, "(//8X,4I8)", m.WB_COUNT, m.BRANCH_COUNT, m.SEGMENT_COUNT,
                m.LAYER_COUNT);
    check_dimension_record(m, 1, units.record_number(CONTROL_FILE_UNIT));
    reader.read(CONTROL_FILE_UNIT, "(//8X,8I8)", m.TRIB_COUNT, m.MAX_STRUCT_PER_BRANCH,
                m.INTERNAL_WEIR_COUNT, m.WITHDRAWAL_COUNT, m.GATE_COUNT, m.SPILLWAY_COUNT,
                m.PIPE_COUNT, m.PUMP_COUNT);
    check_dimension_record(m, 2, units.record_number(CONTROL_FILE_UNIT));
    reader.read(CONTROL_FILE_UNIT, "(//8X,5I8)", m.GENERIC_COUNT, m.SOLIDS_GROUP_COUNT,
                m.ALGAL_GROUP_COUNT, m.EPIPHYTON_GROUP_COUNT, m.BOD_GROUP_COUNT);
    check_dimension_record(m, 3, units.record_number(CONTROL_FILE_UNIT));
    reader.read(CONTROL_FILE_UNIT, "(//8X,I8)", m.MAX_DATE_ENTRIES);
    check_dimension_record(m, 4, units.record_number(CONTROL_FILE_UNIT));

    // 5. The constituent positions, then the item totals and the epiphyton slots.
    derive_counts(m);

    // 6. The whole model state, zeroed, with its named views bound.
    m.allocate_state();

    // 7. The state of the components that own state of their own.
    if (allocate_components) allocate_components(m);

    // 8. Allocation left the inflow items and the date lists zero; number the first units.
    number_first_units(m);
}

}  // namespace kx
