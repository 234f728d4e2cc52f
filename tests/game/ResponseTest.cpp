// Every action of the child is answered on screen within six frames: a picture that changes, an
// emitter that starts, a sound that is asked for. One table, one fresh level a row, the touches
// through the engine's pointer input as a finger makes them.
#include "GameFixture.h"

#include "game/Healing.h"
#include "game/LevelSchedule.h"
#include "game/Responses.h"
#include "platform/scene/Motion.h"
#include "platform/scene/Particles.h"
#include "ui/MCharacter.h"

#include <functional>
#include <string>

namespace {

constexpr int kForearmR = 35; // the first character's right forearm
constexpr int kShinOutL = 21; // her left shin
constexpr int kWithin = 6;    // frames

class ResponseTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        eng::random::seed(11);
        startLevel(16); // all four instruments on offer
        clearDamages();
        MSound::setVolume(1);
    }
    void TearDown() override {
        eng::motion::setDecorative(true);
        GameFixture::TearDown();
    }

    eng::Vec3 dotPos(int dot) { return game()->AllDots[static_cast<size_t>(dot)]->transform().position(); }
    MCharacter* girl() { return find("Girl")->getComponent<MCharacter>(); }
    eng::ParticleEmitter* sparks() { return find("HealSparks")->getComponent<eng::ParticleEmitter>(); }

    /// Instrument i is in hand, its working end just below `world`, the finger down: the next
    /// move() strokes it onto `world` in one frame, the frame of the contact.
    void holdBelow(int i, eng::Vec3 world) {
        if (game()->instrument != tool(i)) takeTool(i);
        ASSERT_EQ(game()->instrument, tool(i));
        stopAllSounds();
        const bot::Finger f = finger();
        f.press(pointerFor(i, world + eng::Vec3{0, -0.9f, 0}));
        frames(2);
        target_ = pointerFor(i, world);
    }
    void move() {
        finger().moveTo(target_);
        frames(1);
    }
    static void stopAllSounds() { MSound::stopAll(); }

    /// Runs up to kWithin frames after the action's frame; true as soon as `seen` holds.
    bool within(const std::function<bool()>& seen) {
        for (int f = 0; f <= kWithin; ++f) {
            if (seen()) return true;
            frames(1);
        }
        return false;
    }

    eng::Vec2 target_{};
};

struct Row {
    const char* action;
    /// Sets the level up and does the action; the frame it returns in is the action's frame.
    std::function<void()> act;
    /// What shows: a picture changed, an emitter started (none: not this row's answer), a sound.
    std::function<bool()> picture, emitter, sound;
};

TEST_F(ResponseTest, EveryActionIsAnsweredWithinSixFrames) {
    // What each row starts from, kept by its act for its checks.
    eng::Vec3 toolScale, shinPlace, slotScale;
    int sparksBefore = 0;
    const Row rows[] = {
        {"tool taken",
         [&, this] {
             openTray();
             stopAllSounds();
             toolScale = tool(1)->transform().localScale();
             tap(screenOf(game()->btns[1]->transform().position()));
         },
         [&, this] { return tool(1)->transform().localScale() != toolScale; }, nullptr,
         [&, this] { return playing("UpSnd"); }},
        {"right tool touches an injury",
         [&, this] {
             place(0, kForearmR, 1);
             place(1, kShinOutL, 1); // so that the level goes on
             holdBelow(0, dotPos(kForearmR));
             move();
         },
         [&, this] {
             return girl()->face() == MCharacter::Face::Flinch && spriteOf("mouth") == "img/art/mouth_oh" &&
                    find("lids")->getComponent<eng::SpriteRenderer>()->enabled();
         },
         nullptr, [&, this] { return playing("Ston"); }},
        {"wrong tool touches one",
         [&, this] {
             eng::GameObject* cut = place(1, kShinOutL, 1); // the plaster's
             shinPlace = cut->transform().localPosition();
             eng::GameObject* slot = &game()->btns[1]->transform().child(0)->gameObject();
             slotScale = slot->transform().localScale();
             holdBelow(3, dotPos(kShinOutL)); // the cream
             move();
         },
         [&, this] {
             const eng::GameObject* cut =
                 game()->AllDots[kShinOutL]->transform().child(0)->gameObject().isDestroyed()
                     ? nullptr
                     : &game()->AllDots[kShinOutL]->transform().child(0)->gameObject();
             const eng::GameObject& slot = game()->btns[1]->transform().child(0)->gameObject();
             return cut && cut->transform().localPosition() != shinPlace &&
                    slot.transform().localScale() != slotScale;
         },
         nullptr, [&, this] { return playing("hmhm"); }},
        {"a heal point done",
         [&, this] {
             eng::GameObject* staged = place(schedule::kTwoStage.from, kShinOutL, 2);
             place(0, kForearmR, 1);
             sparksBefore = sparks()->started();
             holdBelow(healing::toolForStage(staged->name(), 0), dotPos(kShinOutL));
             move();
             EXPECT_EQ(game()->CurrentCountHeal, 1) << "the first stage is one point";
         },
         [&, this] {
             const auto* staged =
                 game()->AllDots[kShinOutL]->transform().child(0)->gameObject().getComponent<DamageScript>();
             return staged && staged->CurD == 1 && !staged->Damages[0]->activeSelf();
         },
         [&, this] { return sparks()->started() > sparksBefore && sparks()->aliveCount() > 0; },
         [&, this] {
             auto* note = find("HealNote")->getComponent<MSound>();
             return playing("pop") && playing("HealNote") && note->source()->clip().path == "snd/note0";
         }},
        {"a level healed",
         [&, this] {
             place(0, kForearmR, 1);
             holdBelow(0, dotPos(kForearmR));
             move();
             EXPECT_TRUE(game()->LevelFinished);
         },
         [&, this] {
             return spriteOf("body") == "img/art/body_up" && girl()->hopping() &&
                    find("body")->transform().localPosition().y > 0;
         },
         [&, this] { return sparks()->started() > 0; },
         [&, this] { return playing("finishsnd2") && playing("HealNote"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        TearDown();
        SetUp();
        row.act();
        bool picture = false, emitter = !row.emitter, sound = false;
        EXPECT_TRUE(within([&] {
            picture = picture || row.picture();
            emitter = emitter || row.emitter();
            sound = sound || row.sound();
            return picture && emitter && sound;
        })) << "picture "
            << picture << ", emitter " << emitter << ", sound " << sound;
    }
}

TEST_F(ResponseTest, TheNotesRiseAStepAPointToTheHighestAtTheLast) {
    struct Case {
        int healed, total, steps, want;
    } cases[] = {{1, 1, 8, 7},   {1, 8, 8, 0},   {8, 8, 8, 7}, {4, 8, 8, 3}, {1, 24, 8, 0},
                 {12, 24, 8, 3}, {24, 24, 8, 7}, {2, 3, 8, 4}, {0, 5, 8, 0}, {9, 5, 8, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(Responses::noteStep(c.healed, c.total, c.steps), c.want) << c.healed << " of " << c.total;
    // Along a level the note never falls.
    for (int total : {2, 5, 13, 30}) {
        int last = -1;
        for (int h = 1; h <= total; ++h) {
            const int n = Responses::noteStep(h, total, 8);
            EXPECT_GE(n, last) << h << " of " << total;
            last = n;
        }
        EXPECT_EQ(last, 7);
    }
}

TEST_F(ResponseTest, AWrongToolIsAnsweredOnceAndNeverHeals) {
    eng::GameObject* cut = place(1, kShinOutL, 1);
    place(0, kForearmR, 1);
    const eng::Vec3 at = cut->transform().localPosition();
    holdBelow(3, dotPos(kShinOutL));
    move();
    frames(2);
    EXPECT_TRUE(playing("hmhm"));
    stopAllSounds();
    // Rubbing on it: off and on again at once is one answer, not one a frame.
    for (int k = 0; k < 3; ++k) {
        finger().moveTo(pointerFor(3, dotPos(kShinOutL) + eng::Vec3{0, -0.9f, 0}));
        frames(1);
        finger().moveTo(pointerFor(3, dotPos(kShinOutL)));
        frames(1);
    }
    EXPECT_FALSE(playing("hmhm"));
    finger().release(pointerFor(3, dotPos(kShinOutL)));
    seconds(1.f);
    EXPECT_EQ(game()->CurrentCountHeal, 0) << "an answer is no heal";
    EXPECT_EQ(cut->transform().localPosition(), at) << "the shake ends where it began";
}

TEST_F(ResponseTest, TheRightToolAtTheWrongStageIsAnsweredAsAWrongOne) {
    eng::GameObject* staged = place(schedule::kTwoStage.from, kShinOutL, 2);
    place(0, kForearmR, 1);
    const int first = healing::toolForStage(staged->name(), 0),
              second = healing::toolForStage(staged->name(), 1);
    eng::GameObject& slot = game()->btns[static_cast<size_t>(first)]->transform().child(0)->gameObject();
    const eng::Vec3 scale = slot.transform().localScale();
    holdBelow(second, dotPos(kShinOutL));
    move();
    EXPECT_TRUE(within([&] { return playing("hmhm") && slot.transform().localScale() != scale; }))
        << "the slot of the first stage's instrument pulses";
    finger().release(pointerFor(second, dotPos(kShinOutL)));
    seconds(1.f);
    EXPECT_EQ(slot.transform().localScale(), scale) << "once, and back";
    EXPECT_EQ(game()->CurrentCountHeal, 0);
}

TEST_F(ResponseTest, LessMotionKeepsTheAnswersButNotTheMotion) {
    eng::motion::setDecorative(false);
    place(0, kForearmR, 1);
    eng::GameObject* cut = place(1, kShinOutL, 1);
    const eng::Vec3 shirt = find("bra")->transform().localPosition();
    seconds(7.f);
    EXPECT_EQ(find("bra")->transform().localPosition(), shirt) << "no breath";
    EXPECT_EQ(girl()->face(), MCharacter::Face::Rest) << "no blink";
    holdBelow(0, dotPos(kForearmR));
    move();
    EXPECT_EQ(girl()->face(), MCharacter::Face::Flinch) << "the face still answers";
    EXPECT_EQ(sparks()->aliveCount(), 0) << "no sparkles";
    EXPECT_TRUE(playing("HealNote")) << "the note still rises";
    finger().release(target_);
    frames(2);
    // A wrong tool is still answered, without the shake.
    const eng::Vec3 still = cut->transform().localPosition();
    holdBelow(3, dotPos(kShinOutL));
    move();
    bool answered = false;
    for (int f = 0; f < 12; ++f) {
        answered = answered || playing("hmhm");
        EXPECT_EQ(cut->transform().localPosition(), still) << "no shake, frame " << f;
        frames(1);
    }
    EXPECT_TRUE(answered);
}

} // namespace
