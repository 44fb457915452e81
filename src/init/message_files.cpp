// Warning and error files.
#include "init/message_files.hpp"

#include "common/record_writer.hpp"
#include "state/constants.hpp"

namespace kx {

void open_message_files(UnitTable& units) {
    units.open(ERROR_FILE_UNIT, ERROR_FILE_NAME, FileStatus::Unknown);
    units.open(WARNING_FILE_UNIT, WARNING_FILE_NAME, FileStatus::Unknown);
}

void write_input_warnings(Model& m, UnitTable& units) {
    // Needs the warning unit already opened by open_message_files.
    for (const std::string& w : m.INPUT_WARNINGS) {
        write(units, WARNING_FILE_UNIT, "(A)", w);
        ++m.WARNING_COUNT;
        m.KEEP_WARNINGS = true;
    }
    // With the list emptied, a second call neither writes nor counts the same warnings again.
    m.INPUT_WARNINGS.clear();
}

}  // namespace kx
