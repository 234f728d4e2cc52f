#pragma once
// What the screenshot tools share: a hidden software window on the offscreen video driver, the
// overlays opened as the game opens them, and contact sheets of the pictures taken.
#include "platform/scene/Runtime.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class Game;
class HouseAdService;
class ParentalGate;

namespace shot {

/// Runtime options of a screenshot: a hidden window of w x h on the software renderer. Switches
/// the video driver to "offscreen" unless one that can draw is named (the tests name "dummy").
eng::RuntimeOptions offscreenOptions(int width, int height);

/// Runs frames until `done` (at most maxFrames); whether it came.
bool waitFor(eng::Runtime& runtime, const std::function<bool()>& done, int maxFrames);
void frames(eng::Runtime& runtime, int n);

/// The parental gate as the store button opens it, with the first digit of its answer typed (or,
/// with `cooldown`, a wrong answer given and its cool-down begun). Null when it did not open.
ParentalGate* openGate(eng::Runtime& runtime, bool cooldown);
/// Installs the house ad service, shows its advertisement and waits past the close button's
/// delay. Null when it showed nothing.
HouseAdService* showHouseAd(eng::Runtime& runtime);
/// The game's popups as it opens them: "pause" (the pause button), "finish" (the end of a timed
/// round) or "levelup" (a healed level); false for another name. Runs a second for the popup to
/// come in.
bool openPopup(eng::Runtime& runtime, Game& game, const std::string& which);

/// One picture of a contact sheet and the caption under it.
struct Cell {
    std::filesystem::path png; // empty or unreadable: a grey cell marked as missing
    std::string caption;
};

struct SheetLayout {
    int columns = 4;
    int thumbWidth = 320;  // of each picture, at most
    int thumbHeight = 400; // of each picture, at most (portrait pictures)
    int gap = 12;
    std::string title;
};

/// The pictures scaled down (area average, so that small text stays legible) in rows on a light
/// ground, with a caption under each when a font is found; written to `out`.
bool writeSheet(const std::vector<Cell>& cells, const SheetLayout& layout, const std::filesystem::path& out);

} // namespace shot
