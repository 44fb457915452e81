// Conversions of single values into the fields of fixed-column output records.
//
// Each function writes one field of a record layout (Iw, I0, Fw.d, F0.d, Ew.d, Gw.d, Lw, A, Aw)
// into a buffer the caller owns; none of them allocates. Fixed-width forms write exactly w
// characters; the minimal-width forms (I0, F0.d) return the number of characters written.
//
// Rounding is to nearest of the exact binary value, ties to even, done once. A value that does
// not fit its field fills the whole field with asterisks. -0.0 keeps its sign. NaN is written
// "NaN"; an infinity "Infinity" (or "-Infinity") when the field is wide enough, else "Inf"
// ("-Inf"), else asterisks. The exponent form writes "0.ddd" mantissas (renormalised after
// rounding) with "E+xx", or "+xxx" without the letter when the exponent needs three digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx::fmt {

// Room a caller must provide for the minimal-width forms.
inline constexpr std::size_t kIntMinCapacity = 24;
// F0.d of any finite double needs at most this many characters.
constexpr std::size_t fixed_min_capacity(int d) {
    return 312 + static_cast<std::size_t>(d > 0 ? d : 0);
}

// Iw: right-justified in w columns (w >= 1).
void format_int(char* out, int w, std::int64_t v);
// I0: as few characters as the digits and sign need. Returns the length (at most 20).
std::size_t format_int_min(char* out, std::int64_t v);

// Fw.d: rounded to d decimals, right-justified in w columns. The leading zero of a value below 1
// is dropped only when the field has no room for it; Fw.0 keeps the decimal point ("1000.").
void format_fixed(char* out, int w, int d, double x);
// F0.d: d decimals in as few characters as needed, with the leading zero ("0.500"). The caller
// provides fixed_min_capacity(d) characters. Returns the length.
std::size_t format_fixed_min(char* out, int d, double x);

// Ew.d: 0.ddd...E+xx with d digits after the point, right-justified in w columns; the leading
// zero is dropped when the field is one column short of it.
void format_exp(char* out, int w, int d, double x);

// Gw.d: a value whose magnitude, rounded to d significant digits, lies in [0.1, 10^d) is written
// fixed with d significant digits in w-4 columns followed by 4 blanks; every other value (zero
// included) in the Ew.d form.
void format_general(char* out, int w, int d, double x);

// Lw: "T" or "F" right-justified in w columns.
void format_logical(char* out, int w, bool v);

// Aw: a longer text gives its first w characters, a shorter one is right-justified.
void format_text(char* out, int w, std::string_view s);

// List-directed real: 17 significant digits, so that the text reads back to the same double.
// A value whose magnitude rounds into [0.1, 1e17) is written fixed ("0.50000000000000000",
// "123.45600000000000"), zero as "0.0000000000000000", any other value with an exponent
// ("1.0000000000000000E-02", "1.7976931348623157E+308"). Returns the length (at most 26).
inline constexpr std::size_t kListRealCapacity = 32;
std::size_t format_list_real(char* out, double x);

}  // namespace kx::fmt
