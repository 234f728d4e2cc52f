#pragma once
// Set-up shared by the benchmarks that run the game itself: a runtime (headless or with a
// window) on a preference folder of its own, the game scene at a chosen level with the shared
// generator seeded, an instrument taken through the tray by touch, and a sweeping finger.
#include "BenchUtil.h"
#include "ReadyBitmap.h"
#include "bot/PlayBot.h"

#include "core/MApplication.h"
#include "game/DamageScript.h"
#include "game/Game.h"
#include "game/Registration.h"
#include "platform/ads/AdService.h"
#include "platform/core/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Drawing.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Runtime.h"
#include "support/GameState.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

/// An advertising service whose placement is never ready: levels that show an advertisement
/// run their advertisement script, but nothing comes over the scene being measured.
class NoAds : public eng::AdService {
  public:
    void initialise(const std::string&, bool) override { initialised_ = true; }
    bool isInitialized() const override { return initialised_; }
    bool isShowing() const override { return false; }
    bool isReady(const std::string&) const override { return false; }
    void show(const std::string&) override {}

  private:
    bool initialised_ = false;
};

class GameRun {
  public:
    /// `ads`: the game's own advertising service; otherwise one that never shows anything.
    GameRun(bool headless, bool software, int width = 1280, int height = 720, bool ads = false) {
        eng::log::setEcho(false);
        testsupport::resetGameState();
        eng::ads::setService(ads ? nullptr : std::make_unique<NoAds>());
        prefs_ = std::filesystem::temp_directory_path() / ("doctor-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(prefs_);
        eng::RuntimeOptions o;
        o.headless = headless;
        o.software = software;
        o.hiddenWindow = true;
        o.width = width;
        o.height = height;
        o.prefsFolder = prefs_;
        o.prewarmWhile = {"Menu", "Levels"}; // as the game does
        o.prewarmScene = "Game";
        runtime_ = std::make_unique<eng::Runtime>(o);
        registerGameComponents();
        eng::engine().setUrlHandler([](const std::string&) {});
    }
    ~GameRun() {
        runtime_.reset();
        testsupport::resetGameState();
        std::error_code ec;
        std::filesystem::remove_all(prefs_, ec);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    eng::Runtime& runtime() { return *runtime_; }
    SDL_Renderer* sdl() const { return runtime_->renderer() ? runtime_->renderer()->sdlRenderer() : nullptr; }

    /// One frame; with a window, waits until the GPU has really drawn it (one-pixel read-back).
    void frame() {
        runtime_->frame(1.f / 60.f);
        sync();
    }
    void sync() const {
        if (SDL_Renderer* r = sdl()) {
            Uint32 pixel = 0;
            SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
        }
    }

    /// Loads the game scene at `level` with the shared generator seeded, and starts it.
    Game* loadGame(int level, std::uint32_t seed) {
        eng::engine().prefs().setInt("CurLvl", level);
        eng::random::seed(seed);
        if (!eng::engine().loadSceneNow("Game")) return nullptr;
        MApplication::instance();
        runtime_->frame(1.f / 60.f);
        runtime_->frame(1.f / 60.f);
        return Game::instance();
    }

    /// A bot on this runtime's frames, for taps through the UI.
    bot::PlayBot player() {
        return bot::PlayBot([this] {
            runtime_->frame(1.f / 60.f);
            return true;
        });
    }

  private:
    std::filesystem::path prefs_;
    std::unique_ptr<eng::Runtime> runtime_;
};

/// A picture as the drawing layer decodes it: its file and the pixel size it is rasterised at.
struct Picture {
    std::string path;
    std::filesystem::path file;
    bool vector = false;
    int width = 0, height = 0;         // the whole raster
    int keptWidth = 0, keptHeight = 0; // its opaque bounds, which the texture holds
    long bytes() const { return 4L * keptWidth * keptHeight; }
    long wholeBytes() const { return 4L * width * height; }
};

/// The pictures the next frame draws: those of the sprite renderers in drawing order whose
/// colour is not fully transparent, at the raster size of their texture (and the size of the
/// opaque bounds that the texture holds).
inline std::vector<Picture> picturesInUse() {
    std::map<std::string, Picture> found;
    for (eng::RenderComponent* r : eng::RenderHost::drawOrder()) {
        auto* sr = dynamic_cast<eng::SpriteRenderer*>(r);
        if (!sr || !sr->sprite().sprite || !sr->sprite().sprite->texture()) continue;
        if (sr->color.a * sr->materialColor.a * 255.f < 0.5f) continue;
        const eng::Texture& t = *sr->sprite().sprite->texture();
        if (found.count(t.path())) continue;
        Picture p;
        p.path = t.path();
        p.file = eng::resources::find(t.path(), eng::ResourceKind::Picture).value_or(std::filesystem::path());
        p.vector = t.isVector();
        const float scale = t.isVector() ? t.rasterScale() : 1.f;
        p.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(t.width()) * scale)));
        p.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(t.height()) * scale)));
        // What the GPU copy holds: the opaque bounds of that raster.
        if (const eng::RasterBounds& b = t.rasterBounds(); b.kept.width > 0) {
            p.keptWidth = b.kept.width;
            p.keptHeight = b.kept.height;
        } else {
            p.keptWidth = p.width;
            p.keptHeight = p.height;
        }
        found[p.path] = p;
    }
    std::vector<Picture> out;
    for (auto& [path, p] : found)
        out.push_back(p);
    return out;
}

/// Writes the pictures as the game's textures hold them (their rasteriser's pixels at their
/// raster size, from the picture cache when it has them) into `folder`, one ready bitmap each
/// ("<path with _ for />.px"), for the floors to read and upload. Returns how many it wrote.
inline int writeReadyBitmaps(const std::vector<Picture>& pictures, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    int written = 0;
    for (const Picture& p : pictures) {
        const std::shared_ptr<eng::Texture> t = eng::drawing::textures().get(p.path);
        if (!t) continue;
        eng::RasterBounds bounds;
        eng::SurfacePtr s = t->rasterizeKept(t->isVector() ? t->rasterScale() : 1.f, bounds);
        if (s && SDL_BYTESPERPIXEL(s->format->format) != 4)
            s.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        std::string flat = p.path;
        std::replace(flat.begin(), flat.end(), '/', '_');
        if (s && writeReadyBitmap((folder / (flat + ".px")).string(), *s)) ++written;
    }
    return written;
}

/// Damages placed on the anchors of the running game scene.
inline int damageCount(const Game& g) {
    int n = 0;
    for (eng::GameObject* a : g.AllDots)
        if (a) n += a->transform().childCount();
    return n;
}

/// The seed (1..tries) for which `level` places the most damages, found headless.
inline std::uint32_t heaviestSeed(int level, int tries, int* damages = nullptr) {
    GameRun run(true, false);
    std::uint32_t best = 1;
    int most = -1;
    for (std::uint32_t s = 1; s <= static_cast<std::uint32_t>(tries); ++s) {
        Game* g = run.loadGame(level, s);
        const int n = g ? damageCount(*g) : 0;
        if (n > most) {
            most = n;
            best = s;
        }
    }
    if (damages) *damages = most;
    return best;
}

/// Templates whose first stage the wound instrument does not heal.
inline std::vector<eng::GameObject*> kindsTheWoundInstrumentLeaves(const Game& g) {
    std::vector<eng::GameObject*> out;
    for (eng::GameObject* t : g.TypeDamage) {
        if (!t) continue;
        const bool staged = t->getComponent<DamageScript>() != nullptr;
        const bool woundFirst = staged ? (!t->name().empty() && t->name()[0] == 'w') : t->compareTag("Wound");
        if (!woundFirst) out.push_back(t);
    }
    return out;
}

/// Adds anchors beside the level's own, each a copy of one of them a little way off on the same
/// character, until there are `n` (more damages than a level has places for).
inline void addAnchors(Game& game, int n) {
    const size_t own = game.AllDots.size();
    for (size_t i = own; own > 0 && i < static_cast<size_t>(n); ++i) {
        eng::GameObject* base = game.AllDots[i % own];
        if (!base) continue;
        eng::GameObject* copy = eng::engine().instantiate(*base, base->transform().parent());
        const float turn = static_cast<float>(i) * 2.39996f; // golden angle: copies spread evenly
        const float reach = 0.08f + 0.04f * static_cast<float>(i / own);
        copy->transform().setLocalPosition(base->transform().localPosition() +
                                           eng::Vec3{reach * std::cos(turn), reach * std::sin(turn), 0});
        game.AllDots.push_back(copy);
    }
}

/// Replaces the level's damages by `n` damages on `n` anchors, of kinds the wound instrument
/// does not heal, so that an instrument swept over them changes nothing. Returns "" or why not.
inline std::string placeDamages(Game& game, int n, const std::function<void()>& frame) {
    game.HideDamage();
    eng::engine().flushDestroyed();
    game.TotalCountHeal = game.CurrentCountHeal = 0;
    addAnchors(game, n);
    game.countDots = static_cast<int>(game.AllDots.size());
    if (n > game.countDots) return "more damages than anchors";
    const std::vector<eng::GameObject*> kinds = kindsTheWoundInstrumentLeaves(game);
    if (kinds.empty()) return "no kind of damage the instrument leaves";
    for (int i = 0; i < n; ++i)
        game.CreateDamage(kinds[static_cast<size_t>(i) % kinds.size()], 1);
    frame();
    return damageCount(game) == n ? "" : "the damages were not placed";
}

/// A finger sweeping to and fro over the screen box of the anchors (step i).
class AnchorSweep {
  public:
    explicit AnchorSweep(const Game& game) {
        eng::Camera* cam = eng::Camera::main();
        for (eng::GameObject* a : game.AllDots) {
            if (!cam || !a) continue;
            const eng::Vec2 p = cam->worldToScreenPoint(a->transform().position()).xy();
            lo_ = {std::min(lo_.x, p.x), std::min(lo_.y, p.y)};
            hi_ = {std::max(hi_.x, p.x), std::max(hi_.y, p.y)};
        }
    }
    eng::Vec2 at(int i) const {
        const float t = static_cast<float>(i);
        return {lo_.x + (hi_.x - lo_.x) * (0.5f + 0.5f * std::sin(t * 0.031f)),
                lo_.y + (hi_.y - lo_.y) * (0.5f + 0.5f * std::sin(t * 0.0173f))};
    }

  private:
    eng::Vec2 lo_{1e9f, 1e9f}, hi_{-1e9f, -1e9f};
};

/// The finger's place at step i of a sweep: a circle of `radius` pixels around `centre`.
inline eng::Vec2 sweepPoint(int i, eng::Vec2 centre, float radius) {
    const float t = static_cast<float>(i) * 0.05f;
    return {centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)};
}

} // namespace bench
