#pragma once
// Geometry of what a screen shows, for the layout tests: boxes in screen pixels (origin bottom
// left) of tap areas, pictures and texts through the main camera, the tests between boxes, the
// drawn pixels of the game's characters, and a record of broken rules that reports each rule
// once, its breaks grouped by the objects involved, so that a run over many shapes, languages
// and states stays readable.
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/render/Text.h"
#include "platform/render/Texture.h"
#include "platform/scene/Drawing.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "support/BuildSpeed.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport::layout {

/// The screen shapes the layout tests go through: landscape from 4:3 to 21:9, then portrait, then
/// a large tablet and a small narrow one.
struct Shape {
    int w, h;
};
inline constexpr Shape kShapes[] = {{1024, 768}, {1280, 800}, {1280, 720},  {2340, 1080}, {2520, 1080},
                                    {768, 1024}, {720, 1280}, {1080, 2340}, {1366, 1024}, {600, 1024}};
inline std::string nameOf(const Shape& s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

/// Screen pixels per millimetre when the shape fills a phone of a 6.5" diagonal, the smallest
/// screen a child's finger and eye must manage.
inline float pxPerMmOnPhone(const Shape& s) {
    return std::hypot(static_cast<float>(s.w), static_cast<float>(s.h)) / (6.5f * 25.4f);
}

/// The slow builds (the sanitizers', the wasm one under node) run the layout tests many times
/// slower: there they take a sample.
inline constexpr bool kSanitized = testsupport::kSlowBuild;

/// Pixels of slack for rounding in the camera's transform.
inline constexpr float kTol = 0.5f;

struct Box {
    std::string name;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // screen pixels, origin bottom left
    std::string str() const {
        std::ostringstream s;
        s << name << " [" << std::lround(x0) << "," << std::lround(y0) << " " << std::lround(x1) << ","
          << std::lround(y1) << "]";
        return s.str();
    }
};

inline Box screenBox(const std::string& name, eng::Vec3 lo, eng::Vec3 hi) {
    const eng::Vec2 a = eng::Camera::main()->worldToScreenPoint(lo).xy();
    const eng::Vec2 b = eng::Camera::main()->worldToScreenPoint(hi).xy();
    return {name, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
inline Box screenBox(const std::string& name, const eng::Bounds& b) {
    return screenBox(name, b.min, b.max);
}

/// World corners of a box collider, with its offset and its object's scale.
inline std::pair<eng::Vec3, eng::Vec3> worldRect(const eng::BoxCollider2D& c) {
    const eng::Vec3 s = c.transform().lossyScale(), p = c.transform().position();
    const eng::Vec3 mid{p.x + c.offset.x * s.x, p.y + c.offset.y * s.y, 0};
    const eng::Vec3 half{std::abs(c.size.x * s.x) * 0.5f, std::abs(c.size.y * s.y) * 0.5f, 0};
    return {mid - half, mid + half};
}
inline Box tapBox(const eng::BoxCollider2D& c) {
    const auto [lo, hi] = worldRect(c);
    return screenBox(c.gameObject().name(), lo, hi);
}
inline Box pictureBox(const eng::RenderComponent& r) {
    return screenBox(r.gameObject().name(), r.bounds());
}
/// A screen-space text as the drawing pass places it.
inline Box screenTextBox(const eng::UIText& t, float sw, float sh) {
    const float uiScale = std::max(sw, sh) / 1280.f;
    const int px = std::max(6, static_cast<int>(std::lround(t.fontSize * uiScale)));
    const eng::PixelSize size = eng::drawing::measureText(t.text, eng::textFace(), px);
    const float cx = t.anchor.x * sw + t.offset.x * uiScale, cy = t.anchor.y * sh + t.offset.y * uiScale;
    const float hw = static_cast<float>(size.width) / 2, hh = static_cast<float>(size.height) / 2;
    return {t.gameObject().name(), cx - hw, cy - hh, cx + hw, cy + hh};
}

/// The part of a text's line box that its glyphs cover. A line box also holds the room above
/// capitals and below the baseline, which shows nothing: a text is inside its picture when what
/// it draws is.
inline Box inked(const Box& line, const std::string& text, eng::FontFace face) {
    struct Ink {
        float x0 = 0, y0 = 0, x1 = 1, y1 = 1; // fractions of the line box, origin bottom left
    };
    static std::map<std::pair<std::string, int>, Ink> cache;
    auto [it, fresh] = cache.try_emplace({text, static_cast<int>(face)});
    if (fresh) {
        auto img = eng::drawing::fonts().render(text, face, 64, eng::Color::white());
        const SDL_Surface* px = img ? img->surface() : nullptr;
        if (px && px->w > 0 && px->h > 0) {
            int c0 = px->w, c1 = -1, r0 = px->h, r1 = -1;
            for (int y = 0; y < px->h; ++y)
                for (int x = 0; x < px->w; ++x) {
                    const auto* row = static_cast<const Uint8*>(px->pixels) + y * px->pitch;
                    Uint8 r = 0, g = 0, b = 0, a = 0;
                    SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], px->format, &r, &g, &b, &a);
                    if (a < 64) continue;
                    c0 = std::min(c0, x), c1 = std::max(c1, x), r0 = std::min(r0, y), r1 = std::max(r1, y);
                }
            if (c1 >= 0) {
                const float w = static_cast<float>(px->w), h = static_cast<float>(px->h);
                it->second = {static_cast<float>(c0) / w, 1 - static_cast<float>(r1 + 1) / h,
                              static_cast<float>(c1 + 1) / w, 1 - static_cast<float>(r0) / h};
            }
        }
    }
    const Ink& f = it->second;
    const float w = line.x1 - line.x0, h = line.y1 - line.y0;
    return {line.name, line.x0 + f.x0 * w, line.y0 + f.y0 * h, line.x0 + f.x1 * w, line.y0 + f.y1 * h};
}
inline Box inked(const eng::TextMesh& t) {
    return inked(pictureBox(t), t.text, t.face.value_or(eng::textFace()));
}

inline bool overlap(const Box& a, const Box& b) {
    return a.x0 < b.x1 - kTol && b.x0 < a.x1 - kTol && a.y0 < b.y1 - kTol && b.y0 < a.y1 - kTol;
}
inline bool inside(const Box& in, const Box& out) {
    return in.x0 >= out.x0 - kTol && in.x1 <= out.x1 + kTol && in.y0 >= out.y0 - kTol &&
           in.y1 <= out.y1 + kTol;
}
inline bool coversScreen(const Box& b, float w, float h) {
    return b.x0 <= kTol && b.y0 <= kTol && b.x1 >= w - kTol && b.y1 >= h - kTol;
}
inline Box unite(const Box& a, const Box& b) {
    return {a.name, std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

/// Pictures that frame a text (a pill with an outline): what they draw, and whether a box
/// (screen pixels) covers only a picture's inside, no pixel of a dark outline and nothing
/// see-through. The rasterised pictures are kept between calls.
struct FramePixels {
    std::map<std::string, eng::SurfacePtr> pictures;
    std::map<std::string, std::array<int, 4>> drawn; // columns and rows of the opaque pixels
    std::string hit;                                 // the first pixel off the inside, for the message
    const SDL_Surface* raster(const eng::SpriteRenderer& sr) {
        if (!sr.sprite()) return nullptr;
        eng::SurfacePtr& px = pictures[sr.sprite().path];
        if (!px) px = sr.sprite().sprite->texture()->rasterize(1.f);
        return px && px->w > 0 && px->h > 0 ? px.get() : nullptr;
    }
    static Uint8 alphaAt(const SDL_Surface* px, int x, int y) {
        const auto* line = static_cast<const Uint8*>(px->pixels) + y * px->pitch;
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(line)[x], px->format, &r, &g, &b, &a);
        return a;
    }
    /// The part of the picture's box that its opaque pixels cover: the pill with its outline,
    /// without the blank sides and the faint shadow.
    Box drawnBox(const eng::SpriteRenderer& sr) {
        const Box pic = pictureBox(sr);
        const SDL_Surface* px = raster(sr);
        if (!px) return pic;
        auto [it, fresh] = drawn.try_emplace(sr.sprite().path, std::array<int, 4>{px->w, -1, px->h, -1});
        auto& [c0, c1, r0, r1] = it->second;
        for (int y = 0; fresh && y < px->h; ++y)
            for (int x = 0; x < px->w; ++x)
                if (alphaAt(px, x, y) >= 200)
                    c0 = std::min(c0, x), c1 = std::max(c1, x), r0 = std::min(r0, y), r1 = std::max(r1, y);
        if (c1 < 0) return pic;
        const float fw = (pic.x1 - pic.x0) / static_cast<float>(px->w);
        const float fh = (pic.y1 - pic.y0) / static_cast<float>(px->h);
        return {pic.name, pic.x0 + static_cast<float>(c0) * fw, pic.y1 - static_cast<float>(r1 + 1) * fh,
                pic.x0 + static_cast<float>(c1 + 1) * fw, pic.y1 - static_cast<float>(r0) * fh};
    }
    bool onlyInside(const eng::SpriteRenderer& sr, const Box& b) {
        const SDL_Surface* px = raster(sr);
        if (!px) return false;
        const Box pic = pictureBox(sr);
        const float pw = pic.x1 - pic.x0, ph = pic.y1 - pic.y0;
        if (pw <= 0 || ph <= 0) return false;
        auto col = [&](float x) { return static_cast<int>((x - pic.x0) / pw * static_cast<float>(px->w)); };
        auto row = [&](float y) { return static_cast<int>((pic.y1 - y) / ph * static_cast<float>(px->h)); };
        const int x0 = col(b.x0), x1 = col(b.x1), y0 = row(b.y1), y1 = row(b.y0);
        if (x0 < 0 || y0 < 0 || x1 >= px->w || y1 >= px->h) {
            hit = "beyond the picture";
            return false;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const auto* line = static_cast<const Uint8*>(px->pixels) + y * px->pitch;
                Uint8 r = 0, g = 0, bl = 0, a = 0;
                SDL_GetRGBA(reinterpret_cast<const Uint32*>(line)[x], px->format, &r, &g, &bl, &a);
                if (a < 200 || r + g + bl < 330) {
                    hit = sr.sprite().path + " px " + std::to_string(x) + "," + std::to_string(y) + " of " +
                          std::to_string(px->w) + "x" + std::to_string(px->h);
                    return false;
                }
            }
        return true;
    }
};

/// What a picture draws, in world units: the box of its pixels at least `minAlpha` opaque (its
/// whole box when it cannot be rasterised). The rasters and boxes are kept between calls.
struct DrawnPixels {
    std::map<std::string, eng::SurfacePtr> pictures;
    std::map<std::pair<std::string, int>, std::array<float, 4>> fractions; // x0 y0 x1 y1, from top left
    std::optional<eng::Bounds> box(const eng::SpriteRenderer& sr, int minAlpha) {
        if (!sr.sprite()) return std::nullopt;
        const eng::Bounds b = sr.bounds();
        auto [it, fresh] =
            fractions.try_emplace({sr.sprite().path, minAlpha}, std::array<float, 4>{0, 0, 1, 1});
        if (fresh) {
            eng::SurfacePtr& px = pictures[sr.sprite().path];
            if (!px) px = sr.sprite().sprite->texture()->rasterize(1.f);
            if (px && px->w > 0 && px->h > 0) {
                int c0 = px->w, c1 = -1, r0 = px->h, r1 = -1;
                for (int y = 0; y < px->h; ++y)
                    for (int x = 0; x < px->w; ++x)
                        if (FramePixelsAlpha(px.get(), x, y) >= minAlpha)
                            c0 = std::min(c0, x), c1 = std::max(c1, x), r0 = std::min(r0, y),
                            r1 = std::max(r1, y);
                const float w = static_cast<float>(px->w), h = static_cast<float>(px->h);
                if (c1 >= 0)
                    it->second = {static_cast<float>(c0) / w, static_cast<float>(r0) / h,
                                  static_cast<float>(c1 + 1) / w, static_cast<float>(r1 + 1) / h};
                else
                    it->second = {0, 0, 0, 0};
            }
        }
        const auto& f = it->second;
        if (f[2] <= f[0]) return std::nullopt;
        const eng::Vec3 size = b.size();
        eng::Bounds out = b;
        out.min = {b.min.x + f[0] * size.x, b.max.y - f[3] * size.y, 0};
        out.max = {b.min.x + f[2] * size.x, b.max.y - f[1] * size.y, 0};
        return out;
    }
    static Uint8 FramePixelsAlpha(const SDL_Surface* px, int x, int y) {
        const auto* line = static_cast<const Uint8*>(px->pixels) + y * px->pitch;
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(line)[x], px->format, &r, &g, &b, &a);
        return a;
    }
};

/// Whether any drawn pixel of the characters' layers (the children of "Girl" and "Girl2") lies
/// inside a world rectangle. The rasterised pictures are kept between calls.
struct CharacterPixels {
    std::map<std::string, eng::SurfacePtr> pictures;
    std::string hit; // the layer and pixel found, for the message
    bool covers(eng::Vec3 lo, eng::Vec3 hi) { return coversOf({"Girl", "Girl2"}, lo, hi); }
    /// Whether a world point lies on a drawn pixel of the character `root`.
    bool on(const char* root, eng::Vec3 p) {
        const eng::Vec3 e{0.005f, 0.005f, 0};
        return coversOf({root}, p - e, p + e);
    }
    bool coversOf(std::initializer_list<const char*> roots, eng::Vec3 lo, eng::Vec3 hi) {
        for (const char* root : roots) {
            eng::GameObject* g = eng::engine().find(root);
            if (!g) continue;
            for (eng::Transform* t : g->transform().children()) {
                auto* sr = t->gameObject().getComponent<eng::SpriteRenderer>();
                if (!sr || !t->gameObject().activeInHierarchy() || !sr->sprite()) continue;
                eng::SurfacePtr& px = pictures[sr->sprite().path];
                if (!px) px = sr->sprite().sprite->texture()->rasterize(1.f);
                if (!px) continue;
                const eng::Bounds b = sr->bounds();
                const eng::Vec3 size = b.size();
                auto col = [&](float x) {
                    return static_cast<int>((x - b.min.x) / size.x * static_cast<float>(px->w));
                };
                auto row = [&](float y) {
                    return static_cast<int>((b.max.y - y) / size.y * static_cast<float>(px->h));
                };
                const int x0 = std::max(0, col(lo.x)), x1 = std::min(px->w - 1, col(hi.x));
                const int y0 = std::max(0, row(hi.y)), y1 = std::min(px->h - 1, row(lo.y));
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x) {
                        const auto* line = static_cast<const Uint8*>(px->pixels) + y * px->pitch;
                        Uint8 r = 0, gg = 0, bl = 0, a = 0;
                        SDL_GetRGBA(reinterpret_cast<const Uint32*>(line)[x], px->format, &r, &gg, &bl, &a);
                        if (a > 100) {
                            hit =
                                t->gameObject().name() + " px " + std::to_string(x) + "," + std::to_string(y);
                            return true;
                        }
                    }
            }
        }
        return false;
    }
};

/// Broken rules, gathered over a whole run and reported once at the end: per rule the number of
/// breaks and, for the few most frequent pairs of objects, where they happened (shapes, states,
/// languages) and the first example's boxes.
class Breaks {
  public:
    /// `what` names the objects (the grouping key); `example` adds the measures of this case.
    void add(const std::string& rule, const std::string& shape, const std::string& lang,
             const std::string& state, const std::string& what, const std::string& example = {}) {
        Group& g = rules_[rule][what];
        if (g.count++ == 0)
            g.example = shape + " " + lang + " " + state + (example.empty() ? "" : ": " + example);
        g.shapes.insert(shape);
        g.langs.insert(lang);
        g.states.insert(state);
    }
    size_t count(const std::string& rule) const {
        size_t n = 0;
        if (auto it = rules_.find(rule); it != rules_.end())
            for (const auto& [what, g] : it->second)
                n += g.count;
        return n;
    }
    /// One failure per broken rule; `languages` is how many the run went through.
    void report(size_t languages, size_t groupsShown = 4) const {
        for (const auto& [rule, groups] : rules_) {
            std::vector<std::pair<std::string, const Group*>> order;
            for (const auto& [what, g] : groups)
                order.push_back({what, &g});
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& a, const auto& b) { return a.second->count > b.second->count; });
            std::ostringstream s;
            s << rule << ": " << count(rule) << " breaks in " << groups.size()
              << (groups.size() == 1 ? " group" : " groups");
            for (size_t i = 0; i < order.size() && i < groupsShown; ++i) {
                const Group& g = *order[i].second;
                s << "\n  " << order[i].first << " x" << g.count << " in " << join(g.shapes) << "; "
                  << join(g.states) << "; "
                  << (g.langs.size() == languages ? std::string("every language") : join(g.langs))
                  << "\n    first: " << g.example;
            }
            if (order.size() > groupsShown) s << "\n  and " << order.size() - groupsShown << " more";
            ADD_FAILURE() << s.str();
        }
    }

  private:
    struct Group {
        size_t count = 0;
        std::string example;
        std::set<std::string> shapes, langs, states;
    };
    static std::string join(const std::set<std::string>& v) {
        std::string out;
        for (const std::string& x : v)
            out += (out.empty() ? "" : " ") + x;
        return out;
    }
    std::map<std::string, std::map<std::string, Group>> rules_;
};

} // namespace testsupport::layout
