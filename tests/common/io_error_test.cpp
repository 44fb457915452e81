// Messages of input and output errors: one line naming what is known.
#include "common/io_error.hpp"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(IoErrorMessage, names_kind_unit_file_and_what_is_known) {
    struct Case {
        IoError error;
        const char* what;
    };
    // After the kind, the arguments are unit, file, record, first and last column, field text and
    // reason. Columns 17 and 24 give "columns 17-24", the equal pair 5 and 5 gives the singular
    // "column 5", and a record or column of 0 counts as unknown and leaves its part out.
    const Case cases[] = {
        {IoError(IoErrorKind::Conversion, 10, "kx_con.npt", 16, 17, 24, "1x", "not an integer"),
         "conversion error: unit 10, file \"kx_con.npt\", record 16, columns 17-24 (\"1x\"): not "
         "an integer"},
        {IoError(IoErrorKind::Conversion, 3, "a.npt", 2, 5, 5, "x", "not an integer"),
         "conversion error: unit 3, file \"a.npt\", record 2, column 5 (\"x\"): not an integer"},
        {IoError(IoErrorKind::EndOfFile, 21, "met.npt", 7),
         "end of file: unit 21, file \"met.npt\", record 7"},
        {IoError(IoErrorKind::OpenFailure, 40, "out/snp.opt", 0, 0, 0, {},
                 "No such file or directory"),
         "open failure: unit 40, file \"out/snp.opt\": No such file or directory"},
        {IoError(IoErrorKind::WriteFailure, 41, "tsr.opt", 12),
         "write failure: unit 41, file \"tsr.opt\", record 12"},
    };
    // Compares characters; EXPECT_EQ on two char pointers would compare addresses.
    for (const Case& c : cases) EXPECT_STREQ(c.error.what(), c.what);
}

TEST(InputErrorMessage, names_file_card_record_field_and_value) {
    const InputError e("kx_con.npt", "GRID", 16, "LAYER_COUNT", "2", "must be 3 or more");
    EXPECT_STREQ(e.what(),
                 "invalid input: file \"kx_con.npt\", card \"GRID\", record 16, field "
                 "\"LAYER_COUNT\" = \"2\": must be 3 or more");
    // With card and field empty and record 0, those parts drop out and the text stands as a plain
    // value, without a field name and equals sign before it.
    const InputError bare("bth.npt", "", 0, "", "-1", "negative width");
    EXPECT_STREQ(bare.what(), "invalid input: file \"bth.npt\", value \"-1\": negative width");
}

}  // namespace
}  // namespace kx
