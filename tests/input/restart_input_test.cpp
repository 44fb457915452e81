// Restart input: the 12 records and their value counts, a file written by the list-directed
// writer read back bit for bit, and the refusal of a file whose records do not hold exactly the
// values the dimensions call for (one too few, one too many, another grid, a trailing record).
#include "input/restart_input.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "common/record_writer.hpp"
#include "state/constants.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::ScratchDir;

// Dimensions that model() puts into the model: water bodies W, branches B, segments S, layers L
// and epiphyton groups E. The defaults are the grid of most expected counts below; a test that
// needs a file of another grid changes one of them.
struct Grid {
    int W = 2, B = 3, S = 10, L = 5, E = 2;
};

// Builds a model as it stands before the restart input. The counts have to be set before
// allocate_state(), because the arrays are sized from them and the number of values per restart
// record follows from those sizes. date_entries is the room in each date list, not the number of
// dates given in it.
std::unique_ptr<Model> model(const Grid& g = {}, int date_entries = 2) {
    auto m = std::make_unique<Model>();
    m->WB_COUNT = g.W;
    m->BRANCH_COUNT = g.B;
    m->SEGMENT_COUNT = g.S;
    m->LAYER_COUNT = g.L;
    m->GENERIC_COUNT = 1;
    m->SOLIDS_GROUP_COUNT = 1;
    m->ALGAL_GROUP_COUNT = 1;
    m->BOD_GROUP_COUNT = 1;
    m->EPIPHYTON_GROUP_COUNT = g.E;
    m->MAX_DATE_ENTRIES = date_entries;
    m->allocate_state();
    return m;
}

// ---- Filling and comparing the items of the restart records ----

// Reals that a restart must carry exactly: every kind of double the state can hold.
const double kSpecialReals[] = {
    0.0, -0.0, 1.0 / 3.0, -2.0 / 3.0, 0.1, 1e-5, 123456789.123456789, 6.02214076e23,
    std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
    std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::epsilon(), std::nextafter(1.0, 2.0), 1e300, -1e-300,
    86400.0, 152.70833333333334,
};  // NaN and the infinities are refused (see below)

// Gives each value in turn a content that depends on its running number n, which counts reals,
// integers and logicals together. The fixed seed repeats the same values on each run, so a failure
// can be reproduced.
struct Filler {
    std::mt19937_64 rng{20240611};
    std::size_t n = 0;
    void set(double& x) {
        ++n;
        // Each value whose number divides by 3 comes from the special list if it is a real: number
        // 3 takes entry 1, which is -0.0, and number 54 wraps round the 18 entries to entry 0.
        if (n % 3 == 0) {
            x = kSpecialReals[(n / 3) % std::size(kSpecialReals)];
        } else {
            std::uniform_real_distribution<double> d(-1e4, 1e4);
            // The remainder is turned into an int before 20 is taken off, as the unsigned
            // difference would wrap round. The powers of ten run from -20 to 19, so large and
            // small magnitudes both pass through the text form.
            x = d(rng) * std::pow(10.0, static_cast<double>(static_cast<int>(rng() % 40) - 20));
        }
    }
    void set(int& x) {
        ++n;
        const int special[] = {0, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
        // Number 5 gives -1, number 10 the largest int, number 15 the smallest and number 20 gives
        // 0; the others lie between -100000 and 99999.
        x = n % 5 == 0 ? special[(n / 5) % 4] : static_cast<int>(rng() % 200000) - 100000;
    }
    // Multiplying by 7 does not change divisibility by 3, so numbers 3, 6, 9 and so on give 1 and
    // the rest 0. A logical must hold one of these two, since its text form carries nothing else.
    void set(std::uint8_t& x) { x = (++n * 7) % 3 == 0 ? 1 : 0; }
    template <typename T, std::size_t R>
    void set(Array<T, R>& a) {
        for (std::size_t k = 0; k < a.size(); ++k) set(a.data()[k]);
    }
    template <typename T, std::size_t R>
    void set(View<T, R>& v) {
        for (std::size_t k = 0; k < v.size(); ++k) set(v.data()[k]);
    }
};

// Goes through the same visitor as the writer, so an item added to a record is filled too. Index
// items also get arbitrary integers; read_restart_file() takes them, because the range checks are
// in check_restored_indices(), which the round-trip tests do not call.
void fill(Model& m) {
    Filler f;
    visit_restart_records(m, [&](int, auto&... items) { (f.set(items), ...); });
    // The step lengths that the reader refuses when they are not above 0.
    m.DLT = 300.0;
    m.DLTAV = 298.25;
    m.PREVIOUS_DLT = 1.0 / 3.0;
    m.MINDLT = 1e-3;
    m.STABLE_DLT_LIMIT = 2.5e4;
}

// The bits of every value of every record, in file order.
struct Bits {
    // An int does not convert to a vector implicitly, so the braces make RESTART_RECORD_COUNT
    // empty vectors rather than a list of one. bits() relies on these entries being there.
    std::vector<std::vector<std::uint64_t>> records{RESTART_RECORD_COUNT};
    // The record that add() appends to; it is null until bits() points it at one, so add() must
    // not be called before that.
    std::vector<std::uint64_t>* cur = nullptr;
    // Comparing bits tells 0.0 from -0.0 and finds a change in the last digit.
    void add(double x) { cur->push_back(std::bit_cast<std::uint64_t>(x)); }
    void add(int x) { cur->push_back(static_cast<std::uint32_t>(x)); }
    void add(std::uint8_t x) { cur->push_back(x); }
    template <typename T, std::size_t R>
    void add(const Array<T, R>& a) {
        for (std::size_t k = 0; k < a.size(); ++k) add(a.data()[k]);
    }
    template <typename T, std::size_t R>
    void add(const View<T, R>& v) {
        for (std::size_t k = 0; k < v.size(); ++k) add(v.data()[k]);
    }
};

Bits bits(const Model& m) {
    Bits b;
    visit_restart_records(m, [&](int record, const auto&... items) {
        // The visitor numbers records from 1 and the vector from 0. The pointer has to be moved
        // before the items are added, or they would land in the record before.
        b.cur = &b.records[static_cast<std::size_t>(record - 1)];
        (b.add(items), ...);
    });
    return b;
}

// The lines of each record as the list-directed writer writes them.
std::vector<std::vector<std::string>> written_records(const Model& m) {
    std::vector<std::vector<std::string>> out;
    visit_restart_records(m, [&](int, const auto&... items) {
        // The entry must exist before the sink is made on it. The sink ends with this call, before
        // the next record adds an entry and may move the earlier ones in memory.
        out.emplace_back();
        VectorSink sink(out.back());
        RecordWriter(sink).write_list(items...);
    });
    return out;
}

// Joins the lines into the text of a file. The outer level leaves no mark in it: a restart record
// is known only by its count of values, which is why one value too few or too many shifts what
// follows.
std::string text_of(const std::vector<std::vector<std::string>>& records) {
    std::string t;
    for (const auto& r : records)
        for (const std::string& line : r) t += line + "\n";
    return t;
}

// Sets the switch and the name that the control cards would give, then reads. The unit table is
// new in each call, so a file left open by a refused read does not reach the next one.
void read(Model& m, const std::string& file) {
    m.RESTART_IN_ON = true;
    m.RESTART_IN_FILE = file;
    UnitTable units;
    read_restart_file(m, units);
}

// ---- Tests ----

// Per record, the values of the grid W = 2, B = 3, S = 10, L = 5, C = 19, E = 2, F = 79.
TEST(RestartInput, records_hold_the_values_their_items_call_for) {
    auto m = model();
    // The expected sizes below use 19 constituents, which model() does not set by name; another
    // count would make several records differ at once, so the test stops here first.
    ASSERT_EQ(m->CONSTITUENT_COUNT, 19);
    const int W = 2, B = 3, S = 10, L = 5, C = 19, E = 2, F = 79;
    // With these dimensions record 1 holds 6 + 2 = 8 values, record 7 holds 60 + 570 = 630, and
    // record 12 holds 200 + 3800 + 100 + 3950 = 8050. A change to the items of a record has to be
    // matched here, and it makes older restart files unreadable.
    const std::size_t expected[] = {
        6 + W,                              // step counters and the profiles written
        3 + 7 * W,                          // date indices
        9 + W,                              // clock
        2 + 7 * W,                          // next output days
        10 * B + C * B + 2 * W,             // volume and mass sums
        15 * B,                             // heat sums
        4 * L * B + 2 * L * C * B,          // head transfers
        4 * S,                              // water surface
        W + 3 * S,                          // surface layers
        2 * S,                              // ice
        6 * L * S,                          // hydrodynamic fields
        4 * L * S + 4 * L * S * C + L * S * E + L * S * F,  // temperature, constituents, kinetics
    };
    const Bits b = bits(*m);
    for (int r = 0; r < RESTART_RECORD_COUNT; ++r)
        EXPECT_EQ(b.records[static_cast<std::size_t>(r)].size(), expected[r]) << "record " << r + 1;
}

TEST(RestartInput, a_file_of_the_list_directed_writer_reads_back_bit_for_bit) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto a = model();
    fill(*a);
    {
        // This table ends with the block, before read() opens the same file through a table of its
        // own.
        UnitTable units;
        units.open(RESTART_OUT_UNIT, "rso152.opt", FileStatus::Unknown);
        visit_restart_records(*a, [&](int, const auto&... items) {
            write_list(units, RESTART_OUT_UNIT, items...);
        });
    }
    auto b = model();
    // The flags are raised first so that the checks after the read show the reader clearing them.
    for (int jw = 1; jw <= 2; ++jw) b->VERT_PROFILE_USED(jw) = b->LONG_PROFILE_USED(jw) = 1;
    read(*b, "rso152.opt");
    const Bits want = bits(*a);
    const Bits got = bits(*b);
    for (std::size_t r = 0; r < want.records.size(); ++r)
        EXPECT_EQ(got.records[r], want.records[r]) << "record " << r + 1;
    for (int jw = 1; jw <= 2; ++jw) {
        EXPECT_FALSE(b->VERT_PROFILE_USED(jw)) << "a restarted run reads no initial profile";
        EXPECT_FALSE(b->LONG_PROFILE_USED(jw));
    }

    // The same values spread one per line, with commas and tabs, and with blank lines after the
    // last record, read the same.
    std::string spread;
    for (const auto& record : written_records(*a)) {
        for (const std::string& line : record) {
            std::size_t at = 0;
            while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
                // The last value of a line has no blank after it, so find() gives npos and the
                // line's length is used instead. For " 1 2" the first value spans positions 1 to 2
                // and the second 3 to 4, after which no further value is found and the loop ends.
                const std::size_t end = std::min(line.find(' ', at), line.size());
                spread += '\t';
                spread.append(line, at, end - at);
                // A comma followed by the end of the line must not count as an empty value, or
                // each record would fill up too early.
                spread += " ,\n";
                at = end;
            }
        }
    }
    dir.write("spread.opt", spread + "\n   \n");
    auto c = model();
    read(*c, "spread.opt");
    const Bits spread_bits = bits(*c);
    for (std::size_t r = 0; r < want.records.size(); ++r)
        EXPECT_EQ(spread_bits.records[r], want.records[r]) << "record " << r + 1;
}

// A record one value short takes the first value of the next record, which leaves the rest of
// that line over, or does not convert where the next record holds another kind of value.
TEST(RestartInput, a_record_with_one_value_too_few_or_too_many_is_refused) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto a = model();
    fill(*a);
    const auto records = written_records(*a);
    struct Case {
        int record;
        bool too_few;
        bool conversion;  // the next record's first value is of another kind
    };
    // Record 1 one short takes an integer from record 2, so the read works and the values left on
    // that line give it away. Record 2 one short meets the first value of record 3, which does not
    // read as the date index wanted. Record 12 one short is missing here because no record follows
    // it; it ends the file, as the next test shows.
    const Case cases[] = {{1, true, false},  {2, true, true},   {3, true, false},
                          {5, true, false},  {9, true, true},   {10, true, false},
                          {11, true, false}, {1, false, false}, {2, false, false},
                          {8, false, false}, {10, false, false}, {12, false, false}};
    for (const Case& c : cases) {
        // Each case edits its own copy, so a single record is wrong at a time.
        auto edited = records;
        // A record may cover several lines; the end of its last line is where a value can be
        // dropped or added without disturbing the others.
        std::string& last = edited[static_cast<std::size_t>(c.record - 1)].back();
        if (c.too_few)
            last.erase(last.rfind(' '));  // drop the last value of the record
        else
            last += " 7";
        dir.write("bad.opt", text_of(edited));
        const std::string name = "restart record " + std::to_string(c.record);
        const std::string where = name + (c.too_few ? " one short" : " one long");
        // A refused read may already have stored earlier records, so each case gets a new model.
        auto b = model();
        try {
            read(*b, "bad.opt");
            ADD_FAILURE() << where << " was accepted";
        } catch (const InputError& e) {
            // Two kinds of error can come, and each handler also checks that it is the kind the
            // case calls for: a wrong count is an InputError, a value that does not convert an
            // IoError.
            EXPECT_FALSE(c.conversion) << where << ": " << e.what();
            EXPECT_EQ(e.card(), name) << e.what();
            EXPECT_EQ(e.file(), "bad.opt");
            EXPECT_NE(std::string(e.what()).find("does not match the dimensions"), std::string::npos)
                << e.what();
        } catch (const IoError& e) {
            EXPECT_TRUE(c.conversion) << where << ": " << e.what();
            EXPECT_EQ(e.kind(), IoErrorKind::Conversion);
            EXPECT_EQ(e.unit(), 11);
            // The record number of an IoError counts lines of the file, and a restart record may
            // cover several, so the message has to name the restart record as well.
            EXPECT_NE(std::string(e.what()).find("in " + name + ";"), std::string::npos) << e.what();
        }
    }
}

TEST(RestartInput, a_last_record_cut_short_is_an_end_of_file_on_unit_11) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto a = model();
    fill(*a);
    auto records = written_records(*a);
    std::string& last = records.back().back();
    last.erase(last.rfind(' '));
    dir.write("short.opt", text_of(records));
    auto b = model();
    try {
        read(*b, "short.opt");
        ADD_FAILURE() << "a short record 12 was accepted";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
        EXPECT_EQ(e.unit(), 11);
        EXPECT_EQ(e.file(), "short.opt");
        // Only the size is used, and it follows from the dimensions of b, not from what was read.
        // For this grid the message says that record 12 ends after 8049 of the 8050 values.
        const Bits want = bits(*b);
        const std::string n = std::to_string(want.records[11].size());
        EXPECT_NE(std::string(e.what()).find("restart record 12 ends after " +
                                             std::to_string(want.records[11].size() - 1) +
                                             " of the " + n + " values"),
                  std::string::npos)
            << e.what();
    }
}

TEST(RestartInput, a_file_of_another_grid_or_with_a_further_record_is_refused) {
    ScratchDir dir(ScratchDir::ChangeInto);
    for (const Grid g : {Grid{2, 3, 11, 5, 2}, Grid{2, 3, 10, 6, 2}, Grid{2, 3, 10, 5, 1},
                         Grid{3, 3, 10, 5, 2}, Grid{2, 3, 9, 5, 2}}) {
        // The file is complete for its own grid, so the dimensions alone are at odds. With S = 11
        // record 8 has 44 values where 40 are wanted; with W = 3 record 1 already has 9 instead of
        // 8; with E = 1 nothing differs before record 12, which has 8000 instead of 8050.
        auto other = model(g);
        fill(*other);
        dir.write("other.opt", text_of(written_records(*other)));
        auto b = model();
        EXPECT_THROW(read(*b, "other.opt"), std::runtime_error)
            << "S " << g.S << " L " << g.L << " E " << g.E << " W " << g.W;
    }

    // Values after record 12 are read as record 13, which they do not fill.
    auto a = model();
    fill(*a);
    // Record 13 may be absent, as the files of 12 records above are accepted, but any value after
    // record 12 starts it and it must then be whole.
    dir.write("more.opt", text_of(written_records(*a)) + " 1 2 3\n");
    auto b = model();
    try {
        read(*b, "more.opt");
        ADD_FAILURE() << "values after record 12 were accepted";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("in restart record 13;"), std::string::npos)
            << e.what();
    }
}

TEST(RestartInput, a_new_run_opens_no_restart_file_and_a_missing_one_stops_the_run) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto m = model();
    m->RESTART_IN_ON = false;
    // No such file exists, so an attempt to open it would throw here and not pass unnoticed.
    m->RESTART_IN_FILE = "absent.opt";
    m->VERT_PROFILE_USED(1) = 1;
    UnitTable units;
    read_restart_file(*m, units);
    EXPECT_TRUE(m->VERT_PROFILE_USED(1)) << "a new run keeps its profile flags";
    EXPECT_FALSE(units.is_open(RESTART_IN_UNIT));

    try {
        // read() turns the restart switch on, so the same model now stands for a restarted run.
        read(*m, "absent.opt  ");
        ADD_FAILURE() << "a missing restart file was accepted";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::MissingFile);
        EXPECT_EQ(e.unit(), 11);
        EXPECT_EQ(e.file(), "absent.opt") << "trailing blanks are not part of the name";
    }
}

// The indices a restart file restores are checked against the grid and the date lists before any
// of them is used: the last date entry and the layers next to the boundaries are the edges.
TEST(RestartInput, restored_indices_are_accepted_up_to_their_edges_and_refused_past_them) {
    // A case changes the restored model or record 13 (given as a record of this version, with
    // its second part, unless the case says otherwise).
    struct Case {
        const char* name;
        int entries;  // date entries of every list, and the dates given in each
        void (*set)(Model&);
        const char* refused_field;  // nullptr: accepted
        void (*set_c)(RestartContinuation&) = nullptr;
        const char* refused_record = "restart record 2";
    };
    // For the cases that change record 13 and leave the model as it is.
    auto none = [](Model&) {};
    // The edges follow from the grid of 10 segments and 5 layers. KT is accepted from 2 to 4, as
    // layers 1 and 5 are boundaries, and a date index from 1 to the number of dates given.
    const Case cases[] = {
        {"the last of two date entries", 2, [](Model& m) { m.TIMESTEP_WINDOW_INDEX = 2; }, nullptr},
        {"past the last date entry", 2, [](Model& m) { m.TIME_SERIES_DATE_INDEX = 3; },
         "TIME_SERIES_DATE_INDEX"},
        {"a date index of 0", 2, [](Model& m) { m.RESTART_DATE_INDEX = 0; }, "RESTART_DATE_INDEX"},
        {"the one entry of a single-entry list", 1, [](Model& m) { m.SNAPSHOT_DATE_INDEX(2) = 1; },
         nullptr},
        {"past a single-entry list", 1, [](Model& m) { m.FLUX_OUTPUT_DATE_INDEX(2) = 2; },
         "FLUX_OUTPUT_DATE_INDEX(2)"},
        {"past the dates given, within the entries", 3,
         [](Model& m) {
             // The list has room for 3 dates but 1 is given, so index 2 lies inside the array and
             // is still refused: its entry holds no date of the deck.
             m.PROFILE_DATE_COUNT(1) = 1;
             m.PROFILE_DATE_INDEX(1) = 2;
         },
         "PROFILE_DATE_INDEX(1)"},
        {"a surface layer next to the bottom boundary", 2, [](Model& m) { m.KT(1) = 4; }, nullptr,
         nullptr, "restart record 9"},
        {"a surface layer on the bottom boundary", 2, [](Model& m) { m.KT(2) = 5; }, "KT(2)",
         nullptr, "restart record 9"},
        {"a surface layer on the top boundary", 2, [](Model& m) { m.KT(1) = 1; }, "KT(1)", nullptr,
         "restart record 9"},
        {"a segment surface layer past the grid", 2,
         [](Model& m) { m.SEGMENT_SURFACE_LAYER(10) = 6; }, "SEGMENT_SURFACE_LAYER(10)", nullptr,
         "restart record 9"},
        {"a negative step count", 2, [](Model& m) { m.NIT = -1; }, "NIT", nullptr,
         "restart record 1"},
        {"a negative count of rejected steps", 2, [](Model& m) { m.NV = -3; }, "NV", nullptr,
         "restart record 1"},
        {"a limiting cell at segment 99", 2, [](Model& m) { m.ILIM = 99; }, "ILIM", nullptr,
         "restart record 1"},
        {"a limiting cell below the grid", 2, [](Model& m) { m.KLIM = 6; }, "KLIM", nullptr,
         "restart record 1"},
        {"no cell of the smallest step yet", 2,
         [](Model& m) {
             // Both at 0 means that no such cell has been recorded, and this is accepted, unlike a
             // KLOC of 0 in record 13.
             m.KMIN = 0;
             m.IMIN = 0;
         },
         nullptr},
        {"the smallest step's cell past the grid", 2, [](Model& m) { m.IMIN = 11; }, "IMIN",
         nullptr, "restart record 1"},
        {"a negative profile count", 2, [](Model& m) { m.PROFILES_WRITTEN(2) = -1; },
         "PROFILES_WRITTEN(2)", nullptr, "restart record 1"},
        {"a negative year", 2, [](Model& m) { m.YEAR = -1; }, "YEAR", nullptr,
         "restart record 3"},
        {"the outflow-file index on the last date", 2, none, nullptr,
         [](RestartContinuation& c) { c.OUTFLOW_FILE_DATE_INDEX = 2; }},
        {"an outflow-file index of -7", 2, none, "OUTFLOW_FILE_DATE_INDEX",
         [](RestartContinuation& c) { c.OUTFLOW_FILE_DATE_INDEX = -7; }, "restart record 13"},
        {"an outflow-file index of 0", 2, none, "OUTFLOW_FILE_DATE_INDEX",
         [](RestartContinuation& c) { c.OUTFLOW_FILE_DATE_INDEX = 0; }, "restart record 13"},
        {"an outflow-file index of 999999", 2, none, "OUTFLOW_FILE_DATE_INDEX",
         [](RestartContinuation& c) { c.OUTFLOW_FILE_DATE_INDEX = 999999; },
         "restart record 13"},
        {"an outflow-file index of 2 in a one-date list", 1, none, "OUTFLOW_FILE_DATE_INDEX",
         [](RestartContinuation& c) { c.OUTFLOW_FILE_DATE_INDEX = 2; }, "restart record 13"},
        {"a negative count of active cells", 2, none, "MIN_ACTIVE_CELLS",
         [](RestartContinuation& c) { c.MIN_ACTIVE_CELLS = -1; }, "restart record 13"},
        {"the limiting cell of the last step at layer 0", 2, none, "KLOC",
         [](RestartContinuation& c) { c.KLOC = 0; }, "restart record 13"},
        {"the limiting cell of the last step at segment 99", 2, none, "ILOC",
         [](RestartContinuation& c) { c.ILOC = 99; }, "restart record 13"},
        {"a negative count of the limiting cell", 2, none, "MAX_LIMIT_COUNT",
         [](RestartContinuation& c) { c.MAX_LIMIT_COUNT = -1; }, "restart record 13"},
        {"a negative count of the grid's active cells", 2, none, "ACTIVE_CELL_COUNT",
         [](RestartContinuation& c) { c.ACTIVE_CELL_COUNT = -2; }, "restart record 13"},
        {"a second part without its checks in a record 13 of an earlier version", 2, none,
         nullptr, [](RestartContinuation& c) {
             // The flag says whether the record held its second part. Without it the KLOC of 0,
             // refused in a case above, is not looked at.
             c.step_state_present = false;
             c.KLOC = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Grid g;
        auto m = model(g, c.entries);
        m->RESTART_IN_ON = true;
        m->RESTART_IN_FILE = "rso.opt";
        // From here to the loops the model gets values that pass each check, so a refusal can come
        // only from the change made by the case.
        m->TIMESTEP_WINDOW_INDEX = m->TIME_SERIES_DATE_INDEX = m->RESTART_DATE_INDEX = 1;
        m->TIMESTEP_WINDOW_COUNT = m->TIME_SERIES_DATE_COUNT = m->RESTART_DATE_COUNT = c.entries;
        // The limit for OUTFLOW_FILE_DATE_INDEX is kept in the model, while the index itself comes
        // with record 13.
        m->OUTFLOW_FILE_DATE_COUNT = c.entries;
        // Layer 1 and segment 1 are accepted for the limiting cell, although KT must not be 1.
        m->KLIM = m->ILIM = 1;
        m->YEAR = 2001;
        for (int jw = 1; jw <= g.W; ++jw) {
            m->SNAPSHOT_DATE_INDEX(jw) = m->VECTOR_PLOT_DATE_INDEX(jw) = m->PROFILE_DATE_INDEX(jw) = 1;
            m->CONTOUR_PLOT_DATE_INDEX(jw) = m->SPREADSHEET_DATE_INDEX(jw) = 1;
            m->SCREEN_DATE_INDEX(jw) = m->FLUX_OUTPUT_DATE_INDEX(jw) = 1;
            for (auto* count : {&m->SNAPSHOT_DATE_COUNT, &m->VECTOR_PLOT_DATE_COUNT,
                                &m->PROFILE_DATE_COUNT, &m->CONTOUR_PLOT_DATE_COUNT,
                                &m->SPREADSHEET_DATE_COUNT, &m->SCREEN_DATE_COUNT,
                                &m->FLUX_OUTPUT_DATE_COUNT})
                (*count)(jw) = c.entries;
            m->KT(jw) = 2;
        }
        // A segment surface layer of 0 is accepted.
        for (int i = 1; i <= g.S; ++i) m->SEGMENT_SURFACE_LAYER(i) = 0;
        // Has to follow the settings above, which would otherwise overwrite the change, such as
        // the date count of 1 in the profile case.
        c.set(*m);
        RestartContinuation rc;
        // Both parts are marked as present so that the fields of the second are checked too; those
        // not set here keep defaults that pass.
        rc.present = rc.step_state_present = true;
        rc.OUTFLOW_FILE_DATE_INDEX = 1;
        if (c.set_c) c.set_c(rc);
        if (!c.refused_field) {
            EXPECT_NO_THROW(check_restored_indices(*m, &rc));
            continue;
        }
        try {
            check_restored_indices(*m, &rc);
            ADD_FAILURE() << "accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(e.file(), "rso.opt");
            // The field is named with its subscript, counted from 1, so that the user can find the
            // water body or segment at fault.
            EXPECT_EQ(e.field(), c.refused_field);
            EXPECT_EQ(e.card(), c.refused_record);
        }
    }
    // A new run restores nothing and checks nothing.
    auto m = model();
    m->RESTART_IN_ON = false;
    // A restarted run of this grid would refuse this layer, so the call passes only because the
    // switch is off.
    m->KT(1) = 0;
    EXPECT_NO_THROW(check_restored_indices(*m));
}

}  // namespace
}  // namespace kx
