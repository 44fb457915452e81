// The main driver: runs the phases of a simulation in the working directory.
#pragma once

namespace kx {

// Runs one simulation from the files in the working directory. Input and output failures
// leave as IoError or InputError; `main` turns them into a message and an exit status.
void run_simulation();

}  // namespace kx
