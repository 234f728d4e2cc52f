/*
 * Checks how a language is chosen and how a key then becomes a text in that language's column of
 * the table. A choice comes from a resource holding a code, from the device's language when that
 * code is "multi", or from a direct call; the table comes from a resource or is handed over in
 * memory. Language and table are static state shared by the tests here, so the fixture resets them
 * around each one. The last tests cover the step before that, from a system locale to a language
 * name.
 */
#include "data/Localization.h"
#include "TempAssets.h"
#include "data/Languages.h"
#include "data/SystemLanguage.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using data::Localization;
using data::Table;

namespace {

class LocalizationTest : public ::testing::Test {
  protected:
    // Log echo goes off before the reset and comes back last in TearDown, so the errors these
    // tests provoke stay off the output; captures still see them.
    void SetUp() override {
        eng::log::setEcho(false);
        Localization::resetForTests();
    }
    void TearDown() override {
        Localization::resetForTests();
        eng::log::setEcho(true);
    }
    // Chooses the language from a "language" resource holding `text`; its code.
    std::string chooseFrom(const std::string& text) {
        // The file name has the extension, the resource name passed to setLanguage does not. Calls
        // can be repeated within a test, as each one overwrites the file and chooses again.
        assets.write("language.txt", text);
        Localization::setLanguage("language");
        return current();
    }
    static std::string current() {
        const data::Language* lang = Localization::language();
        return lang ? std::string(lang->code) : "(none)";
    }
    // Being a member, the folder exists before SetUp and outlives TearDown. It starts empty, so a
    // test sees only the resources it writes itself.
    TempAssets assets;
};

TEST_F(LocalizationTest, LanguageCodeChoosesTheColumn) {
    // Letter case is ignored and aliases count ("ko" gives kr, "ch" gives cn), but the rest must
    // match exactly: a trailing line feed, a leading space or the longer "kor" all end at English.
    const std::pair<const char*, const char*> cases[] = {
        {"RU", "ru"},   {"ru", "ru"},  {"ko", "kr"}, {"KO", "kr"}, {"ch", "cn"}, {"", "en"},
        {"ru\n", "en"}, {" ru", "en"}, {"en", "en"}, {"po", "po"}, {"tw", "tw"}, {"br", "br"},
        {"kr", "kr"},   {"kor", "en"}, {"xx", "en"}, {"jp", "jp"},
    };
    for (auto [text, lang] : cases)
        EXPECT_EQ(chooseFrom(text), lang) << '"' << text << '"';
}

TEST_F(LocalizationTest, MultiFollowsTheDeviceLanguageByExactName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Portuguese", "br"}, {"Ukrainian", "en"}, {"Russian", "ru"},           {"Korean", "kr"},
        {"Chinese", "cn"},    {"English", "en"},   {"ChineseSimplified", "cn"}, {"ChineseTraditional", "tw"},
        {"Japanese", "jp"},   {"Spanish", "es"},   {"Italian", "it"},           {"German", "de"},
        {"French", "fr"},     {"Polish", "pl"},    {"russian", "en"},           {"", "en"},
    };
    for (auto [name, lang] : cases) {
        std::string device = name;
        // The lambda keeps its own copy of the name. It must be installed before chooseFrom, which
        // is where "multi" turns to the device language. Unlike the codes, these names are
        // case-sensitive: "russian" falls to English.
        Localization::setSystemLanguageProvider([device] { return device; });
        EXPECT_EQ(chooseFrom("multi"), lang) << name;
        EXPECT_EQ(chooseFrom("MULTI"), lang) << name;
    }
}

TEST_F(LocalizationTest, MissingLanguageResourceFallsBackToEnglishWithAnError) {
    eng::log::Capture capture;
    Localization::setLanguage("nowhere");
    EXPECT_EQ(current(), "en");
    EXPECT_EQ(capture.count(eng::LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("nowhere"));
}

TEST_F(LocalizationTest, LookupsByKeyAndColumn) {
    // Russian reads column 1, English 2 and Italian 3. Rows are deliberately of different lengths,
    // since a missing cell and an empty one give different answers.
    Localization::setDictionary(Table{
        {"KEY", "RU", "EN", "IT"},
        {"hello", "Привет", "Hello"},
        {"dup", "A", "first"},
        {"dup", "B", "second", "terzo"},
        {"short", "x"},
        {"empty", "", ""},
    });
    struct Case {
        const char* lang;
        const char* key;
        const char* text;
    };
    // Of two rows with the same key the first one that reaches the column wins: "dup" is "first"
    // in English, but in Italian the first row has no column 3, so the second answers "terzo".
    // With no such cell anywhere the key itself comes back, while an empty cell counts as a text.
    // The heading is searched like any row, so "KEY" gives "EN".
    const Case cases[] = {
        {"en", "hello", "Hello"}, {"it", "hello", "hello"}, {"ru", "hello", "Привет"},
        {"en", "dup", "first"},   {"it", "dup", "terzo"},   {"en", "missing", "missing"},
        {"en", "empty", ""},      {"en", "short", "short"}, {"en", "HELLO", "HELLO"},
        {"en", "KEY", "EN"},      {"en", "", ""},           {"tw", "hello", "hello"},
    };
    for (const Case& c : cases) {
        // Stops on a refused code, which would leave the previous case's language in force and
        // make the lookup below misleading.
        ASSERT_TRUE(Localization::use(c.lang));
        EXPECT_EQ(Localization::getText(c.key), c.text) << c.lang << " " << c.key;
    }
}

TEST_F(LocalizationTest, LastFoundRowAnswersWithoutAScan) {
    Localization::setDictionary(Table{{"hello", "Привет", "Hello"}});
    Localization& loc = Localization::instance();
    Localization::use("en");
    // This lookup is what fills the cache; without it the checks after the table is dropped would
    // get the key back.
    EXPECT_EQ(loc.getTextByKey("hello"), "Hello");
    // The cached row still answers after the table is gone.
    Localization::setDictionary(std::nullopt);
    EXPECT_EQ(loc.getTextByKey("hello"), "Hello");
    // The whole row is kept, not just the text last returned, so a change of language still finds
    // its own column.
    Localization::use("ru");
    EXPECT_EQ(loc.getTextByKey("hello"), "Привет");
    EXPECT_EQ(loc.getTextByKey("other"), "other");
    // With the table gone find has no row to give, although the same key was answered a moment
    // ago.
    EXPECT_EQ(loc.find("hello"), nullptr);
}

TEST_F(LocalizationTest, WithoutATableEveryKeyComesBackWithOneErrorLine) {
    // The capture spans the load, the choice of language and the lookup, so the count of one below
    // also proves that the later steps add no error of their own.
    eng::log::Capture capture;
    Localization::setDictionary("xml/localisation");
    EXPECT_FALSE(Localization::dictionary());
    Localization::determineSystemLanguage();
    EXPECT_EQ(current(), "en");
    EXPECT_EQ(Localization::getText("play"), "play");
    ASSERT_EQ(capture.count(eng::LogLevel::Error), 1);
    EXPECT_TRUE(
        capture.contains("xml/localisation is missing; the texts show their keys", eng::LogLevel::Error));
}

// A table with the old line ends (a lone carriage return) reads as its rows; one that has no rows
// of texts, or whose heading does not name the languages, says so in one error line.
TEST_F(LocalizationTest, ABrokenTableSaysSoAndOneWithOldLineEndsReads) {
    // Built from the language table, so the good cases keep a matching heading when a language is
    // added. This relies on the languages being listed in column order.
    std::string heading = "key";
    for (const data::Language& l : data::languages())
        heading += "\t" + std::string(l.code);
    // "R" fills the Russian column and `en` the English one; the columns after them are left out.
    auto row = [](const std::string& key, const std::string& en) { return key + "\tR\t" + en; };
    struct Case {
        const char* what;
        std::string text;
        const char* error; // none: reads without one
        // What getText("play") must give in English: the key itself when the table has no rows of
        // texts. A wrong heading is reported but its rows are still read by position, so column 2
        // gives "Jouer" even though it is headed "fr".
        const char* play;
    } cases[] = {
        {"lone carriage returns",
         heading + "\r" + row("title", "Little Doctor") + "\r" + row("play", "Play") + "\r", nullptr, "Play"},
        {"an empty file", "", "has no rows of texts", "play"},
        {"only a heading", heading + "\n", "has no rows of texts", "play"},
        {"one long line of cells", heading + "\ttitle\tR\tPlay", "has no rows of texts", "play"},
        {"another heading", "key\tru\tfr\n" + row("play", "Jouer") + "\n", "should be \"en\", is \"fr\"",
         "Jouer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        assets.write("xml/localisation.txt", c.text);
        // A new capture for each case keeps the error counts from adding up.
        eng::log::Capture capture;
        Localization::setDictionary("xml/localisation");
        EXPECT_EQ(chooseFrom("en"), "en");
        EXPECT_EQ(Localization::getText("play"), c.play);
        if (!c.error) {
            EXPECT_EQ(capture.count(eng::LogLevel::Error), 0);
            EXPECT_EQ(Localization::getText("title"), "Little Doctor");
        } else {
            // An assertion rather than an expectation, because the failure message below reads the
            // last captured line and needs one to exist.
            ASSERT_EQ(capture.count(eng::LogLevel::Error), 1);
            EXPECT_TRUE(capture.contains(c.error, eng::LogLevel::Error)) << capture.lines().back().text;
        }
    }
}

TEST_F(LocalizationTest, TableFromAResourceWithCrLfRows) {
    // There is no heading here, and the first row is still found as a text. The Russian cell of
    // "hint" is empty on purpose: it must read as an empty text, not as the key.
    assets.write("xml/localisation.txt", "play\t\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C\tPlay\r\n"
                                         "hint\t\tTap\\nhere\r\n");
    Localization::setDictionary("xml/localisation");
    ASSERT_TRUE(Localization::dictionary());
    EXPECT_EQ(chooseFrom("en"), "en");
    EXPECT_EQ(Localization::getText("play"), "Play");
    EXPECT_EQ(Localization::getText("hint"), "Tap\nhere");
    EXPECT_EQ(chooseFrom("ru"), "ru");
    EXPECT_EQ(Localization::getText("play"), "Играть");
    EXPECT_EQ(Localization::getText("hint"), "");
}

// An editor's byte-order mark is neither part of the language code nor of the table's first key.
TEST_F(LocalizationTest, ByteOrderMarkIsNoPartOfTheCodeOrTheFirstKey) {
    EXPECT_EQ(chooseFrom("\xEF\xBB\xBFru"), "ru");
    assets.write("xml/localisation.txt", "\xEF\xBB\xBFplay\tP\tPlay\nquit\tQ\tQuit");
    Localization::setDictionary("xml/localisation");
    EXPECT_EQ(chooseFrom("en"), "en");
    // Had the mark stayed on the first key, this lookup would miss and return "play".
    EXPECT_EQ(Localization::getText("play"), "Play");
    EXPECT_EQ(Localization::getText("quit"), "Quit");
}

TEST_F(LocalizationTest, BeforeALanguageIsChosenKeysAnswerThemselves) {
    Localization::setDictionary(Table{{"hello", "Привет", "Hello"}});
    // Holds only because SetUp cleared the language; setting a table does not choose one.
    EXPECT_EQ(Localization::language(), nullptr);
    EXPECT_EQ(Localization::getText("hello"), "hello");
}

TEST(SystemLanguage, LocaleCodesGiveLanguageNames) {
    struct Case {
        const char* language;
        const char* country;
        const char* name;
    };
    // A script tag decides between the two Chinese names without a country, after either a hyphen
    // or an underscore. Plain "zh" stays "Chinese", and a code with no known name gives "Unknown".
    const Case cases[] = {
        {"ru", "RU", "Russian"},
        {"pt", "BR", "Portuguese"},
        {"pt", "", "Portuguese"},
        {"zh", "", "Chinese"},
        {"zh", "CN", "ChineseSimplified"},
        {"zh", "TW", "ChineseTraditional"},
        {"zh-Hant", "", "ChineseTraditional"},
        {"zh_Hans", "", "ChineseSimplified"},
        {"ko", "KR", "Korean"},
        {"ja", "", "Japanese"},
        {"DE", "at", "German"},
        {"uk", "UA", "Ukrainian"},
        {"en", "US", "English"},
        {"xx", "", "Unknown"},
        {"", "", "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::systemLanguageName(c.language, c.country), c.name) << c.language << "_" << c.country;
}

// Sets an environment variable for the scope and puts the old value back.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied because the pointer from getenv may not survive the setenv
        // below. A variable that was not set leaves `old_` empty, which tells the destructor to
        // unset it again.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable for the scope; the 1 lets setenv replace an existing
        // value.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    // A copy would restore the old value a second time, possibly after another scope has changed
    // the variable.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(LocalizationTest, DefaultProviderAsksTheSystemLocale) {
    // LC_ALL takes precedence over LANG, and LANGUAGE can override both for messages, so a value
    // inherited from the machine could answer instead of the LANG set in each block.
    EnvVar language("LANGUAGE", nullptr);
    EnvVar all("LC_ALL", nullptr);
    {
        EnvVar lang("LANG", "ru_RU.UTF-8");
        EXPECT_EQ(data::deviceLanguageName(), "Russian");
        EXPECT_EQ(chooseFrom("multi"), "ru");
    }
    {
        EnvVar lang("LANG", "zh_CN.UTF-8");
        EXPECT_EQ(chooseFrom("multi"), "cn");
    }
    {
        EnvVar lang("LANG", "zh_TW.UTF-8");
        EXPECT_EQ(chooseFrom("multi"), "tw");
    }
    {
        // The "C" locale names no language, so the name is "Unknown" and "multi" ends at English.
        EnvVar lang("LANG", "C");
        EXPECT_EQ(data::deviceLanguageName(), "Unknown");
        EXPECT_EQ(chooseFrom("multi"), "en");
    }
}

} // namespace
