#include "platform/scene/Drawing.h"

#include "platform/core/Camera.h"
#include "platform/scene/Renderers.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
Renderer* g_renderer = nullptr;
std::vector<GuiDraw> g_gui, g_lastGui;

// Screen pixels per world unit of the main camera (0 without a camera).
float pixelsPerUnit() {
    Camera* cam = Camera::main();
    if (!cam || cam->orthographicSize <= 0) return 0;
    return static_cast<float>(Engine::instance().screenHeight()) / (2 * cam->orthographicSize);
}

std::array<Vec2, 4> toGui(const Transform& t, const std::array<Vec2, 4>& local, const Camera& cam) {
    const float h = static_cast<float>(Engine::instance().screenHeight());
    std::array<Vec2, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        Vec3 w = t.localToWorld({local[i].x, local[i].y, 0});
        Vec3 s = cam.worldToScreenPoint(w);
        out[i] = {s.x, h - s.y};
    }
    return out;
}
} // namespace

namespace drawing {

TextureStore& textures() {
    static TextureStore store;
    return store;
}

FontSet& fonts() {
    static FontSet set;
    return set;
}

PixelSize measureText(const std::string& text, const std::string& lang, int sizePx) {
    return fonts().measure(text, lang, sizePx);
}

std::shared_ptr<const Sprite> loadSprite(const std::string& path) {
    auto tex = textures().get(path);
    if (!tex) return nullptr;
    return std::make_shared<const Sprite>(Sprite::full(tex));
}

void sprite(const Sprite& s, const Transform& t, Color tint) {
    if (!g_renderer) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    g_renderer->drawQuad(s, toGui(t, s.localCorners(), *cam), tint);
}

void text(const std::string& str, const std::string& lang, float characterSize, const Transform& t,
          const std::array<Vec2, 4>& localQuad, Color tint) {
    if (!g_renderer) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    const float ppu = pixelsPerUnit() * std::abs(t.lossyScale().y);
    const int px = std::clamp(static_cast<int>(std::lround(characterSize * ppu)), 6, 256);
    auto img = fonts().render(str, lang, px, Color::white());
    if (img) g_renderer->drawText(*img, toGui(t, localQuad, *cam), tint);
}

void guiTexture(const std::string& path, Rect guiRect) {
    g_gui.push_back({path, guiRect});
}
const std::vector<GuiDraw>& lastGuiDraws() {
    return g_lastGui;
}

} // namespace drawing

RenderHost::RenderHost(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {
    g_renderer = renderer_.get();
    SpriteRef::setLoader([](const std::string& path) { return drawing::loadSprite(path); });
}

RenderHost::~RenderHost() {
    if (g_renderer == renderer_.get()) g_renderer = nullptr;
    SpriteRef::setLoader(nullptr);
}

void RenderHost::beforeUpdate() {
    g_gui.clear();
}

std::vector<RenderComponent*> RenderHost::drawOrder() {
    std::vector<RenderComponent*> list = Engine::instance().findObjectsOfType<RenderComponent>();
    std::erase_if(list, [](RenderComponent* r) { return !r->enabled(); });
    std::stable_sort(list.begin(), list.end(), [](RenderComponent* a, RenderComponent* b) {
        int ra = sortinglayers::rank(a->sortingLayerID()), rb = sortinglayers::rank(b->sortingLayerID());
        if (ra != rb) return ra < rb;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->transform().position().z > b->transform().position().z; // farther first
    });
    return list;
}

void RenderHost::onSceneLoaded() {
    drawing::textures().dropUnheld();
}

void RenderHost::render() {
    g_lastGui = g_gui;
    if (!renderer_) return;
    Camera* cam = Camera::main();
    // Pictures are rasterised for the screen's scale, in steps so that zooming does not
    // rasterise them again every frame.
    float want = pixelsPerUnit() / 100.f;
    const float steps[] = {0.5f, 0.75f, 1.f, 1.5f, 2.f, 3.f, 4.f};
    float scale = 4.f;
    for (float s : steps)
        if (s >= want) {
            scale = s;
            break;
        }
    if (scale != drawing::textures().rasterScale()) drawing::textures().setRasterScale(scale);

    renderer_->begin(cam ? cam->backgroundColor : Color{0, 0, 0, 1});
    if (cam)
        for (RenderComponent* r : drawOrder())
            r->draw();
    // Screen-space texts over the world.
    const float sh = static_cast<float>(Engine::instance().screenHeight());
    const float sw = static_cast<float>(Engine::instance().screenWidth());
    const float uiScale = std::max(sw, sh) / 1280.f;
    for (UIText* t : Engine::instance().findObjectsOfType<UIText>()) {
        if (!t->enabled() || t->text.empty()) continue;
        const int px = std::max(6, static_cast<int>(std::lround(t->fontSize * uiScale)));
        auto img = drawing::fonts().render(t->text, TextMesh::gameLanguage(), px, Color::white());
        if (!img) continue;
        const float cx = t->anchor.x * sw + t->offset.x * uiScale;
        const float cy = sh - (t->anchor.y * sh + t->offset.y * uiScale);
        const float w = static_cast<float>(img->size().width), h = static_cast<float>(img->size().height);
        renderer_->drawText(*img,
                            {Vec2{cx - w / 2, cy + h / 2}, Vec2{cx + w / 2, cy + h / 2},
                             Vec2{cx + w / 2, cy - h / 2}, Vec2{cx - w / 2, cy - h / 2}},
                            t->color);
    }
    for (const GuiDraw& g : g_lastGui)
        if (auto tex = drawing::textures().get(g.texturePath)) renderer_->drawGuiTexture(*tex, g.rect);
    renderer_->present();
}

} // namespace eng
