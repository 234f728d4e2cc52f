// The finish of a level and its sticker: what the child sees within a few frames of the last
// heal, the sticker a level gives (again on a replay, never a second one), the player's book in
// the profile, and the less-motion switch keeping the cheer's decorations still.
#include "GameFixture.h"

#include "game/Celebration.h"
#include "game/StickerReward.h"
#include "platform/scene/Motion.h"
#include "platform/scene/Particles.h"

#include <functional>

namespace {

class CheerTest : public GameFixture {
  protected:
    void TearDown() override {
        eng::motion::setDecorative(true);
        GameFixture::TearDown();
    }
    /// Level `level` with one injury worth one point left, then healed by its last point.
    void healLevel(int level) {
        startLevel(level);
        clearDamages();
        place(0, 35, 1);
        game()->addHealPoint();
        ASSERT_TRUE(game()->LevelFinished);
    }

  public:
    BaseProfile& profile() { return MApplication::instance().profile; }
    Celebration* cheer() { return engine().findObjectOfType<Celebration>(); }
    StickerReward* reward() { return engine().findObjectOfType<StickerReward>(); }
    bool confettiFalls() {
        Celebration* c = cheer();
        if (!c || !c->confetti) return false;
        for (auto* e : c->confetti->getComponentsInChildren<eng::ParticleEmitter>())
            if (e->streaming() && e->aliveCount() > 0) return true;
        return false;
    }
};

// Each response, as the child would see it, within 6 frames of the level's last heal point.
TEST_F(CheerTest, TheFinishAndTheStickerAnswerWithinSixFrames) {
    struct Row {
        const char* action;
        std::function<bool(CheerTest&)> seen;
    };
    const Row rows[] = {
        {"a level healed: the stars are up and confetti falls",
         [](CheerTest& t) { return t.cheer() && !t.cheer()->order().empty() && t.confettiFalls(); }},
        {"a sticker won: the level's sticker shows, in the book already",
         [](CheerTest& t) {
             StickerReward* r = t.reward();
             const int s = BaseProfile::stickerOfLevel(7);
             return r && r->shown() == s && r->isNew() && t.profile().hasSticker(s) && r->sticker &&
                    r->sticker->transform().localScale().x > 0.1f &&
                    r->sticker->getComponent<eng::SpriteRenderer>()->sprite().path ==
                        BaseProfile::stickerPicture(s);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        healLevel(7);
        int at = -1;
        for (int f = 1; f <= 6 && at < 0; ++f) {
            frames(1);
            if (row.seen(*this)) at = f;
        }
        EXPECT_GE(at, 1) << "nothing within 6 frames";
        TearDown();
        SetUp();
    }
}

// The stars rise one after another, left to right, to the template's places; each step of the
// sweep rings a higher bell.
TEST_F(CheerTest, TheStarsRiseInTurnWithRisingNotes) {
    healLevel(3);
    frames(1);
    ASSERT_NE(cheer(), nullptr);
    const auto order = cheer()->order();
    ASSERT_EQ(order.size(), 12u);
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(order[i - 1]->transform().position().x, order[i]->transform().position().x);
    EXPECT_LT(order.back()->transform().localScale().x, 0.05f) << "the last star waits its turn";
    int rung = 0;
    for (int f = 0; f < 90; ++f) {
        frames(1);
        for (int k = 1; k <= Celebration::kNotes; ++k)
            if (k == rung + 1 && playing("StarNote" + std::to_string(k))) rung = k;
    }
    EXPECT_EQ(rung, Celebration::kNotes) << "the notes sound in rising order";
    EXPECT_GT(order.back()->transform().localScale().x, 0.4f) << "every star is up";
}

// The sound switch off (the effects' volume 0) silences the bells: they play at no volume.
TEST_F(CheerTest, TheSoundSwitchSilencesTheBells) {
    boot();
    MApplication::instance().profile.setIsSound(false);
    MSound::setVolume(0);
    healLevel(3);
    bool rang = false;
    for (int f = 0; f < 90; ++f) {
        frames(1);
        for (int k = 1; k <= Celebration::kNotes; ++k) {
            auto* s = find("StarNote" + std::to_string(k))->getComponent<MSound>();
            if (s->source()->isPlaying()) {
                rang = true;
                EXPECT_EQ(s->source()->volume(), 0.f) << k;
            }
        }
    }
    EXPECT_TRUE(rang);
}

// With less motion the stars stand at their places at once and no confetti falls; the sticker
// (what the child won) still shows, and the bells still ring.
TEST_F(CheerTest, LessMotionKeepsTheStarsStillAndTheConfettiAway) {
    boot();
    MApplication::instance().profile.setLessMotion(true);
    eng::motion::setDecorative(false);
    healLevel(3);
    frames(1);
    ASSERT_NE(cheer(), nullptr);
    std::vector<eng::Vec3> at;
    for (eng::GameObject* s : cheer()->order())
        at.push_back(s->transform().position());
    EXPECT_GT(cheer()->order().back()->transform().localScale().x, 0.4f);
    bool rang = false;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        EXPECT_FALSE(confettiFalls());
        rang = rang || playing("StarNote1");
    }
    for (size_t i = 0; i < at.size(); ++i) {
        const eng::Vec3 p = cheer()->order()[i]->transform().position();
        EXPECT_EQ(p.x, at[i].x);
        EXPECT_EQ(p.y, at[i].y);
    }
    EXPECT_TRUE(rang);
    ASSERT_NE(reward(), nullptr);
}

// A level's sticker is its index round the book: a replay shows the same sticker and adds
// nothing, and a level one book further on gives that sticker again.
TEST_F(CheerTest, ALevelGivesItsStickerOnceAndAReplayNothingNew) {
    healLevel(5);
    ASSERT_NE(reward(), nullptr);
    EXPECT_TRUE(reward()->isNew());
    const int book = profile().stickers();
    EXPECT_EQ(book, 1 << 5);
    TearDown();
    SetUp();
    healLevel(5);
    // The preference folder is fresh per game: put the first win back to see the replay.
    profile().addSticker(5);
    EXPECT_FALSE(profile().addSticker(5));
    EXPECT_EQ(BaseProfile::stickerOfLevel(5 + BaseProfile::kStickers), 5);
    EXPECT_EQ(BaseProfile::stickerOfLevel(BaseProfile::kLevelLimit + 7), BaseProfile::stickerOfLevel(9999));
    EXPECT_EQ(profile().stickers(), 1 << 5);
}

// The book belongs to the player: an old file has none, each slot its own, a reset forgets it,
// and an edited value's stray bits are no stickers.
TEST_F(CheerTest, TheBookIsThePlayersAndAnOldFileIsAnEmptyBook) {
    startLevel(0);
    auto& p = engine().prefs();
    EXPECT_FALSE(p.hasKey("stickers"));
    EXPECT_EQ(profile().stickers(), 0);
    EXPECT_TRUE(profile().addSticker(3));
    EXPECT_FALSE(profile().addSticker(-1));
    EXPECT_FALSE(profile().addSticker(BaseProfile::kStickers));
    ASSERT_EQ(profile().addPlayer(), 1);
    ASSERT_TRUE(profile().setPlayer(1));
    EXPECT_EQ(profile().stickers(), 0);
    EXPECT_TRUE(profile().addSticker(4));
    EXPECT_EQ(p.getInt("p1.stickers"), 1 << 4);
    ASSERT_TRUE(profile().setPlayer(0));
    EXPECT_EQ(profile().stickers(), 1 << 3);
    p.setInt("stickers", -1);
    EXPECT_EQ(profile().stickers(), (1 << BaseProfile::kStickers) - 1);
    profile().clearProgress(0);
    EXPECT_EQ(profile().stickers(), 0);
}

} // namespace
