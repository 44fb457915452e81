// Runs the kx binary of the build in a working directory.
#include "support/kx_run.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace kx::test {

int run_kx_in(const std::filesystem::path& dir) {
    const std::string cmd = "cd \"" + dir.string() + "\" && \"" + KX_BINARY +
                            "\" >stdout.txt 2>stderr.txt";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace kx::test
