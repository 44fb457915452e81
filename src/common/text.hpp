// Fixed-width, blank-padded texts: option words, names and titles of the input files.
//
// A Text<N> always holds exactly N characters. Assignment from a shorter string pads with
// blanks on the right, a longer one is cut to its first N characters. Comparison is of the whole
// field, so "      ON" and "ON      " differ, as option words must.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kx {

template <std::size_t N>
class Text {
public:
    Text() { c_.fill(' '); }
    Text(std::string_view s) { assign(s); }  // NOLINT: implicit from literals is intended
    Text(const char* s) { assign(std::string_view(s)); }  // NOLINT

    void assign(std::string_view s) {
        c_.fill(' ');
        std::copy_n(s.data(), std::min(s.size(), N), c_.data());
    }
    Text& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    Text& operator=(const char* s) {
        assign(std::string_view(s));
        return *this;
    }

    static constexpr std::size_t width() { return N; }
    char* data() { return c_.data(); }
    const char* data() const { return c_.data(); }
    char& operator[](std::size_t i) { return c_[i]; }  // 0-based character access
    char operator[](std::size_t i) const { return c_[i]; }

    std::string_view view() const { return std::string_view(c_.data(), N); }
    std::string str() const { return std::string(c_.data(), N); }
    // The text without its trailing blanks (file names, labels).
    std::string trimmed() const {
        std::size_t n = N;
        while (n > 0 && c_[n - 1] == ' ') --n;
        return std::string(c_.data(), n);
    }
    bool blank() const {
        return std::all_of(c_.begin(), c_.end(), [](char c) { return c == ' '; });
    }

    // Whole-field comparison against a text of any length, padded with blanks to N.
    bool operator==(std::string_view s) const { return *this == Text<N>(s); }
    bool operator==(const char* s) const { return *this == Text<N>(s); }
    bool operator==(const Text& o) const { return c_ == o.c_; }

private:
    std::array<char, N> c_;
};

}  // namespace kx
