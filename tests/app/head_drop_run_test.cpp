// Whole runs of a branch whose downstream head boundary stands well below the initial water
// surface. The head column's surface then lies under the bottom of the surface layer (or exactly
// on it), which makes its surface thickness negative (or 0); the water body must drain towards
// the head and forget its initial level, with finite values throughout.
#include <gtest/gtest.h>

#include <string>

#include "support/deck_builder.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

// One branch (segments 2-9, 12 layers of 1 m, bottom at 100 m) between a steady inflow and a
// downstream head held at `head`, every segment starting at the surface `initial`.
Deck head_deck(double head, double initial) {
    Deck d;
    d.layer_count = 12;
    d.end_day = 101.5;
    d.branches[0].up_segment = 2;
    d.branches[0].down_segment = 9;
    d.branches[0].down_join = -1;
    d.branches[0].inflow = {{100.0, {3.0}}, {103.0, {3.0}}};
    d.branches[0].dn_head = {{100.0, {head}}, {103.0, {head}}};
    d.branches[0].dn_head_temp = {{100.0, {10.0}}, {103.0, {10.0}}};
    d.segments.resize(static_cast<std::size_t>(d.segment_count()));
    for (auto& s : d.segments) s.elws = initial;
    d.water_bodies[0].snapshot = {ON, {d.start_day}, {0.25}, {2, 5, 9}};
    return d;
}

struct RunResult {
    int status = -1;
    std::string stdout_text, err, snapshot;
};

RunResult run_deck(const Deck& deck) {
    ScratchDir dir(ScratchDir::ChangeInto);
    deck.write(dir.path());
    RunResult r;
    r.status = run_kx_in(dir.path());
    r.stdout_text = dir.read("stdout.txt");
    r.err = dir.read("kx.err") + dir.read("stderr.txt");
    r.snapshot = dir.read("snp_wb1.opt");
    return r;
}

// The water-surface elevation of the water body [ELKT] in the last snapshot written [m].
double last_surface_elevation(const std::string& snapshot) {
    const std::string label = "[ELKT] =";
    const std::size_t at = snapshot.rfind(label);
    if (at == std::string::npos) return -1.0;
    return std::stod(snapshot.substr(at + label.size()));
}

TEST(HeadDrop, a_head_far_below_the_surface_drains_the_branch_to_the_head_level) {
    // Heads below the 109.5 m start: 4.5 m down on a layer boundary, 4.8 m down inside a layer,
    // and 1.5 m down exactly at the bottom of the surface layer once one layer is removed.
    for (const double head : {105.0, 104.7, 108.0}) {
        SCOPED_TRACE(head);
        const RunResult dropped = run_deck(head_deck(head, 109.5));
        ASSERT_EQ(dropped.status, 0) << dropped.err;
        EXPECT_NE(dropped.stdout_text.find("Normal termination"), std::string::npos);
        EXPECT_EQ(dropped.snapshot.find("NaN"), std::string::npos);
        // The inflow of 3 m3/s leaves the surface within a centimetre of the head.
        EXPECT_NEAR(last_surface_elevation(dropped.snapshot), head, 0.01);

        // A run that starts at the head's level: after a day and a half the two agree to the
        // millimetre; 5 mm leaves room for the last digit written.
        const RunResult level = run_deck(head_deck(head, head));
        ASSERT_EQ(level.status, 0) << level.err;
        EXPECT_NEAR(last_surface_elevation(dropped.snapshot), last_surface_elevation(level.snapshot),
                    0.005);
    }
}

}  // namespace
}  // namespace kx::test
