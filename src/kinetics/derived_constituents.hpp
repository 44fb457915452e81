// Derived constituents: the quantities computed for output from the transported constituents and
// the process rates (organic carbon, nitrogen and phosphorus, algal production, chlorophyll a,
// oxygen saturation, suspended solids, total CBOD), filled by
// WaterQualityKinetics::derived_constituents. The numbers of the planes of DERIVED_VALUES:
#pragma once

#include <array>
#include <cstddef>

namespace kx {

struct Model;

enum DerivedPlane : int {
    DERIVED_DOC = 1,               // dissolved organic carbon [g m-3]
    DERIVED_POC = 2,               // particulate organic carbon [g m-3]
    DERIVED_TOC = 3,               // total organic carbon [g m-3]
    DERIVED_DON = 4,               // dissolved organic nitrogen [g m-3]
    DERIVED_PON = 5,               // particulate organic nitrogen [g m-3]
    DERIVED_TON = 6,               // total organic nitrogen [g m-3]
    DERIVED_TKN = 7,               // total Kjeldahl nitrogen [g m-3]
    DERIVED_TN = 8,                // total nitrogen [g m-3]
    DERIVED_DOP = 9,               // dissolved organic phosphorus [g m-3]
    DERIVED_POP = 10,              // particulate organic phosphorus [g m-3]
    DERIVED_TOP = 11,              // total organic phosphorus [g m-3]
    DERIVED_TP = 12,               // total phosphorus [g m-3]
    DERIVED_ALGAL_PRODUCTION = 13, // net algal production [g m-2 day-1]
    DERIVED_CHLOROPHYLL = 14,      // chlorophyll a [g m-3]
    DERIVED_TOTAL_ALGAE = 15,      // total algae [g m-3]
    DERIVED_DO_SATURATION = 16,    // dissolved oxygen as percent of saturation [%]
    DERIVED_TSS = 17,              // total suspended solids [g m-3]
    DERIVED_ISS = 18,              // inorganic suspended solids, from the process rates [g m-3]
    DERIVED_TOTAL_CBOD = 19,       // total CBOD [g m-3]
};

// The planes of DERIVED_VALUES that a step must fill: entry d for plane d (entry 0 unused).
// A plane that no output reads is never read at all, so the step leaves it as it is.
struct DerivedSelection {
    std::array<bool, DERIVED_TOTAL_CBOD + 1> plane{};

    bool operator()(int d) const { return plane[static_cast<std::size_t>(d)]; }
    // Every plane.
    static DerivedSelection all();
    // The planes whose output word is on in some water body: those the outputs read.
    static DerivedSelection printed(const Model& m);
};

}  // namespace kx
