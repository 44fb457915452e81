// Process entry: sets up the floating-point environment, runs the simulation in the working
// directory and turns its outcome into the exit status (2 for an input or output error).
#include <cfenv>
#include <cstdio>
#include <exception>

#include "app/run_simulation.hpp"
#include "common/io_error.hpp"

int main() {
    // Round to nearest; the floating-point exceptions stay masked (the default), so overflow,
    // division by zero and invalid operations give infinities and NaNs instead of stopping.
    std::fesetround(FE_TONEAREST);
    try {
        kx::run_simulation();
        return 0;
    } catch (const kx::IoError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "kx: %s\n", e.what());
        return 2;
    } catch (const kx::InputError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "kx: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "kx: %s\n", e.what());
        return 2;
    }
}
