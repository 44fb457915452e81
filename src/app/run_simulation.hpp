// The main driver: runs the phases of a simulation in the working directory.
#pragma once

namespace kx {

struct Model;

// Runs one simulation from the files in the working directory. Input and output failures
// leave as IoError or InputError; `main` turns them into a message and an exit status.
void run_simulation();
// The same on a model that the caller owns (a new one, as `Model` constructs it), which holds the
// state of the run's last step when it returns.
void run_simulation(Model& m);

}  // namespace kx
