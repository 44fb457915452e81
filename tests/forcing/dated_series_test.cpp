// A dated series: the records of one file made current as their days are reached, with the
// values between records held, interpolated linearly or along the shorter arc, and a read value
// scaled after every read.
#include "forcing/dated_series.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::ScratchDir;

// Three header lines, then one record per line: day, held value, linear value, direction.
const std::string kFile =
    "title\nheadings\n\n"
    "     10.      1.     10.     6.0\n"
    "     12.      2.     20.     0.2\n"
    "     14.      3.     30.     1.0\n"
    "     20.      4.     40.     2.0\n";

struct Values {
    double held = 0, held_next = 0;
    double linear = 0, linear_prev = 0, linear_next = 0;
    double dir = 0, dir_prev = 0, dir_next = 0;
};

class DatedSeriesTest : public ::testing::Test {
  protected:
    void open(double scale = 1.0) {
        dir.write("series.npt", kFile);
        s.open(units, reader, 40, "series.npt");
        s.begin_record(RecordShape::OneLine);
        s.read_and_fill(&v.held, nullptr, &v.held_next, 1, SeriesInterpolation::Step);
        s.read_and_fill(&v.linear, &v.linear_prev, &v.linear_next, 1, SeriesInterpolation::Linear);
        s.read_and_fill(&v.dir, &v.dir_prev, &v.dir_next, 1, SeriesInterpolation::Direction);
        if (scale != 1.0) s.scale_after_read(&v.linear_next, scale);
        s.read_first(reader);
        // The first record becomes current, as the reader does at the start of a run.
        v.held = v.held_next;
        v.linear = v.linear_prev = v.linear_next;
        v.dir = v.dir_prev = v.dir_next;
        s.read_next(reader);
    }

    ScratchDir dir{ScratchDir::ChangeInto};
    UnitTable units;
    RecordReader reader{units};
    DatedSeries s;
    Values v;
};

TEST_F(DatedSeriesTest, advancing_makes_the_last_record_at_or_before_the_day_current) {
    open();
    EXPECT_EQ(s.prev_day, 10.0);
    EXPECT_EQ(s.next_day, 12.0);
    int made_current = 0;
    s.advance(reader, 11.9, [&] { ++made_current; });
    EXPECT_EQ(made_current, 0);
    EXPECT_EQ(v.held, 1.0);
    // Day 14 passes two records: both become current in turn, the second one stays.
    s.advance(reader, 14.0, [&] { ++made_current; });
    EXPECT_EQ(made_current, 2);
    EXPECT_EQ(s.prev_day, 14.0);
    EXPECT_EQ(s.next_day, 20.0);
    EXPECT_EQ(v.held, 3.0);
    EXPECT_EQ(v.linear, 30.0);
    EXPECT_EQ(v.linear_prev, 30.0);
    EXPECT_EQ(v.linear_next, 40.0);
}

TEST_F(DatedSeriesTest, interpolation_holds_steps_and_follows_the_shorter_arc) {
    open();
    s.interpolate(11.0);
    EXPECT_EQ(v.held, 1.0);            // held until the next record
    EXPECT_DOUBLE_EQ(v.linear, 15.0);  // halfway between 10 and 20
    const double pi = 3.14159265359;
    // 6.0 to 0.2 rad goes round through a full turn: halfway is past 2 pi, not near 3.1.
    EXPECT_DOUBLE_EQ(v.dir, 0.5 * (6.0 + 0.2 + 2.0 * pi));
}

TEST_F(DatedSeriesTest, a_scaled_value_is_scaled_after_every_read) {
    open(0.5);
    EXPECT_EQ(v.linear, 5.0);        // the first record, scaled
    EXPECT_EQ(v.linear_next, 10.0);  // the second
    s.advance(reader, 12.0);
    EXPECT_EQ(v.linear, 10.0);
    EXPECT_EQ(v.linear_next, 15.0);
}

}  // namespace
}  // namespace kx
