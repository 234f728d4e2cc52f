#include "data/Localization.h"
#include "TempAssets.h"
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
    void SetUp() override {
        eng::log::setEcho(false);
        Localization::resetForTests();
    }
    void TearDown() override {
        Localization::resetForTests();
        eng::log::setEcho(true);
    }
    // Chooses the language from a "language" resource holding `text`.
    int chooseFrom(const std::string& text) {
        assets.write("language.txt", text);
        Localization::setLanguage("language");
        return Localization::instance().lang();
    }
    TempAssets assets;
};

TEST_F(LocalizationTest, LanguageCodeChoosesTheColumn) {
    const std::pair<const char*, int> cases[] = {
        {"RU", Localization::RU},   {"ru", Localization::RU},  {"ko", Localization::KR},
        {"KO", Localization::KR},   {"ch", Localization::CN},  {"", Localization::EN},
        {"ru\n", Localization::EN}, {" ru", Localization::EN}, {"en", Localization::EN},
        {"po", Localization::PO},   {"tw", Localization::TW},  {"br", Localization::BR},
        {"kr", Localization::KR},   {"kor", Localization::EN}, {"xx", Localization::EN},
        {"jp", Localization::JP},
    };
    for (auto [text, lang] : cases)
        EXPECT_EQ(chooseFrom(text), lang) << '"' << text << '"';
}

TEST_F(LocalizationTest, MultiFollowsTheDeviceLanguageByExactName) {
    const std::pair<const char*, int> cases[] = {
        {"Portuguese", Localization::BR}, {"Ukrainian", Localization::EN},
        {"Russian", Localization::RU},    {"Korean", Localization::KR},
        {"Chinese", Localization::CN},    {"ChineseSimplified", Localization::EN},
        {"Japanese", Localization::JP},   {"Spanish", Localization::ES},
        {"Italian", Localization::IT},    {"German", Localization::DE},
        {"French", Localization::FR},     {"Polish", Localization::PL},
        {"russian", Localization::EN},    {"", Localization::EN},
    };
    for (auto [name, lang] : cases) {
        std::string device = name;
        Localization::setSystemLanguageProvider([device] { return device; });
        EXPECT_EQ(chooseFrom("multi"), lang) << name;
        EXPECT_EQ(chooseFrom("MULTI"), lang) << name;
    }
}

TEST_F(LocalizationTest, MissingLanguageResourceFallsBackToEnglishWithAnError) {
    eng::log::Capture capture;
    Localization::setLanguage("nowhere");
    EXPECT_EQ(Localization::instance().lang(), Localization::EN);
    EXPECT_EQ(capture.count(eng::LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("nowhere"));
}

TEST_F(LocalizationTest, LookupsByKeyAndColumn) {
    Localization::setDictionary(Table{
        {"KEY", "RU", "EN", "IT"},
        {"hello", "Привет", "Hello"},
        {"dup", "A", "first"},
        {"dup", "B", "second", "terzo"},
        {"short", "x"},
        {"empty", "", ""},
    });
    struct Case {
        int lang;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {2, "hello", "Hello"},  {3, "hello", "hello"}, {1, "hello", "Привет"},    {0, "hello", "hello"},
        {2, "dup", "first"},    {3, "dup", "terzo"},   {2, "missing", "missing"}, {2, "empty", ""},
        {2, "short", "short"},  {2, "HELLO", "HELLO"}, {2, "KEY", "EN"},          {99, "hello", "hello"},
        {-1, "hello", "hello"}, {2, "", ""},
    };
    for (const Case& c : cases) {
        Localization::instance().setLang(c.lang);
        EXPECT_EQ(Localization::getText(c.key), c.text) << c.lang << " " << c.key;
    }
}

TEST_F(LocalizationTest, LastFoundRowAnswersWithoutAScan) {
    Localization::setDictionary(Table{{"hello", "Привет", "Hello"}});
    Localization& loc = Localization::instance();
    loc.setLang(Localization::EN);
    EXPECT_EQ(loc.getTextByKey("hello"), "Hello");
    // The cached row still answers after the table is gone.
    Localization::setDictionary(std::nullopt);
    EXPECT_EQ(loc.getTextByKey("hello"), "Hello");
    loc.setLang(Localization::RU);
    EXPECT_EQ(loc.getTextByKey("hello"), "Привет");
    EXPECT_EQ(loc.getTextByKey("other"), "other");
    EXPECT_EQ(loc.find("hello"), nullptr);
}

TEST_F(LocalizationTest, WithoutATableEveryKeyComesBackSilently) {
    eng::log::Capture capture;
    Localization::setDictionary("xml/localisation");
    EXPECT_FALSE(Localization::dictionary());
    Localization::determineSystemLanguage();
    EXPECT_EQ(Localization::instance().lang(), Localization::EN);
    EXPECT_EQ(Localization::getText("play"), "play");
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(LocalizationTest, TableFromAResourceWithCrLfRows) {
    assets.write("xml/localisation.txt", "play\t\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C\tPlay\r\n"
                                         "hint\t\tTap\\nhere\r\n");
    Localization::setDictionary("xml/localisation");
    ASSERT_TRUE(Localization::dictionary());
    EXPECT_EQ(chooseFrom("en"), Localization::EN);
    EXPECT_EQ(Localization::getText("play"), "Play");
    EXPECT_EQ(Localization::getText("hint"), "Tap\nhere");
    EXPECT_EQ(chooseFrom("ru"), Localization::RU);
    EXPECT_EQ(Localization::getText("play"), "Играть");
    EXPECT_EQ(Localization::getText("hint"), "");
}

// An editor's byte-order mark is neither part of the language code nor of the table's first key.
TEST_F(LocalizationTest, ByteOrderMarkIsNoPartOfTheCodeOrTheFirstKey) {
    EXPECT_EQ(chooseFrom("\xEF\xBB\xBFru"), Localization::RU);
    assets.write("xml/localisation.txt", "\xEF\xBB\xBFplay\tP\tPlay\nquit\tQ\tQuit");
    Localization::setDictionary("xml/localisation");
    EXPECT_EQ(chooseFrom("en"), Localization::EN);
    EXPECT_EQ(Localization::getText("play"), "Play");
    EXPECT_EQ(Localization::getText("quit"), "Quit");
}

TEST_F(LocalizationTest, BeforeALanguageIsChosenKeysAnswerThemselves) {
    Localization::setDictionary(Table{{"hello", "Привет", "Hello"}});
    EXPECT_EQ(Localization::instance().lang(), Localization::KEY);
    EXPECT_EQ(Localization::getText("hello"), "hello");
}

TEST_F(LocalizationTest, LanguageNamesAndIndices) {
    const std::pair<int, const char*> names[] = {
        {0, "EN"}, {1, "РУС"}, {2, "EN"},  {3, "IT"},  {4, "ES"},  {5, "PO"},  {6, "JP"},  {7, "CN"},
        {8, "DE"}, {9, "FR"},  {10, "KR"}, {11, "BR"}, {12, "PL"}, {13, "TW"}, {14, "EN"}, {-1, "EN"}};
    for (auto [id, name] : names)
        EXPECT_EQ(Localization::getLangNameById(id), name) << id;
    const std::pair<int, int> indices[] = {{1, 0}, {7, 6}, {13, 12}, {0, -1}, {14, -1}, {-3, -1}};
    for (auto [id, index] : indices)
        EXPECT_EQ(Localization::getLangIndexById(id), index) << id;
}

TEST(SystemLanguage, LocaleCodesGiveLanguageNames) {
    struct Case {
        const char* language;
        const char* country;
        const char* name;
    };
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
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(LocalizationTest, DefaultProviderAsksTheSystemLocale) {
    EnvVar language("LANGUAGE", nullptr);
    EnvVar all("LC_ALL", nullptr);
    {
        EnvVar lang("LANG", "ru_RU.UTF-8");
        EXPECT_EQ(data::deviceLanguageName(), "Russian");
        EXPECT_EQ(chooseFrom("multi"), Localization::RU);
    }
    {
        EnvVar lang("LANG", "zh_CN.UTF-8");
        EXPECT_EQ(chooseFrom("multi"), Localization::EN);
    }
    {
        EnvVar lang("LANG", "C");
        EXPECT_EQ(data::deviceLanguageName(), "Unknown");
        EXPECT_EQ(chooseFrom("multi"), Localization::EN);
    }
}

} // namespace
