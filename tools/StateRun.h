#pragma once
// One state of a plan rendered: a fresh game of the state's size and language, its scene loaded,
// its steps done through the game's own code and the play bot's touches, then a picture.
#include "StatePlan.h"

#include <filesystem>
#include <string>

namespace shot {

struct RunOptions {
    /// Preferences of the run (wiped before each state, so that no progress carries over).
    std::filesystem::path prefsFolder;
    /// Rasterised pictures kept across runs; empty: the user's cache folder, "-": none.
    std::filesystem::path pictureCache;
    /// Frames after the scene is loaded, before the first step (its entrance animations).
    int settleFrames = 45;
};

/// Renders `state` to `png`. False with `why` set when the scene does not load or a step cannot
/// be done; the class-wide state of the game is reset either way.
bool renderState(const State& state, const std::filesystem::path& png, const RunOptions& options,
                 std::string& why);

} // namespace shot
