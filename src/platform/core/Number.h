#pragma once
// Locale-free float parsing with std::from_chars's contract, also on C++ libraries that lack the
// floating-point overload (the web build's): same accepted forms (no leading space or plus sign,
// no hexadecimal), same end pointer, same error codes.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace eng {

namespace detail {
// The fallback over the C library, kept apart so that the desktop tests compare it with
// std::from_chars on the same inputs.
inline std::from_chars_result floatFromCString(const char* first, const char* last, float& value) {
    std::string text(first, last);
    const char* s = text.c_str();
    const size_t sign = *s == '-' ? 1 : 0;
    // from_chars reads "0x1p3" as the number 0 followed by "x1p3"; strtof would read hexadecimal.
    if (text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
        text.resize(sign + 1);
    s = text.c_str();
    const char* digits = s + sign;
    if (text.empty() || *s == '+' || *s == ' ' || (*s >= '\t' && *s <= '\r') || *digits == '+' ||
        *digits == '-')
        return {first, std::errc::invalid_argument};
    // The C library reads with the "C" locale here: the program never changes it.
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(s, &end);
    if (end == s) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - s);
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
}
} // namespace detail

inline std::from_chars_result fromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::from_chars(first, last, value);
#else
    return detail::floatFromCString(first, last, value);
#endif
}

} // namespace eng
