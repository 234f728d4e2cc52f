#include "data/SystemLanguage.h"

#include "platform/core/Locale.h"

#include <cctype>
#include <vector>

namespace data {

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Entry {
    std::string_view code;
    std::string_view name;
};

constexpr Entry kNames[] = {
    {"ar", "Arabic"},     {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"cs", "Czech"},
    {"da", "Danish"},     {"de", "German"},    {"el", "Greek"},      {"en", "English"},
    {"es", "Spanish"},    {"et", "Estonian"},  {"eu", "Basque"},     {"fi", "Finnish"},
    {"fr", "French"},     {"he", "Hebrew"},    {"hu", "Hungarian"},  {"id", "Indonesian"},
    {"is", "Icelandic"},  {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},
    {"lt", "Lithuanian"}, {"lv", "Latvian"},   {"nb", "Norwegian"},  {"nl", "Dutch"},
    {"no", "Norwegian"},  {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},
    {"ru", "Russian"},    {"sk", "Slovak"},    {"sl", "Slovenian"},  {"sr", "Serbo-Croatian"},
    {"sv", "Swedish"},    {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},
    {"vi", "Vietnamese"}, {"af", "Afrikaans"}, {"be", "Belarusian"}, {"fo", "Faroese"},
};
} // namespace

std::string systemLanguageName(std::string_view language, std::string_view country) {
    std::string code = lower(language);
    // "zh-Hant" or "pt_BR" in the language field: the first subtag is the language, the rest qualifies it.
    std::string qualifier;
    if (auto cut = code.find_first_of("-_"); cut != std::string::npos) {
        qualifier = code.substr(cut + 1);
        code.resize(cut);
    }
    if (code == "zh") {
        // Only an unqualified "zh" is plain Chinese. A script or region names the simplified or the
        // traditional variant, each of which has its column (data::languages()).
        std::string region = lower(country);
        if (qualifier.empty() && region.empty()) return "Chinese";
        bool traditional = qualifier.find("hant") != std::string::npos || qualifier == "tw" ||
                           qualifier == "hk" || qualifier == "mo" || region == "tw" || region == "hk" ||
                           region == "mo";
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    for (const Entry& e : kNames)
        if (e.code == code) return std::string(e.name);
    return "Unknown";
}

std::string deviceLanguageName() {
    // "pt_BR": the country rides in the language field as a qualifier, which reads the same.
    const std::vector<std::string> locales = eng::preferredLocales();
    return locales.empty() ? "Unknown" : systemLanguageName(locales.front(), "");
}

} // namespace data
