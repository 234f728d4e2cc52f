#pragma once
// The game's texts: one table with a key column and one column per language, a language column
// chosen once at start-up, and lookups by key that fall back to the key itself.
#include "data/CSVReader.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace data {

class Localization {
  public:
    // Language constants: the table's column of each language.
    static constexpr int KEY = 0;
    static constexpr int RU = 1;
    static constexpr int EN = 2;
    static constexpr int IT = 3;
    static constexpr int ES = 4;
    static constexpr int PO = 5;
    static constexpr int JP = 6;
    static constexpr int CN = 7;
    static constexpr int DE = 8;
    static constexpr int FR = 9;
    static constexpr int KR = 10;
    static constexpr int BR = 11;
    static constexpr int PL = 12;
    static constexpr int TW = 13;

    /// The language constants in column order.
    static constexpr std::array<int, 13> langs{RU, EN, IT, ES, PO, JP, CN, DE, FR, KR, BR, PL, TW};
    /// Language codes by column; column 0 (the keys) has none.
    static constexpr std::array<std::string_view, 14> langMap{"",   "ru", "en", "it", "es", "po", "jp",
                                                              "cn", "de", "fr", "kr", "br", "pl", "tw"};

    /// The one object, created on first use with column 0 and no cached row.
    static Localization& instance();

    static const std::optional<Table>& dictionary() { return _dictionary; }
    /// The table becomes the data of the text resource `csvName`; absent when there is none.
    static void setDictionary(const std::string& csvName);
    static void setDictionary(std::optional<Table> data);

    /// Chooses the column from the text resource `assetName`: a language code, "ko" or "ch" as
    /// aliases, or "multi" to follow the device. Unknown codes give EN.
    static void setLanguage(const std::string& assetName);
    /// Selects EN.
    static void determineSystemLanguage();
    /// The column a device language name selects under "multi" ("Russian" gives RU); EN for any
    /// other name.
    static int langBySystemName(std::string_view name);

    /// The device language as a name ("Russian", "Portuguese", ...). The default asks the system;
    /// an empty function restores it.
    static void setSystemLanguageProvider(std::function<std::string()> provider);
    static std::string systemLanguage();

    /// Back to the state before start-up: no table, a fresh instance, the default provider.
    static void resetForTests();

    /// The text of `key` in the current language, or `key` itself.
    static std::string getText(const std::string& key);
    std::string getTextByKey(const std::string& key);

    /// Display name of a language constant; "EN" for anything outside 1 to 13.
    static std::string getLangNameById(int id);
    /// Position of `id` in `langs`, -1 when it is none of them.
    static int getLangIndexById(int id);

    /// True when `item` is given, has a cell in the current column and its key equals `text`.
    bool checkFound(const Row* item, std::string_view text) const;
    /// The first row whose key is `text` and which has a cell in the current column; it is kept as
    /// the cached row, and the pointer stays valid until the next search. Null when none qualifies.
    const Row* find(std::string_view text);

    int lang() const { return _lang; }
    void setLang(int lang) { _lang = lang; }

  private:
    Localization() = default;

    static std::optional<Table> _dictionary;
    static std::unique_ptr<Localization> _instance;
    static std::function<std::string()> _systemLanguageProvider;

    int _lang = KEY;
    std::optional<Row> lastFound;
};

} // namespace data
