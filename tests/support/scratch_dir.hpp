// A fresh, empty temporary directory for one test, removed again when the test ends.
//
// Tests of file readers write their fixture files into it; tests that run a phase or the kx
// binary in a working directory make it current (and the previous directory is restored).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kx::test {

class ScratchDir {
  public:
    enum Enter { Stay, ChangeInto };

    explicit ScratchDir(Enter enter = Stay);
    ~ScratchDir();  // returns to the previous directory when it changed, removes the directory
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The full path of a file in the directory.
    std::string file(std::string_view name) const;
    // Writes `content` as it stands (no newline added) into the named file; returns its path.
    std::string write(std::string_view name, std::string_view content) const;
    // The whole content of the named file (empty when it does not exist).
    std::string read(std::string_view name) const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    bool entered_ = false;
};

}  // namespace kx::test
