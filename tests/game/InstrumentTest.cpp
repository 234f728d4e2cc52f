// Instruments and damages through the player's input: the tray buttons pick instruments up, the
// finger drags the held instrument, and the engine's contacts do the healing.
#include "GameFixture.h"

#include "game/Instruments.h"
#include "game/LevelSchedule.h"
#include "game/Responses.h"
#include "platform/scene/Tweens.h"
#include "scenes/MPause.h"

#include <array>
#include <cmath>
#include <string_view>

namespace {

constexpr int kForehead = 0;    // first character's forehead
constexpr int kForearmR = 35;   // her right forearm
constexpr int kForearmL = 11;   // her left forearm
constexpr int kShinOutL = 21;   // her left shin
constexpr int kAboveKneeR = 42; // above her right knee

// Tray button (instrument index) of stage j of a placed staged damage.
int toolOf(const eng::GameObject& d, int j) {
    return healing::toolForStage(d.name(), j);
}

float alphaOf(const eng::GameObject& o) {
    return o.getComponentInChildren<eng::SpriteRenderer>(true)->materialColor.a;
}

} // namespace

class InstrumentTest : public GameFixture {
  protected:
    // All four instruments are offered from level index 3 on; the level's own damages are
    // removed so that each test lays out its own.
    void SetUp() override {
        GameFixture::SetUp();
        startLevel(16);
        clearDamages();
    }
    eng::Vec3 dotPos(int dot) { return game()->AllDots[static_cast<size_t>(dot)]->transform().position(); }
    /// Takes instrument i and strokes it onto the damage at anchor `dot`.
    void heal(int i, int dot) {
        if (game()->instrument != tool(i)) takeTool(i);
        ASSERT_EQ(game()->instrument, tool(i));
        strokeOnto(i, dotPos(dot));
    }
};

TEST(Healing, StagesFollowTheLettersOfTheNames) {
    struct Case {
        const char* name;
        std::array<int, 4> stage; // of instruments w, c, h, s; -1: none
    };
    const Case cases[] = {
        {"hw(Clone)", {1, -1, 0, -1}},
        {"cs(Clone)", {-1, 0, -1, 1}},
        {"wcs(Clone)", {0, 1, -1, 2}},
        {"hsw(Clone)", {2, -1, 0, 1}},
        {"hcs(Clone)", {-1, 1, 0, 2}},
        {"hw", {-1, -1, -1, -1}},           // the template itself: only copies are placed
        {"(Clone)", {-1, -1, -1, -1}},      // no letters
        {"Wound(Clone)", {-1, -1, -1, -1}}, // a single damage
        {"hxw(Clone)", {-1, -1, -1, -1}},   // a letter of no instrument
        {"hwh(Clone)", {-1, -1, -1, -1}},   // a letter twice: its stages have no order
        {"hw(Clone)x", {-1, -1, -1, -1}},
    };
    const InstrumentOne one;
    const InstrumentTwo two;
    const InstrumentThree three;
    const InstrumentFour four;
    const Instrument* byTool[4] = {&one, &two, &three, &four};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int stages = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(healing::stageOf(c.name, i), c.stage[static_cast<size_t>(i)]) << "instrument " << i;
            EXPECT_EQ(byTool[i]->stageFor(c.name), c.stage[static_cast<size_t>(i)]) << "component " << i;
            if (const int st = c.stage[static_cast<size_t>(i)]; st >= 0) {
                EXPECT_EQ(healing::toolForStage(c.name, st), i);
                ++stages;
            }
        }
        EXPECT_EQ(healing::toolForStage(c.name, stages), -1) << "past the last stage";
        EXPECT_EQ(healing::toolForStage(c.name, -1), -1);
    }
    for (int bad : {-1, healing::kInstrumentCount})
        EXPECT_EQ(healing::stageOf("hwcs(Clone)", bad), -1);
}

// The tables and the game scene describe the same instruments: each row's object carries the
// component of that row, the damage template of the same index carries the row's tag, it has a
// tray button, and the staged templates of each family are named by known letters, one stage
// picture each.
TEST_F(InstrumentTest, TheInstrumentTableMatchesTheScene) {
    ASSERT_GE(game()->TypeDamage.size(), static_cast<size_t>(healing::kInstrumentCount));
    ASSERT_GE(game()->btns.size(), static_cast<size_t>(healing::kInstrumentCount));
    for (int i = 0; i < healing::kInstrumentCount; ++i) {
        const healing::InstrumentKind& row = healing::kInstruments[static_cast<size_t>(i)];
        SCOPED_TRACE(row.object);
        eng::GameObject* o = find(row.object);
        ASSERT_NE(o, nullptr);
        auto* component = o->getComponent<Instrument>();
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->kind, i);
        EXPECT_EQ(game()->TypeDamage[static_cast<size_t>(i)]->tag(), row.tag);
        EXPECT_EQ(healing::instrumentOfTag(row.tag), i);
        EXPECT_EQ(healing::instrumentOfLetter(row.letter), i);
        EXPECT_NE(game()->btns[static_cast<size_t>(i)], nullptr);
    }
    // The schedule draws the families of staged damages by index.
    ASSERT_EQ(static_cast<int>(game()->TypeDamage.size()), schedule::kThreeStage.to);
    for (int k = schedule::kTwoStage.from; k < schedule::kThreeStage.to; ++k) {
        const eng::GameObject& t = *game()->TypeDamage[static_cast<size_t>(k)];
        SCOPED_TRACE(t.name());
        const std::string_view letters = healing::stagedLetters(t.name() + "(Clone)");
        EXPECT_EQ(letters.size(), k < schedule::kThreeStage.from ? 2u : 3u) << "a name of instrument letters";
        auto* ds = t.getComponent<DamageScript>();
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(ds->Damages.size(), letters.size());
    }
}

TEST_F(InstrumentTest, StagedDamagesHealStageByStageInTheirOrder) {
    for (int k = schedule::kTwoStage.from; k < schedule::kThreeStage.to; ++k) {
        startLevel(16);
        const std::string name = game()->TypeDamage[static_cast<size_t>(k)]->name();
        SCOPED_TRACE(name);
        clearDamages();
        const int stages = static_cast<int>(name.size());
        eng::GameObject* d = place(k, kForehead, stages);
        ASSERT_EQ(d->name(), name + "(Clone)");
        auto* ds = d->getComponent<DamageScript>();
        ASSERT_EQ(static_cast<int>(ds->Damages.size()), stages);

        // An instrument whose letter comes later does nothing on the first stage.
        heal(toolOf(*d, 1), kForehead);
        EXPECT_EQ(ds->CurD, 0);
        EXPECT_EQ(game()->CurrentCountHeal, 0);
        EXPECT_TRUE(ds->Damages[0]->activeSelf());

        for (int j = 0; j < stages; ++j) {
            stopSound("cream");
            heal(toolOf(*d, j), kForehead);
            EXPECT_EQ(ds->CurD, j + 1) << "stage " << j;
            EXPECT_EQ(game()->CurrentCountHeal, j + 1);
            EXPECT_FALSE(ds->Damages[static_cast<size_t>(j)]->activeSelf());
            EXPECT_TRUE(playing("cream"));
            if (j + 1 < stages) {
                // The same instrument again heals nothing more.
                strokeOnto(toolOf(*d, j), dotPos(kForehead));
                EXPECT_EQ(ds->CurD, j + 1);
                EXPECT_EQ(game()->CurrentCountHeal, j + 1);
                EXPECT_TRUE(d->getComponent<eng::CircleCollider2D>()->enabled());
            }
        }
        EXPECT_FALSE(d->getComponent<eng::CircleCollider2D>()->enabled());
        EXPECT_TRUE(game()->LevelFinished) << "the last stage ran the completion check";
        seconds(0.6f);
        EXPECT_EQ(alphaOf(*d), 0.f) << "faded out over half a second";
    }
}

TEST_F(InstrumentTest, EachSingleDamageHealsWithItsOwnEffect) {
    game()->TotalCountHeal = 100; // no completion in this test
    eng::GameObject* wound = place(0, kForearmR, 1);
    eng::GameObject* cut = place(1, kForearmL, 1);
    eng::GameObject* hurt = place(2, kShinOutL, 1);
    eng::GameObject* sore = place(3, kAboveKneeR, 1);

    // Wound: fades to transparent black, quickly, and the first character sighs.
    heal(0, kForearmR);
    EXPECT_EQ(game()->CurrentCountHeal, 1);
    EXPECT_FALSE(wound->getComponent<eng::CircleCollider2D>()->enabled());
    EXPECT_TRUE(playing("Ston"));
    seconds(Instrument::kHealSeconds / 4); // the stroke's last frames ran after the touch
    EXPECT_GT(alphaOf(*wound), 0.f);
    EXPECT_LT(alphaOf(*wound), 1.f);
    seconds(Instrument::kHealSeconds / 2 + 0.05f);
    EXPECT_EQ(wound->getComponent<eng::SpriteRenderer>()->materialColor, (eng::Color{0, 0, 0, 0}));
    strokeOnto(0, dotPos(kForearmR));
    EXPECT_EQ(game()->CurrentCountHeal, 1) << "a healed damage takes no second point";

    // Cut: a plaster "d2_p" under "plastriki" on the cut; the cut fades under it.
    heal(1, kForearmL);
    EXPECT_EQ(game()->CurrentCountHeal, 2);
    EXPECT_EQ(cut->getComponent<eng::CircleCollider2D>(), nullptr) << "its collider is removed";
    EXPECT_TRUE(playing("scream2"));
    eng::GameObject* holder = find("plastriki");
    ASSERT_EQ(holder->transform().childCount(), 1);
    eng::GameObject& plaster = holder->transform().child(0)->gameObject();
    EXPECT_EQ(plaster.name(), "d2_p");
    EXPECT_EQ(plaster.getComponent<eng::SpriteRenderer>()->sprite().path, "img/newart/plastir");
    const eng::Vec3 pp = plaster.transform().position(), cp = cut->transform().position();
    EXPECT_NEAR(pp.x, cp.x, 1e-4f);
    EXPECT_NEAR(pp.y, cp.y, 1e-4f);
    EXPECT_NEAR(plaster.transform().rotation(), cut->transform().rotation(), 1e-3f);
    seconds(Instrument::kHealSeconds / 2);
    EXPECT_GT(alphaOf(*cut), 0.f);
    seconds(Instrument::kHealSeconds / 2 + 0.05f);
    EXPECT_EQ(alphaOf(*cut), 0.f);
    EXPECT_EQ(alphaOf(plaster), 1.f) << "plasters stay until the level is done";

    // Hurt: pulled out and laid beside the third tray button.
    eng::log::Capture log;
    heal(2, kShinOutL);
    EXPECT_EQ(game()->CurrentCountHeal, 3);
    EXPECT_TRUE(log.contains("elem13_hide"));
    EXPECT_EQ(hurt->name(), "elem_removed");
    eng::Transform& button = game()->btns[2]->transform();
    EXPECT_EQ(hurt->transform().parent(), &button);
    const eng::Vec3 b = button.position(), h = hurt->transform().position();
    EXPECT_NEAR(h.x, b.x - 0.5f, 1e-4f);
    EXPECT_NEAR(h.y, b.y + 0.5f, 1e-4f);
    auto* hsr = hurt->getComponent<eng::SpriteRenderer>();
    EXPECT_EQ(hsr->sortingOrder, 41);
    EXPECT_EQ(hsr->sortingLayerName(), "main");
    EXPECT_EQ(hsr->sprite().path, "img/newart/branch_3-2");
    EXPECT_FALSE(hurt->getComponent<eng::CircleCollider2D>()->enabled());

    // Sore: cream, and it fades as quickly.
    heal(3, kAboveKneeR);
    EXPECT_EQ(game()->CurrentCountHeal, 4);
    EXPECT_EQ(sore->getComponent<eng::CircleCollider2D>(), nullptr);
    EXPECT_TRUE(playing("cream"));
    seconds(Instrument::kHealSeconds / 4); // the stroke's last frames ran after the touch
    EXPECT_GT(alphaOf(*sore), 0.f);
    EXPECT_LT(alphaOf(*sore), 1.f);
    seconds(Instrument::kHealSeconds / 2 + 0.05f);
    EXPECT_EQ(alphaOf(*sore), 0.f);
    EXPECT_FALSE(game()->LevelFinished) << "heals below the total change nothing but the counter";
    EXPECT_EQ(find("NextBtn")->getComponent<MButton>()->alpha(), 0.f);
}

// The instruments reach the game only through the link it wires into them: one given another
// link reports there, in the order of the heal, and one with none heals nothing.
TEST_F(InstrumentTest, AnInstrumentTellsOnlyTheLinkItWasGiven) {
    game()->TotalCountHeal = 100; // no completion in this test
    eng::GameObject* wound = place(0, kForearmR, 1);
    eng::GameObject* hurt = place(2, kShinOutL, 1);
    std::vector<std::string> told;
    InstrumentLink& link = tool(0)->getComponent<InstrumentOne>()->link;
    link.sigh = [&] { told.push_back("sigh"); };
    link.healed = [&] { told.push_back("healed"); };
    link.progress = [&] {
        told.push_back("progress");
        return std::pair{7, 9};
    };
    heal(0, kForearmR);
    EXPECT_EQ(told, (std::vector<std::string>{"sigh", "healed", "progress"}));
    EXPECT_FALSE(wound->getComponent<eng::CircleCollider2D>()->enabled());
    EXPECT_EQ(game()->CurrentCountHeal, 0) << "the game hears of a heal through the link alone";

    tool(2)->getComponent<InstrumentThree>()->link = {};
    heal(2, kShinOutL);
    EXPECT_TRUE(hurt->getComponent<eng::CircleCollider2D>()->enabled())
        << "an unwired instrument heals nothing";
    EXPECT_EQ(hurt->transform().parent(), &game()->AllDots[kShinOutL]->transform());
    EXPECT_EQ(game()->CurrentCountHeal, 0);
}

// The game hands every instrument the scene's answers, and the answers what they read of the
// game: the held instrument, each instrument's own tray button, the second child.
TEST_F(InstrumentTest, TheGameWiresTheAnswersBothWays) {
    Responses* answers = engine().findObjectOfType<Responses>();
    ASSERT_NE(answers, nullptr);
    for (int k = 0; k < healing::kInstrumentCount; ++k)
        EXPECT_EQ(tool(k)->getComponent<Instrument>()->link.answers, answers) << "instrument " << k;
    ASSERT_TRUE(answers->link.held && answers->link.traySlot && answers->link.secondChild);
    EXPECT_EQ(answers->link.held(), nullptr);
    takeTool(1);
    EXPECT_EQ(answers->link.held(), tool(1));
    for (int k = 0; k < healing::kInstrumentCount; ++k)
        EXPECT_EQ(answers->link.traySlot(k), game()->btns.at(static_cast<size_t>(k))) << "slot " << k;
    EXPECT_EQ(answers->link.traySlot(-1), nullptr);
    EXPECT_EQ(answers->link.traySlot(healing::kInstrumentCount), nullptr);
    EXPECT_EQ(answers->link.secondChild(), game()->Girl2);
}

TEST_F(InstrumentTest, AFastSwipeTouchesWhileALiftedFingerJumps) {
    game()->TotalCountHeal = 100;
    place(0, kForearmR, 1);
    place(0, kForearmL, 1);
    takeTool(0);
    // One frame carries the working end from 1.5 units left of the wound to 1.5 right of it.
    const eng::Vec3 d = dotPos(kForearmR);
    driver->press(pointerFor(0, d + eng::Vec3{-1.5f, 0.3f, 0}));
    frames(1);
    driver->moveTo(pointerFor(0, d + eng::Vec3{1.5f, -0.3f, 0}));
    frames(1);
    driver->release(pointerFor(0, d + eng::Vec3{1.5f, -0.3f, 0}));
    frames(1);
    EXPECT_EQ(game()->CurrentCountHeal, 1);
    // Lifting the finger and putting it down on the far side is a jump, not a stroke.
    const eng::Vec3 e = dotPos(kForearmL);
    tap(pointerFor(0, e + eng::Vec3{-1.2f, 0, 0}));
    tap(pointerFor(0, e + eng::Vec3{1.2f, 0, 0}));
    EXPECT_EQ(game()->CurrentCountHeal, 1);
}

TEST_F(InstrumentTest, PuttingAnInstrumentAwayTouchesNothingOnTheWay) {
    game()->TotalCountHeal = 100;
    place(0, kForehead, 1);
    takeTool(0);
    // Hold the working end 1.2 units below the wound on the line to where instruments wait.
    const eng::Vec3 d = dotPos(kForehead);
    const eng::Vec3 waitingTip = eng::Vec3{0, 15, 0} + tipOffset(0) + eng::Vec3{0.5f, -0.5f, 0};
    const eng::Vec3 dir = waitingTip - d;
    const eng::Vec3 start = d - dir * (1.2f / dir.length());
    tap(pointerFor(0, start));
    ASSERT_EQ(game()->CurrentCountHeal, 0);
    tap(screenOf(game()->btns[0]->transform().position())); // the held instrument's own button
    EXPECT_EQ(game()->instrument, nullptr);
    EXPECT_EQ(tool(0)->transform().position(), (eng::Vec3{0, 15, 0}));
    EXPECT_EQ(game()->CurrentCountHeal, 0);
}

TEST_F(InstrumentTest, WhileAPopupIsUpTheHeldInstrumentStaysPut) {
    game()->TotalCountHeal = 100;
    place(0, kForearmR, 1);
    takeTool(0);
    const eng::Vec3 held = tool(0)->transform().position();
    driver->back(); // the pause popup
    frames(1);
    ASSERT_TRUE(MPopup::shown());
    driver->drag(pointerFor(0, dotPos(kForearmR) + eng::Vec3{0, -0.9f, 0}), pointerFor(0, dotPos(kForearmR)),
                 4);
    EXPECT_EQ(tool(0)->transform().position(), held);
    EXPECT_EQ(game()->CurrentCountHeal, 0);
}

TEST_F(InstrumentTest, WhileAnAdvertisementIsShownTheHeldInstrumentStaysPut) {
    // An advertisement covers the game without pausing it.
    AdCover cover;
    cover.show(false);
    game()->TotalCountHeal = 100;
    place(0, kForearmR, 1);
    takeTool(0);
    frames(1);
    const eng::Vec3 held = tool(0)->transform().position();
    const eng::Vec3 d = dotPos(kForearmR);
    cover.show(true);
    driver->drag(pointerFor(0, d + eng::Vec3{0, -0.9f, 0}), pointerFor(0, d), 4);
    EXPECT_EQ(tool(0)->transform().position(), held);
    EXPECT_EQ(game()->CurrentCountHeal, 0) << "no heal under the advertisement";
    // Once it is gone the finger takes the instrument up again where it now is.
    cover.show(false);
    frames(1);
    EXPECT_EQ(game()->CurrentCountHeal, 1);
}

TEST_F(InstrumentTest, AfterAPopupTheHeldInstrumentJumpsToTheFinger) {
    game()->TotalCountHeal = 100;
    place(0, kForearmR, 1);
    takeTool(0);
    auto openPause = [&] {
        driver->back();
        frames(1);
        auto* p = engine().findObjectOfType<MPause>();
        EXPECT_NE(p, nullptr);
        return p;
    };
    // Where the resume button puts the working end, and a start 1.2 units beyond the wound on
    // the line from there: a stroke from the start to the button would cross the wound.
    MPause* popup = openPause();
    ASSERT_NE(popup, nullptr);
    const eng::Vec2 resume = screenOf(popup->resumeBtn->transform().position());
    const eng::Vec3 resumeTip =
        eng::Camera::main()->screenToWorldPoint({resume.x, resume.y, 0}) + tipOffset(0);
    driver->back();
    frames(2);
    ASSERT_FALSE(MPopup::shown());
    const eng::Vec3 d = dotPos(kForearmR);
    const eng::Vec3 away = eng::Vec3{d.x - resumeTip.x, d.y - resumeTip.y, 0};
    tap(pointerFor(0, d + away * (1.2f / away.length())));
    ASSERT_EQ(game()->CurrentCountHeal, 0);

    popup = openPause();
    ASSERT_NE(popup, nullptr);
    tap(resume);
    frames(2);
    ASSERT_FALSE(MPopup::shown());
    EXPECT_EQ(game()->instrument, tool(0));
    EXPECT_EQ(game()->CurrentCountHeal, 0) << "the finger landed on the popup, it did not stroke";
}

TEST_F(InstrumentTest, TrayButtonsPickUpSwitchAndPutBack) {
    openTray();
    // A slot shows its tool, or, with the tool taken, the tool's faint picture (never neither).
    auto slot = [&](int i) {
        eng::Transform& b = game()->btns[static_cast<size_t>(i)]->transform();
        const bool tool = b.child(0)->gameObject().activeSelf();
        EXPECT_NE(tool, b.child(1)->gameObject().activeSelf()) << "slot " << i;
        return tool;
    };
    auto press = [&](int i) { tap(screenOf(game()->btns[static_cast<size_t>(i)]->transform().position())); };
    stopSound("UpSnd");
    press(0);
    EXPECT_EQ(game()->instrument, tool(0));
    EXPECT_TRUE(playing("UpSnd"));
    EXPECT_FALSE(slot(0));
    stopSound("UpSnd");
    press(1);
    EXPECT_TRUE(playing("UpSnd"));
    EXPECT_EQ(game()->instrument, tool(1));
    EXPECT_EQ(tool(0)->transform().position(), (eng::Vec3{0, 15, 0}));
    EXPECT_TRUE(slot(0));
    EXPECT_FALSE(slot(1));
    stopSound("UpSnd");
    press(1);
    EXPECT_EQ(game()->instrument, nullptr) << "the held instrument's button puts it back";
    EXPECT_FALSE(playing("UpSnd"));
    EXPECT_TRUE(slot(1));
    EXPECT_EQ(tool(1)->transform().position(), (eng::Vec3{0, 15, 0}));
    // Switching the tray off puts the held instrument away and shows every slot.
    press(3);
    ASSERT_EQ(game()->instrument, tool(3));
    tapObject("moveBtn");
    EXPECT_EQ(game()->instrument, nullptr);
    for (int i = 0; i < healing::kInstrumentCount; ++i) {
        EXPECT_FALSE(game()->btns[static_cast<size_t>(i)]->activeSelf());
        EXPECT_TRUE(slot(i));
    }
}

TEST_F(InstrumentTest, TheTrayOffersTheInstrumentsOfTheLevel) {
    // A level offers one instrument more than the one before it, until all are on offer.
    for (int level : {0, 1, 2, 3, 4, 9}) {
        const int offered = std::min(level + 1, healing::kInstrumentCount);
        SCOPED_TRACE("level " + std::to_string(level));
        startLevel(level);
        for (eng::GameObject* b : game()->btns)
            EXPECT_FALSE(b->activeSelf()) << "closed at the start";
        tapObject("moveBtn");
        for (int i = 0; i < healing::kInstrumentCount; ++i)
            EXPECT_EQ(game()->btns[static_cast<size_t>(i)]->activeSelf(), i < offered) << i;
        tapObject("moveBtn");
        for (eng::GameObject* b : game()->btns)
            EXPECT_FALSE(b->activeSelf());
    }
}

TEST_F(InstrumentTest, TheMoanIsNeitherCutOffNorDoubled) {
    auto* src = find("Ston")->getComponent<MSound>()->source();
    game()->StonSound();
    ASSERT_TRUE(src->isPlaying());
    const eng::ClipRef first = src->clip();
    for (int i = 0; i < 20; ++i)
        game()->StonSound();
    EXPECT_EQ(src->clip(), first) << "no new clip while one plays";
    bool other = false;
    for (int i = 0; i < 40 && !other; ++i) {
        src->stop();
        game()->StonSound();
        other = !(src->clip() == first);
    }
    EXPECT_TRUE(other) << "each moan draws one of the clips";
}

TEST_F(InstrumentTest, TheLastHealRunsTheCompletionSequence) {
    place(1, kForearmL, 1);
    place(0, kForearmR, 1);
    heal(1, kForearmL);
    EXPECT_FALSE(game()->LevelFinished);
    EXPECT_EQ(engine().find("Stars(Clone)"), nullptr);
    stopSound("finishsnd2");
    heal(0, kForearmR); // the last one, with the instrument in hand
    EXPECT_TRUE(game()->LevelFinished);
    EXPECT_TRUE(moveCam()->ShowAllGirl);
    EXPECT_EQ(game()->instrument, nullptr);
    EXPECT_EQ(tool(0)->transform().position(), (eng::Vec3{0, 15, 0}));
    for (eng::GameObject* b : game()->btns)
        EXPECT_FALSE(b->activeSelf()) << "tray hidden";
    EXPECT_EQ(spriteOf("mouth"), "img/art/mouth_2");
    EXPECT_EQ(spriteOf("brown"), "img/art/brown2");
    EXPECT_EQ(spriteOf("mouth2"), "img/art2/губы2");
    EXPECT_EQ(spriteOf("brown2"), "img/art2/брови2");
    auto* next = find("NextBtn")->getComponent<MButton>();
    EXPECT_EQ(next->alpha(), 1.f);
    EXPECT_TRUE(next->gameObject().getComponent<eng::BoxCollider2D>()->enabled());
    EXPECT_TRUE(playing("finishsnd2"));
    EXPECT_NE(engine().find("Stars(Clone)"), nullptr);
    eng::GameObject& plaster = find("plastriki")->transform().child(0)->gameObject();
    EXPECT_GT(alphaOf(plaster), 0.f);
    // A finished level counts in the level select.
    EXPECT_EQ(engine().prefs().getInt("level16"), 3);
    EXPECT_EQ(engine().prefs().getInt("maxLevel"), 18) << "levels up to index 17 open";

    seconds(0.35f);
    EXPECT_EQ(alphaOf(plaster), 0.f) << "plasters go within 0.3 s: the arms go up for the cheer";
    seconds(1.15f);
    EXPECT_TRUE(game()->LevelFinished);
    seconds(0.6f);
    EXPECT_FALSE(game()->LevelFinished) << "two seconds later the camera may move again";
    seconds(1.1f);
    EXPECT_EQ(engine().find("Stars(Clone)"), nullptr) << "the stars effect removes itself";
}
