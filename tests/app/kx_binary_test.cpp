// The kx executable: exit status and the one-line message of an input or output error.
#include <gtest/gtest.h>

#include <string>

#include "support/deck_builder.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::run_kx_in;
using test::ScratchDir;

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Runs kx in the current directory, capturing its console output.
RunResult run_kx(const ScratchDir& dir) {
    RunResult r;
    r.status = run_kx_in(dir.path());
    r.out = dir.read("stdout.txt");
    r.err = dir.read("stderr.txt");
    return r;
}

TEST(KxBinary, without_a_control_file_prints_one_line_and_exits_2) {
    ScratchDir dir(ScratchDir::ChangeInto);
    const RunResult r = run_kx(dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kx: missing file: unit 10, file \"kx_con.npt\": the file does not exist\n");
    EXPECT_EQ(r.out, "");
}

TEST(KxBinary, a_control_file_cut_short_in_its_title_names_the_missing_record) {
    ScratchDir dir(ScratchDir::ChangeInto);
    dir.write("kx_con.npt", "h1\nh2\nh3\nTITLE C  a title\n");
    const RunResult r = run_kx(dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "kx: end of file: unit 10, file \"kx_con.npt\", record 5: the read needs a record "
              "beyond the end of the file\n");
}

TEST(KxBinary, reads_a_complete_deck_and_exits_0) {
    ScratchDir dir(ScratchDir::ChangeInto);
    test::Deck().write(dir.path());  // every card that the driver reads so far
    const RunResult r = run_kx(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace kx
