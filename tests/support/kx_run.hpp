// Runs the kx binary of the build in a working directory, as a user would from a shell.
#pragma once

#include <filesystem>

namespace kx::test {

// Runs kx with `dir` as its working directory, its console output written to "stdout.txt" and
// "stderr.txt" in `dir`; returns its exit status (-1 when it did not end by exiting).
int run_kx_in(const std::filesystem::path& dir);

}  // namespace kx::test
