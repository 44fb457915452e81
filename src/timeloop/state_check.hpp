// The check of the state after every accepted step: a water surface, velocity, temperature or
// constituent concentration that is NaN or infinite, or a next step that no longer moves the
// clock, stops the run as a model fatal end instead of filling the outputs with NaN for the rest
// of the run. Called after the time advance, before the step's outputs are written.
#pragma once

#include <bit>
#include <cstdint>

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// The finiteness test on the bits, in integer operations that the compiler vectorises: the words
// of the values are ORed into one, whose top bit is set once a value is not finite. A value is not
// finite when its exponent bits are all ones, and adding one unit of the lowest exponent bit to
// them then carries into the top bit.
inline std::uint64_t finite_word(double x) {
    constexpr std::uint64_t EXPONENT = 0x7ff0000000000000ULL;
    constexpr std::uint64_t LOWEST_EXPONENT_BIT = 0x0010000000000000ULL;
    return (std::bit_cast<std::uint64_t>(x) & EXPONENT) + LOWEST_EXPONENT_BIT;
}
inline bool no_carry(std::uint64_t carried) { return (carried >> 63) == 0; }

// One pass over the active cells of every branch (layers KT to the bottom layer of each segment
// from the upstream to the downstream segment): ELWS, HORIZONTAL_VELOCITY, VERTICAL_VELOCITY,
// TEMPERATURE and CONSTITUENT_CONC_NEW of every computed constituent; then JDAY and DLT. On the
// first value found, writes the day, the quantity, the segment and the layer to "kx.err" and ends
// the run through fatal_end_bad_state (ModelFatalEnd). Allocates nothing.
//
// `concentrations_finite` true says that every one of those concentrations is already known to
// be finite (the time advance has just read them all, see new_level_becomes_old): the pass then
// leaves them out. A branch where another value is not finite is still searched in full, so the
// message names the same quantity and cell either way.
void check_state(Model& m, UnitTable& units, bool concentrations_finite = false);

}  // namespace kx
