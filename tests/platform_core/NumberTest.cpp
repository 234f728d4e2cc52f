/*
 * Each input goes through both std::from_chars and floatFromCString, which must agree on the error
 * code, on where reading stopped and, after success, on the value.
 */
#include "platform/core/Number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

namespace {

// The web build's float reader must take exactly what the desktop's std::from_chars takes.
TEST(Number, CLibraryFallbackAgreesWithFromChars) {
#if !(defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L)
    GTEST_SKIP() << "this C++ library has no floating-point from_chars to compare with";
#else
    // Many entries are inputs where C's strtof is laxer than from_chars: it skips leading blanks,
    // takes a plus sign and reads hexadecimal. For "0x1p3" from_chars reads just the 0 and stops
    // at the x.
    const char* inputs[] = {"0",     "1.5", "-2.25", "3e2",  "1e-3", ".5",  "5.",    "12px",  "7 8",
                            "+1",    " 1",  "\t1",   "",     "-",    "abc", "0x1p3", "-0x10", "1e40",
                            "-1e40", "inf", "-nan",  "1..2", "--1",  "-+1", "1e",    "1e+",   "0.1f"};
    for (const char* in : inputs) {
        SCOPED_TRACE(std::string("\"") + in + "\"");
        const std::string s(in);
        float a = -7.f, b = -7.f;
        const auto ra = std::from_chars(s.data(), s.data() + s.size(), a);
        const auto rb = eng::detail::floatFromCString(s.data(), s.data() + s.size(), b);
        EXPECT_EQ(static_cast<int>(ra.ec), static_cast<int>(rb.ec));
        EXPECT_EQ(ra.ptr - s.data(), rb.ptr - s.data());
        if (ra.ec == std::errc() && a == a) { // NaN compares unequal to itself
            EXPECT_EQ(a, b);
        }
    }
#endif
}

} // namespace
