#pragma once
// The one application object: screen geometry, level list, profile, the pause switch and the
// start-up sequence of the whole game. Created on first use; lives until the process ends.
#include "core/BaseProfile.h"
#include "core/PlayTime.h"
#include "data/LevelsInfo.h"
#include "platform/core/Math.h"

#include <memory>
#include <string>

/// Size of the banner strip that the game area keeps free (320 : 50, as wide as the shorter side).
class MBanner {
  public:
    static float width() { return _width; }
    static float height() { return _height; }
    static void resize();

  private:
    static inline float _width = 0;
    static inline float _height = 0;
};

class MApplication {
  public:
    /// The application object; the first call runs the start-up sequence, then resize(3.6).
    static MApplication& instance();
    /// Drops the object so that the next instance() starts afresh (tests).
    static void resetForTests();
    static bool exists() { return _instance != nullptr; }

    int currentLevel = 0;
    data::LevelsInfo levelsInfo;
    BaseProfile profile;
    PlayTime playTime;
    bool screenshotUnlock = false;
    bool useStars = false;
    eng::Rect viewArea;
    eng::Rect worldViewArea;
    eng::Rect gameArea;
    eng::Rect worldGameArea;
    float appWidth = 0;
    float appHeight = 0;
    bool isLandscape = false;
    float scaleFactor = 1;

    /// Recomputes the geometry and sets the main camera's orthographic size.
    void resize(float orthSize);
    /// True when the time scale is exactly 0.
    bool pause() const;
    void setPause(bool p);
    /// Stores `name` under "LoadScene" and loads the scene "dummy".
    void LoadScene(const std::string& name);
    /// The level list's entry at currentLevel, or null outside the list.
    const data::LevelInfo* currentLevelInfo() const;
    bool isDesktop() const;
    /// Makes the profile's language the current one (with its face), or the one the "language"
    /// resource gives (the device's under "multi") when the profile names none or an unknown code.
    void applyLanguage();
    /// Keeps `code` in the profile ("" for the device's language) and applies it at once.
    void chooseLanguage(const std::string& code);
    /// Whole text of a text resource as a boolean (true/false in any case, blanks ignored).
    static bool GetValueFromFile(const std::string& fileName);

  private:
    MApplication();
    static inline std::unique_ptr<MApplication> _instance;
};
