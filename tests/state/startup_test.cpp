// Start-up: the title and the four dimension records of the control file, the derived counts,
// the allocation of the state, the component hook and the first file units; and the errors that
// stop a run before anything else is open, in-process and through the kx binary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "common/io_error.hpp"
#include "common/platform.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::run_kx_in;
using test::ScratchDir;

// Data fields of a dimension record: column 1-8 is free text, then one 8-column field each.
std::string fields(const std::vector<std::string>& f) {
    std::string r = "DIMS    ";
    // Padding before cutting makes each value exactly eight columns wide, whether it is empty,
    // short or too long. Value n therefore fills columns 8n + 1 to 8n + 8, so the second one is at
    // 17-24, the columns that the conversion message quotes.
    for (const std::string& s : f) r += (s + std::string(8, ' ')).substr(0, 8);
    return r;
}

// The start of a control file: 3 free records, 10 title lines and the four dimension records,
// each after two header records.
struct Deck {
    // May hold fewer than ten lines: text() fills the rest with numbered default lines, and
    // entries after the tenth are not written.
    std::vector<std::string> title;
    // The four defaults together form a deck that start-up accepts, so a test replaces only the
    // record it is about. Here they stand for one water body, one branch, five segments and four
    // layers.
    std::string rec1 = fields({"       1", "       1", "       5", "       4"});
    std::string rec2 = fields({"0", "0", "0", "0", "0", "0", "0", "0"});
    std::string rec3 = fields({"       0", "       0", "       0", "       0", "       0"});
    std::string rec4 = fields({"      10"});

    // The expected record numbers in the tests follow from this layout: 3 free records and 10
    // titles make 13, then each dimension record is the third of its block, which puts them at
    // records 16, 19, 22 and 25. Adding or removing a line here moves all later numbers.
    std::string text() const {
        std::string t = "kx control file\nTITLE C\n--------\n";
        for (int k = 0; k < 10; ++k)
            t += k < static_cast<int>(title.size()) ? title[k] + "\n" : "TITLE C line " + std::to_string(k + 1) + "\n";
        t += "GRID\n  NWB     NBR     IMX     KMX\n" + rec1 + "\n";
        t += "IN/OUTFLOW\n  NTR     NST\n" + rec2 + "\n";
        t += "CONSTITUENTS\n  NGC\n" + rec3 + "\n";
        t += "MISCELL\n  NDAY\n" + rec4 + "\n";
        return t;
    }
};

// The unit table and the reader live only for this call. A test that looks at the open units
// afterwards has to create its own and call start_up directly.
void run_start_up(Model& m, const ComponentAllocation& hook = {}) {
    UnitTable units;
    RecordReader reader(units);
    start_up(m, units, reader, hook);
}

TEST(StartUp, reads_title_and_dimensions_sizes_the_state_and_numbers_the_first_units) {
    ScratchDir dir(ScratchDir::ChangeInto);
    Deck deck;
    // The first eight columns of a title line are dropped. The second line is 83 characters long,
    // 8 + 72 + 3, so it has something to lose at both ends.
    deck.title = {"TITLE C Lake", "ABCDEFGH" + std::string(72, 'x') + "cut", "short"};
    deck.rec1 = fields({"2", "   3    ", "      12", "       6"});  // a count anywhere in its field
    deck.rec2 = fields({"1", "2", "", "1", "1", "0", "1", "1"});  // an all-blank field reads 0
    deck.rec3 = fields({"2", "1", "3", "3", "1"});
    deck.rec4 = fields({"       4"});
    dir.write("kx_con.npt", deck.text());

    // Has to be in place before start_up runs, since the start CPU time checked below is the 12.5
    // given to this clock.
    ScopedClock clock(fixed_clock(LocalDateTime{}, 12.5));
    auto m = std::make_unique<Model>();
    int hook_calls = 0;
    UnitTable units;
    RecordReader reader(units);
    start_up(*m, units, reader, [&](Model& mm) {
        ++hook_calls;
        // The components see the whole state, before the units are numbered.
        EXPECT_EQ(mm.INITIAL_CONC.extent(1), mm.CONSTITUENT_COUNT);
        EXPECT_EQ(mm.NEXT_FILE_UNIT, 0);
    });
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(m->START_CPU_TIME, 12.5);

    ASSERT_EQ(m->TITLE.extent(1), 11);
    EXPECT_EQ(m->TITLE(1).trimmed(), "Lake");
    EXPECT_EQ(m->TITLE(2).str(), std::string(72, 'x'));  // columns 9-80; the rest is not read
    EXPECT_EQ(m->TITLE(3).str(), std::string(72, ' '));  // shorter than column 9: all blank
    EXPECT_EQ(m->TITLE(4).trimmed(), "line 4");
    EXPECT_TRUE(m->TITLE(11).blank());

    EXPECT_EQ(m->WB_COUNT, 2);
    EXPECT_EQ(m->BRANCH_COUNT, 3);
    EXPECT_EQ(m->SEGMENT_COUNT, 12);
    EXPECT_EQ(m->LAYER_COUNT, 6);
    EXPECT_EQ(m->INTERNAL_WEIR_COUNT, 0);
    EXPECT_EQ(m->PUMP_COUNT, 1);
    EXPECT_EQ(m->BOD_GROUP_COUNT, 1);
    EXPECT_EQ(m->MAX_DATE_ENTRIES, 4);

    EXPECT_EQ(m->CONSTITUENT_COUNT, 22);          // 2 + 1 + 3 + 1 + 15
    EXPECT_EQ(m->INFLOW_ITEM_COUNT, 1 + 1 + 0 + 1 + 1);
    EXPECT_EQ(m->OUTFLOW_ITEM_COUNT, 1 + 1 + 0 + 1 + 1);
    EXPECT_EQ(m->EPIPHYTON_SLOT_COUNT, 3);

    EXPECT_EQ(m->KT.extent(1), 2);
    EXPECT_EQ(m->STRUCT_ELEVATION.extent(1), 2);
    EXPECT_EQ(m->STRUCT_ELEVATION.extent(2), 3);
    EXPECT_EQ(m->SNAPSHOT_DATES.extent(1), 5);  // MAX_DATE_ENTRIES + 1
    // One entry per grid cell: 6 layers x 12 segments.
    EXPECT_EQ(m->TIME_SERIES_SEGMENT.extent(1), 72);

    // Three input units per water body from 40 on: the second body starts at 43, the graph file
    // follows the six units at 46, and 47 is the next one free.
    EXPECT_EQ(m->BATHYMETRY_UNIT(2), 43);
    EXPECT_EQ(m->GRAPH_FILE_UNIT, 46);
    EXPECT_EQ(m->NEXT_FILE_UNIT, 47);

    // The control file stays open after the last dimension record for the cards that follow.
    EXPECT_TRUE(units.is_open(CONTROL_FILE_UNIT));
    EXPECT_EQ(units.record_number(CONTROL_FILE_UNIT), 25);
}

TEST(StartUp, all_item_and_group_counts_zero_give_fifteen_constituents_and_one_epiphyton_slot) {
    ScratchDir dir(ScratchDir::ChangeInto);
    dir.write("kx_con.npt", Deck{}.text());
    auto m = std::make_unique<Model>();
    run_start_up(*m);
    EXPECT_EQ(m->CONSTITUENT_COUNT, 15);
    EXPECT_EQ(m->PO4_INDEX, 2);
    EXPECT_EQ(m->INFLOW_ITEM_COUNT, 0);
    EXPECT_EQ(m->OUTFLOW_ITEM_COUNT, 0);
    EXPECT_EQ(m->EPIPHYTON_SLOT_COUNT, 1);
    EXPECT_EQ(m->INITIAL_EPIPHYTON.extent(2), 1);
    EXPECT_EQ(m->VERT_PROFILE_EPI.size(), 0u);  // sized by the group count itself
}

// What start-up refuses: each case names the error kind and the record it points at.
struct BadDeck {
    const char* name;
    Deck deck;
    std::string cut_after;  // the file ends after the first record that starts with this
    // Looked for as a substring, both in the exception text and in what the binary prints, so it
    // leaves out the program prefix and any tail that the case does not depend on.
    const char* message_part;
};

std::string cut(const std::string& text, const std::string& after) {
    if (after.empty()) return text;
    // The search takes the first occurrence anywhere in the text, and the cut keeps that line with
    // its newline. The marker must occur in the deck: otherwise both searches return npos, npos +
    // 1 wraps to 0 and the file comes out empty.
    const std::size_t at = text.find(after);
    return text.substr(0, text.find('\n', at) + 1);
}

std::vector<BadDeck> bad_decks() {
    std::vector<BadDeck> v;
    {
        Deck d;
        d.rec1 = fields({"1", "1x", "5", "4"});
        v.push_back({"letters", d, "", "conversion error: unit 10, file \"kx_con.npt\", record 16, columns 17-24"});
    }
    {
        Deck d;
        // The value converts without trouble and is refused by the range check instead, so the
        // message names the card and the field rather than columns.
        d.rec2 = fields({"0", "0", "0", "-2", "0", "0", "0", "0"});
        v.push_back({"negative", d, "",
                     "file \"kx_con.npt\", card \"dimension record 2\", record 19, field \"WITHDRAWAL_COUNT\" = \"-2\""});
    }
    {
        Deck d;
        d.rec4 = fields({"-3"});
        v.push_back({"negative date capacity", d, "",
                     "file \"kx_con.npt\", card \"dimension record 4\", record 25, field \"MAX_DATE_ENTRIES\" = \"-3\""});
    }
    {
        Deck d;
        // The message quotes "0" and not blanks, because the check sees the converted number.
        d.rec1 = fields({"        ", "1", "5", "4"});  // a blank count reads 0
        v.push_back({"no water body", d, "",
                     "file \"kx_con.npt\", card \"dimension record 1\", record 16, field \"WB_COUNT\" = \"0\""});
    }
    {
        Deck d;
        d.rec1 = fields({"1", "0", "5", "4"});
        v.push_back({"no branch", d, "",
                     "file \"kx_con.npt\", card \"dimension record 1\", record 16, field \"BRANCH_COUNT\" = \"0\""});
    }
    {
        Deck d;
        d.rec1 = fields({"1", "1", "5", "2"});
        v.push_back({"two layers", d, "", "field \"LAYER_COUNT\" = \"2\""});
    }
    {
        Deck d;
        // The deck itself is valid; only the cut spoils it. "IN/OUTFLOW" is record 17, so the read
        // of the second header record, 18, meets the end of the file.
        v.push_back({"ends inside", d, "IN/OUTFLOW", "end of file: unit 10, file \"kx_con.npt\", record 18"});
    }
    return v;
}

TEST(StartUp, refuses_bad_dimension_records_with_a_message_naming_file_record_and_field) {
    for (const BadDeck& b : bad_decks()) {
        SCOPED_TRACE(b.name);
        ScratchDir dir(ScratchDir::ChangeInto);
        dir.write("kx_con.npt", cut(b.deck.text(), b.cut_after));
        auto m = std::make_unique<Model>();
        // Catching the common base lets one loop cover conversion, range and end-of-file errors;
        // the message text tells them apart. Without the failure after the call, a deck that was
        // accepted would pass unnoticed.
        try {
            run_start_up(*m);
            ADD_FAILURE() << "start-up accepted the deck";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(b.message_part), std::string::npos) << e.what();
        }
    }
}

TEST(StartUp, error_kinds_of_the_control_file) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto m = std::make_unique<Model>();
    try {
        // Nothing has been written to the directory yet, so opening the control file on unit 10 is
        // what fails.
        run_start_up(*m);
        ADD_FAILURE() << "no control file";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::MissingFile);
        EXPECT_EQ(e.unit(), 10);
    }
    Deck d;
    d.rec3 = fields({"0", "0", "0", "0", "-1"});
    dir.write("kx_con.npt", d.text());
    try {
        run_start_up(*m);
        ADD_FAILURE() << "negative BOD group count";
    } catch (const InputError& e) {
        EXPECT_EQ(e.field(), "BOD_GROUP_COUNT");
        EXPECT_EQ(e.record(), 22);
        EXPECT_EQ(e.file(), "kx_con.npt");
    }
}

struct RunResult {
    int status;
    std::string err;
};

RunResult run_kx(const ScratchDir& dir) {
    // The order matters: a braced list is evaluated from left to right, so the binary has finished
    // before its stderr.txt is read. Swapping the members of RunResult would read the file first.
    return {run_kx_in(dir.path()), dir.read("stderr.txt")};
}

TEST(StartUpBinary, bad_dimension_records_print_one_line_and_exit_2) {
    for (const BadDeck& b : bad_decks()) {
        SCOPED_TRACE(b.name);
        ScratchDir dir(ScratchDir::ChangeInto);
        dir.write("kx_con.npt", cut(b.deck.text(), b.cut_after));
        const RunResult r = run_kx(dir);
        EXPECT_EQ(r.status, 2);
        ASSERT_FALSE(r.err.empty());
        // The first newline being the last character means exactly one line. The check for empty
        // text has to come first: with size 0, size() - 1 wraps to npos, which is also what find
        // returns, and the comparison would hold.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(r.err.rfind("kx: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(b.message_part), std::string::npos) << r.err;
    }
}

TEST(StartUpBinary, letters_in_a_count_name_conversion_unit_file_and_record) {
    ScratchDir dir(ScratchDir::ChangeInto);
    Deck d;
    d.rec1 = fields({"1", "1x", "5", "4"});
    dir.write("kx_con.npt", d.text());
    const RunResult r = run_kx(dir);
    EXPECT_EQ(r.status, 2);
    // Compares the whole output, including the tail that the shared table leaves out: the
    // offending text is quoted without the blanks that pad its field.
    EXPECT_EQ(r.err,
              "kx: conversion error: unit 10, file \"kx_con.npt\", record 16, columns 17-24 "
              "(\"1x\"): not an integer\n");
}

}  // namespace
}  // namespace kx
