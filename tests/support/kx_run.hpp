// Runs the kx binary of the build in a working directory, as a user would from a shell.
#pragma once

#include <filesystem>
#include <string>

namespace kx::test {

// Runs kx with `dir` as its working directory, its console output written to "stdout.txt" and
// "stderr.txt" in `dir`; returns its exit status (-1 when it did not end by exiting).
int run_kx_in(const std::filesystem::path& dir);

// What a run of kx under a time limit left: its exit status (-1 when it did not exit by itself
// within the limit), its console output and its wall time.
struct TimedRun {
    int status;
    std::string out;
    std::string err;
    double seconds;
};

// Runs kx in `dir` as run_kx_in does, with no standard input, stopped after `limit_seconds` so
// that a hang fails the test instead of blocking it. `limits` are shell commands run first (a
// file-size limit).
TimedRun run_kx_timed(const std::filesystem::path& dir, int limit_seconds, const std::string& limits = "");

}  // namespace kx::test
