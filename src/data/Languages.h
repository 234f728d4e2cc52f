#pragma once
// The game's languages, one row each: the one place that knows them. Adding a language is a row
// here and its column in assets/xml/localisation.txt (and a face of eng::FontFace that covers
// its script).
#include "platform/render/Text.h"

#include <string_view>
#include <vector>

namespace data {

struct Language {
    std::string_view code;  // of the "language" resource and --lang; the heading of its column
    int column;             // its column in assets/xml/localisation.txt
    std::string_view label; // the language's name in itself, drawn in its own face
    /// Device language names (data::systemLanguageName) that choose it under "multi".
    std::vector<std::string_view> systemNames;
    /// Other codes the "language" resource may give for it.
    std::vector<std::string_view> aliases;
    eng::FontFace face; // the engine's face that draws its texts
};

/// Every language, in column order.
const std::vector<Language>& languages();
/// The language of `code` or of one of its aliases, exactly as written; null when none.
const Language* languageByCode(std::string_view code);
/// The language a device language name chooses under "multi"; null when none.
const Language* languageBySystemName(std::string_view name);
/// The language of a game code or of a usual language tag ("ja", "zh-CN", "zh-Hant", "pt-BR",
/// "pt-PT", case-blind); null when the game has none for it.
const Language* languageByTag(std::string_view tag);
/// English, the language when nothing else fits.
const Language& fallbackLanguage();

} // namespace data
