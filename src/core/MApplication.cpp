/*
 * Builds the game's single application object and keeps its screen geometry. The first instance()
 * call runs the constructor, which loads the level list and applies the stored volumes, language
 * and motion choice; resize() then works out the view and game rectangles in pixels, sizes the
 * camera and converts both to world units. Calling resize() again redoes this from the current
 * screen size.
 */
#include "core/MApplication.h"

#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "data/Localization.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Resources.h"
#include "platform/scene/Motion.h"

#include <algorithm>
#include <cctype>

using eng::Engine;
using eng::Rect;

void MBanner::resize() {
    const Engine& e = Engine::instance();
    _width = static_cast<float>(std::min(e.screenWidth(), e.screenHeight()));
    // A shorter side of 720 gives a strip 112.5 high.
    _height = _width * 50.f / 320.f;
}

// A missing resource and a text that is neither word both end in the error line and false.
bool MApplication::GetValueFromFile(const std::string& fileName) {
    auto text = eng::resources::loadText(fileName);
    if (text) {
        std::string s = *text;
        // std::isspace is undefined for negative values, which a plain char can hold, hence the
        // unsigned parameter.
        auto notSpace = [](unsigned char c) { return !std::isspace(c); };
        s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
        s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (s == "true") return true;
        if (s == "false") return false;
    }
    eng::log::error("File " + fileName + " not found");
    return false;
}

MApplication::MApplication()
    : screenshotUnlock(GetValueFromFile("screenshot")), useStars(true), scaleFactor(1) {
    levelsInfo = data::LevelsInfo::loadOrEmpty("xml/levels");
    // The profile is a member: constructed before this body, touching no key.
    MSound::setVolume(profile.soundVolume());
    MMusic::setVolume(profile.musicVolume());
    data::Localization::setDictionary("xml/localisation");
    applyLanguage();
    eng::motion::setDecorative(!profile.lessMotion());
    Engine::instance().setSleepTimeout(-1); // never dim the screen while the game runs
}

MApplication& MApplication::instance() {
    if (!_instance) {
        _instance.reset(new MApplication());
        // Kept out of the constructor: resize() calls instance() itself, which would recurse
        // without end while _instance is still empty.
        _instance->resize(3.6f);
    }
    return *_instance;
}

void MApplication::resetForTests() {
    // References obtained from instance() earlier dangle after this; the stored preferences
    // remain.
    _instance.reset();
}

void MApplication::resize(float orthSize) {
    const Engine& e = Engine::instance();
    const float W = static_cast<float>(e.screenWidth());
    const float H = static_cast<float>(e.screenHeight());
    const float K = 1.3333334f;

    isLandscape = W > H;
    appWidth = isLandscape ? 1280.f : 720.f;
    appHeight = isLandscape ? 720.f : 1280.f;
    MBanner::resize();
    const float bh = MBanner::height();
    viewArea = {0, 0, W, H};
    if (isLandscape) {
        const float g = H * K;
        // At 1280 x 720, g is 960: the area starts at x = 160 and is 607.5 high, leaving 112.5 for
        // the banner.
        gameArea = {(W - g) * 0.5f, 0, g, H - bh};
    } else {
        const float d = W * K;
        const float c = bh + (H - d) * -0.5f;
        // At 720 x 1100, d is 960 and the banner's 112.5 fits the spare 140; y becomes min(70,
        // 27.5) = 27.5.
        if (bh <= H - d) {
            // As wide as the screen: in the middle of the height, or just above the banner when
            // the banner would overlap it there (the two agree where the banner just fits).
            gameArea = {0, std::min((H - d) * 0.5f, H - d - bh), W, d};
        } else {
            // The banner does not fit beside the full-width area, so the area shrinks in its 3 : 4
            // shape: 768 x 1024 with a banner of 120 gives 678 x 904 at x = 45.
            const float h = d - c;
            gameArea = {(W - h * 0.75f) * 0.5f, 0, h * 0.75f, h};
        }
    }
    // The larger ratio wins, so something of the design size scaled by it covers the screen: 1920
    // x 1200 gives max(1.5, 1.667).
    scaleFactor = std::max(viewArea.width / appWidth, viewArea.height / appHeight);

    eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        eng::log::error("MApplication.resize: the scene has no camera");
        // The pixel rectangles are already updated here, while the world ones keep their former
        // values.
        return;
    }
    // Must precede the conversions below, which depend on the camera's size. An orthSize of 3.6
    // stays 3.6 in landscape and becomes 6.4 in portrait.
    cam->orthographicSize = orthSize / 720.f * instance().appHeight;
    auto toWorld = [cam](const Rect& r) {
        eng::Vec3 p = cam->screenToWorldPoint({r.x, r.y, 0});
        eng::Vec3 q = cam->screenToWorldPoint({r.xMax(), r.yMax(), 0});
        return Rect{p.x, p.y, std::abs(q.x - p.x), std::abs(q.y - p.y)};
    };
    worldViewArea = toWorld(viewArea);
    worldGameArea = toWorld(gameArea);
}

bool MApplication::pause() const {
    return Engine::instance().timeScale() == 0.f;
}
// Resuming sets the scale to 1, whatever it was before the pause.
void MApplication::setPause(bool p) {
    Engine::instance().setTimeScale(p ? 0.f : 1.f);
}

void MApplication::LoadScene(const std::string& name) {
    // Stored before the load, so that the name is in place when the "dummy" scene starts.
    Engine::instance().prefs().setString("LoadScene", name);
    Engine::instance().loadScene("dummy");
}

const data::LevelInfo* MApplication::currentLevelInfo() const {
    const auto& levels = levelsInfo.levels();
    if (!levels || currentLevel < 0 || currentLevel >= static_cast<int>(levels->size())) return nullptr;
    return &(*levels)[static_cast<size_t>(currentLevel)];
}

bool MApplication::isDesktop() const {
    using eng::PlatformKind;
    switch (Engine::instance().platform()) {
    case PlatformKind::OSXEditor:
    case PlatformKind::OSXPlayer:
    case PlatformKind::WindowsEditor:
    case PlatformKind::WindowsPlayer:
    case PlatformKind::LinuxPlayer:
        return true;
    default:
        return false;
    }
}

void MApplication::applyLanguage() {
    const std::string chosen = profile.language();
    // An unknown code (an edited file) is an error line and the device's language; the stored
    // text stays as it is until a parent chooses again.
    if (!chosen.empty() && data::Localization::use(chosen)) return;
    data::Localization::setLanguage("language");
}

void MApplication::chooseLanguage(const std::string& code) {
    // Stored first, because applyLanguage() reads the code back from the profile.
    profile.setLanguage(code);
    applyLanguage();
}
