// Writing speed of dated records: 100,000 records of "(F10.3,9F10.2)" to a file unit.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/array.hpp"
#include "common/layout.hpp"
#include "common/record_writer.hpp"
#include "common/unit_table.hpp"

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string name =
        (std::filesystem::temp_directory_path() / "kx_write_bench.opt").string();

    kx::UnitTable units;
    units.open(30, name, kx::FileStatus::Unknown);
    kx::Array<double, 1> values(9);
    // Parsed ahead of the clock, which leaves the parsing out of the first time.
    const kx::Layout& layout = kx::parse_layout("(F10.3,9F10.2)");

    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 1; r <= records; ++r) {
        // One minute a record: r = 1440 gives day 101.
        const double jday = 100.0 + r / 1440.0;
        for (int k = 1; k <= 9; ++k) values(k) = 12.345 * k + 0.001 * r;
        // One number for the F10.3 and nine for the 9F10.2: the ten items fill exactly one record.
        kx::write(units, 30, layout, jday, values);
    }
    // Records still buffered are written out before t1 is read, so the first loop pays for its own
    // output and the second does not.
    units.flush(30);
    const auto t1 = std::chrono::steady_clock::now();

    // The same with the layout looked up by its text on every write.
    for (int r = 1; r <= records; ++r) {
        const double jday = 100.0 + r / 1440.0;
        for (int k = 1; k <= 9; ++k) values(k) = 12.345 * k + 0.001 * r;
        kx::write(units, 30, "(F10.3,9F10.2)", jday, values);
    }
    // Closing and deleting come before t2 and so count in the second time.
    units.close(30, kx::CloseMode::Delete);
    const auto t2 = std::chrono::steady_clock::now();

    const double s1 = std::chrono::duration<double>(t1 - t0).count();
    const double s2 = std::chrono::duration<double>(t2 - t1).count();
    std::printf("write_bench: %d records of (F10.3,9F10.2) in %.3f s: %.0f records/s\n", records,
                s1, records / s1);
    std::printf("write_bench: the same with the layout looked up by text: %.0f records/s\n",
                records / s2);
    return 0;
}
