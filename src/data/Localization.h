#pragma once
// The game's texts: one table with a key column and one column per language (data/Languages.h),
// the current language, and lookups by key that fall back to the key itself. This is the one
// owner of the current language: choosing one also gives the engine its font face.
#include "data/CSVReader.h"
#include "data/Languages.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace data {

class Localization {
  public:
    /// The one object, created on first use with no language (keys answer themselves) and no
    /// cached row.
    static Localization& instance();

    static const std::optional<Table>& dictionary() { return _dictionary; }
    /// The table becomes the data of the text resource `csvName`; absent when there is none.
    static void setDictionary(const std::string& csvName);
    static void setDictionary(std::optional<Table> data);

    /// Chooses the language from the text resource `assetName`: a language's code or alias in
    /// any case, or "multi" to follow the device. Anything else gives English.
    static void setLanguage(const std::string& assetName);
    /// Selects English.
    static void determineSystemLanguage();
    /// The language a device language name selects under "multi" ("Russian" gives ru); English
    /// for any other name.
    static const Language& languageForSystemName(std::string_view name);

    /// The current language; null until one is chosen.
    static const Language* language() { return instance()._language; }
    /// Makes `lang`, a row of languages(), the current language: texts come from its column, and
    /// every text that names no face of its own is drawn with the language's face.
    static void use(const Language& lang);
    /// The same by code ("ru", "jp", ...); an unknown code is an error line and changes nothing.
    static bool use(std::string_view code);

    /// The device language as a name ("Russian", "Portuguese", ...). The default asks the system;
    /// an empty function restores it.
    static void setSystemLanguageProvider(std::function<std::string()> provider);
    static std::string systemLanguage();

    /// Back to the state before start-up: no table, no language (the engine's face back to
    /// Latin), the default provider.
    static void resetForTests();

    /// The text of `key` in the current language, or `key` itself.
    static std::string getText(const std::string& key);
    std::string getTextByKey(const std::string& key);

    /// True when `item` is given, has a cell in the current column and its key equals `text`.
    bool checkFound(const Row* item, std::string_view text) const;
    /// The first row whose key is `text` and which has a cell in the current column; it is kept as
    /// the cached row, and the pointer stays valid until the next search. Null when none qualifies.
    const Row* find(std::string_view text);

  private:
    /// The table column of the current language; 0 (the keys) before one is chosen.
    std::size_t column() const { return _language ? static_cast<std::size_t>(_language->column) : 0; }

    Localization() = default;

    static std::optional<Table> _dictionary;
    static std::unique_ptr<Localization> _instance;
    static std::function<std::string()> _systemLanguageProvider;

    const Language* _language = nullptr;
    std::optional<Row> lastFound;
};

} // namespace data
