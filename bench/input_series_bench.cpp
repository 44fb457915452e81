// Advancing the input series through a meteorology file of 10 years of hourly records (87,600
// records with measured short-wave radiation), as the time loop does: an advance whenever JDAY
// reaches the next input day and an interpolation every step, with steps of 20 minutes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/unit_table.hpp"
#include "forcing/input_series_reader.hpp"
#include "state/model.hpp"

namespace {

// Writes three header records and then the data records through unit 1, which it opens and closes
// itself. With `met` a record is a day and six values, the days an hour apart (r = 36 gives day
// 1.5). Without it a record is a day and the constant 1.0, on day 0 for the first and day 99999
// for the rest, so two records span the whole run.
void write_file(kx::UnitTable& units, const std::filesystem::path& p, int records, bool met) {
    units.open(1, p.string(), kx::FileStatus::Unknown);
    for (int h = 0; h < 3; ++h) units.write_record(1, "header");
    char line[96];
    for (int r = 0; r < records; ++r) {
        const double day = r / 24.0;
        int n;
        if (met)
            n = std::snprintf(line, sizeof line, "%8.4f%8.2f%8.2f%8.2f%8.3f%8.1f%8.1f", day,
                              10.0 + (r % 24) * 0.5, 5.0 + (r % 12) * 0.25, 2.0 + (r % 7) * 0.3,
                              (r % 63) * 0.1, static_cast<double>(r % 11), (r % 24) * 40.0);
        else
            n = std::snprintf(line, sizeof line, "%8.1f%8.2f", r == 0 ? 0.0 : 99999.0, 1.0);
        units.write_record(1, std::string_view(line, static_cast<std::size_t>(n)));
    }
    // Unit 1 is opened again for the next file, so each file has to be closed first.
    units.close(1);
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    constexpr int kRecords = 87600 + 2;  // ten years of hours and the records past the end
    const fs::path dir = fs::temp_directory_path() / "kx_input_series_bench";
    fs::create_directories(dir);
    const fs::path met = dir / "met.npt";
    const fs::path shelter = dir / "shelter.npt";
    const fs::path shade = dir / "shade.npt";

    kx::UnitTable units;
    write_file(units, met, kRecords, true);
    write_file(units, shelter, 2, false);
    units.open(1, shade.string(), kx::FileStatus::Unknown);
    for (int h = 0; h < 3; ++h) units.write_record(1, "header");
    units.write_record(1, "        1.0");
    units.close(1);

    kx::Model m;
    m.WB_COUNT = 1;
    m.BRANCH_COUNT = 1;
    m.SEGMENT_COUNT = 1;
    m.LAYER_COUNT = 3;
    m.MAX_STRUCT_PER_BRANCH = 1;
    m.MAX_DATE_ENTRIES = 1;
    // Sizes the arrays from the counts above, so the counts come first and the indexed settings
    // after.
    m.allocate_state();
    m.WB_FIRST_BRANCH(1) = 1;
    m.WB_LAST_BRANCH(1) = 1;
    m.SOLAR_FROM_MET_FILE(1) = 1;
    m.MET_INTERP(1) = 1;
    m.MET_FILE(1) = met.string();
    m.WIND_SHELTER_FILE = shelter.string();
    m.SHADE_FILE = shade.string();
    m.NEXT_FILE_UNIT = 40;

    kx::InputSeriesReader reader;
    reader.open_input_series(m, units);

    const double end_day = 87600 / 24.0;
    const double dlt = 1200.0;  // step [s]
    long steps = 0, advances = 0;
    double sum = 0.0;
    m.JDAY = 0.0;
    // Makes the first pass advance before it interpolates.
    m.NEXT_INPUT_UPDATE_DAY = m.JDAY;
    const auto t0 = std::chrono::steady_clock::now();
    while (m.JDAY < end_day) {
        if (m.JDAY >= m.NEXT_INPUT_UPDATE_DAY) {
            // The loop itself does not move the next input day; the reader has to, or each later
            // step would advance again.
            reader.advance_input_series(m, m.NEXT_INPUT_UPDATE_DAY);
            ++advances;
        }
        reader.interpolate_input_series(m);
        sum += m.TAIR(1) + m.SRON(1);
        ++steps;
        m.ELAPSED_SECONDS += dlt;
        // Derived from the whole seconds, not summed as fractions of a day, so rounding does not
        // build up: 72 steps give 86400 s and exactly one day.
        m.JDAY = m.ELAPSED_SECONDS / 86400.0;
    }
    // Read before the clean-up, so closing and deleting the files is not timed; opening them came
    // before t0.
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    units.close_all();
    fs::remove_all(dir);

    std::printf(
        "advanced through %d hourly meteorology records (%ld advances, %ld interpolations) "
        "in %.3f s (check sum %.3f)\n",
        87600, advances, steps, s, sum);
    return 0;
}
