#include "output/restart_output.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "common/io_error.hpp"
#include "common/record_writer.hpp"
#include "input/restart_input.hpp"
#include "output/output_schedule.hpp"
#include "state/constants.hpp"

namespace kx {

namespace fs = std::filesystem;

std::string restart_file_name(double jday) {
    const auto whole_day = static_cast<long long>(jday);  // truncated towards zero
    std::string name = "rso" + std::to_string(whole_day) + ".opt";
    if (name.size() > 12) name.resize(12);
    return name;
}

std::string restart_temporary_name(const std::string& name) {
    return name + ".tmp";
}

void write_restart_file(const Model& m, UnitTable& units, const std::string& name,
                        const WaterQualityKinetics* kinetics, const PipeFlow* pipes,
                        const LayerAdjustment* layers, const SurfaceHeatExchange* heat,
                        const SnapshotReport* snapshot) {
    const int u = RESTART_OUT_UNIT;
    const std::string temporary = restart_temporary_name(name);
    // The lengths of the output files are taken before the restart file is opened.
    RestartContinuation continuation;
    continuation.take(m, kinetics, pipes, units, layers, heat, snapshot);
    try {
        units.open(u, temporary, FileStatus::Unknown);
        auto write_record = [&](int, const auto&... items) { write_list(units, u, items...); };
        visit_restart_records(m, write_record);
        visit_continuation_record(std::as_const(continuation), write_record);
        visit_continuation_step_state(std::as_const(continuation), write_record);
        units.flush(u);  // a write that fails in the buffer fails here, with its reason
        units.close(u);
    } catch (...) {
        // Drop what was written: the earlier file of this name, if any, stays as it was.
        if (units.is_open(u)) {
            try {
                units.close(u, CloseMode::Delete);
            } catch (...) {
            }
        }
        std::error_code ec;
        fs::remove(temporary, ec);
        throw;
    }
    std::error_code ec;
    fs::rename(temporary, name, ec);
    if (ec) {
        const std::string reason = ec.message();  // before the removal takes over `ec`
        fs::remove(temporary, ec);
        throw IoError(IoErrorKind::WriteFailure, u, name, 0, 0, 0, {},
                      "cannot move the completed restart file " + temporary +
                          " into place: " + reason);
    }
}

void write_restart_output(Model& m, UnitTable& units, const WaterQualityKinetics* kinetics,
                          const PipeFlow* pipes, const LayerAdjustment* layers,
                          const SurfaceHeatExchange* heat, const SnapshotReport* snapshot) {
    if (!m.RESTART_OUT_ON || !output_due(m, RunOutput::Restart)) return;
    write_restart_file(m, units, restart_file_name(m.JDAY), kinetics, pipes, layers, heat,
                       snapshot);
}

}  // namespace kx
