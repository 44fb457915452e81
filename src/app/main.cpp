// Process entry: sets up the floating-point environment, runs the simulation in the working
// directory and turns its outcome into the exit status: 0 for a normal end, 1 when the model
// stops itself ("kx.err"), 2 for an input or output error.
#include <cstdio>
#include <exception>

#include "app/run_simulation.hpp"
#include "common/platform.hpp"
#include "output/run_end.hpp"

int main() {
    // Round to nearest; the floating-point exceptions stay masked, so overflow, division by
    // zero and invalid operations give infinities and NaNs instead of stopping the run.
    kx::setup_floating_point();
    // A file-size limit makes the write fail and be reported, instead of killing the process.
    kx::ignore_file_size_signal();
    // The count of the warnings in a "kx.wrn" that the run leaves is the console's last line.
    long warnings = 0;
    try {
        kx::run_simulation(&warnings);
        kx::write_warning_count(warnings);
        return 0;
    } catch (const kx::ModelFatalEnd&) {
        // The model stopped itself: its report is in "kx.err" and the console line is shown.
        std::fflush(stdout);
        kx::write_warning_count(warnings);
        return 1;
    } catch (const std::exception& e) {
        // IoError and InputError name the file, unit, record and field in their message.
        std::fflush(stdout);
        std::fprintf(stderr, "kx: %s\n", e.what());
        std::fflush(stderr);
        kx::write_warning_count(warnings);
        return 2;
    }
}
