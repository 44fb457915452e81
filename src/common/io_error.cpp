// Messages of the input and output errors.
#include "common/io_error.hpp"

#include <utility>

namespace kx {

std::string_view io_error_kind_text(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::MissingFile:
            return "missing file";
        case IoErrorKind::Conversion:
            return "conversion error";
        case IoErrorKind::EndOfFile:
            return "end of file";
        case IoErrorKind::OpenFailure:
            return "open failure";
        case IoErrorKind::WriteFailure:
            return "write failure";
    }
    // Reached only for a value that is none of the enumerators, since every case returns. It keeps
    // the function from ending without a result.
    return "input-output error";
}

namespace {

// Builds the whole text from left to right and leaves out the parts that are not known, so the
// same function serves a missing file, which has no record, and a bad field, which has a record
// and columns.
std::string io_message(IoErrorKind kind, int unit, const std::string& file, long record,
                       int first_column, int last_column, const std::string& field,
                       const std::string& reason) {
    std::string s(io_error_kind_text(kind));
    s += ": unit " + std::to_string(unit) + ", file \"" + file + "\"";
    if (record > 0) s += ", record " + std::to_string(record);
    // The field text is quoted only together with its columns, so a field passed with a first
    // column of 0 does not show in the message.
    if (first_column > 0) {
        // Columns 17 and 24 give "columns 17-24". A one-column field, or a last column left at its
        // default of 0, gives the singular form with the first column alone.
        if (last_column > first_column)
            s += ", columns " + std::to_string(first_column) + "-" + std::to_string(last_column);
        else
            s += ", column " + std::to_string(first_column);
        s += " (\"" + field + "\")";
    }
    if (!reason.empty()) s += ": " + reason;
    return s;
}

std::string input_message(const std::string& file, const std::string& card, long record,
                          const std::string& field, const std::string& value,
                          const std::string& reason) {
    std::string s = "invalid input: file \"" + file + "\"";
    if (!card.empty()) s += ", card \"" + card + "\"";
    if (record > 0) s += ", record " + std::to_string(record);
    // Without a field name the value is still printed, even when it is empty.
    if (!field.empty())
        s += ", field \"" + field + "\" = \"" + value + "\"";
    else
        s += ", value \"" + value + "\"";
    if (!reason.empty()) s += ": " + reason;
    return s;
}

}  // namespace

// The base class is initialised before the members, so the message is composed while `file`,
// `field` and `reason` still hold their text. Only afterwards are they moved into the members.
IoError::IoError(IoErrorKind kind, int unit, std::string file, long record, int first_column,
                 int last_column, std::string field, std::string reason)
    : std::runtime_error(
          io_message(kind, unit, file, record, first_column, last_column, field, reason)),
      kind_(kind),
      unit_(unit),
      file_(std::move(file)),
      record_(record),
      first_column_(first_column),
      last_column_(last_column),
      field_(std::move(field)),
      reason_(std::move(reason)) {}

InputError::InputError(std::string file, std::string card, long record, std::string field,
                       std::string value, std::string reason)
    : std::runtime_error(input_message(file, card, record, field, value, reason)),
      file_(std::move(file)),
      card_(std::move(card)),
      record_(record),
      field_(std::move(field)),
      value_(std::move(value)),
      reason_(std::move(reason)) {}

}  // namespace kx
