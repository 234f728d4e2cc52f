/*
 * Keeps the languages in one static table and answers lookups by scanning it in order, the first
 * match winning. languageByTag builds on the other two lookups: it tries the tag as a code, then
 * has systemLanguageName turn it into a device language name and matches that. The pointers handed
 * out lead into the static table, so they stay valid for the whole run.
 */
#include "data/Languages.h"

#include "data/SystemLanguage.h"

#include <string>

namespace data {

const std::vector<Language>& languages() {
    using eng::FontFace;
    static const std::vector<Language> rows{
        {"ru", 1, "Русский", {"Russian"}, {}, FontFace::Latin},
        {"en", 2, "English", {"English"}, {}, FontFace::Latin},
        {"it", 3, "Italiano", {"Italian"}, {}, FontFace::Latin},
        {"es", 4, "Español", {"Spanish"}, {}, FontFace::Latin},
        {"po", 5, "Português", {}, {}, FontFace::Latin},
        {"jp", 6, "日本語", {"Japanese"}, {}, FontFace::Japanese},
        {"cn", 7, "简体中文", {"Chinese", "ChineseSimplified"}, {"ch"}, FontFace::SimplifiedChinese},
        {"de", 8, "Deutsch", {"German"}, {}, FontFace::Latin},
        {"fr", 9, "Français", {"French"}, {}, FontFace::Latin},
        {"kr", 10, "한국어", {"Korean"}, {"ko"}, FontFace::Korean},
        {"br", 11, "Português (BR)", {"Portuguese"}, {}, FontFace::Latin},
        {"pl", 12, "Polski", {"Polish"}, {}, FontFace::Latin},
        {"tw", 13, "繁體中文", {"ChineseTraditional"}, {}, FontFace::TraditionalChinese},
    };
    return rows;
}

const Language* languageByCode(std::string_view code) {
    for (const Language& l : languages()) {
        if (l.code == code) return &l;
        for (std::string_view alias : l.aliases)
            if (alias == code) return &l;
    }
    return nullptr;
}

const Language* languageBySystemName(std::string_view name) {
    for (const Language& l : languages())
        for (std::string_view n : l.systemNames)
            if (n == name) return &l;
    return nullptr;
}

// "ja" is no code here, becomes "Japanese" and finds the row "jp"; "pt-BR" becomes "Portuguese"
// and finds "br".
const Language* languageByTag(std::string_view tag) {
    std::string code(tag);
    for (char& c : code)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (code.empty()) return nullptr;
    if (const Language* l = languageByCode(code)) return l;
    // Portuguese of Portugal has a column of its own; every other Portuguese reads the Brazilian one.
    if (code == "pt-pt" || code == "pt_pt") return languageByCode("po");
    return languageBySystemName(systemLanguageName(code, ""));
}

const Language& fallbackLanguage() {
    // Dereferenced without a check, so the table must keep its "en" row.
    return *languageByCode("en");
}

} // namespace data
