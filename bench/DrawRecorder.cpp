#include "DrawRecorder.h"

#include <cmath>
#include <dlfcn.h>

namespace {
bool g_recording = false;
std::vector<bench::Quad> g_quads;

using GeometryFn = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
using CopyExFn = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double,
                         const SDL_FPoint*, SDL_RendererFlip);

// The library's own functions, behind the stand-ins below.
GeometryFn realGeometry() {
    static auto f = reinterpret_cast<GeometryFn>(dlsym(RTLD_NEXT, "SDL_RenderGeometry"));
    return f;
}
CopyExFn realCopyEx() {
    static auto f = reinterpret_cast<CopyExFn>(dlsym(RTLD_NEXT, "SDL_RenderCopyExF"));
    return f;
}

// Two triangles sharing the diagonal from corner 0 to corner 2.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
} // namespace

extern "C" int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                                  int numVertices, const int* indices, int numIndices) {
    // Only the corners are kept for a four-vertex call; replayCalls() draws them with
    // kQuadIndices.
    if (g_recording && numVertices == 4) {
        bench::Quad q;
        q.texture = texture;
        for (int i = 0; i < 4; ++i)
            q.corners[static_cast<size_t>(i)] = vertices[i];
        g_quads.push_back(q);
    } else if (g_recording && numVertices > 4 && indices) {
        bench::Quad q;
        q.texture = texture;
        // Copied, because the caller's arrays need not outlive the call.
        q.batch.assign(vertices, vertices + numVertices);
        q.batchIndices.assign(indices, indices + numIndices);
        g_quads.push_back(q);
    }
    return realGeometry()(renderer, texture, vertices, numVertices, indices, numIndices);
}

extern "C" int SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                                 const SDL_FRect* dst, double angle, const SDL_FPoint* centre,
                                 SDL_RendererFlip flip) {
    if (g_recording && dst) {
        // Starting at 1 keeps the divisions below defined if the query fails.
        int tw = 1, th = 1;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        const SDL_Rect s = src ? *src : SDL_Rect{0, 0, tw, th};
        // Texels become fractions of the texture: a source at x 50, 100 wide, in a 200 wide
        // texture gives 0.25 to 0.75, and a horizontal flip swaps the two.
        float u0 = static_cast<float>(s.x) / static_cast<float>(tw),
              u1 = static_cast<float>(s.x + s.w) / static_cast<float>(tw);
        float v0 = static_cast<float>(s.y) / static_cast<float>(th),
              v1 = static_cast<float>(s.y + s.h) / static_cast<float>(th);
        if (flip & SDL_FLIP_HORIZONTAL) std::swap(u0, u1);
        if (flip & SDL_FLIP_VERTICAL) std::swap(v0, v1);
        const float cx = dst->x + (centre ? centre->x : dst->w / 2),
                    cy = dst->y + (centre ? centre->y : dst->h / 2);
        const double rad = angle * 3.14159265358979323846 / 180.0;
        const float c = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
        // Corners run bottom left, bottom right, top right, top left, as y grows downwards.
        const float xs[4] = {dst->x, dst->x + dst->w, dst->x + dst->w, dst->x};
        const float ys[4] = {dst->y + dst->h, dst->y + dst->h, dst->y, dst->y};
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v1, v1, v0, v0};
        bench::Quad q;
        q.texture = texture;
        q.copy = true;
        q.src = s;
        q.dst = *dst;
        q.angle = angle;
        q.flip = flip;
        for (size_t i = 0; i < 4; ++i) {
            const float dx = xs[i] - cx, dy = ys[i] - cy;
            // Turns each corner about the centre, clockwise on screen for a positive angle: at 90
            // degrees the offset (-50, 20) becomes (-20, -50).
            q.corners[i] =
                SDL_Vertex{{cx + dx * c - dy * sn, cy + dx * sn + dy * c}, {r, g, b, a}, {us[i], vs[i]}};
        }
        g_quads.push_back(q);
    }
    return realCopyEx()(renderer, texture, src, dst, angle, centre, flip);
}

namespace bench {

void startRecording() {
    g_quads.clear();
    g_recording = true;
}

std::vector<Quad> stopRecording() {
    g_recording = false;
    return std::move(g_quads);
}

void replayCalls(SDL_Renderer* renderer, const std::vector<Quad>& quads) {
    for (const Quad& q : quads) {
        // Tested first, since a batch leaves its corners and copy flag at their defaults.
        if (!q.batch.empty()) {
            realGeometry()(renderer, q.texture, q.batch.data(), static_cast<int>(q.batch.size()),
                           q.batchIndices.data(), static_cast<int>(q.batchIndices.size()));
            continue;
        }
        if (!q.copy) {
            realGeometry()(renderer, q.texture, q.corners.data(), 4, kQuadIndices, 6);
            continue;
        }
        // The queries the game's copy path makes before it copies.
        if (q.angle != 0) {
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(renderer, &ow, &oh);
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(q.texture, nullptr, nullptr, &tw, &th);
        // The recorder gave all four corners the same modulation, so the first one is enough.
        const SDL_Color c = q.corners[0].color;
        SDL_SetTextureColorMod(q.texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(q.texture, c.a);
        realCopyEx()(renderer, q.texture, &q.src, &q.dst, q.angle, nullptr, q.flip);
        // Modulation is state of the texture and would otherwise carry over into later copies from
        // it.
        SDL_SetTextureColorMod(q.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(q.texture, 255);
    }
}

} // namespace bench
