// The option words of the control file in their exact 8-character form, and the one comparison
// that turns a word into a switch. A word matches only when all 8 characters are equal, blanks and
// case included: "      ON" is on, "ON      " and "      on" are not. The set-up phases compare
// words once; the time loop reads the switches they leave.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text.hpp"

namespace kx {

inline constexpr std::string_view WORD_ON = "      ON";
inline constexpr std::string_view WORD_OFF = "     OFF";
inline constexpr std::string_view WORD_II = "      II";
inline constexpr std::string_view WORD_III = "     III";
inline constexpr std::string_view WORD_IV = "      IV";
inline constexpr std::string_view WORD_SPECIFY = " SPECIFY";
inline constexpr std::string_view WORD_DENSITY = " DENSITY";
inline constexpr std::string_view WORD_IMP = "     IMP";
inline constexpr std::string_view WORD_UPWIND = "  UPWIND";
inline constexpr std::string_view WORD_ULTIMATE = "ULTIMATE";
inline constexpr std::string_view WORD_TERM = "    TERM";
inline constexpr std::string_view WORD_MANN = "    MANN";
inline constexpr std::string_view WORD_DOWN = "    DOWN";
inline constexpr std::string_view WORD_ASCII = "   ASCII";
inline constexpr std::string_view WORD_BINARY = "  BINARY";
inline constexpr std::string_view WORD_DETAIL = "  DETAIL";
inline constexpr std::string_view WORD_FRESH = "   FRESH";
inline constexpr std::string_view WORD_SALT = "    SALT";
inline constexpr std::string_view WORD_POINT = "   POINT";

// True when the word is exactly `exact` (an 8-character form above).
inline bool word_is(const Text<8>& word, std::string_view exact) {
    return word.view() == exact;
}

// The value a logical switch array holds for a condition.
inline std::uint8_t switch_value(bool on) {
    return on ? std::uint8_t{1} : std::uint8_t{0};
}

}  // namespace kx
