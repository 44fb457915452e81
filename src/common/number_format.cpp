// Conversions of single values into output fields (see number_format.hpp).
//
// Every real is converted once with std::to_chars, which is exact and rounds to nearest with
// ties to even; the field forms are then assembled from its digits, never by rounding again.
#include "common/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kx::fmt {

namespace {

// Scratch for one converted field; large enough for every width and precision a layout uses.
constexpr std::size_t kScratch = 2048;

// 10^n for n = 0..309 (near enough for a bound; the last is infinity).
struct PowersOfTen {
    double p[310];
    PowersOfTen() {
        double v = 1.0;
        for (double& x : p) {
            x = v;
            v *= 10.0;
        }
    }
};

// Whether |x| >= 10^w (then its integer part alone is wider than w columns).
bool integer_part_too_wide(double ax, int w) {
    static const PowersOfTen tens;
    return w < 310 && ax >= tens.p[w];
}

void fill_stars(char* out, int w) {
    if (w > 0) std::memset(out, '*', static_cast<std::size_t>(w));
}

// Right-justifies s (length n) in w columns, or fills them with asterisks when it is longer.
void right_justify(char* out, int w, const char* s, std::size_t n) {
    if (w <= 0) return;
    const auto uw = static_cast<std::size_t>(w);
    if (n > uw) {
        fill_stars(out, w);
        return;
    }
    std::memset(out, ' ', uw - n);
    std::memcpy(out + (uw - n), s, n);
}

// NaN and infinities in a field of w columns.
void format_non_finite(char* out, int w, double x) {
    if (std::isnan(x)) {
        right_justify(out, w, "NaN", 3);
        return;
    }
    const bool neg = std::signbit(x);
    const char* longf = neg ? "-Infinity" : "Infinity";
    const char* shortf = neg ? "-Inf" : "Inf";
    const std::size_t nl = std::strlen(longf);
    const std::size_t ns = std::strlen(shortf);
    if (static_cast<std::size_t>(w) >= nl)
        right_justify(out, w, longf, nl);
    else
        right_justify(out, w, shortf, ns);  // asterisks when even this does not fit
}

// Drops the optional zero before the decimal point ("0.50" -> ".50", "-0.50" -> "-.50").
// Returns the new length.
std::size_t drop_leading_zero(char* s, std::size_t n) {
    const std::size_t z = (s[0] == '-') ? 1 : 0;
    if (n > z + 2 && s[z] == '0' && s[z + 1] == '.') {  // never leave the point alone
        std::memmove(s + z, s + z + 1, n - z - 1);
        return n - 1;
    }
    return n;
}

// Fixed text of x with d decimals, keeping the decimal point when d is 0. Returns the length,
// or 0 when the scratch is too small.
std::size_t fixed_text(char* buf, std::size_t cap, int d, double x) {
    auto r = std::to_chars(buf, buf + cap - 1, x, std::chars_format::fixed, d);
    if (r.ec != std::errc()) return 0;
    std::size_t n = static_cast<std::size_t>(r.ptr - buf);
    if (d == 0) buf[n++] = '.';
    return n;
}

// Significant digits of |x| rounded to nsig digits (nsig >= 1), written to digits[0..nsig-1];
// returns the decimal exponent e with |x| ~ d.ddd x 10^e (0 for zero).
int significant_digits(double ax, int nsig, char* digits) {
    char buf[kScratch];
    auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, nsig - 1);
    // Form: d[.ddd]e(+|-)xx
    const char* p = buf;
    int k = 0;
    while (p < r.ptr && *p != 'e') {
        if (*p != '.') digits[k++] = *p;
        ++p;
    }
    int e = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, e);
    return e;
}

// Exponent form 0.ddd with the exponent suffix, into buf. Returns the length.
std::size_t exp_text(char* buf, int d, double x) {
    std::size_t n = 0;
    if (std::signbit(x)) buf[n++] = '-';
    const double ax = std::fabs(x);
    buf[n++] = '0';
    buf[n++] = '.';
    int exp10 = 0;
    if (ax == 0.0) {
        std::memset(buf + n, '0', static_cast<std::size_t>(d));
    } else {
        exp10 = significant_digits(ax, d, buf + n) + 1;  // 0.ddd form moves the point one place
    }
    n += static_cast<std::size_t>(d);
    const int ae = exp10 < 0 ? -exp10 : exp10;
    if (ae <= 99) {
        buf[n++] = 'E';
        buf[n++] = exp10 < 0 ? '-' : '+';
        buf[n++] = static_cast<char>('0' + ae / 10);
        buf[n++] = static_cast<char>('0' + ae % 10);
    } else {
        buf[n++] = exp10 < 0 ? '-' : '+';
        buf[n++] = static_cast<char>('0' + ae / 100);
        buf[n++] = static_cast<char>('0' + (ae / 10) % 10);
        buf[n++] = static_cast<char>('0' + ae % 10);
    }
    return n;
}

}  // namespace

void format_int(char* out, int w, std::int64_t v) {
    char buf[kIntMinCapacity];
    const std::size_t n = format_int_min(buf, v);
    right_justify(out, w, buf, n);
}

std::size_t format_int_min(char* out, std::int64_t v) {
    auto r = std::to_chars(out, out + kIntMinCapacity, v);
    return static_cast<std::size_t>(r.ptr - out);
}

void format_fixed(char* out, int w, int d, double x) {
    if (w <= 0) return;
    if (!std::isfinite(x)) {
        format_non_finite(out, w, x);
        return;
    }
    // At least the decimal point and d digits are needed; a value whose integer part alone has
    // more than w digits cannot fit either.
    if (d + 1 > w || integer_part_too_wide(std::fabs(x), w)) {
        fill_stars(out, w);
        return;
    }
    char buf[kScratch];
    std::size_t n = fixed_text(buf, sizeof buf, d, x);
    if (n == 0) {
        fill_stars(out, w);
        return;
    }
    if (n > static_cast<std::size_t>(w)) n = drop_leading_zero(buf, n);
    right_justify(out, w, buf, n);
}

std::size_t format_fixed_min(char* out, int d, double x) {
    if (std::isnan(x)) {
        std::memcpy(out, "NaN", 3);
        return 3;
    }
    if (std::isinf(x)) {
        const char* s = x < 0 ? "-Inf" : "Inf";
        const std::size_t n = std::strlen(s);
        std::memcpy(out, s, n);
        return n;
    }
    return fixed_text(out, fixed_min_capacity(d), d, x);
}

namespace {

// The cases that the exponent and general forms share before they format: an empty field (left
// as it is), a value that is not finite (its text), and a digit count the scratch buffer cannot
// hold (asterisks). False when one of them has decided the field.
bool exponent_form_fits(char* out, int w, int d, double x) {
    if (w <= 0) return false;
    if (!std::isfinite(x)) {
        format_non_finite(out, w, x);
        return false;
    }
    if (d < 1 || static_cast<std::size_t>(d) + 8 > kScratch) {
        fill_stars(out, w);
        return false;
    }
    return true;
}

}  // namespace

void format_exp(char* out, int w, int d, double x) {
    if (!exponent_form_fits(out, w, d, x)) return;
    char buf[kScratch];
    std::size_t n = exp_text(buf, d, x);
    if (n > static_cast<std::size_t>(w)) n = drop_leading_zero(buf, n);
    right_justify(out, w, buf, n);
}

void format_general(char* out, int w, int d, double x) {
    if (!exponent_form_fits(out, w, d, x)) return;
    const double ax = std::fabs(x);
    if (ax != 0.0) {
        char digits[kScratch];
        const int e = significant_digits(ax, d, digits);
        if (e >= -1 && e <= d - 1) {
            // Fixed form with d significant digits: e + 1 digits before the point.
            char buf[kScratch];
            std::size_t n = 0;
            if (std::signbit(x)) buf[n++] = '-';
            if (e == -1) {
                buf[n++] = '0';
                buf[n++] = '.';
                std::memcpy(buf + n, digits, static_cast<std::size_t>(d));
                n += static_cast<std::size_t>(d);
            } else {
                const auto ip = static_cast<std::size_t>(e + 1);
                std::memcpy(buf + n, digits, ip);
                n += ip;
                buf[n++] = '.';
                std::memcpy(buf + n, digits + ip, static_cast<std::size_t>(d) - ip);
                n += static_cast<std::size_t>(d) - ip;
            }
            const int wf = w - 4;
            if (wf < 1) {
                fill_stars(out, w);
                return;
            }
            if (n > static_cast<std::size_t>(wf)) n = drop_leading_zero(buf, n);
            if (n > static_cast<std::size_t>(wf)) {
                fill_stars(out, w);
                return;
            }
            right_justify(out, wf, buf, n);
            std::memset(out + wf, ' ', 4);
            return;
        }
    }
    format_exp(out, w, d, x);
}

void format_logical(char* out, int w, bool v) {
    if (w <= 0) return;
    std::memset(out, ' ', static_cast<std::size_t>(w - 1));
    out[w - 1] = v ? 'T' : 'F';
}

void format_text(char* out, int w, std::string_view s) {
    if (w <= 0) return;
    const auto uw = static_cast<std::size_t>(w);
    if (s.size() >= uw) {
        std::memcpy(out, s.data(), uw);
    } else {
        std::memset(out, ' ', uw - s.size());
        std::memcpy(out + (uw - s.size()), s.data(), s.size());
    }
}

std::size_t format_list_real(char* out, double x) {
    if (!std::isfinite(x)) {
        const char* s = std::isnan(x) ? "NaN" : (x < 0 ? "-Infinity" : "Infinity");
        const std::size_t n = std::strlen(s);
        std::memcpy(out, s, n);
        return n;
    }
    constexpr int kDigits = 17;
    const double ax = std::fabs(x);
    std::size_t n = 0;
    if (std::signbit(x)) out[n++] = '-';
    if (ax == 0.0) {
        std::memcpy(out + n, "0.0000000000000000", 18);
        return n + 18;
    }
    char digits[kDigits + 8];
    const int e = significant_digits(ax, kDigits, digits);
    if (e >= -1 && e <= kDigits - 1) {
        if (e == -1) {
            out[n++] = '0';
            out[n++] = '.';
            std::memcpy(out + n, digits, kDigits);
            return n + kDigits;
        }
        const auto ip = static_cast<std::size_t>(e + 1);
        std::memcpy(out + n, digits, ip);
        n += ip;
        out[n++] = '.';
        std::memcpy(out + n, digits + ip, kDigits - ip);
        n += kDigits - ip;
        return n;
    }
    out[n++] = digits[0];
    out[n++] = '.';
    std::memcpy(out + n, digits + 1, kDigits - 1);
    n += kDigits - 1;
    out[n++] = 'E';
    out[n++] = e < 0 ? '-' : '+';
    const int ae = e < 0 ? -e : e;
    if (ae >= 100) out[n++] = static_cast<char>('0' + ae / 100);
    out[n++] = static_cast<char>('0' + (ae / 10) % 10);
    out[n++] = static_cast<char>('0' + ae % 10);
    return n;
}

}  // namespace kx::fmt
