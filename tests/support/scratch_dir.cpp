// Temporary directories for tests.
#include "support/scratch_dir.hpp"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace kx::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(Enter enter) {
    // Shared by the whole process and atomic, so names differ between instances even if the clock
    // stamp and random number repeat.
    static std::atomic<unsigned> serial{0};
    std::random_device rd;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "kx_test_" << std::hex << rd() << "_" << stamp << "_" << serial++;
        fs::path p = fs::temp_directory_path() / name.str();
        std::error_code ec;
        // create_directory returns false for a directory that already exists, so the loop tries
        // another name rather than share one.
        if (fs::create_directory(p, ec)) {
            // Resolves symbolic links, so path() can match what current_path reports after
            // entering.
            path_ = fs::canonical(p);
            break;
        }
    }
    if (path_.empty()) throw std::runtime_error("cannot create a scratch directory");
    if (enter == ChangeInto) {
        previous_ = fs::current_path();
        fs::current_path(path_);
        entered_ = true;
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // Steps out before the removal; the error_code overloads keep a failure from throwing out of
    // the destructor.
    if (entered_) fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

std::string ScratchDir::file(std::string_view name) const {
    return (path_ / name).string();
}

std::string ScratchDir::write(std::string_view name, std::string_view content) const {
    const std::string p = file(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + p);
    return p;
}

std::string ScratchDir::read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    // A missing file inserts nothing and only sets the fail state of s, so str() is empty.
    s << in.rdbuf();
    return s.str();
}

}  // namespace kx::test
