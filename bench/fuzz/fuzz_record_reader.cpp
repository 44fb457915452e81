// A fuzzing target for the record reader, built only with -DKX_BUILD_FUZZ=ON (clang's libFuzzer):
// each input is written as "graph.npt" into a scratch directory and read twice, once by the
// reader of the constituent-names file with the example's dimensions, once with a layout of that
// file (or of a record of the same kinds of fields) chosen by the input's first byte. An input may be refused with IoError; anything else (a
// crash, a sanitizer report, another exception, a hang) is a finding.
//
//   cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
//         -DKX_BUILD_FUZZ=ON -DKX_BUILD_TESTS=OFF
//   cmake --build build/fuzz --target fuzz_record_reader
//   mkdir -p /tmp/corpus && cp examples/reservoir/graph.npt /tmp/corpus/
//   build/fuzz/fuzz_record_reader -max_total_time=300 -timeout=10 /tmp/corpus
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "common/layout.hpp"
#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "input/graph_file.hpp"
#include "state/file_units.hpp"
#include "state/model.hpp"

namespace {

// The example's dimensions: seven computed constituents of 16, one algal group.
std::unique_ptr<kx::Model> example_model() {
    auto m = std::make_unique<kx::Model>();
    m->WB_COUNT = 1;
    m->BRANCH_COUNT = 2;
    m->SEGMENT_COUNT = 25;
    m->LAYER_COUNT = 22;
    m->TRIB_COUNT = 1;
    m->MAX_STRUCT_PER_BRANCH = 1;
    m->ALGAL_GROUP_COUNT = 1;
    m->MAX_DATE_ENTRIES = 2;
    m->allocate_state();
    kx::number_first_units(*m);
    return m;
}

// Reads of the layouts of "graph.npt", and of other files' records with the same kinds of fields,
// each with items of the kinds its descriptors fill: first as a status, then as a read that throws.
void read_with_layout(kx::UnitTable& units, kx::RecordReader& reader, int unit, int choice) {
    kx::Text<43> name;
    kx::Text<9> format;
    kx::Text<8> word;
    double a = 0, b = 0, c = 0;
    int i = 0, j = 0;
    kx::Array<double, 1> reals(12);
    auto both = [&](auto&& read) {
        read(false);
        units.rewind(unit);
        read(true);
    };
    auto go = [&](bool throws, const char* layout, auto&... items) {
        if (throws)
            reader.read(unit, layout, items...);
        else
            reader.try_read(unit, layout, items...);
    };
    switch (choice % 5) {
        case 0:
            both([&](bool t) { go(t, "(///(A43,2X,3F8.0,A8))", name, a, b, c, word, name, a, b, c, word); });
            break;
        case 1:
            both([&](bool t) { go(t, "(//(A43,1X,A9,2F8.0,A8))", name, format, a, b, word, name, format, a); });
            break;
        case 2:
            both([&](bool t) { go(t, "(//(:8X,9F8.0))", reals); });
            break;
        case 3:
            both([&](bool t) { go(t, "(10F8.0)", reals); });
            break;
        default:
            both([&](bool t) { go(t, "(//(8X,A8,2I8))", word, i, j, word, i, j); });
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = [] {
        char tmpl[] = "/tmp/kx-fuzz-XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) std::abort();
        std::filesystem::current_path(made);
        return std::filesystem::path(made);
    }();
    static std::unique_ptr<kx::Model> model = example_model();

    if (std::FILE* f = std::fopen((dir / kx::GRAPH_FILE_NAME).c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    kx::UnitTable units;
    kx::RecordReader reader(units);
    try {
        kx::read_name_file(*model, units, reader);
    } catch (const kx::IoError&) {
    }
    try {
        units.open(30, kx::GRAPH_FILE_NAME, kx::FileStatus::Old);
        read_with_layout(units, reader, 30, size > 0 ? data[0] : 0);
    } catch (const kx::IoError&) {
    }
    return 0;
}
