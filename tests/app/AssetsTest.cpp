// Every picture and sound the game names in code, and every one its scene and template files
// refer to, loads through the resource store.
#include "AppFixture.h"
#include "platform/core/Resources.h"
#include "platform/scene/AudioSourceComponent.h"
#include "platform/scene/Drawing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <vector>

namespace {

// A picture or sound path written in the game's code: a whole path, or the first part of one
// that the code completes at run time ("img/newart/scene" + a number).
struct CodePath {
    std::string path;
    bool prefix = false;
    std::string where;
};

bool isResourcePath(std::string_view s) {
    return s.rfind("img/", 0) == 0 || s.rfind("banner/", 0) == 0 || s.rfind("snd/", 0) == 0;
}

// The string literals of one source file that name resources, comments left out. A literal
// followed by `+` is the start of a path completed at run time.
void scanSource(const std::filesystem::path& file, std::vector<CodePath>& out) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
            ++line;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t e = text.find("*/", i + 2);
            line += static_cast<int>(std::count(text.begin() + static_cast<long>(i),
                                                text.begin() + static_cast<long>(std::min(e, text.size())),
                                                '\n'));
            if (e == std::string::npos) break;
            i = e + 1;
        } else if (c == '\'' && i + 2 < text.size()) {
            i = text.find('\'', i + (text[i + 1] == '\\' ? 3 : 2)); // a character literal
            if (i == std::string::npos) break;
        } else if (c == '"') {
            std::size_t e = i + 1;
            while (e < text.size() && text[e] != '"')
                e += text[e] == '\\' ? 2 : 1;
            const std::string literal = text.substr(i + 1, e - i - 1);
            std::size_t next = e + 1;
            while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next])))
                ++next;
            if (isResourcePath(literal))
                out.push_back({literal, next < text.size() && text[next] == '+',
                               file.filename().string() + ":" + std::to_string(line)});
            i = e;
        }
    }
}

// Every resource under assets/ by its path without the extension, as the code names them.
std::set<std::string> shippedResources() {
    std::set<std::string> names;
    const auto root = eng::resources::root();
    for (auto& f : std::filesystem::recursive_directory_iterator(root)) {
        if (!f.is_regular_file()) continue;
        std::filesystem::path rel = std::filesystem::relative(f.path(), root);
        names.insert(rel.replace_extension().generic_string());
    }
    return names;
}

// Strings in scene and template files that look like picture or sound paths.
void collect(const nlohmann::json& j, std::set<std::string>& pictures, std::set<std::string>& sounds) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // Iterating over an object yields its values, so paths used as keys are not collected;
    // numbers, booleans and nulls are passed over.
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.rfind("img/", 0) == 0 || s.rfind("banner/", 0) == 0) pictures.insert(s);
        if (s.rfind("snd/", 0) == 0) sounds.insert(s);
    } else if (j.is_structured()) {
        for (const auto& v : j)
            collect(v, pictures, sounds);
    }
}

class AssetsTest : public AppFixture {};

TEST_F(AssetsTest, EveryNamedAndReferencedPictureAndSoundLoads) {
    // What the code names, read from the code itself so that a new or misspelt path is checked
    // without anyone keeping a list.
    std::vector<CodePath> named;
    for (auto& f : std::filesystem::recursive_directory_iterator(GAME_SOURCE_DIR "/src")) {
        const auto ext = f.path().extension();
        if (ext == ".cpp" || ext == ".h") scanSource(f.path(), named);
    }
    ASSERT_GT(named.size(), 30u) << "the scan of the code found almost no resource paths";
    std::set<std::string> pictures, sounds;
    const std::set<std::string> shipped = shippedResources();
    for (const CodePath& p : named) {
        if (p.prefix) {
            auto first = shipped.lower_bound(p.path);
            EXPECT_TRUE(first != shipped.end() && first->rfind(p.path, 0) == 0)
                << p.where << ": no resource starts with \"" << p.path << "\"";
        } else {
            (p.path.rfind("snd/", 0) == 0 ? sounds : pictures).insert(p.path);
        }
    }
    int files = 0;
    for (const char* folder : {"scenes", "templates"}) {
        auto dir = eng::resources::root() / folder;
        if (!std::filesystem::exists(dir)) continue;
        for (auto& f : std::filesystem::recursive_directory_iterator(dir)) {
            if (f.path().extension() != ".json") continue;
            std::ifstream in(f.path());
            auto j = nlohmann::json::parse(in, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << f.path();
            collect(j, pictures, sounds);
            ++files;
        }
    }
    EXPECT_GT(files, 0);
    for (const std::string& p : pictures) {
        auto tex = eng::drawing::textures().get(p);
        ASSERT_NE(tex, nullptr) << "picture " << p;
    }
    auto* host = eng::Engine::instance().system<eng::AudioHost>();
    ASSERT_NE(host, nullptr);
    eng::AudioSystem* audio = &host->audio();
    for (const std::string& s : sounds) {
        auto clip = audio->clip(s);
        ASSERT_NE(clip, nullptr) << "sound " << s;
        EXPECT_GT(clip->length(), 0.f) << s;
    }
    EXPECT_EQ(driver->log().count(eng::LogLevel::Error), 0);
}

} // namespace
