// The output files of the run, listed as the output phase opens them, checked pairwise.
#include "output/output_file_claims.hpp"

#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "output/output_files.hpp"

namespace kx {

namespace {

// One output the run will write. The list of these is built in full from the model before anything
// is compared, so no file has to exist or be open for the check.
struct Claim {
    int unit;
    std::string name;
    std::string item;  // the state item its name was read into, empty for a built name
};

// Where the name of an output was read; empty for a built name.
std::string origin_of(const UnitTable& units, const Claim& c) {
    return c.item.empty() ? std::string() : units.file_origin(c.name, c.item);
}

std::vector<Claim> output_claims(const Model& m) {
    std::vector<Claim> v;
    // Gives the item text with its water body, such as SNAPSHOT_FILE(2) for jw = 2, which
    // origin_of later hands to the unit table.
    const auto wb = [&](int jw, const char* item) {
        return std::string(item) + "(" + std::to_string(jw) + ")";
    };
    if (m.TIME_SERIES_ON) {
        // Must be read before the files are opened, since opening stores each built name back into
        // this base: "tsr.opt" gives "tsr_1.opt" here, but a base left at "tsr_3.opt" would give
        // "tsr_3_1.opt".
        const std::string given = m.TIME_SERIES_FILE_BASE.trimmed();
        for (int j = 1; j <= m.TIME_SERIES_POINT_COUNT; ++j)
            v.push_back({m.TIME_SERIES_UNIT(j), time_series_file_name(given, j), {}});
    }
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        if (m.SNAPSHOT_ON(jw))
            v.push_back({m.SNAPSHOT_UNIT(jw), m.SNAPSHOT_FILE(jw).trimmed(), wb(jw, "SNAPSHOT_FILE")});
        if (m.VECTOR_PLOT_ON(jw))
            v.push_back({m.VECTOR_PLOT_UNIT(jw), m.VECTOR_PLOT_FILE(jw).trimmed(), wb(jw, "VECTOR_PLOT_FILE")});
        if (m.PROFILE_ON(jw))
            v.push_back({m.PROFILE_UNIT(jw), m.PROFILE_FILE(jw).trimmed(), wb(jw, "PROFILE_FILE")});
        if (m.SPREADSHEET_ON(jw))
            v.push_back({m.SPREADSHEET_UNIT(jw), m.SPREADSHEET_FILE(jw).trimmed(), wb(jw, "SPREADSHEET_FILE")});
        if (m.CONTOUR_PLOT_ON(jw))
            v.push_back({m.CONTOUR_PLOT_UNIT(jw), m.CONTOUR_PLOT_FILE(jw).trimmed(), wb(jw, "CONTOUR_PLOT_FILE")});
        // The text and binary forms share one unit and one name, so a water body with both
        // switched on still makes a single claim.
        if (flux_file_on(m, jw))
            v.push_back({m.FLUX_OUTPUT_UNIT(jw), m.FLUX_OUTPUT_FILE(jw).trimmed(), wb(jw, "FLUX_OUTPUT_FILE")});
    }
    if (m.OUTFLOW_FILES_ON) {
        // The names depend only on the kind and the segment number, so a segment 12 listed twice
        // claims "qwo_12.opt" twice and the run is refused.
        for (int n = 1; n <= m.OUTFLOW_FILE_SEG_COUNT; ++n)
            for (int f = 1; f <= 4; ++f)
                if (outflow_file_on(m, f))
                    v.push_back({m.OUTFLOW_FILE_UNIT(n, f), outflow_file_name_of(m, n, f), {}});
    }
    return v;
}

}  // namespace

void check_output_file_claims(const Model& m, const UnitTable& units) {
    const std::vector<Claim> claims = output_claims(m);
    for (std::size_t k = 0; k < claims.size(); ++k) {
        const Claim& c = claims[k];
        if (c.name.empty()) continue;  // refused by the open itself, with its own message
        // Looking only at earlier claims compares each pair once and never a claim with itself;
        // the later output is the one reported.
        for (std::size_t l = 0; l < k; ++l) {
            if (!UnitTable::same_file(claims[l].name, c.name)) continue;
            const std::string ours = origin_of(units, c);
            const std::string theirs = origin_of(units, claims[l]);
            throw IoError(IoErrorKind::OpenFailure, c.unit, c.name, 0, 0, 0, {},
                          (ours.empty() ? std::string() : ours + ": ") + "the file is also the output of unit " +
                              std::to_string(claims[l].unit) + " (file \"" + claims[l].name + "\"" +
                              (theirs.empty() ? std::string() : ", " + theirs) +
                              "): two outputs never share a file, where their records would be spliced");
        }
        // Runs before the next claim is compared, so a clash with an open unit here is reported
        // ahead of a duplicate further down the list.
        units.check_open(c.unit, c.name, true);
        units.check_not_read(c.unit, c.name, origin_of(units, c), c.item);
    }
}

}  // namespace kx
