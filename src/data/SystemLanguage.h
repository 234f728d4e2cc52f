#pragma once
// The device's language as a name such as "Russian" or "Portuguese", the form the localisation
// matches under "multi".
#include <string>
#include <string_view>

namespace data {

/// The name for an ISO 639 language code ("pt", "zh-Hant", "de_AT") and an ISO 3166 country,
/// which may be empty. Codes without a name here give "Unknown". The names are those a row of
/// data/Languages.h lists under systemNames.
std::string systemLanguageName(std::string_view language, std::string_view country);

/// The name of the device's most preferred locale, "Unknown" when the system tells none.
std::string deviceLanguageName();

} // namespace data
