// Runs the kx binary of the build in a working directory.
#include "support/kx_run.hpp"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace kx::test {

int run_kx_in(const std::filesystem::path& dir) {
    const std::string cmd = "cd \"" + dir.string() + "\" && \"" + KX_BINARY +
                            "\" >stdout.txt 2>stderr.txt";
    const int raw = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code: an exit with 3 typically arrives as 768
    // and is unpacked to 3 here.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TimedRun run_kx_timed(const std::filesystem::path& dir, int limit_seconds, const std::string& limits) {
    // The text of limits is pasted straight before timeout, so a non-empty one must end with its
    // own separator, as in "ulimit -f 8; ".
    const std::string cmd = "cd \"" + dir.string() + "\" && " + limits + "timeout " +
                            std::to_string(limit_seconds) + " \"" + KX_BINARY +
                            "\" >stdout.txt 2>stderr.txt </dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    const int raw = std::system(cmd.c_str());
    TimedRun r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // timeout exits with 124 when it stops the program, so 124 becomes -1; a kx that itself exited
    // with 124 would look the same.
    r.status = WIFEXITED(raw) && WEXITSTATUS(raw) != 124 ? WEXITSTATUS(raw) : -1;
    std::ifstream out(dir / "stdout.txt");
    r.out.assign(std::istreambuf_iterator<char>(out), {});
    std::ifstream err(dir / "stderr.txt");
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    return r;
}

}  // namespace kx::test
