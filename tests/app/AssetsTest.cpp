// Every picture and sound the game names in code, and every one its scene and template files
// refer to, loads through the resource store.
#include "AppFixture.h"
#include "platform/core/Resources.h"
#include "platform/scene/AudioSourceComponent.h"
#include "platform/scene/Drawing.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

namespace {

// Paths the game code sets at run time.
const char* const kCodePictures[] = {
    "img/art/underwear_skirt1",
    "img/art/underwear_pants0",
    "img/art/underwear_pants1",
    "img/art/underwear_bra1",
    "img/art/mouth_1",
    "img/art/mouth_2",
    "img/art/brown0",
    "img/art/brown2",
    "img/art2/шорты",
    "img/art2/кофта",
    "img/art2/топ",
    "img/art2/трусы",
    "img/art2/стринги",
    "img/art2/губы1",
    "img/art2/губы2",
    "img/art2/брови1",
    "img/art2/брови2",
    "img/art2/колонкавкл",
    "img/art2/колонкавыкл",
    "img/newart/plastir",
    "img/newart/branch_3-2",
    "img/newart/scene1",
    "img/newart/scene2",
    "img/newart/scene3",
    "img/newart/scene4",
    "banner/banner",
    "banner/test",
};
const char* const kSounds[] = {"snd/up",     "snd/down",       "snd/cream",     "snd/finish",
                               "snd/scream", "snd/ouch1",      "snd/ouch2",     "snd/ouch3",
                               "snd/ouch4",  "snd/music/menu", "snd/music/game"};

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
    // Sets merge the paths named in code with those found in files, so a picture used by many
    // scenes is loaded and checked once.
    std::set<std::string> pictures(std::begin(kCodePictures), std::end(kCodePictures));
    std::set<std::string> sounds(std::begin(kSounds), std::end(kSounds));
    int files = 0;
    for (const char* folder : {"scenes", "templates"}) {
        auto dir = eng::resources::root() / folder;
        // A missing folder is skipped here; the count of files below fails the test if neither
        // folder supplied one, as the scan would then have proved nothing.
        if (!std::filesystem::exists(dir)) continue;
        for (auto& f : std::filesystem::recursive_directory_iterator(dir)) {
            if (f.path().extension() != ".json") continue;
            std::ifstream in(f.path());
            // With exceptions turned off, a syntax error comes back as a discarded value, and the
            // assertion can name the file.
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
        // A clip object alone is not enough: one that holds no sound would have length zero.
        EXPECT_GT(clip->length(), 0.f) << s;
    }
    // Catches problems that were logged although the lookup still returned an object.
    EXPECT_EQ(driver->log().count(eng::LogLevel::Error), 0);
}

} // namespace
