#pragma once
// One state of a plan rendered: a fresh game of the state's size and language, its scene loaded,
// its steps done through the game's own code and the play bot's touches, then a picture.
#include "StatePlan.h"

#include <filesystem>
#include <string>
#include <vector>

namespace shot {

struct RunOptions {
    /// Preferences of the run (wiped before each state, so that no progress carries over).
    std::filesystem::path prefsFolder;
    /// Rasterised pictures kept across runs; empty: the user's cache folder, "-": none.
    std::filesystem::path pictureCache;
    /// Frames after the scene is loaded, before the first step (its entrance animations).
    int settleFrames = 45;
    /// A strip instead of one picture: this many pictures, `stripStep` frames apart, from the
    /// frame after the last step, written as PNG-00.png, PNG-01.png, .. beside `png`.
    int stripFrames = 0;
    int stripStep = 6;
};

/// The pictures of a strip of `state` at `png` (see RunOptions::stripFrames), in order.
std::vector<std::filesystem::path> stripPictures(const std::filesystem::path& png, int count);

/// Renders `state` to `png`. False with `why` set when the scene does not load or a step cannot
/// be done; the class-wide state of the game is reset either way.
bool renderState(const State& state, const std::filesystem::path& png, const RunOptions& options,
                 std::string& why);

} // namespace shot
