// Test fixture for list-directed reading: a list reader over a scratch file open on unit `Unit`.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/list_reader.hpp"
#include "common/unit_table.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {

template <int Unit>
class ListFile : public ::testing::Test {
  protected:
    // Writes `text` as the file and opens it on the unit from its first record, closing the file
    // that a previous call opened.
    void open(const std::string& text) {
        if (units.is_open(Unit)) units.close(Unit);
        dir.write("list.txt", text);
        units.open(Unit, dir.file("list.txt"), FileStatus::Old);
    }
    ScratchDir dir;
    UnitTable units;
    ListReader list{units};
};

}  // namespace kx::test
