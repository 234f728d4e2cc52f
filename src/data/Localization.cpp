#include "data/Localization.h"

#include "data/SystemLanguage.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <algorithm>

namespace data {

std::optional<Table> Localization::_dictionary;
std::unique_ptr<Localization> Localization::_instance;
std::function<std::string()> Localization::_systemLanguageProvider;

Localization& Localization::instance() {
    if (!_instance) _instance.reset(new Localization());
    return *_instance;
}

void Localization::setDictionary(const std::string& csvName) {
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
        instance()._lang = EN;
        return;
    }
    // Lower-cased but not trimmed: "ru\n" is no code.
    std::string code = *text;
    for (char& c : code)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (code == "ko") code = "kr";
    if (code == "ch") code = "cn";

    int lang = EN;
    if (code == "multi") {
        lang = langBySystemName(systemLanguage());
    } else {
        auto it = std::find(langMap.begin(), langMap.end(), code);
        if (it != langMap.end() && it != langMap.begin()) lang = static_cast<int>(it - langMap.begin());
    }
    instance()._lang = lang;
}

void Localization::determineSystemLanguage() {
    instance()._lang = EN;
}

int Localization::langBySystemName(std::string_view name) {
    struct Entry {
        std::string_view name;
        int lang;
    };
    static constexpr Entry table[] = {{"Russian", RU},  {"Korean", KR}, {"Chinese", CN}, {"Italian", IT},
                                      {"German", DE},   {"Polish", PL}, {"French", FR},  {"Portuguese", BR},
                                      {"Japanese", JP}, {"Spanish", ES}};
    for (const Entry& e : table)
        if (e.name == name) return e.lang;
    return EN;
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
}

std::string Localization::getText(const std::string& key) {
    return instance().getTextByKey(key);
}

std::string Localization::getTextByKey(const std::string& key) {
    const Row* cached = lastFound ? &*lastFound : nullptr;
    if (checkFound(cached, key)) return (*cached)[static_cast<std::size_t>(_lang)];
    const Row* row = find(key);
    if (row && row->size() > static_cast<std::size_t>(_lang)) return (*row)[static_cast<std::size_t>(_lang)];
    return key;
}

std::string Localization::getLangNameById(int id) {
    static constexpr std::array<std::string_view, 14> names{"EN", "РУС", "EN", "IT", "ES", "PO", "JP",
                                                            "CN", "DE",  "FR", "KR", "BR", "PL", "TW"};
    if (id < 1 || id > 13) return "EN";
    return std::string(names[static_cast<std::size_t>(id)]);
}

int Localization::getLangIndexById(int id) {
    auto it = std::find(langs.begin(), langs.end(), id);
    return it == langs.end() ? -1 : static_cast<int>(it - langs.begin());
}

bool Localization::checkFound(const Row* item, std::string_view text) const {
    // A negative column has no cell in any row.
    return item && _lang >= 0 && item->size() > static_cast<std::size_t>(_lang) && item->front() == text;
}

const Row* Localization::find(std::string_view text) {
    if (!_dictionary) return nullptr;
    for (const Row& row : *_dictionary) {
        if (checkFound(&row, text)) {
            lastFound = row;
            return &*lastFound;
        }
    }
    return nullptr;
}

} // namespace data
