// Errors that stop a run while files are read or written: IoError for a failure of a file
// operation or a field that does not convert, InputError for a value that a validation check
// refuses. `main` prints what() on one line and ends with exit status 2.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kx {

enum class IoErrorKind {
    MissingFile,   // a file opened as existing is not there
    Conversion,    // a field does not hold a value of its kind
    EndOfFile,     // a read needs a record beyond the end of the file
    OpenFailure,   // a file cannot be opened or created
    WriteFailure,  // a record or byte block cannot be written
};

// The words that open the message of each kind ("conversion error").
std::string_view io_error_kind_text(IoErrorKind kind);

// An input or output failure on a numbered file unit. A record number of 0 and a first column of 0
// mean "not known" and are left out of the message. what() reads, for example:
//   conversion error: unit 10, file "kx_con.npt", record 16, columns 17-24 ("1x"): not an integer
class IoError : public std::runtime_error {
  public:
    IoError(IoErrorKind kind, int unit, std::string file, long record = 0, int first_column = 0,
            int last_column = 0, std::string field = {}, std::string reason = {});

    IoErrorKind kind() const { return kind_; }
    int unit() const { return unit_; }
    const std::string& file() const { return file_; }
    long record() const { return record_; }
    int first_column() const { return first_column_; }
    int last_column() const { return last_column_; }
    const std::string& field() const { return field_; }    // the text of the field as read
    const std::string& reason() const { return reason_; }  // what is wrong, may be empty

  private:
    IoErrorKind kind_;
    int unit_;
    std::string file_;
    long record_;
    int first_column_;
    int last_column_;
    std::string field_;
    std::string reason_;
};

// A value read correctly that a validation check of the input refuses. what() reads, for example:
//   invalid input: file "kx_con.npt", card "GRID", record 16, field "LAYER_COUNT" = "2": below 3
class InputError : public std::runtime_error {
  public:
    InputError(std::string file, std::string card, long record, std::string field,
               std::string value, std::string reason);

    const std::string& file() const { return file_; }
    const std::string& card() const { return card_; }  // the card or the part of the file
    long record() const { return record_; }            // 0 when not known
    const std::string& field() const { return field_; }
    const std::string& value() const { return value_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string file_;
    std::string card_;
    long record_;
    std::string field_;
    std::string value_;
    std::string reason_;
};

}  // namespace kx
