// Read rate of dated records: 100,000 records of 10 F8.0 fields read with the layout of the
// time-varying input files, from a generated file.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/record_reader.hpp"
#include "common/unit_table.hpp"

int main() {
    namespace fs = std::filesystem;
    constexpr int kRecords = 100000;
    const fs::path file = fs::temp_directory_path() / "kx_read_bench.npt";

    {
        kx::UnitTable units;
        units.open(1, file.string(), kx::FileStatus::Unknown);
        char line[96];
        for (int r = 0; r < kRecords; ++r) {
            // Each field fills 8 columns: the last record, r = 99999, has 1000.990 here, which
            // leaves no blank. Ten fields make 80 characters, within the 96 of the buffer.
            int n = std::snprintf(line, sizeof line, "%8.3f", 1.0 + r * 0.01);
            for (int k = 1; k <= 9; ++k)
                n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%8.2f",
                                   k * 1.5 + (r % 97) * 0.25);
            units.write_record(1, std::string_view(line, static_cast<std::size_t>(n)));
        }
        units.close(1);
    }

    kx::UnitTable units;
    kx::RecordReader reader(units);
    units.open(2, file.string(), kx::FileStatus::Old);
    kx::Array<double, 1> values(10);
    double sum = 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < kRecords; ++r) {
        // The ten values use up the first group and the colon ends the layout there, so each call
        // takes one record. Without the colon the slash would move on to the next record. The F8.0
        // fields keep their decimals because a written decimal point overrides the 0.
        reader.read(2, "(10F8.0:/(8X,9F8.0))", values);
        // Uses a result of each read; the sum is printed as a check.
        sum += values(10);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    units.close(2, kx::CloseMode::Delete);

    std::printf(
        "read %d records of 10 F8.0 fields in %.3f s: %.0f records per second "
        "(check sum %.2f)\n",
        kRecords, s, kRecords / s, sum);
    return 0;
}
