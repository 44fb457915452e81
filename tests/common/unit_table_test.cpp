// File units: opening kinds, record reading with CR and unterminated last lines, record
// numbering, rewind, backspace, truncation before a rewrite, append, delete on close.
#include "common/unit_table.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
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

// Two units on one file where one of them writes it: refused before the second file is created
// or cut, naming both units and both files, whatever the spelling of the name reaching the file.
TEST(UnitTable, a_file_that_one_unit_writes_is_never_opened_on_another) {
    struct Case {
        const char* what;
        FileStatus first, second;
        const char* second_name;  // the name of the second open; the first opens "out.opt"
        bool refused;
    };
    const Case cases[] = {
        {"two outputs, one name", FileStatus::Unknown, FileStatus::Unknown, "out.opt", true},
        {"an output and an append", FileStatus::Unknown, FileStatus::Append, "out.opt", true},
        {"a path through . and ..", FileStatus::Unknown, FileStatus::Unknown, "sub/../././out.opt", true},
        {"a hard link", FileStatus::Unknown, FileStatus::Unknown, "link.opt", true},
        {"a symbolic link", FileStatus::Unknown, FileStatus::Unknown, "symlink.opt", true},
        {"an output on an input", FileStatus::Old, FileStatus::Unknown, "out.opt", true},
        {"an input on an output", FileStatus::Unknown, FileStatus::Old, "out.opt", true},
        {"two inputs", FileStatus::Old, FileStatus::Old, "./out.opt", false},
        {"another file", FileStatus::Unknown, FileStatus::Unknown, "other.opt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir(ScratchDir::ChangeInto);
        std::filesystem::create_directory("sub");
        dir.write("out.opt", "earlier record\n");
        std::filesystem::create_hard_link("out.opt", "link.opt");
        std::filesystem::create_symlink("out.opt", "symlink.opt");
        UnitTable t;
        t.open(44, "out.opt", c.first);
        if (c.first != FileStatus::Old) t.write_record(44, "first unit");
        t.flush_all();
        const std::string before = dir.read("out.opt");
        try {
            t.open(45, c.second_name, c.second);
            EXPECT_FALSE(c.refused) << "opened";
        } catch (const IoError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_EQ(e.kind(), IoErrorKind::OpenFailure);
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(std::string("open failure: unit 45, file \"") + c.second_name + "\": the file is "
                                 "already open on unit 44 (file \"out.opt\"), which " +
                                     (c.first == FileStatus::Old ? "reads" : "writes") + " it",
                                 0),
                      0u)
                << what;
            EXPECT_FALSE(t.is_open(45));
            EXPECT_EQ(dir.read("out.opt"), before);  // nothing cut or written
        }
    }
}

// The shared-file message says where both names were read, and a closed unit holds nothing.
TEST(UnitTable, a_refused_share_names_where_the_names_were_read_and_a_closed_unit_frees_its_file) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable t;
    t.note_file_origin("met.npt", "named in \"kx_con.npt\", card \"meteorology file names\", record 7",
                       "MET_FILE(1)");
    t.note_file_origin("snp.opt", "named in \"kx_con.npt\", card \"snapshot file names\", record 9",
                       "SNAPSHOT_FILE(1)");
    EXPECT_EQ(t.file_origin("snp.opt", "SNAPSHOT_FILE(1)"),
              "named in \"kx_con.npt\", card \"snapshot file names\", record 9");
    EXPECT_EQ(t.file_origin("snp.opt", "PROFILE_FILE(1)"), "");
    dir.write("met.npt", "day 1\n");
    t.open(56, "met.npt", FileStatus::Old);
    try {
        t.check_open(44, "met.npt", true);
        ADD_FAILURE() << "an output on an open input";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "open failure: unit 44, file \"met.npt\": the file is already open on unit 56 (file "
                  "\"met.npt\", named in \"kx_con.npt\", card \"meteorology file names\", record 7), which reads "
                  "it: a file that one unit writes is never opened on another");
    }
    t.check_open(56, "met.npt", true);  // the unit's own file: it is closed first by open
    t.close(56);
    // A closed input still holds its file against every output, under any name of it, on any
    // unit (its own among them): the file is left as it was.
    for (const int unit : {44, 56}) {
        try {
            t.open(unit, "./met.npt", FileStatus::Unknown);
            ADD_FAILURE() << "an output on a file the run has read";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "open failure: unit " + std::to_string(unit) +
                          ", file \"./met.npt\": the file was read as the input of unit 56 (file \"met.npt\", "
                          "named in \"kx_con.npt\", card \"meteorology file names\", record 7): an output never "
                          "overwrites a file that the run reads");
        }
        EXPECT_EQ(dir.read("met.npt"), "day 1\n");
    }
    t.open(57, "met.npt", FileStatus::Old);  // another input may read it again
    t.close(57);
    // A closed output frees its file for the next output.
    t.open(44, "snp.opt", FileStatus::Unknown);
    t.close(44);
    t.open(45, "snp.opt", FileStatus::Unknown);
    EXPECT_TRUE(UnitTable::same_file("met.npt", "./met.npt"));
    EXPECT_TRUE(UnitTable::same_file("new.opt", "sub/../new.opt"));  // neither exists: by path
    EXPECT_FALSE(UnitTable::same_file("met.npt", "new.opt"));
}

// An input that is not a regular file is refused at once: a FIFO with no writer (which would
// block the open for ever), a device that never ends.
TEST(UnitTable, an_input_that_is_not_a_regular_file_is_refused_without_waiting) {
    ScratchDir dir(ScratchDir::ChangeInto);
    ASSERT_EQ(::mkfifo("met.npt", 0600), 0) << std::strerror(errno);
    struct Case {
        const char* name;
        const char* kind;
    };
    for (const Case& c : {Case{"met.npt", "a FIFO"}, Case{"/dev/zero", "a device"}}) {
        SCOPED_TRACE(c.name);
        UnitTable t;
        const auto t0 = std::chrono::steady_clock::now();
        try {
            t.open(56, c.name, FileStatus::Old);
            ADD_FAILURE() << "opened";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("open failure: unit 56, file \"") + c.name +
                                                 "\": an input must be a regular file, and this is " + c.kind);
        }
        EXPECT_FALSE(t.is_open(56));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
    }
}

// An open output whose file is no longer at its name has lost what was written to it: removed,
// or removed and made again by someone else. An input removed, and an output in place, are not.
TEST(UnitTable, outputs_no_longer_at_their_names_are_found) {
    ScratchDir dir(ScratchDir::ChangeInto);
    dir.write("met.npt", "day 1\n");
    UnitTable t;
    t.open(56, "met.npt", FileStatus::Old);
    t.open(44, "snp.opt", FileStatus::Unknown);
    t.open(45, "prf.opt", FileStatus::Unknown);
    t.open(46, "spr.opt", FileStatus::Unknown);
    for (int u : {44, 45, 46}) t.write_record(u, "a record");
    t.flush_all();
    t.check_outputs_in_place();
    std::filesystem::remove("met.npt");
    t.check_outputs_in_place();

    std::filesystem::remove("prf.opt");
    try {
        t.check_outputs_in_place();
        ADD_FAILURE() << "a removed output was not found";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::WriteFailure);
        EXPECT_EQ(std::string(e.what()),
                  "write failure: unit 45, file \"prf.opt\": the file was removed during the run (or replaced by "
                  "another): what was written to it is lost");
    }
    std::filesystem::remove("spr.opt");
    dir.write("spr.opt", "someone else's file\n");
    try {
        t.check_outputs_in_place();
        ADD_FAILURE() << "a replaced output was not found";
    } catch (const IoError& e) {
        EXPECT_EQ(e.unit(), 45);
        EXPECT_NE(std::string(e.what()).find("; also unit 46 (file \"spr.opt\")"), std::string::npos) << e.what();
    }
    t.close(45);
    t.close(46);
    t.check_outputs_in_place();  // closed units are not looked at
}

}  // namespace
}  // namespace kx
