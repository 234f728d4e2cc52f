// The language table against the text table it indexes, the device locales that choose each row,
// and the engine's font face following the one current language.
#include "data/Languages.h"
#include "data/CSVReader.h"
#include "data/Localization.h"
#include "data/SystemLanguage.h"
#include "platform/core/Log.h"
#include "platform/render/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

using data::Language;
using data::Localization;

namespace {

TEST(Languages, EveryRowHasItsColumnAndEveryColumnARow) {
    std::ifstream in(std::string(GAME_ASSETS_DIR) + "/xml/localisation.txt", std::ios::binary);
    ASSERT_TRUE(in) << "the text table is missing";
    const auto table = data::CSVReader::fromText(std::string(std::istreambuf_iterator<char>(in), {})).data();
    ASSERT_TRUE(table && !table->empty());
    const data::Row& heading = table->front();
    ASSERT_FALSE(heading.empty());
    EXPECT_EQ(heading[0], "key");

    std::set<std::size_t> columns;
    std::set<std::string_view> codes;
    int previous = 0;
    for (const Language& l : data::languages()) {
        SCOPED_TRACE(std::string(l.code));
        const auto col = static_cast<std::size_t>(l.column);
        ASSERT_GT(l.column, previous) << "rows in column order, each column once";
        previous = l.column;
        ASSERT_LT(col, heading.size()) << "no such column in the text table";
        EXPECT_EQ(heading[col], l.code);
        EXPECT_FALSE(l.label.empty());
        columns.insert(col);
        // A code or alias given twice would hide one language behind another.
        EXPECT_TRUE(codes.insert(l.code).second) << "code given twice";
        for (std::string_view alias : l.aliases)
            EXPECT_TRUE(codes.insert(alias).second) << "alias " << alias << " given twice";
    }
    for (std::size_t col = 1; col < heading.size(); ++col)
        EXPECT_TRUE(columns.count(col)) << "column " << col << " (" << heading[col] << ") has no language";
}

// Each row's device languages, reached from the locales a system reports. Every name a row lists
// must be one of these (a name no locale gives would leave the row unreachable under "multi").
TEST(Languages, SystemLocalesChooseTheirRow) {
    const std::pair<const char*, const char*> cases[] = {
        {"ru_RU", "ru"}, {"en_US", "en"},   {"it_IT", "it"},   {"es_MX", "es"}, {"ja_JP", "jp"},
        {"zh", "cn"},    {"de_AT", "de"},   {"fr_CA", "fr"},   {"ko_KR", "kr"}, {"pt_BR", "br"},
        {"pt_PT", "br"}, {"pl_PL", "pl"},   {"zh_TW", "tw"},   {"zh_CN", "cn"}, {"uk_UA", "en"},
        {"", "en"},      {"C", "en"},       {"zh-Hant", "tw"}, {"nl_NL", "en"}, {"zh_HK", "tw"},
        {"zh_SG", "cn"}, {"zh-Hans", "cn"},
    };
    std::set<std::string> reached;
    for (auto [locale, code] : cases) {
        const std::string name = data::systemLanguageName(locale, "");
        reached.insert(name);
        EXPECT_EQ(Localization::languageForSystemName(name).code, code) << locale << " (" << name << ")";
    }
    for (const Language& l : data::languages())
        for (std::string_view name : l.systemNames)
            EXPECT_TRUE(reached.count(std::string(name))) << l.code << ": no locale gives " << name;
}

// What the page's ?lang= and --lang take: the game's codes and the usual tags of the languages it
// has; anything else is no language (the caller keeps the device's).
TEST(Languages, UsualTagsChooseTheirRow) {
    const std::pair<const char*, const char*> cases[] = {
        {"jp", "jp"},         {"ja", "jp"},     {"ja-JP", "jp"}, {"ko", "kr"},    {"ko-KR", "kr"},
        {"kr", "kr"},         {"zh", "cn"},     {"zh-CN", "cn"}, {"zh_cn", "cn"}, {"zh-Hans", "cn"},
        {"zh-Hans-CN", "cn"}, {"ch", "cn"},     {"zh-TW", "tw"}, {"zh-HK", "tw"}, {"zh-MO", "tw"},
        {"zh-Hant", "tw"},    {"tw", "tw"},     {"pt-BR", "br"}, {"pt", "br"},    {"pt-PT", "po"},
        {"po", "po"},         {"br", "br"},     {"EN", "en"},    {"en-GB", "en"}, {"de-CH", "de"},
        {"fr-CA", "fr"},      {"es-419", "es"}, {"it", "it"},    {"pl-PL", "pl"}, {"RU", "ru"},
    };
    for (auto [tag, code] : cases) {
        const Language* l = data::languageByTag(tag);
        ASSERT_NE(l, nullptr) << tag;
        EXPECT_EQ(l->code, code) << tag;
    }
    for (const char* unknown : {"", "xx", "uk", "qaa-QA", "-", "zz-CN", "jpn"})
        EXPECT_EQ(data::languageByTag(unknown), nullptr) << '"' << unknown << '"';
}

class CurrentLanguage : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        Localization::resetForTests();
    }
    void TearDown() override {
        Localization::resetForTests();
        eng::log::setEcho(true);
    }
};

// The engine draws every text without a face of its own in textFace(); choosing a language is the
// one call that sets both, whichever way the language is chosen.
TEST_F(CurrentLanguage, TheFontFaceFollowsEverySwitch) {
    using eng::FontFace;
    const std::pair<const char*, FontFace> faces[] = {
        {"jp", FontFace::Japanese},
        {"ru", FontFace::Latin},
        {"kr", FontFace::Korean},
        {"en", FontFace::Latin},
        {"cn", FontFace::SimplifiedChinese},
        {"pl", FontFace::Latin},
        {"tw", FontFace::TraditionalChinese},
        {"br", FontFace::Latin},
    };
    for (auto [code, face] : faces) {
        ASSERT_TRUE(Localization::use(code)) << code;
        ASSERT_NE(Localization::language(), nullptr);
        EXPECT_EQ(Localization::language()->code, code);
        EXPECT_EQ(eng::textFace(), face) << code;
    }
    // Chosen by its row, each language's own name must be drawable in the face now current
    // (a switch that left the face of the language before would draw a CJK name as empty boxes).
    const eng::FontSet fonts;
    for (const Language& l : data::languages()) {
        Localization::use(l);
        EXPECT_TRUE(fonts.covers(l.label, eng::textFace())) << l.code << ": " << l.label;
    }

    ASSERT_TRUE(Localization::use("kr"));
    eng::log::Capture capture;
    EXPECT_FALSE(Localization::use("xx"));
    EXPECT_EQ(capture.count(eng::LogLevel::Error), 1);
    EXPECT_EQ(Localization::language()->code, "kr") << "an unknown code changes nothing";
    EXPECT_EQ(eng::textFace(), FontFace::Korean);

    Localization::setLanguage("no-such-resource"); // falls back to English, with its face
    EXPECT_EQ(Localization::language()->code, "en");
    EXPECT_EQ(eng::textFace(), FontFace::Latin);

    Localization::use("tw");
    Localization::resetForTests();
    EXPECT_EQ(Localization::language(), nullptr);
    EXPECT_EQ(eng::textFace(), FontFace::Latin);
}

} // namespace
