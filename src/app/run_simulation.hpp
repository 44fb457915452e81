// The main driver: runs the phases of a simulation in the working directory.
#pragma once

namespace kx {

struct Model;

// Runs one simulation from the files in the working directory. Input and output failures
// leave as IoError or InputError; `main` turns them into a message and an exit status.
// `kept_warnings`, when given, receives the number of warnings of a "kx.wrn" that the run leaves
// behind (0 when the normal end deleted it or it was never opened), also when the run throws.
void run_simulation(long* kept_warnings = nullptr);
// The same on a model that the caller owns (a new one, as `Model` constructs it), which holds the
// state of the run's last step when it returns.
void run_simulation(Model& m, long* kept_warnings = nullptr);

}  // namespace kx
