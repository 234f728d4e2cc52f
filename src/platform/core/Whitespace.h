#pragma once
// White space in text read from files (XML attribute values, SVG lengths): the C locale's set,
// without a locale and without the signed-char trap of <cctype>.
#include <string_view>

namespace eng {

constexpr bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// `s` without the white space at either end.
constexpr std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace eng
