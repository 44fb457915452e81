// Whole runs of a shallow lake cooled far below freezing for weeks: the ice forms and grows, the
// water under the ice is never left below 0 deg C after a step (supercooled water freezes onto
// the ice) and the energy balance stays closed, the latent heat of the ice included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/deck_builder.hpp"
#include "support/freezing_lake.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

constexpr double kStart = 320.0;
constexpr double kEnd = 360.0;

// One branch of five 1 km segments, 20 m wide and 4 m deep (layers of 1 m), no flows and no heat
// from the sediment, at 0.5 deg C under air at -15 deg C with a steady wind for forty days of the
// polar night (latitude 75 north: no sun); the detailed ice balance. The time series reports the
// surface cell and the layer below it of the middle segment at every step, the snapshot the
// balances every day.
Deck freezing_lake(double wind) {
    Deck d = freezing_lake_deck(kStart, kEnd, 104.0, wind);  // the surface at the top of layer 2
    WaterBody& w = d.water_bodies[0];
    w.snapshot = {ON, {kStart}, {1.0}, {4}};
    d.time_series = {ON, {kStart}, {1e-4}, {4, 4}, {0.0, -3.0}};
    return d;
}

// One record of a time-series file: the day, the temperature and the ice thickness as written
// (F10.2), the temperature's text kept for its sign.
struct SeriesPoint {
    double day;
    std::string temperature;
    double ice;
};

std::vector<SeriesPoint> series_points(const std::string& text) {
    std::vector<SeriesPoint> points;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 110) continue;
        char* end = nullptr;
        const std::string day_field = line.substr(0, 10);
        const double day = std::strtod(day_field.c_str(), &end);
        if (end == day_field.c_str()) continue;  // a heading line
        // Day F10.3, then DLT, ELWS, T2, Q, SRON, ET, depth, width, shade and ice, F10.2 each.
        std::string t = line.substr(30, 10);
        t.erase(0, t.find_first_not_of(' '));
        points.push_back({day, t, std::stod(line.substr(100, 10))});
    }
    return points;
}

// Every "Energy error" of the snapshot [kJ], in file order.
std::vector<double> energy_errors(const std::string& snapshot) {
    std::vector<double> v;
    std::istringstream in(snapshot);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("Energy error");
        if (at != std::string::npos) v.push_back(std::stod(line.substr(line.find('=', at) + 1)));
    }
    return v;
}

class FreezingLake : public ::testing::TestWithParam<double> {};

TEST_P(FreezingLake, ice_grows_the_water_under_it_stays_at_or_above_freezing_and_heat_is_conserved) {
    ScratchDir dir(ScratchDir::ChangeInto);
    const Deck deck = freezing_lake(GetParam());
    if (const char* keep = std::getenv("KX_FREEZING_LAKE_DECK")) deck.write(keep);
    deck.write(dir.path());
    ASSERT_EQ(run_kx_in(dir.path()), 0) << dir.read("stderr.txt");

    const std::vector<SeriesPoint> surface = series_points(dir.read("tsr_1.opt"));
    const std::vector<SeriesPoint> below = series_points(dir.read("tsr_2.opt"));
    ASSERT_GT(surface.size(), 5000u);  // every step of the forty days
    ASSERT_EQ(below.size(), surface.size());

    // The ice forms on the first day and thickens from then on, by the end to 0.6 m at least
    // but no more than Stefan's law allows with the ice surface at the air temperature:
    // (2 x 2.12 W/m/degC x 15 degC x 40 days / 3.055e8 J/m3)^0.5 = 0.85 m.
    std::size_t first_ice = surface.size();
    for (std::size_t k = 0; k < surface.size(); ++k)
        if (surface[k].ice > 0.0) {
            first_ice = k;
            break;
        }
    ASSERT_LT(first_ice, surface.size());
    EXPECT_LT(surface[first_ice].day, kStart + 1.0);
    for (std::size_t k = first_ice + 1; k < surface.size(); ++k)
        ASSERT_GE(surface[k].ice, surface[k - 1].ice) << "day " << surface[k].day;
    EXPECT_GT(surface.back().ice, 0.6);
    EXPECT_LT(surface.back().ice, 0.85);

    // Under the ice no step leaves the surface cell or the layer below it under 0 deg C (a
    // negative value that rounds to 0 still prints its sign).
    for (std::size_t k = first_ice; k < surface.size(); ++k) {
        ASSERT_NE(surface[k].temperature.front(), '-')
            << "day " << surface[k].day << ": " << surface[k].temperature << " deg C under "
            << surface[k].ice << " m of ice";
        ASSERT_NE(below[k].temperature.front(), '-') << "day " << below[k].day << ": " << below[k].temperature;
    }

    // The heat content equals the initial content plus every exchange, the latent heat given
    // to the water by the forming ice included: the error stays at round-off of the heat
    // exchanged (the 4e5 m3 lake gives up 8e8 kJ on its way to 0 deg C, more through the ice).
    const std::vector<double> errors = energy_errors(dir.read("snp_wb1.opt"));
    ASSERT_GT(errors.size(), 40u);
    for (double e : errors) ASSERT_LE(std::fabs(e), 1e-7 * 8e8);
}

// A light wind and a strong one that mixes the supercooled water through the column.
INSTANTIATE_TEST_SUITE_P(Winds, FreezingLake, ::testing::Values(2.0, 8.0),
                         [](const auto& info) { return info.param < 5.0 ? "light_wind" : "strong_wind"; });

}  // namespace
}  // namespace kx::test
