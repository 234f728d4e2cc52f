#include "data/Languages.h"

namespace data {

const std::vector<Language>& languages() {
    using eng::FontFace;
    static const std::vector<Language> rows{
        {"ru", 1, "РУС", {"Russian"}, {}, FontFace::Latin},
        {"en", 2, "EN", {"English"}, {}, FontFace::Latin},
        {"it", 3, "IT", {"Italian"}, {}, FontFace::Latin},
        {"es", 4, "ES", {"Spanish"}, {}, FontFace::Latin},
        {"po", 5, "PO", {}, {}, FontFace::Latin},
        {"jp", 6, "JP", {"Japanese"}, {}, FontFace::Japanese},
        {"cn", 7, "CN", {"Chinese"}, {"ch"}, FontFace::SimplifiedChinese},
        {"de", 8, "DE", {"German"}, {}, FontFace::Latin},
        {"fr", 9, "FR", {"French"}, {}, FontFace::Latin},
        {"kr", 10, "KR", {"Korean"}, {"ko"}, FontFace::Korean},
        {"br", 11, "BR", {"Portuguese"}, {}, FontFace::Latin},
        {"pl", 12, "PL", {"Polish"}, {}, FontFace::Latin},
        {"tw", 13, "TW", {}, {}, FontFace::TraditionalChinese},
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

const Language& fallbackLanguage() {
    return *languageByCode("en");
}

} // namespace data
