// Checks of the shipped content against the code: every text in every language draws with the
// font set, every text key the code or a scene asks for exists in all languages, and every scene
// and template file loads and starts without an error line.
#include "data/CSVReader.h"
#include "data/Languages.h"
#include "data/Localization.h"
#include "game/Registration.h"
#include "platform/core/Engine.h"
#include "platform/render/Text.h"
#include "platform/scene/Drawing.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Renderers.h"
#include "scenes/MPopup.h"
#include "support/GameState.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = GAME_ASSETS_DIR;
const fs::path kSources = kAssets.parent_path() / "src";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Files under `dir` with the extension `ext`, as paths relative to `base` without extension.
std::vector<std::string> resourcesIn(const fs::path& dir, const fs::path& base, const std::string& ext) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ext)
            out.push_back(fs::relative(e.path(), base).replace_extension().generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

/// The string literals among the arguments of every call that starts with `open` ("getText(").
std::vector<std::string> literalsInCalls(const std::string& text, const std::string& open) {
    std::vector<std::string> out;
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        int depth = 1;
        for (size_t i = at + open.size(); i < text.size() && depth > 0; ++i) {
            if (text[i] == '(') ++depth;
            if (text[i] == ')') --depth;
            if (text[i] != '"') continue;
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos) break;
            if (close > i + 1) out.push_back(text.substr(i + 1, close - i - 1));
            i = close;
        }
    }
    return out;
}

const data::Table& table() {
    static const data::CSVReader reader("xml/localisation");
    EXPECT_TRUE(reader.data().has_value());
    static const data::Table empty;
    return reader.data() ? *reader.data() : empty;
}

class ContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        testsupport::resetGameState();
        driver = std::make_unique<eng::Driver>(1280, 720);
        registerGameComponents();
    }
    void TearDown() override {
        driver.reset();
        testsupport::resetGameState();
        eng::log::setEcho(true);
    }
    std::unique_ptr<eng::Driver> driver;
};

TEST_F(ContentTest, EveryTextInEveryLanguageHasItsGlyphs) {
    const data::Table& rows = table();
    ASSERT_GT(rows.size(), 1u);
    eng::FontSet& fonts = eng::drawing::fonts();
    for (const data::Row& row : rows) {
        if (row.empty() || row[0].empty()) continue; // the file's last line ends the table
        for (const data::Language& lang : data::languages()) {
            const auto col = static_cast<size_t>(lang.column);
            if (col < row.size()) {
                EXPECT_TRUE(fonts.covers(row[col], lang.face))
                    << row[0] << " in " << lang.code << ": " << row[col];
            }
        }
    }
    // Texts the code puts together from digits and signs: the parental gate's question and the
    // game's day counter; and each language's own name, drawn in its own face in the parents'
    // corner.
    for (const data::Language& lang : data::languages()) {
        EXPECT_TRUE(fonts.covers(lang.label, lang.face)) << lang.code << ": " << lang.label;
        EXPECT_TRUE(fonts.covers("0123456789 \u00D7 = ?", lang.face)) << lang.code;
        EXPECT_TRUE(fonts.covers(": 0123456789", lang.face)) << lang.code;
    }
}

// The reference picture of the drawing (tests/scene/GoldenTest.cpp) writes one line in every
// language of the table, prefixed with its code and in its face: a language added to the table
// must be drawn there too.
TEST_F(ContentTest, TheReferenceSceneWritesALineInEveryLanguage) {
    ASSERT_TRUE(driver->engine().loadSceneNow("test/Golden"));
    std::map<std::string, std::vector<const eng::TextMesh*>> byCode;
    for (const eng::TextMesh* m : driver->engine().findObjectsOfType<eng::TextMesh>())
        if (const size_t colon = m->text.find(": "); colon != std::string::npos)
            byCode[m->text.substr(0, colon)].push_back(m);
    EXPECT_EQ(byCode.size(), data::languages().size());
    for (const data::Language& lang : data::languages()) {
        const auto it = byCode.find(std::string(lang.code));
        ASSERT_NE(it, byCode.end()) << "no line in " << lang.code;
        ASSERT_EQ(it->second.size(), 1u) << lang.code;
        EXPECT_EQ(it->second[0]->face, std::optional<eng::FontFace>(lang.face)) << lang.code;
    }
}

// The keys the code asks for (string literals inside getText calls) and the scenes' and
// templates' label keys, each with a text in all thirteen columns.
TEST_F(ContentTest, EveryKeyInUseHasATextInEveryLanguage) {
    std::map<std::string, std::string> keys; // key -> where it is used
    for (const auto& e : fs::recursive_directory_iterator(kSources)) {
        if (!e.is_regular_file() || (e.path().extension() != ".cpp" && e.path().extension() != ".h"))
            continue;
        for (const std::string& key : literalsInCalls(readFile(e.path()), "getText("))
            keys[key] = e.path().filename().string();
    }
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j,
                                                                              const std::string& file) {
        if (j.is_object()) {
            for (const char* field : {"VocabuloryTextKey", "labelKey"})
                if (auto it = j.find(field);
                    it != j.end() && it->is_string() && !it->get<std::string>().empty())
                    keys[it->get<std::string>()] = file;
            for (const auto& [k, v] : j.items())
                walk(v, file);
        } else if (j.is_array()) {
            for (const auto& v : j)
                walk(v, file);
        }
    };
    for (const char* folder : {"scenes", "templates"})
        for (const auto& e : fs::recursive_directory_iterator(kAssets / folder))
            if (e.is_regular_file() && e.path().extension() == ".json")
                walk(nlohmann::json::parse(readFile(e.path()), nullptr, false), e.path().filename().string());

    // The scan itself must see the keys of the screens, or it checks nothing.
    for (const char* known : {"setting", "pause", "parents", "play", "healed", "win", "dday"})
        EXPECT_TRUE(keys.count(known)) << "the scan missed " << known;

    const data::Table& rows = table();
    for (const auto& [key, where] : keys) {
        SCOPED_TRACE(key + " (" + where + ")");
        const data::Row* found = nullptr;
        for (const data::Row& row : rows)
            if (!row.empty() && row[0] == key) {
                found = &row;
                break;
            }
        ASSERT_TRUE(found) << "no row";
        for (const data::Language& lang : data::languages()) {
            const auto col = static_cast<size_t>(lang.column);
            ASSERT_LT(col, found->size()) << lang.code;
            EXPECT_FALSE((*found)[col].empty()) << lang.code;
        }
    }
}

TEST_F(ContentTest, EverySceneLoadsAndStartsWithoutAnError) {
    const std::vector<std::string> scenes = resourcesIn(kAssets / "scenes", kAssets / "scenes", ".json");
    for (const char* needed : {"Menu", "Levels", "Settings", "Game", "dummy"})
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), needed), scenes.end()) << needed;
    for (const std::string& name : scenes) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        // The loading scene "dummy" goes on to the scene the application stored for it.
        driver->engine().prefs().setString("LoadScene", "Levels");
        eng::log::Capture log;
        ASSERT_TRUE(driver->engine().loadSceneNow(name));
        driver->frames(30);
        for (const eng::LogLine& l : log.lines())
            if (l.level == eng::LogLevel::Error) ADD_FAILURE() << l.text;
    }
}

TEST_F(ContentTest, EveryTemplateLoadsWithoutAnError) {
    ASSERT_TRUE(driver->load("Menu"));
    const std::vector<std::string> templates = resourcesIn(kAssets / "templates", kAssets, ".json");
    for (const char* needed : {"templates/popup_pause", "templates/parental_gate", "templates/sounds"})
        EXPECT_NE(std::find(templates.begin(), templates.end(), needed), templates.end()) << needed;
    for (const std::string& path : templates) {
        SCOPED_TRACE(path);
        eng::log::Capture log;
        EXPECT_TRUE(driver->engine().loadTemplate(path));
        for (const eng::LogLine& l : log.lines())
            if (l.level == eng::LogLevel::Error) ADD_FAILURE() << l.text;
    }
}

} // namespace
