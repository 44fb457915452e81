// The records of a text file as lines, and lines back as text, for tests that edit a deck or
// compare outputs record by record.
#pragma once

#include <string>
#include <vector>

namespace kx::test {

// The records of `text`; a last one without its newline is one too.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::size_t a = 0;
    while (a < text.size()) {
        const std::size_t b = text.find('\n', a);
        v.push_back(text.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) break;
        a = b + 1;
    }
    return v;
}

// The lines as a text file, each ended by a newline.
inline std::string text_of(const std::vector<std::string>& v) {
    std::string t;
    for (const auto& s : v) t += s + "\n";
    return t;
}

}  // namespace kx::test
