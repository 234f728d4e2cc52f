// Placement of a level's damages: the fixed schedule of levels 0 to 16, the drawn levels from 17
// on, fitted to the room on the children (points merged into staged damages, the rest left
// out), the clothes, distinct anchors, and the two guards (a level that
// drew no damage is drawn again; a placement with no free anchor is skipped).
#include "GameFixture.h"

#include "game/DamageGenerate.h"
#include "game/Healing.h"
#include "game/LevelSchedule.h"
#include "platform/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// Whether every instrument's points in `placed` are at most those `asked`.
bool within(const std::map<char, int>& placed, const std::map<char, int>& asked) {
    for (const auto& [c, n] : placed)
        if (auto it = asked.find(c); it == asked.end() || n > it->second) return false;
    return true;
}
int total(const std::map<char, int>& letters) {
    int n = 0;
    for (const auto& [c, k] : letters)
        n += k;
    return n;
}

// Snapshot of what a loaded level put on its anchors. The same copies are seen by order, by kind
// and by anchor, so each test compares only the view it needs.
struct Placed {
    std::vector<int> kindsInOrder; // template index of every copy, in creation order
    std::map<int, int> count;      // copies per template index
    std::set<int> anchors;         // anchor indices that hold a copy
    int copies = 0;
    int maxChildren = 0;
};

} // namespace

class PlacementTest : public GameFixture {
  protected:
    // Template index (in the game scene's list) of a placed copy by its name.
    int kindOf(const std::string& name) {
        const auto& types = game()->TypeDamage;
        for (size_t k = 0; k < types.size(); ++k)
            if (name == types[k]->name() + std::string(healing::kCopySuffix)) return static_cast<int>(k);
        return -1;
    }
    // The instruments' letters of a template: one for a single damage, its name for a staged one.
    std::string lettersOf(int kind) {
        if (kind < 0) return {};
        if (kind < schedule::kSingle.to)
            return std::string(1, healing::kInstruments[static_cast<size_t>(kind)].letter);
        return std::string(healing::stagedLetters(game()->TypeDamage[static_cast<size_t>(kind)]->name() +
                                                  std::string(healing::kCopySuffix)));
    }
    // Heal points per instrument of a set of templates with their counts.
    std::map<char, int> lettersIn(const std::map<int, int>& count) {
        std::map<char, int> out;
        for (const auto& [k, n] : count)
            for (char c : lettersOf(k))
                out[c] += n;
        return out;
    }
    Placed placed() {
        Placed p;
        std::vector<std::pair<eng::ObjectId, int>> byId;
        const auto& dots = game()->AllDots;
        for (size_t i = 0; i < dots.size(); ++i) {
            int n = 0;
            for (eng::Transform* c : dots[i]->transform().children()) {
                const int k = kindOf(c->gameObject().name());
                EXPECT_GE(k, 0) << c->gameObject().name();
                byId.push_back({c->gameObject().id(), k});
                ++p.count[k];
                ++n;
            }
            if (n > 0) p.anchors.insert(static_cast<int>(i));
            p.maxChildren = std::max(p.maxChildren, n);
            p.copies += n;
        }
        std::sort(byId.begin(), byId.end());
        for (auto& [id, k] : byId)
            p.kindsInOrder.push_back(k);
        return p;
    }
    void load(int level, unsigned seed) {
        eng::random::seed(seed);
        startLevel(level);
    }
};

TEST_F(PlacementTest, FixedScheduleOfLevels0To16) {
    // The schedule's fixed sets; the clothes it leaves as they are stay the scene's.
    struct Row {
        int level;
        int passes;
        std::vector<int> kinds; // one pass places these templates in this order
        const char* skirt;
        const char* bra;
    };
    std::vector<Row> rows;
    for (int level = 0; level < 17; ++level) {
        const schedule::Level& l = schedule::levelFor(level);
        ASSERT_EQ(l.drawn.groupCount, 0) << "level " << level << " is drawn";
        rows.push_back({level, l.fixed.rounds,
                        std::vector<int>(l.fixed.kinds.begin(), l.fixed.kinds.begin() + l.fixed.kindCount),
                        l.outfit.skirt ? l.outfit.skirt : "img/art/underwear_skirt0",
                        l.outfit.bra ? l.outfit.bra : "img/art/underwear_bra0"});
    }
    ASSERT_NE(schedule::levelFor(17).drawn.groupCount, 0) << "level 17 is the first drawn one";
    // Up to level 3 the four damages lie on the first child as the schedule has them; from level 4
    // her four spots are too few: damages of different instruments become further stages of the
    // ones on the spots (two-stage from level 8, three-stage from level 12), and what four spots
    // cannot hold is left out.
    for (const Row& r : rows) {
        SCOPED_TRACE("level " + std::to_string(r.level));
        load(r.level, 7u + static_cast<unsigned>(r.level));
        std::map<int, int> asked;
        for (int i = 0; i < r.passes; ++i)
            for (int k : r.kinds)
                ++asked[k];
        const Placed p = placed();
        const std::map<char, int> want = lettersIn(asked), got = lettersIn(p.count);
        EXPECT_TRUE(within(got, want));
        if (r.level <= 3) {
            std::vector<int> expected;
            for (int i = 0; i < r.passes; ++i)
                expected.insert(expected.end(), r.kinds.begin(), r.kinds.end());
            EXPECT_EQ(p.kindsInOrder, expected);
        } else {
            EXPECT_EQ(p.copies, 4) << "four spots on one child";
            if (r.kinds.size() > 1) {
                EXPECT_GE(total(got), 8) << "pairs merged into staged damages";
            }
            if (r.kinds.size() > 2) {
                EXPECT_EQ(total(got), 12)
                    << "each spot a three-stage damage where three instruments are asked";
            }
        }
        EXPECT_EQ(game()->TotalCountHeal, total(got));
        EXPECT_EQ(game()->placement.askedPoints, total(want));
        EXPECT_EQ(game()->CurrentCountHeal, 0);
        EXPECT_EQ(p.maxChildren, 1) << "two damages on one anchor";
        EXPECT_EQ(static_cast<int>(p.anchors.size()), p.copies);
        EXPECT_LT(*p.anchors.rbegin(), 48) << "only the first character's anchors before level 17";
        EXPECT_FALSE(game()->Girl2->activeSelf());
        EXPECT_EQ(game()->countDots, 48);
        EXPECT_EQ(spriteOf("skirt"), r.skirt);
        EXPECT_EQ(spriteOf("bra"), r.bra);
        EXPECT_EQ(spriteOf("skirt2"), "img/art2/шорты");
        EXPECT_EQ(spriteOf("bra2"), "img/art2/кофта");
    }
}

// The level's numbers, replayed from the same seed exactly as the placement draws them
// (including the redraw of a level without damages).
struct Draw17 {
    int u, v, a, b, c, d;
};
int drawIn(schedule::KindRange r) {
    return eng::random::range(r.from, r.to);
}
Draw17 draw17() {
    Draw17 r{};
    do {
        r.u = eng::random::range(0, 8), r.v = eng::random::range(0, 8);
        r.a = drawIn(schedule::kSingle), r.b = drawIn(schedule::kSingle);
        r.c = drawIn(schedule::kTwoStage), r.d = drawIn(schedule::kTwoStage);
    } while (r.u == 0 && r.v == 0);
    return r;
}
struct Draw24 {
    int u, v, a, b, c, d, e, f, g;
};
Draw24 draw24() {
    Draw24 r{};
    do {
        r.u = eng::random::range(0, 10), r.v = eng::random::range(0, 10);
        r.a = drawIn(schedule::kSingle), r.b = drawIn(schedule::kSingle), r.c = drawIn(schedule::kSingle);
        r.d = drawIn(schedule::kTwoStage), r.e = drawIn(schedule::kTwoStage),
        r.f = drawIn(schedule::kTwoStage);
        r.g = drawIn(schedule::kThreeStage);
    } while (r.u == 0 && r.v == 0);
    return r;
}

TEST_F(PlacementTest, Levels17To23DrawTwoKindsOfSingleAndTwoStageDamages) {
    bool secondCharacterUsed = false;
    for (int level : {17, 20, 23})
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
            eng::random::seed(seed);
            const Draw17 d = draw17();
            load(level, seed);
            std::map<int, int> expected;
            expected[d.a] += d.u;
            expected[d.b] += d.u;
            expected[d.c] += d.v;
            expected[d.d] += d.v;
            std::erase_if(expected, [](auto& kv) { return kv.second == 0; });
            // What the ten spots of the two children hold of it, merged into staged damages
            // where they are too few.
            const Placed p = placed();
            const std::map<char, int> got = lettersIn(p.count);
            EXPECT_TRUE(within(got, lettersIn(expected)));
            EXPECT_EQ(game()->placement.askedPoints, 2 * d.u + 4 * d.v);
            EXPECT_EQ(game()->TotalCountHeal, total(got));
            EXPECT_GE(game()->TotalCountHeal, 1);
            EXPECT_LE(p.copies, 10);
            // The two children share them: each has half, or the four that fit on the first.
            int onFirst = 0;
            for (eng::GameObject* dmg : damages())
                onFirst += dmg->transform().parent()->parent()->gameObject().name() == "Girl" ? 1 : 0;
            EXPECT_GE(std::min(onFirst, p.copies - onFirst), std::min(4, p.copies / 2))
                << onFirst << " of " << p.copies << " on the first";
            if (2 * d.u + 2 * d.v <= 10) {
                EXPECT_EQ(p.count, expected) << "what fits is placed as drawn";
            }
            EXPECT_EQ(p.maxChildren, 1);
            EXPECT_TRUE(game()->Girl2->activeSelf());
            EXPECT_EQ(game()->countDots, static_cast<int>(game()->AllDots.size()));
            EXPECT_EQ(spriteOf("skirt2"), "img/art2/шорты");
            EXPECT_EQ(spriteOf("bra2"), "img/art2/топ");
            if (!p.anchors.empty() && *p.anchors.rbegin() >= 48) secondCharacterUsed = true;
        }
    EXPECT_TRUE(secondCharacterUsed) << "from level 17 on every anchor is a candidate";
}

TEST_F(PlacementTest, Levels24OnAddThreeStageDamages) {
    for (int level : {24, 31, 43, 44, 60})
        for (unsigned seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
            eng::random::seed(seed);
            const Draw24 d = draw24();
            load(level, seed);
            std::map<int, int> expected;
            for (int k : {d.a, d.b, d.c})
                expected[k] += d.u;
            for (int k : {d.d, d.e, d.f})
                expected[k] += d.v;
            expected[d.g] += d.v;
            std::erase_if(expected, [](auto& kv) { return kv.second == 0; });
            const Placed p = placed();
            const std::map<char, int> got = lettersIn(p.count);
            EXPECT_TRUE(within(got, lettersIn(expected)));
            EXPECT_EQ(game()->placement.askedPoints, 3 * d.u + 9 * d.v);
            EXPECT_EQ(game()->TotalCountHeal, total(got));
            EXPECT_EQ(p.maxChildren, 1);
            EXPECT_LE(p.copies, 10);
            if (3 * d.u + 4 * d.v <= 10) {
                EXPECT_EQ(p.count, expected) << "what fits is placed as drawn";
            }
            EXPECT_EQ(spriteOf("skirt2"), level >= 44 ? "img/art2/стринги" : "img/art2/трусы");
            EXPECT_EQ(spriteOf("bra2"), "img/art2/топ");
            EXPECT_EQ(spriteOf("bra"), "img/art/underwear_bra1");
            EXPECT_EQ(spriteOf("skirt"), "img/art/underwear_pants1");
        }
}

TEST_F(PlacementTest, ALevelThatDrewNoDamageIsDrawnAgain) {
    // A seed whose first draw is u = v = 0 for levels 17 to 23, and one for 24 on.
    auto findSeed = [](int range) {
        for (unsigned s = 1; s < 100000; ++s) {
            eng::random::seed(s);
            const int u = eng::random::range(0, range), v = eng::random::range(0, range);
            if (u == 0 && v == 0) return s;
        }
        return 0u;
    };
    for (auto [level, range] : {std::pair{18, 8}, std::pair{30, 10}}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const unsigned seed = findSeed(range);
        ASSERT_NE(seed, 0u);
        eng::random::seed(seed);
        int expected = 0;
        if (level < 24) {
            const Draw17 d = draw17();
            expected = 2 * d.u + 4 * d.v;
        } else {
            const Draw24 d = draw24();
            expected = 3 * d.u + 9 * d.v;
        }
        load(level, seed);
        EXPECT_GT(game()->TotalCountHeal, 0);
        EXPECT_EQ(game()->placement.askedPoints, expected);
        EXPECT_FALSE(damages().empty());
    }
}

TEST_F(PlacementTest, APlacementWithoutAFreeAnchorIsSkipped) {
    load(16, 3); // 40 damages asked, four spots on the first child's 48 anchors
    ASSERT_EQ(damages().size(), 4u);
    const int points = game()->TotalCountHeal;
    const int freeAnchors = 48 - 4;
    for (int i = 0; i < freeAnchors; ++i)
        game()->CreateDamage(game()->TypeDamage[0], 1);
    EXPECT_EQ(damages().size(), 48u) << "the last free anchors are found";
    EXPECT_EQ(game()->TotalCountHeal, points + freeAnchors);
    eng::log::Capture log;
    game()->CreateDamage(game()->TypeDamage[schedule::kTwoStage.from + 1], 2);
    EXPECT_EQ(damages().size(), 48u);
    EXPECT_EQ(game()->TotalCountHeal, points + freeAnchors) << "a skipped damage adds no points";
    EXPECT_EQ(log.count(eng::LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("no free anchor", eng::LogLevel::Error));
}

TEST_F(PlacementTest, DamagePicturesAreVariantsOfTheirKind) {
    load(0, 11);
    clearDamages();
    for (int k = 0; k < healing::kInstrumentCount; ++k)
        for (int i = 0; i < 10; ++i)
            place(k, k * 10 + i, 1);
    std::map<std::string, std::set<std::string>> seen;
    for (eng::GameObject* d : damages())
        seen[d->name()].insert(d->getComponent<eng::SpriteRenderer>()->sprite().path);
    // The variants each single damage's template lists, every one a picture of its own.
    std::map<std::string, std::set<std::string>> variants;
    for (int k = schedule::kSingle.from; k < schedule::kSingle.to; ++k) {
        const eng::GameObject& t = *game()->TypeDamage[static_cast<size_t>(k)];
        auto& paths = variants[t.name() + std::string(healing::kCopySuffix)];
        for (const eng::SpriteRef& s : t.getComponent<DamageGenerate>()->Images)
            paths.insert(s.path);
        EXPECT_GE(paths.size(), 2u) << t.name();
    }
    ASSERT_EQ(seen.size(), static_cast<size_t>(healing::kInstrumentCount));
    for (auto& [name, pictures] : seen) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pictures, variants.at(name)) << "ten copies show both variants and nothing else";
    }
}

namespace {

// The object by name, switched off or not.
eng::GameObject* findAny(const std::string& name) {
    for (eng::GameObject* o : eng::engine().allObjects())
        if (!o->isDestroyed() && o->name() == name) return o;
    return nullptr;
}

// World rectangle of the opaque pixels of a character layer's picture, as the scene draws it.
struct Box {
    // Starts inside out, so the first add() sets all four edges. A box that never received a pixel
    // stays inverted.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void add(const Box& b) {
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0), x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
    }
    // Zero inside the box, otherwise the straight distance to the nearest edge or corner. For a
    // box from 0,0 to 2,1 and the point 5,5 the gaps are 3 and 4, so the result is 5.
    float distance(eng::Vec3 p) const {
        const float dx = std::max({x0 - p.x, 0.f, p.x - x1}), dy = std::max({y0 - p.y, 0.f, p.y - y1});
        return std::hypot(dx, dy);
    }
};

// The picture of `o` rasterised at its own size, with its world placement.
struct Picture {
    eng::SurfacePtr pixels;
    eng::Bounds world;
    // Steps by pitch because rows may be padded, and reads 32 bits a pixel, so the surface must
    // have that depth. The coordinates are not range checked.
    bool opaque(int x, int y, int alpha = 100) const {
        const auto* row = static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch;
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], pixels->format, &r, &g, &b, &a);
        return a > alpha;
    }
    // World position of a pixel's centre. Rows run downwards while world y runs upwards, hence the
    // subtraction from max.y. In a picture 100 pixels and 2 units wide, column 0 lies 0.01 from
    // the left edge.
    eng::Vec3 at(int x, int y) const {
        const eng::Vec3 s = world.size();
        return {world.min.x + s.x * (static_cast<float>(x) + 0.5f) / static_cast<float>(pixels->w),
                world.max.y - s.y * (static_cast<float>(y) + 0.5f) / static_cast<float>(pixels->h), 0};
    }
};

// The sprite is put on the object for a moment so that bounds() gives the size and place this
// picture would have there. The bounds must be read before the old sprite goes back.
Picture pictureOf(eng::GameObject& o, const eng::SpriteRef& s) {
    auto* sr = o.getComponent<eng::SpriteRenderer>();
    const eng::SpriteRef keep = sr->sprite();
    sr->setSprite(s);
    Picture p{s.sprite->texture()->rasterize(1.f), sr->bounds()};
    sr->setSprite(keep);
    return p;
}

// Built from pixel centres, so the box is half a pixel tighter on each side than the drawn shape.
Box opaqueBox(const Picture& p) {
    Box b;
    for (int y = 0; y < p.pixels->h; ++y)
        for (int x = 0; x < p.pixels->w; ++x)
            if (p.opaque(x, y)) {
                const eng::Vec3 w = p.at(x, y);
                b.add({w.x, w.y, w.x, w.y});
            }
    return b;
}

} // namespace

// No anchor lets a damage reach an eye, the mouth or the nose (every eye and mouth picture of
// the character, the nose between them), and at most three lie on the head, above the chin.
TEST_F(PlacementTest, AnchorsKeepTheirDamagesOffTheFace) {
    load(17, 1);
    struct Character {
        const char* root;
        const char* body;
        const char* eyes;
        std::vector<std::string> eyePictures;
        const char* mouth;
        std::vector<std::string> mouthPictures;
    } const characters[] = {
        {"Girl", "body", "eyes", {"img/art/eyes"}, "mouth", {"img/art/mouth_1", "img/art/mouth_2"}},
        {"Girl2",
         "body2",
         "Girl2Eyes",
         {"img/art2/eyes0", "img/art2/eyes1", "img/art2/eyes2", "img/art2/eyes3"},
         "mouth2",
         {"img/art2/губы1", "img/art2/губы2"}},
    };
    const float clear = Game::kDamageReach;
    int checked = 0;
    for (const Character& c : characters) {
        SCOPED_TRACE(c.root);
        Box eyes, mouth;
        for (const std::string& e : c.eyePictures)
            eyes.add(opaqueBox(pictureOf(*findAny(c.eyes), eng::SpriteRef::load(e))));
        for (const std::string& m : c.mouthPictures)
            mouth.add(opaqueBox(pictureOf(*findAny(c.mouth), eng::SpriteRef::load(m))));
        ASSERT_LT(eyes.x0, eyes.x1);
        ASSERT_LT(mouth.y1, eyes.y0) << "the mouth is below the eyes";
        const float third = (eyes.x1 - eyes.x0) / 3;
        const Box nose{eyes.x0 + third, mouth.y1, eyes.x1 - third, eyes.y0};
        // The chin: the first row under the eyes where the body is less than half as wide as at
        // the eyes (the neck).
        eng::GameObject* body = findAny(c.body);
        const Picture b = pictureOf(*body, body->getComponent<eng::SpriteRenderer>()->sprite());
        auto widthAt = [&](int y) {
            int n = 0;
            for (int x = 0; x < b.pixels->w; ++x)
                n += b.opaque(x, y, 200) ? 1 : 0;
            return n;
        };
        int eyeRow = 0;
        while (eyeRow < b.pixels->h && b.at(0, eyeRow).y > eyes.y1)
            ++eyeRow;
        int chinRow = eyeRow;
        while (chinRow < b.pixels->h && widthAt(chinRow) * 2 >= widthAt(eyeRow))
            ++chinRow;
        ASSERT_LT(chinRow, b.pixels->h);
        const float chin = b.at(0, chinRow).y;
        int onHead = 0;
        for (eng::Transform* t : findAny(c.root)->transform().children()) {
            eng::GameObject& dot = t->gameObject();
            if (dot.name().rfind("dot", 0) != 0) continue;
            const eng::Vec3 p = dot.transform().position();
            EXPECT_GE(eyes.distance(p), clear) << dot.name() << " reaches an eye";
            EXPECT_GE(mouth.distance(p), clear) << dot.name() << " reaches the mouth";
            EXPECT_GE(nose.distance(p), clear) << dot.name() << " reaches the nose";
            onHead += p.y > chin ? 1 : 0;
            ++checked;
        }
        EXPECT_LE(onHead, 3);
    }
    EXPECT_EQ(checked, static_cast<int>(game()->AllDots.size()));
}

// Damages are placed apart: while the character has room, no two are nearer than the gap at
// which their pictures would overlap. The levels of 4 and 8 damages on the first character.
TEST_F(PlacementTest, DamagesArePlacedApart) {
    for (int level : {0, 3, 4, 7}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
            load(level, seed);
            const std::vector<eng::GameObject*> d = damages();
            // These levels place one-point damages only, so points and objects must agree in
            // number.
            ASSERT_EQ(static_cast<int>(d.size()), game()->TotalCountHeal);
            float nearest = 1e9f;
            // Compares each pair once, 28 pairs for eight damages, and keeps the smallest
            // distance. A distance of exactly the gap is accepted.
            for (size_t i = 0; i < d.size(); ++i)
                for (size_t j = i + 1; j < d.size(); ++j)
                    nearest = std::min(
                        nearest, (d[i]->transform().position() - d[j]->transform().position()).length());
            EXPECT_GE(nearest, Game::kDamageGap);
        }
    }
}
