#pragma once
// Records the textured quads a frame draws, by standing in for the two SDL calls the game's
// renderer draws with (SDL_RenderGeometry, and SDL_RenderCopyExF on the software renderer) and
// passing every call on to SDL. Only linked into benchmark programs.
#include <SDL.h>

#include <array>
#include <vector>

namespace bench {

/// One textured quad as SDL_RenderGeometry takes it: corners in pixels, colour, texture
/// coordinates (a copy is turned into the same four corners).
struct Quad {
    SDL_Texture* texture = nullptr;
    std::array<SDL_Vertex, 4> corners{};
    // The call as the game made it: a copy keeps its own arguments and colour modulation.
    bool copy = false;
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    // Many quads in one geometry call (a particle emitter's): replayed as the same one call.
    std::vector<SDL_Vertex> batch;
    std::vector<int> batchIndices;
    /// The quads it stands for.
    size_t count() const { return batch.empty() ? 1 : batch.size() / 4; }
};

/// Starts recording (drops what was recorded before).
void startRecording();
/// Stops recording and returns the quads drawn since startRecording().
std::vector<Quad> stopRecording();

/// Makes the same SDL calls the game's renderer made for the quads (copies as copies, with the
/// same colour modulation; geometry as geometry).
void replayCalls(SDL_Renderer* renderer, const std::vector<Quad>& quads);

} // namespace bench
