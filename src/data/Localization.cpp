/*
 * Answers texts from one table, the current language and the last row found. setLanguage turns a
 * resource's text into a language row and hands it to use, which changes the text column and the
 * engine's font face together. getTextByKey tries the cached row, then searches the table, then
 * gives the key back. The table and the provider are static, while language and cached row live in
 * the instance.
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
    // The reader is a temporary, so its table is copied out; a missing resource replaces the
    // former table with none.
    _dictionary = CSVReader(csvName).data();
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
    // Only ASCII letters change, whatever the locale: "RU" becomes "ru".
    for (char& c : code)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (code == "multi") {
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
    // Only the address is kept, so lang must outlive the instance, as the rows of languages() do.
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
    _instance.reset();
    _systemLanguageProvider = nullptr;
    eng::setTextFace(eng::FontFace::Latin);
}

std::string Localization::getText(const std::string& key) {
    return instance().getTextByKey(key);
}

std::string Localization::getTextByKey(const std::string& key) {
    const Row* cached = lastFound ? &*lastFound : nullptr;
    // The cached row is checked again because the language may have changed since: a row of 5
    // cells fails for column 6, and find then looks for a longer row with the same key.
    if (checkFound(cached, key)) return (*cached)[column()];
    const Row* row = find(key);
    // An empty cell counts as a text and gives an empty string, not the key.
    return row ? (*row)[column()] : key;
}

bool Localization::checkFound(const Row* item, std::string_view text) const {
    // The size test comes first, so front() is not called on an empty row even when the column is
    // 0.
    return item && item->size() > column() && item->front() == text;
}

const Row* Localization::find(std::string_view text) {
    if (!_dictionary) return nullptr;
    for (const Row& row : *_dictionary) {
        if (checkFound(&row, text)) {
            // The row is copied, so the returned pointer refers to the cache and not to the table.
            lastFound = row;
            return &*lastFound;
        }
    }
    return nullptr;
}

} // namespace data
