/*
 * Turns the scene into draw calls once a frame. RenderHost::render() settles the raster scale,
 * sorts the enabled renderers and calls draw() on each; those come back through the functions in
 * `drawing`, which project world corners to GUI pixels and pass them to the Renderer. Screen texts
 * follow, then GUI textures, then the frame is presented. Everything shared lies in the running
 * engine's DrawingState, including the camera and renderer that are set only while the world is
 * being drawn.
 */
#include "platform/scene/Drawing.h"

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/Renderers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace eng {

namespace {
DrawingState& state() {
    return Engine::instance().state<DrawingState>();
}

// The window renderer of the engine that is running now (none headless or outside of a runtime).
Renderer* target() {
    if (Renderer* r = state().passRenderer) return r;
    RenderHost* h = Engine::instance().system<RenderHost>();
    return h ? h->renderer() : nullptr;
}

Camera* passCamera() {
    // Outside of a pass the pointer is null and the main camera is looked up instead.
    Camera* cam = state().passCamera;
    return cam ? cam : Camera::main();
}

// Screen pixels per world unit of the camera (0 without a camera).
float pixelsPerUnit(const Camera* cam) {
    if (!cam || cam->orthographicSize <= 0) return 0;
    // orthographicSize is half the view's height: a 720-pixel screen at size 5 shows 10 units, so
    // 72 pixels each.
    return static_cast<float>(Engine::instance().screenHeight()) / (2 * cam->orthographicSize);
}

constexpr std::size_t kMeasureLimit = 4096;

std::array<Vec2, 4> toGui(const Transform& t, const std::array<Vec2, 4>& local, const Camera& cam) {
    const float h = static_cast<float>(Engine::instance().screenHeight());
    std::array<Vec2, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        Vec3 w = t.localToWorld({local[i].x, local[i].y, 0});
        Vec3 s = cam.worldToScreenPoint(w);
        // Screen y grows upwards and GUI y downwards: on a 720-pixel-high screen, y 100 becomes
        // 620.
        out[i] = {s.x, h - s.y};
    }
    return out;
}
} // namespace

// Equal hashes for different keys cost only time, since the map also compares face, size and text.
std::size_t DrawingState::MeasureHash::operator()(const MeasureKey& k) const {
    return std::hash<std::string>{}(k.text) ^ (static_cast<std::size_t>(k.face) * 0x9e3779b97f4a7c15ull) ^
           (static_cast<std::size_t>(k.size) << 20);
}

namespace drawing {

TextureStore& textures() {
    return state().textures;
}

FontSet& fonts() {
    return state().fonts;
}

PixelSize measureText(const std::string& text, FontFace face, int sizePx) {
    DrawingState::MeasureKey key{static_cast<int>(face), sizePx, text};
    auto& cache = state().measured;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const PixelSize size = fonts().measure(text, face, sizePx);
    // The whole cache is dropped at the limit, which bounds its memory without tracking use;
    // `size` is a local copy and survives the clear.
    if (cache.size() >= kMeasureLimit) cache.clear(); // texts that come and go (counters)
    cache.emplace(std::move(key), size);
    return size;
}

std::shared_ptr<const Sprite> loadSprite(const std::string& path) {
    auto tex = textures().get(path);
    if (!tex) return nullptr;
    // Each call makes a new Sprite object; the texture behind it is the store's.
    return std::make_shared<const Sprite>(Sprite::full(tex));
}

void sprite(const Sprite& s, const Transform& t, Color tint) {
    Renderer* r = target();
    if (!r) return;
    Camera* cam = passCamera();
    if (!cam) return;
    r->drawQuad(s, toGui(t, s.localCorners(), *cam), tint);
}

void sprites(const Sprite& s, const std::vector<std::array<Vec2, 4>>& worldQuads,
             const std::vector<Color>& tints) {
    Renderer* r = target();
    if (!r || worldQuads.empty()) return;
    Camera* cam = passCamera();
    if (!cam) return;
    const float h = static_cast<float>(Engine::instance().screenHeight());
    // Quad q keeps its index in `screen`, because `tints` is passed on unchanged and has to line
    // up with it.
    std::vector<std::array<Vec2, 4>> screen(worldQuads.size());
    for (size_t q = 0; q < worldQuads.size(); ++q)
        for (size_t i = 0; i < 4; ++i) {
            const Vec3 p = cam->worldToScreenPoint({worldQuads[q][i].x, worldQuads[q][i].y, 0});
            screen[q][i] = {p.x, h - p.y};
        }
    r->drawQuads(s, screen, tints);
}

void text(const std::string& str, FontFace face, float characterSize, const Transform& t,
          const std::array<Vec2, 4>& localQuad, Color tint) {
    Renderer* r = target();
    if (!r) return;
    Camera* cam = passCamera();
    if (!cam) return;
    // The object's vertical scale counts too, without its sign, so a flipped text keeps a positive
    // size. With 72 pixels per unit, scale 1 and characterSize 0.5 the glyphs are rendered at 36
    // pixels.
    const float ppu = pixelsPerUnit(cam) * std::abs(t.lossyScale().y);
    // The clamp limits glyph detail only; the area covered on screen comes from localQuad.
    const int px = std::clamp(static_cast<int>(std::lround(characterSize * ppu)), 6, 256);
    // Rendered in white so that the tint alone gives the colour when it is drawn.
    auto img = fonts().render(str, face, px, Color::white());
    if (img) r->drawText(*img, toGui(t, localQuad, *cam), tint);
}

// Picks the first step not below the wanted scale. A 720-pixel screen at size 5 wants 720 / 10 /
// 100 = 0.72 and gets 0.75; a size of 0 or less wants 0 and gets the smallest step, 0.5.
float rasterScaleFor(float orthographicSize) {
    const float want = orthographicSize > 0 ? static_cast<float>(Engine::instance().screenHeight()) /
                                                  (2 * orthographicSize) / 100.f
                                            : 0.f;
#ifdef __EMSCRIPTEN__
    // A tablet's browser holds its pictures in little GPU memory: at most twice the pictures'
    // own size (a 1536-pixel-high screen asks for 2.13).
    const float steps[] = {0.5f, 0.75f, 1.f, 1.5f, 2.f};
#else
    const float steps[] = {0.5f, 0.75f, 1.f, 1.5f, 2.f, 3.f, 4.f};
#endif
    // Relies on the steps being in ascending order.
    for (float s : steps)
        if (s >= want) return s;
    // Wants above the last step are capped: 2160 pixels at size 2 want 5.4 and get 4, or 2 in the
    // browser.
    return steps[std::size(steps) - 1];
}

void guiTexture(const std::string& path, Rect guiRect) {
    state().gui.push_back({path, guiRect});
}
const std::vector<GuiDraw>& lastGuiDraws() {
    return state().lastGui;
}

} // namespace drawing

RenderHost::RenderHost(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {}

RenderHost::~RenderHost() = default;

void RenderHost::beforeUpdate() {
    // Requests gather from here until render() copies them, so a texture has to be asked for again
    // each frame to stay on screen.
    state().gui.clear();
}

std::vector<RenderComponent*> RenderHost::drawOrder() {
    // The keys are computed once per renderer (a world depth walks the parents), then sorted;
    // the list's index keeps creation order among equals.
    struct Keyed {
        int layer, order;
        float z;
        std::size_t index;
        RenderComponent* r;
    };
    std::vector<Keyed> keyed;
    const std::vector<RenderComponent*> all = Engine::instance().findObjectsOfType<RenderComponent>();
    keyed.reserve(all.size());
    for (RenderComponent* r : all)
        if (r->enabled())
            keyed.push_back({sortinglayers::rank(r->sortingLayerID()), r->sortingOrder,
                             r->transform().position().z, keyed.size(), r});
    // Lower layers and orders come first and so lie underneath; at equal layer and order, z 5 is
    // drawn before z 2. The index is unique, so no two entries tie and the unstable std::sort
    // still gives the same order every frame.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z > b.z) return true; // farther first
        if (b.z > a.z) return false;
        return a.index < b.index;
    });
    std::vector<RenderComponent*> list;
    list.reserve(keyed.size());
    for (const Keyed& k : keyed)
        list.push_back(k.r);
    return list;
}

#ifndef __EMSCRIPTEN__
// Pictures this frame draws that only rasterising can make (a cold cache, a scene the prewarm did
// not reach) are made together on a few cores before the pass, each once, instead of one after
// another in it; the pass then reads them from the cache. (The browser's workers do this there.)
void RenderHost::rasterizeMissing(const std::vector<RenderComponent*>& order) {
    const auto& cache = drawing::textures().rasterCache();
    // Without a raster cache there is nowhere to hand the results over, so the pass makes its own
    // pictures.
    if (!cache) return;
    std::vector<RasterJob> jobs;
    std::unordered_set<const Texture*> seen;
    // The texture is marked as seen before it is asked for a job, so one shared by many renderers
    // is checked once.
    for (const RenderComponent* r : order)
        if (const Texture* t = r->drawnTexture(); t && seen.insert(t).second)
            if (auto job = t->missingRaster(renderer_->device())) jobs.push_back(std::move(*job));
    // A single missing picture gains nothing from being shared out and is left to the pass.
    if (jobs.size() > 1) rasterizeTogether(cache->folder(), std::move(jobs));
}
#endif

void RenderHost::onSceneLoaded() {
    drawing::textures().dropUnheld();
}

void RenderHost::render() {
    DrawingState& drawn = state();
    // Copied before the renderer check, so that lastGuiDraws() also works headless.
    drawn.lastGui = drawn.gui;
    if (!renderer_) return;
    Camera* cam = Camera::main();
    // Pictures are rasterised for the screen's scale, in steps so that zooming does not
    // rasterise them again every frame.
    const float scale = drawing::rasterScaleFor(cam ? cam->orthographicSize : 0.f);
    // Done before the missing pictures are gathered and drawn, so both work at this frame's scale.
    if (scale != drawing::textures().rasterScale()) drawing::textures().setRasterScale(scale);

    const std::vector<RenderComponent*> order = cam ? drawOrder() : std::vector<RenderComponent*>{};
#ifndef __EMSCRIPTEN__
    rasterizeMissing(order);
#endif
    // Without a camera the frame is cleared to black and the world skipped, but screen texts and
    // GUI textures are still drawn.
    renderer_->begin(cam ? cam->backgroundColor : Color{0, 0, 0, 1});
    if (cam) {
        drawn.passCamera = cam;
        drawn.passRenderer = renderer_.get();
        for (RenderComponent* r : order)
            r->draw();
        // Cleared once the world is drawn, so that later calls look both up afresh and cannot use
        // a camera destroyed in the meantime.
        drawn.passCamera = nullptr;
        drawn.passRenderer = nullptr;
    }
    // Screen-space texts over the world.
    const float sh = static_cast<float>(Engine::instance().screenHeight());
    const float sw = static_cast<float>(Engine::instance().screenWidth());
    // Font sizes and offsets are meant for a longer side of 1280 pixels: at 1920x1080 the factor
    // is 1.5, so a font size of 24 becomes 36.
    const float uiScale = std::max(sw, sh) / 1280.f;
    for (UIText* t : Engine::instance().findObjectsOfType<UIText>()) {
        if (!t->enabled() || t->text.empty()) continue;
        const int px = std::max(6, static_cast<int>(std::lround(t->fontSize * uiScale)));
        auto img = drawing::fonts().render(t->text, textFace(), px, Color::white());
        if (!img) continue;
        const float cx = t->anchor.x * sw + t->offset.x * uiScale;
        // Anchor and offset count upwards from the bottom, hence the flip. At 1920x1080, anchor y
        // 1 with offset y -40 gives 1080 - (1080 - 60) = 60 pixels from the top.
        const float cy = sh - (t->anchor.y * sh + t->offset.y * uiScale);
        const float w = static_cast<float>(img->size().width), h = static_cast<float>(img->size().height);
        // The image is centred on (cx, cy) at its own pixel size; corners run bottom left, bottom
        // right, top right, top left.
        renderer_->drawText(*img,
                            {Vec2{cx - w / 2, cy + h / 2}, Vec2{cx + w / 2, cy + h / 2},
                             Vec2{cx + w / 2, cy - h / 2}, Vec2{cx - w / 2, cy - h / 2}},
                            t->color);
    }
    // Drawn last, so GUI textures cover the screen texts; a path that yields no texture is
    // skipped.
    for (const GuiDraw& g : drawn.lastGui)
        if (auto tex = drawing::textures().get(g.texturePath)) renderer_->drawGuiTexture(*tex, g.rect);
    renderer_->present();
}

} // namespace eng
