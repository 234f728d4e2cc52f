/*
 * Answers texts by key from a shared table, in the column of the current language. The table and
 * the language are set separately, in either order, because the column is worked out anew at each
 * lookup. Every way of choosing a language ends in use(const Language&), which changes the
 * language and the font face together. A lookup tries the row found last, then scans the table,
 * and gives back the key when no row fits.
 */
#include "data/Localization.h"

#include "data/SystemLanguage.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace data {

std::optional<Table> Localization::_dictionary;
std::unique_ptr<Localization> Localization::_instance;
std::function<std::string()> Localization::_systemLanguageProvider;

Localization& Localization::instance() {
    if (!_instance) _instance.reset(new Localization());
    return *_instance;
}

void Localization::setDictionary(const std::string& csvName) {
    // data() refers into the temporary reader, so the table is copied out before the reader is
    // destroyed.
    _dictionary = CSVReader(csvName).data();
    // Without a usable table every text shows its key: say so, once, naming what is wrong.
    auto broken = [&](const std::string& why) {
        eng::log::error("Localisation table " + csvName + " " + why + "; the texts show their keys");
    };
    if (!_dictionary) return broken("is missing");
    // An empty text still parses to one row with one empty cell, so a present table can be
    // useless. Two rows with a second cell are the least that can be a heading and a text.
    std::size_t rows = 0;
    for (const Row& r : *_dictionary)
        rows += r.size() > 1 ? 1 : 0;
    if (rows < 2)
        return broken("has no rows of texts under a heading (" + std::to_string(rows) + " rows with cells)");
    // At least two rows were counted, so front() exists.
    const Row& heading = _dictionary->front();
    for (const Language& lang : languages()) {
        const auto c = static_cast<std::size_t>(lang.column);
        if (c < heading.size() && heading[c] == lang.code) continue;
        eng::log::error("Localisation table " + csvName + ": the heading of column " + std::to_string(c) +
                        " should be \"" + std::string(lang.code) + "\", is \"" +
                        (c < heading.size() ? heading[c] : "") + "\"; its texts may be another language's");
        break; // the first one tells
    }
}

void Localization::setDictionary(std::optional<Table> data) {
    _dictionary = std::move(data);
}

void Localization::setLanguage(const std::string& assetName) {
    std::optional<std::string> text;
    if (!assetName.empty()) text = eng::resources::loadText(assetName);
    if (!text) {
        // The build always ships the resource; without it the game still runs, in English.
        eng::log::error("File " + assetName + " not found");
        use(fallbackLanguage());
        return;
    }
    // Lower-cased but not trimmed: "ru\n" is no code.
    std::string code = *text;
    for (char& c : code)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (code == "multi") {
        // "Portuguese" selects "br" here, and a name in no row, such as "Unknown", selects
        // English.
        use(languageForSystemName(systemLanguage()));
        return;
    }
    const Language* lang = languageByCode(code);
    use(lang ? *lang : fallbackLanguage());
}

void Localization::determineSystemLanguage() {
    use(fallbackLanguage());
}

const Language& Localization::languageForSystemName(std::string_view name) {
    const Language* lang = languageBySystemName(name);
    return lang ? *lang : fallbackLanguage();
}

void Localization::use(const Language& lang) {
    // Only the address is kept, so `lang` has to outlive its use; the rows of languages() do.
    instance()._language = &lang;
    eng::setTextFace(lang.face);
}

bool Localization::use(std::string_view code) {
    const Language* lang = languageByCode(code);
    if (!lang) {
        eng::log::error("Unknown language code \"" + std::string(code) + "\"");
        return false;
    }
    use(*lang);
    return true;
}

void Localization::setSystemLanguageProvider(std::function<std::string()> provider) {
    _systemLanguageProvider = std::move(provider);
}

std::string Localization::systemLanguage() {
    return _systemLanguageProvider ? _systemLanguageProvider() : deviceLanguageName();
}

void Localization::resetForTests() {
    _dictionary.reset();
    // Drops the language and the cached row too; references taken from instance() earlier are dead
    // after this.
    _instance.reset();
    _systemLanguageProvider = nullptr;
    eng::setTextFace(eng::FontFace::Latin);
}

std::string Localization::getText(const std::string& key) {
    return instance().getTextByKey(key);
}

std::string Localization::getTextByKey(const std::string& key) {
    const Row* cached = lastFound ? &*lastFound : nullptr;
    // The cached row has to pass the same test as a table row, so after a change of language it is
    // not used if it has no cell in the new column.
    if (checkFound(cached, key)) return (*cached)[column()];
    const Row* row = find(key);
    // An empty cell counts as a text: the result is then "", not the key.
    return row ? (*row)[column()] : key;
}

bool Localization::checkFound(const Row* item, std::string_view text) const {
    // The size test comes first: a size above the column, which is at least 0, also means front()
    // exists.
    return item && item->size() > column() && item->front() == text;
}

const Row* Localization::find(std::string_view text) {
    if (!_dictionary) return nullptr;
    for (const Row& row : *_dictionary) {
        // A matching row too short for the column is passed over, so a later row with the same key
        // can still answer.
        if (checkFound(&row, text)) {
            // The pointer returned leads to this copy, not into the table.
            lastFound = row;
            return &*lastFound;
        }
    }
    return nullptr;
}

} // namespace data
