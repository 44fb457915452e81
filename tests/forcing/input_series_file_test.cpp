// Record layouts of the input series files: one-line and wrapped records, the lines a record
// takes, ignored columns, blank and missing fields, and the interpolation helpers.
#include "forcing/input_series_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/io_error.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::ScratchDir;

// Three header lines, as every input series file starts.
const std::string kHeader = "title line\ncolumn headings\n\n";

// A line of 8-column fields, each right-justified; `label` fills columns 1-8.
std::string line(std::string label, const std::vector<double>& values) {
    label.resize(8, ' ');
    for (double v : values) {
        std::string f = std::to_string(v);
        f.resize(std::min<std::size_t>(f.size(), 8));
        label += std::string(8 - f.size(), ' ') + f;
    }
    return label + "\n";
}

class SeriesFileFixture : public ::testing::Test {
  protected:
    ScratchDir dir{ScratchDir::ChangeInto};
    UnitTable units;
    RecordReader reader{units};
};

using WrappedRecords = SeriesFileFixture;

// A wrapped record of n values takes 1 line for n <= 9 (also n = 0) and one more line per 9
// further values; the next record starts on the following line. Continuation lines carry text in
// columns 1-8 that must be ignored.
TEST_F(WrappedRecords, take_one_line_up_to_nine_values_and_one_more_per_nine) {
    struct Case {
        int n;
        int lines;
    };
    for (const Case c : {Case{0, 1}, Case{9, 1}, Case{10, 2}, Case{20, 3}}) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        std::string text = kHeader;
        for (int rec = 1; rec <= 2; ++rec) {
            std::vector<double> first{static_cast<double>(10 * rec)};  // the day
            for (int v = 1; v <= std::min(c.n, 9); ++v) first.push_back(100 * rec + v);
            std::string l = line("", first);
            text += l.substr(8);  // the day is in columns 1-8
            for (int v = 10; v <= c.n; v += 9) {
                std::vector<double> more;
                for (int k = v; k <= std::min(c.n, v + 8); ++k) more.push_back(100 * rec + k);
                text += line("cont#99x", more);  // text in columns 1-8 is not a value
            }
        }
        dir.write("w.npt", text);

        Array<double, 1> values(20);
        double day = 0.0;
        InputSeriesFile f;
        f.open(units, reader, 30, "w.npt");
        f.begin_record(RecordShape::Wrapped, day);
        f.add_values(c.n > 0 ? &values(1) : nullptr, c.n);
        f.read(reader);
        EXPECT_EQ(units.record_number(30), 3 + c.lines);
        EXPECT_EQ(day, 10.0);
        for (int v = 1; v <= c.n; ++v) EXPECT_EQ(values(v), 100 + v) << "value " << v;
        f.read(reader);
        EXPECT_EQ(units.record_number(30), 3 + 2 * c.lines);
        EXPECT_EQ(day, 20.0);
        for (int v = 1; v <= c.n; ++v) EXPECT_EQ(values(v), 200 + v) << "value " << v;
        units.close(30);
    }
}

}  // namespace
}  // namespace kx
