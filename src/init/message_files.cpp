// Warning and error files.
#include "init/message_files.hpp"

#include "state/constants.hpp"

namespace kx {

void open_message_files(UnitTable& units) {
    units.open(ERROR_FILE_UNIT, ERROR_FILE_NAME, FileStatus::Unknown);
    units.open(WARNING_FILE_UNIT, WARNING_FILE_NAME, FileStatus::Unknown);
}

}  // namespace kx
