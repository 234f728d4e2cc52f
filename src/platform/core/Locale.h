#pragma once
// The user's language settings as the system tells them.
#include <string>
#include <vector>

namespace eng {

/// The preferred locales, most preferred first, each "language" or "language_COUNTRY" as the
/// system spells them ("ru_RU", "zh-Hant_TW", "pt"). Empty when the system tells none.
std::vector<std::string> preferredLocales();

} // namespace eng
