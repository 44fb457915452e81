// File units: opening kinds, record reading with CR and unterminated last lines, record
// numbering, rewind, backspace, truncation before a rewrite, append, delete on close.
#include "common/unit_table.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::ScratchDir;

std::vector<std::string> all_records(UnitTable& t, int unit) {
    std::vector<std::string> out;
    std::string_view r;
    while (t.next_record(unit, r)) out.emplace_back(r);
    return out;
}

TEST(UnitTable, splits_records_at_newlines_dropping_a_final_cr) {
    struct Case {
        const char* content;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},        // last line without a newline
        {"a\r\nb\r\n", {"a", "b"}},  // written on another system
        {"a\r\n\r\nc\r", {"a", "", "c"}},
        {"\n\n", {"", ""}},
        {"x\ry\n", {"x\ry"}},  // only a final CR goes
    };
    ScratchDir dir;
    UnitTable t;
    for (const Case& c : cases) {
        dir.write("f.txt", c.content);
        t.open(20, dir.file("f.txt"), FileStatus::Old);
        EXPECT_EQ(all_records(t, 20), c.records) << c.content;
        EXPECT_EQ(t.record_number(20), static_cast<long>(c.records.size()));
        t.close(20);
    }
}

TEST(UnitTable, reads_records_longer_than_the_read_buffer) {
    ScratchDir dir;
    std::string big(200000, 'x');
    dir.write("big.txt", "a\n" + big + "\nb");
    UnitTable t;
    t.open(3, dir.file("big.txt"), FileStatus::Old);
    EXPECT_EQ(all_records(t, 3), (std::vector<std::string>{"a", big, "b"}));
}

TEST(UnitTable, an_old_file_must_exist) {
    ScratchDir dir;
    UnitTable t;
    try {
        t.open(10, "kx_missing.npt", FileStatus::Old);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::MissingFile);
        EXPECT_EQ(e.unit(), 10);
        EXPECT_EQ(e.file(), "kx_missing.npt");
        EXPECT_EQ(std::string(e.what()),
                  "missing file: unit 10, file \"kx_missing.npt\": the file does not exist");
    }
    EXPECT_FALSE(t.is_open(10));
}

TEST(UnitTable, end_of_file_is_a_status_or_an_error) {
    ScratchDir dir;
    dir.write("f.txt", "one\ntwo\n");
    UnitTable t;
    t.open(7, dir.file("f.txt"), FileStatus::Old);
    EXPECT_EQ(t.read_record(7), "one");
    EXPECT_EQ(t.read_record(7), "two");
    std::string_view r;
    EXPECT_FALSE(t.next_record(7, r));
    EXPECT_FALSE(t.next_record(7, r));  // stays at the end
    try {
        t.read_record(7);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
        EXPECT_EQ(e.unit(), 7);
        EXPECT_EQ(e.record(), 3);
    }
}

TEST(UnitTable, rewind_and_backspace_reposition_reads) {
    ScratchDir dir;
    dir.write("f.txt", "r1\nr2\nr3\nr4");
    UnitTable t;
    t.open(5, dir.file("f.txt"), FileStatus::Old);
    EXPECT_EQ(t.read_record(5), "r1");
    EXPECT_EQ(t.read_record(5), "r2");
    t.backspace(5);
    EXPECT_EQ(t.record_number(5), 1);
    EXPECT_EQ(t.read_record(5), "r2");
    EXPECT_EQ(t.read_record(5), "r3");
    t.backspace(5);
    t.backspace(5);  // twice in a row: back over r3 and r2
    EXPECT_EQ(t.read_record(5), "r2");
    EXPECT_EQ(t.read_record(5), "r3");
    EXPECT_EQ(t.read_record(5), "r4");
    std::string_view r;
    EXPECT_FALSE(t.next_record(5, r));
    t.backspace(5);  // at the end: back over the last record (without a newline)
    EXPECT_EQ(t.read_record(5), "r4");
    t.backspace(5);
    t.backspace(5);
    t.backspace(5);
    t.backspace(5);
    t.backspace(5);  // at the start nothing moves
    EXPECT_EQ(t.record_number(5), 0);
    EXPECT_EQ(t.read_record(5), "r1");
    t.rewind(5);
    EXPECT_EQ(t.record_number(5), 0);
    EXPECT_EQ(all_records(t, 5), (std::vector<std::string>{"r1", "r2", "r3", "r4"}));
}

// Backspacing without a remembered start searches backwards in chunks of the file; a newline that
// is the last byte of an earlier chunk still ends the record before.
TEST(UnitTable, backspace_finds_a_record_start_at_a_chunk_boundary) {
    ScratchDir dir;
    for (std::size_t length : {4094, 4095, 4096, 8191}) {
        const std::string big(length, 'x');
        dir.write("f.txt", "a\n" + big + "\nb\n");
        UnitTable t;
        t.open(5, dir.file("f.txt"), FileStatus::Old);
        EXPECT_EQ(all_records(t, 5), (std::vector<std::string>{"a", big, "b"}));
        t.backspace(5);
        t.backspace(5);  // the second one has no remembered start
        EXPECT_EQ(t.record_number(5), 1);
        EXPECT_EQ(t.read_record(5), big) << length;
        EXPECT_EQ(t.read_record(5), "b") << length;
    }
}

TEST(UnitTable, a_write_after_positioning_replaces_the_rest_of_the_file) {
    ScratchDir dir;
    dir.write("s.opt", "head\nday 100\nday 110\nday 120\nday 130\n");
    UnitTable t;
    t.open(30, dir.file("s.opt"), FileStatus::Append);
    EXPECT_EQ(t.record_number(30), 5);
    t.rewind(30);
    std::string_view r;
    while (t.next_record(30, r) && r != "day 120") {
    }
    t.backspace(30);
    t.write_record(30, "day 120 again");
    t.write_record(30, "day 125");
    t.close(30);
    EXPECT_EQ(dir.read("s.opt"), "head\nday 100\nday 110\nday 120 again\nday 125\n");
}

TEST(UnitTable, truncate_ends_the_file_at_the_current_record) {
    ScratchDir dir;
    dir.write("t.opt", "a\nb\nc\n");
    UnitTable t;
    t.open(31, dir.file("t.opt"), FileStatus::Append);
    t.rewind(31);
    t.read_record(31);
    t.truncate(31);
    std::string_view r;
    EXPECT_FALSE(t.next_record(31, r));
    t.close(31);
    EXPECT_EQ(dir.read("t.opt"), "a\n");
}

// An input file is opened for reading only: a write, or a cut, that reaches its unit by mistake
// fails and leaves the file as it was.
TEST(UnitTable, an_input_file_is_never_written) {
    ScratchDir dir;
    dir.write("met.npt", "h1\nh2\nh3\n   100.      15.\n");
    UnitTable t;
    t.open(391, dir.file("met.npt"), FileStatus::Old);
    EXPECT_EQ(t.read_record(391), "h1");
    EXPECT_THROW(t.write_record(391, "Pipe warning"), IoError);
    EXPECT_THROW(t.truncate(391), IoError);
    t.rewind(391);
    EXPECT_EQ(t.read_record(391), "h1");
    t.close(391);
    EXPECT_EQ(dir.read("met.npt"), "h1\nh2\nh3\n   100.      15.\n");
}

TEST(UnitTable, append_continues_unknown_overwrites_and_delete_removes) {
    ScratchDir dir;
    dir.write("w.opt", "old\n");
    UnitTable t;
    t.open(40, dir.file("w.opt"), FileStatus::Append);
    t.write_record(40, "new");
    t.close(40);
    EXPECT_EQ(dir.read("w.opt"), "old\nnew\n");

    t.open(40, dir.file("w.opt"), FileStatus::Unknown);
    t.write_record(40, "only");
    t.flush_all();
    EXPECT_EQ(dir.read("w.opt"), "only\n");
    t.close(40, CloseMode::Delete);
    EXPECT_FALSE(std::filesystem::exists(dir.file("w.opt")));

    t.open(41, dir.file("fresh.opt"), FileStatus::Append);  // created when missing
    t.write_record(41, "x");
    t.close(41);
    EXPECT_EQ(dir.read("fresh.opt"), "x\n");
}

TEST(UnitTable, unformatted_units_write_raw_bytes) {
    ScratchDir dir;
    UnitTable t;
    t.open(50, dir.file("flux.bin"), FileStatus::Unknown, FileForm::Unformatted);
    const double v[2] = {1.5, -2.0};
    t.write_bytes(50, v, sizeof v);
    t.close(50);
    const std::string bytes = dir.read("flux.bin");
    ASSERT_EQ(bytes.size(), sizeof v);
    double back[2];
    std::memcpy(back, bytes.data(), sizeof back);
    EXPECT_EQ(back[0], 1.5);
    EXPECT_EQ(back[1], -2.0);
}

TEST(UnitTable, reading_a_record_just_written_sees_it_after_rewind) {
    ScratchDir dir;
    UnitTable t;
    t.open(60, dir.file("rw.opt"), FileStatus::Unknown);
    t.write_record(60, "first");
    t.write_record(60, "second");
    t.backspace(60);
    EXPECT_EQ(t.read_record(60), "second");
    t.rewind(60);
    EXPECT_EQ(t.read_record(60), "first");
    t.write_record(60, "replaced");  // ends the file after the first record
    t.rewind(60);
    EXPECT_EQ(all_records(t, 60), (std::vector<std::string>{"first", "replaced"}));
}

// A full device, a removed working directory and a name noted with its origin: each failure keeps
// its reason in the message.
TEST(UnitTable, failures_of_the_environment_keep_their_reason) {
    {
        UnitTable t;
        t.open(44, "/dev/full", FileStatus::Unknown);
        t.write_record(44, "a record the device has no room for");
        try {
            t.flush(44);
            ADD_FAILURE() << "the write to a full device was not reported";
        } catch (const IoError& e) {
            EXPECT_EQ(e.kind(), IoErrorKind::WriteFailure);
            EXPECT_EQ(e.reason(), std::strerror(ENOSPC));
        }
    }
    {
        ScratchDir dir;
        UnitTable t;
        t.note_file_origin("met.npt", "named in \"kx_con.npt\", card \"meteorology file names\", record 7");
        t.note_file_origin("met.npt", "a later origin of the same name is not kept");
        try {
            t.open(56, "met.npt", FileStatus::Old);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "missing file: unit 56, file \"met.npt\": the file does not exist (named in \"kx_con.npt\", "
                      "card \"meteorology file names\", record 7)");
        }
    }
    {
        ScratchDir dir;
        UnitTable t;
        const std::string name = dir.file("no/such/directory/tsr.opt");
        try {
            t.open(48, name, FileStatus::Unknown);
            ADD_FAILURE() << "a file was created in a missing directory";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "open failure: unit 48, file \"" + name + "\": " + std::strerror(ENOENT));
        }
    }
    {
        const std::filesystem::path previous = std::filesystem::current_path();
        ScratchDir dir;
        const std::filesystem::path gone = dir.path() / "gone";
        std::filesystem::create_directory(gone);
        std::filesystem::current_path(gone);
        std::filesystem::remove(gone);
        UnitTable t;
        try {
            t.open(47, "rso2.opt", FileStatus::Unknown);
            ADD_FAILURE() << "a file was opened in a removed directory";
        } catch (const IoError& e) {
            EXPECT_EQ(e.kind(), IoErrorKind::OpenFailure);
            EXPECT_NE(e.reason().find("the working directory no longer exists"), std::string::npos) << e.what();
            // The message names the unit and the file, and no record or columns.
            EXPECT_EQ(std::string(e.what()).rfind("open failure: unit 47, file \"rso2.opt\": ", 0), 0u) << e.what();
        }
        std::filesystem::current_path(previous);
    }
}

}  // namespace
}  // namespace kx
