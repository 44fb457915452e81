// Numbered file units: the sequential text files of fixed-column records (and the one
// unformatted kind) that every reader and writer of the run reaches by unit number.
//
// A text file is a sequence of records, one per line. A final CR of a line is not part of the
// record, and a last line without a newline is a record like the others. Each unit counts its
// records (the number of the record last read or written; 0 before the first), so that messages
// can name the record. A unit supports the positioning that a restarted run needs: rewind,
// backspace one record, and truncation at the current position; a write that follows a read,
// a rewind or a backspace replaces the record it lands on and ends the file there.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx {

enum class FileStatus {
    Old,      // the file must exist; positioned at its start
    Unknown,  // created, or overwritten from its start
    Append,   // created when missing, else positioned at its end
};

enum class FileForm {
    Formatted,    // text records
    Unformatted,  // raw bytes written as given
};

enum class CloseMode { Keep, Delete };

class UnitTable {
  public:
    UnitTable();
    ~UnitTable();  // closes every unit, keeping its file
    UnitTable(const UnitTable&) = delete;
    UnitTable& operator=(const UnitTable&) = delete;

    // Opens `name` on `unit` (closing whatever the unit had open first, with its file kept).
    // An Old file is an input, opened for reading only; the others are outputs. Throws IoError:
    // MissingFile when an Old file is not there, OpenFailure otherwise, among them an input that
    // is not a regular file (a FIFO or a device, refused without waiting for a writer) and a file
    // that another open unit holds where one of the two is an output (check_open).
    void open(int unit, std::string_view name, FileStatus status,
              FileForm form = FileForm::Formatted);
    // Refuses what open would refuse for sharing: throws IoError OpenFailure, naming both units
    // and both files, when `name` is a file that an open unit other than `unit` holds and either
    // of the two is an output (`output`: `name` is to be opened as one). Two inputs may share.
    void check_open(int unit, std::string_view name, bool output) const;
    // Refuses an output on a file that the run has read as an input, open or closed since (the
    // control file, a bathymetry file, "graph.npt", the restart file continued from): opening
    // it would cut the deck. Throws IoError OpenFailure naming both units and both files;
    // `origin` (where the output's name was read) and `field` (the item it was read into, whose
    // noted origin is not the input's) may be empty.
    void check_not_read(int unit, std::string_view name, std::string_view origin = {},
                        std::string_view field = {}) const;
    // Whether two names reach one file: the same device and inode where both exist, else the
    // same absolute path after "." and ".." are resolved.
    static bool same_file(std::string_view a, std::string_view b);
    // Throws IoError WriteFailure naming the first open output whose file is no longer at its
    // name (removed, or replaced by another file) and the others after it: what was written to it
    // is lost.
    void check_outputs_in_place() const;
    // Closes the unit; Delete removes its file. Closing a unit that is not open does nothing.
    void close(int unit, CloseMode mode = CloseMode::Keep);
    void close_all();  // every unit, files kept

    bool is_open(int unit) const;
    const std::string& file_name(int unit) const;  // empty when the unit is not open
    long record_number(int unit) const;  // the record last read or written, 0 at the start

    // Reads the next record into `record` (valid until the next operation on the unit) and
    // returns true; returns false at the end of the file, leaving the position there.
    bool next_record(int unit, std::string_view& record);
    // Reads the next record; throws IoError EndOfFile at the end of the file.
    std::string_view read_record(int unit);

    void rewind(int unit);     // back to the first record
    void backspace(int unit);  // back over the record last read or written (none at the start)
    void truncate(int unit);   // ends the file at the current position

    // Writes one text record (the newline is added).
    void write_record(int unit, std::string_view text);
    // Writes raw bytes (the unformatted kind). Throws IoError WriteFailure.
    void write_bytes(int unit, const void* data, std::size_t size);

    void flush(int unit);
    void flush_all();

    // Where the name of a file was read ("named in ..., card ..., record ..."): a later open of
    // that file as Old that finds it missing says so in its message (the first origin of a name).
    // `field` is the state item that holds the name ("SNAPSHOT_FILE(1)").
    void note_file_origin(std::string name, std::string origin, std::string field = {});
    // The origin noted for `name` read into `field` (any field when `field` is empty); empty
    // when none was noted.
    std::string file_origin(std::string_view name, std::string_view field = {}) const;

  private:
    struct Unit;
    Unit& get(int unit) const;  // throws std::logic_error when the unit is not open
    Unit* find(int unit) const;

    std::vector<std::unique_ptr<Unit>> units_;  // indexed by unit number
    struct Origin {
        std::string name;    // the file name
        std::string field;   // the item it was read into
        std::string origin;  // where it was read
    };
    std::vector<Origin> origins_;
    struct ReadInput;
    std::vector<ReadInput> read_inputs_;  // every file opened as an input, each file once
};

}  // namespace kx
