// The parents' corner through the real game: reached from the settings through the gate, a
// language kept across a restart with its face; the play-time reminder, which waits for the
// level in play to be healed and then holds the child on the rest screen until a parent passes
// the gate; and the players, each with their own progress.
#include "SoakSupport.h"
#include "bot/PlayBot.h"

#include "data/Localization.h"
#include "game/Game.h"
#include "platform/render/Text.h"
#include "platform/scene/Motion.h"
#include "platform/scene/Renderers.h"
#include "scenes/Parents.h"
#include "scenes/Players.h"
#include "ui/MButton.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

class ParentsTest : public soak::GameFixture {
  protected:
    void tap(const std::string& name) { ASSERT_TRUE(driver->tapObject(name)) << name << " in " << scene(); }
    std::string scene() const { return driver->engine().sceneName(); }
    void waitScene(const std::string& name) {
        for (int i = 0; i < 120 && scene() != name; ++i)
            driver->frames(1);
        ASSERT_EQ(scene(), name);
        driver->frames(3); // its buttons start and lay out
    }
    void passGate() {
        ParentalGate* gate = ParentalGate::current();
        ASSERT_TRUE(gate) << "no gate in " << scene();
        const int steps = gate->steps;
        for (int s = 0; s < steps; ++s) {
            for (char d : std::to_string(gate->answer()))
                tap(std::string("Key") + d);
            tap("OkBtn");
        }
        driver->frames(2);
        ASSERT_FALSE(ParentalGate::isOpen());
    }
    /// From the menu to the corner, through the gate.
    void openCorner() {
        tap("SettingsBtn");
        waitScene("Settings");
        tap("ParentsBtn");
        passGate();
        waitScene("Parents");
    }
};

// Each choice applies at once (the corner comes again in it, with its face) and is the language
// after the game is closed and opened again; the device's language undoes it.
TEST_F(ParentsTest, TheChosenLanguageAppliesAtOnceAndAfterARestart) {
    struct Case {
        const char* code;
        eng::FontFace face;
    } cases[] = {
        {"jp", eng::FontFace::Japanese}, {"de", eng::FontFace::Latin}, {"kr", eng::FontFace::Korean}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        openCorner();
        tap(Parents::languageTileName(c.code));
        driver->frames(2);
        ASSERT_EQ(scene(), "Parents");
        ASSERT_TRUE(data::Localization::language());
        EXPECT_EQ(data::Localization::language()->code, c.code);
        EXPECT_EQ(eng::textFace(), c.face);
        auto* title = driver->engine().find("Title")->getComponent<eng::TextMesh>();
        EXPECT_EQ(title->text, data::Localization::getText("parents"));
        EXPECT_NE(title->text, "For grown-ups");

        restart(1280, 720);
        ASSERT_TRUE(data::Localization::language());
        EXPECT_EQ(data::Localization::language()->code, c.code);
        EXPECT_EQ(eng::textFace(), c.face);
    }
    openCorner();
    tap(Parents::languageTileName(""));
    driver->frames(2);
    restart(1280, 720);
    const data::Language& device =
        data::Localization::languageForSystemName(data::Localization::systemLanguage());
    EXPECT_EQ(data::Localization::language(), &device);
    EXPECT_EQ(eng::textFace(), device.face);
}

// Less motion: off by default (no key stored, so the system's preference stays the default);
// the corner's switch turns the one motion switch off and on, is lit while on, and is kept for
// the next start.
TEST_F(ParentsTest, TheLessMotionSwitchIsKeptAndAppliedAtOnce) {
    openCorner();
    EXPECT_TRUE(eng::motion::decorative());
    EXPECT_FALSE(driver->engine().prefs().hasKey("lessMotion"));
    auto picture = [this] {
        return driver->engine()
            .find(Parents::kMotionTile)
            ->getComponent<eng::SpriteRenderer>()
            ->sprite()
            .path;
    };
    auto lit = [](const std::string& path) {
        return path.size() > 3 && path.compare(path.size() - 3, 3, "_on") == 0;
    };
    const std::string off = picture();
    EXPECT_FALSE(lit(off)) << "unlit while off";
    tap(Parents::kMotionTile);
    EXPECT_FALSE(eng::motion::decorative());
    EXPECT_EQ(driver->engine().prefs().getInt("lessMotion"), 1);
    EXPECT_TRUE(lit(picture())) << "lit while on";
    MApplication::resetForTests();
    eng::motion::setDecorative(true);
    MApplication::instance();
    EXPECT_FALSE(eng::motion::decorative()) << "kept for the next start";
    ASSERT_TRUE(driver->load("Parents"));
    driver->frames(2);
    tap(Parents::kMotionTile);
    EXPECT_TRUE(eng::motion::decorative());
    EXPECT_EQ(picture(), off);
}

// The left-handed tray: off until chosen; the corner's switch turns it on and off, is lit while
// on, and is kept in the device's preferences.
TEST_F(ParentsTest, TheLeftHandSwitchIsKept) {
    openCorner();
    BaseProfile& profile = MApplication::instance().profile;
    EXPECT_FALSE(profile.leftHanded());
    auto picture = [this] {
        return driver->engine().find(Parents::kHandTile)->getComponent<eng::SpriteRenderer>()->sprite().path;
    };
    const std::string off = picture();
    tap(Parents::kHandTile);
    EXPECT_TRUE(profile.leftHanded());
    EXPECT_EQ(driver->engine().prefs().getInt("leftHanded"), 1);
    EXPECT_NE(picture(), off) << "lit while on";
    tap(Parents::kHandTile);
    EXPECT_FALSE(profile.leftHanded());
    EXPECT_EQ(picture(), off);
}

// The corner lights the one tile of each group that is in force: the stored language (the
// device's tile for none, and for a code the game does not know) and the reminder's choice
// ("off" for none). Every other tile is unlit. In each language the reminder's tiles say their
// minutes ("off" for none), and the foot of the screen says what the game keeps and its version.
TEST_F(ParentsTest, TheCornerLightsTheChoiceInForce) {
    // A text broken over lines reads the same.
    auto flat = [](std::string s) {
        std::erase_if(s, [](char ch) { return ch == ' ' || ch == '\n'; });
        return s;
    };
    auto textOf = [&](const std::string& name) {
        eng::GameObject* o = driver->engine().find(name);
        EXPECT_TRUE(o) << name;
        auto* t = o ? o->getComponentInChildren<eng::TextMesh>(true) : nullptr;
        return flat(t ? t->text : std::string());
    };
    auto saysWhatItIs = [&] {
        const std::string off = flat(data::Localization::getText("rest_off"));
        for (int m : PlayTime::kChoices) {
            const std::string text = textOf(Parents::restTileName(m));
            if (m == 0) {
                EXPECT_EQ(text, off);
            } else {
                EXPECT_NE(text.find(std::to_string(m)), std::string::npos) << text;
                EXPECT_NE(text, off);
            }
        }
        EXPECT_EQ(textOf("PrivacyNote"), flat(data::Localization::getText("privacy_note")));
        const std::string version = textOf("Version");
        EXPECT_FALSE(version.empty());
        EXPECT_TRUE(std::all_of(version.begin(), version.end(), [](char ch) {
            return std::isdigit(ch) || ch == '.';
        })) << version;
    };
    auto lit = [this](const std::string& name) {
        eng::GameObject* o = driver->engine().find(name);
        EXPECT_TRUE(o) << name;
        const std::string path = o ? o->getComponent<eng::SpriteRenderer>()->sprite().path : "";
        return path.size() > 3 && path.compare(path.size() - 3, 3, "_on") == 0;
    };
    auto litTiles = [&](const std::string& prefix) {
        std::vector<std::string> names;
        for (eng::GameObject* o : driver->engine().allObjects())
            if (!o->isDestroyed() && o->name().rfind(prefix, 0) == 0 && lit(o->name()))
                names.push_back(o->name());
        return names;
    };
    struct Case {
        const char* stored; // the language key as the file has it
        const char* litLanguage;
        int storedMinutes; // the reminder's key as the file has it
        int minutes;       // the reminder's choice in force
    } cases[] = {
        {"", "", 0, 0}, {"de", "de", 30, 30}, {"xx", "", 45, 45}, {"kr", "kr", 15, 15}, {"it", "it", 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        driver->engine().prefs().setString("language", c.stored);
        driver->engine().prefs().setInt("restMinutes", c.storedMinutes);
        EXPECT_EQ(PlayTime::limitMinutes(), c.minutes);
        openCorner();
        EXPECT_EQ(litTiles("Lang_"), std::vector<std::string>{Parents::languageTileName(c.litLanguage)});
        EXPECT_EQ(litTiles("Rest_"), std::vector<std::string>{Parents::restTileName(c.minutes)});
        saysWhatItIs();
        tap("BackBtn");
        waitScene("Settings");
        tap("BackBtn");
        waitScene("Menu");
    }
    // A tap moves the light at once.
    openCorner();
    tap(Parents::restTileName(0));
    driver->frames(1);
    EXPECT_EQ(litTiles("Rest_"), std::vector<std::string>{Parents::restTileName(0)});
}

// Off by default. Set to 15 minutes, the time running out in the middle of a level changes
// nothing until the level is healed; then the rest screen comes, which neither the back key nor
// a closed gate leaves; a passed gate starts the time afresh and goes to the menu, and the next
// level is the one after the healed one.
TEST_F(ParentsTest, TheReminderWaitsForTheLevelsEndAndOnlyTheGateEndsTheRest) {
    EXPECT_EQ(PlayTime::limitMinutes(), 0);
    openCorner();
    tap(Parents::restTileName(15));
    EXPECT_EQ(PlayTime::limitMinutes(), 15);
    tap("BackBtn");
    waitScene("Settings");
    tap("BackBtn");
    waitScene("Menu");

    driver->engine().prefs().setInt("CurLvl", 0);
    ASSERT_TRUE(driver->load("Game"));
    driver->frames(5);
    PlayTime& time = MApplication::instance().playTime;
    time.tick(15 * 60 - 10);
    driver->frames(20 * 60);
    ASSERT_TRUE(time.due());
    EXPECT_EQ(scene(), "Game") << "the rest came before the level was healed";

    bot::PlayBot bot([this] {
        driver->frames(1);
        return true;
    });
    ASSERT_TRUE(Game::instance());
    ASSERT_TRUE(bot.healLevel(*Game::instance())) << bot.failure();
    driver->frames(30);
    EXPECT_EQ(scene(), "Game") << "the healed level's cheer is cut short";
    waitScene("Rest");
    EXPECT_EQ(driver->engine().prefs().getInt("CurLvl"), 1);

    driver->engine().input().backKey();
    driver->frames(30);
    EXPECT_EQ(scene(), "Rest");
    tap("ParentsBtn");
    ASSERT_TRUE(ParentalGate::isOpen());
    tap("CloseBtn");
    driver->frames(30);
    EXPECT_EQ(scene(), "Rest");

    tap("ParentsBtn");
    passGate();
    waitScene("Menu");
    EXPECT_FALSE(time.due());
    driver->frames(5 * 60);
    EXPECT_EQ(scene(), "Menu");
}

// Closing and opening the game keeps the count: a rest that is due comes again on the menu, even
// hours later, until a parent passes the gate; a long break before the time is up starts the
// count afresh, a short one goes on from where it was (in whole steps).
TEST_F(ParentsTest, TheCountAndADueRestSurviveARestart) {
    long long now = 30'000'000;
    PlayTime::clockMinutes = [&now] { return now; };
    PlayTime& count = MApplication::instance().playTime;
    // Due on the minute; a choice made again starts the count afresh.
    count.setLimitMinutes(15);
    count.tick(15 * 60 - 1);
    EXPECT_FALSE(count.due());
    count.tick(1);
    EXPECT_TRUE(count.due());
    count.setLimitMinutes(15);
    EXPECT_FALSE(count.due());
    EXPECT_EQ(count.played(), 0.f);
    count.tick(5 * 60 + 7);
    restart(1280, 720);
    // (the restart's first frames count too)
    EXPECT_NEAR(MApplication::instance().playTime.played(), 5 * 60, 1) << "a short break goes on";
    now += PlayTime::kBreakMinutes;
    restart(1280, 720);
    EXPECT_NEAR(MApplication::instance().playTime.played(), 0, 1) << "a long break is a rest";

    MApplication::instance().playTime.tick(15 * 60);
    ASSERT_TRUE(MApplication::instance().playTime.due());
    now += 10 * PlayTime::kBreakMinutes;
    restart(1280, 720);
    EXPECT_TRUE(MApplication::instance().playTime.due()) << "closing the game ended the rest";
    driver->frames(4 * 60); // the menu lets the rest come after its short wait
    waitScene("Rest");
    tap("ParentsBtn");
    passGate();
    waitScene("Menu");
    restart(1280, 720);
    EXPECT_FALSE(MApplication::instance().playTime.due());
    PlayTime::clockMinutes = nullptr;
}

class PlayersTest : public ParentsTest {
  protected:
    BaseProfile& profile() { return MApplication::instance().profile; }
    eng::Prefs& store() { return driver->engine().prefs(); }
    std::string menuPicture() {
        auto* r = driver->engine().find("PlayerBtn")->getComponent<eng::SpriteRenderer>();
        return r->sprite().path;
    }
    /// From the menu to the players' page of the corner.
    void openPlayers() {
        openCorner();
        tap("PlayersBtn");
        waitScene("Players");
    }
    /// From the players' page back to the menu.
    void backToMenu() {
        for (const char* s : {"Parents", "Settings", "Menu"}) {
            tap("BackBtn");
            waitScene(s);
        }
    }
};

// A file of a game without players is the first player with all its progress. A second player
// starts afresh; a tap on the menu's picture switches, and each player keeps their own stars,
// open levels, current level and restyling, across a restart too.
TEST_F(PlayersTest, AnOldFileIsTheFirstPlayerAndSwitchingKeepsEachOnesProgress) {
    // As the game wrote its file before there were players.
    store().setInt("level0", 3);
    store().setInt("level1", 2);
    store().setInt("maxLevel", 5);
    store().setInt("CurLvl", 4);
    store().setInt("Hair", 2);
    ASSERT_TRUE(store().flush());
    restart(1280, 720);
    waitScene("Menu");
    ASSERT_EQ(profile().players(), std::vector<int>{0});
    EXPECT_EQ(profile().player(), 0);
    EXPECT_EQ(profile().levels(), 5);
    EXPECT_EQ(profile().getStars(0), 3);
    EXPECT_EQ(profile().getStars(1), 2);
    EXPECT_EQ(menuPicture(), BaseProfile::pictureOf(0));
    tap("PlayerBtn"); // one player: stays
    EXPECT_EQ(profile().player(), 0);

    openPlayers();
    tap("SlotA1");
    driver->frames(2);
    tap("SlotA1"); // yes
    ASSERT_EQ(profile().players(), (std::vector<int>{0, 1}));
    backToMenu();
    tap("PlayerBtn");
    ASSERT_EQ(profile().player(), 1);
    EXPECT_EQ(menuPicture(), BaseProfile::pictureOf(1));
    EXPECT_EQ(profile().levels(), 1);
    EXPECT_EQ(profile().getStars(0), 0);

    // The second player plays the first level and restyles.
    bot::PlayBot bot([this] {
        driver->frames(1);
        return true;
    });
    ASSERT_TRUE(bot.play(1)) << bot.failure();
    store().setInt(profile().key("Hair"), 1);
    EXPECT_EQ(profile().getStars(0), 3);
    EXPECT_EQ(profile().levels(), 2);

    restart(1280, 720);
    waitScene("Menu");
    EXPECT_EQ(profile().player(), 1);
    tap("PlayerBtn");
    ASSERT_EQ(profile().player(), 0);
    EXPECT_EQ(profile().levels(), 5);
    EXPECT_EQ(profile().getStars(1), 2);
    EXPECT_EQ(store().getInt(profile().key("CurLvl")), 4);
    EXPECT_EQ(store().getInt(profile().key("Hair")), 2);
    tap("PlayerBtn");
    ASSERT_EQ(profile().player(), 1);
    EXPECT_EQ(profile().levels(), 2);
    EXPECT_EQ(profile().getStars(1), 0);
    EXPECT_EQ(store().getInt(profile().key("Hair")), 1);
}

// Adding, resetting and removing each wait for a yes; a no changes nothing; the last player stays.
// A free slot's picture is faded, and the player whose turn it is shows bigger than the others.
TEST_F(PlayersTest, AddResetAndRemoveOnlyAfterAYesAndTheLastPlayerStays) {
    auto picture = [this](int slot) {
        eng::GameObject* o = driver->engine().find("Slot" + std::to_string(slot));
        EXPECT_TRUE(o) << slot;
        return o;
    };
    auto faded = [&](int slot) { return picture(slot)->getComponent<eng::SpriteRenderer>()->color.a < 1.f; };
    auto size = [&](int slot) { return picture(slot)->transform().lossyScale().x; };
    openPlayers();
    auto* page = driver->engine().findObjectOfType<Players>();
    ASSERT_TRUE(page);
    const struct {
        const char* tap;
        Players::Ask asking;
        std::vector<int> players;
    } adding[] = {{"SlotA2", Players::Ask::Add, {0}},
                  {"SlotB2", Players::Ask::None, {0}},
                  {"SlotA2", Players::Ask::Add, {0}},
                  {"SlotA2", Players::Ask::None, {0, 2}}};
    // One tap, with frames around it, and what slot 2 asks then.
    auto tapAndAsk = [&](const char* name, Players::Ask asking) {
        driver->frames(2);
        tap(name);
        driver->frames(2);
        EXPECT_EQ(page->asking(2), asking);
    };
    for (const auto& s : adding) {
        SCOPED_TRACE(s.tap);
        tapAndAsk(s.tap, s.asking);
        ASSERT_EQ(profile().players(), s.players);
        if (s.asking == Players::Ask::Add) {
            EXPECT_EQ(driver->engine().find("SlotA2")->getComponentInChildren<eng::TextMesh>()->text,
                      data::Localization::getText("confirm_yes"));
        }
    }
    ASSERT_TRUE(profile().setPlayer(2));
    profile().setLevels(6);
    profile().setStars(3, 2);

    struct Step {
        const char* tap;
        Players::Ask asking;
        int levels; // slot 2's open levels after the tap; 0 once it is removed
    } steps[] = {
        {"SlotA2", Players::Ask::Reset, 7},  {"SlotB2", Players::Ask::None, 7},
        {"SlotA2", Players::Ask::Reset, 7},  {"SlotA2", Players::Ask::None, 1},
        {"SlotB2", Players::Ask::Remove, 1}, {"SlotB2", Players::Ask::None, 1},
        {"SlotB2", Players::Ask::Remove, 1}, {"SlotA2", Players::Ask::None, 0},
    };
    // Stars of an early and of the last level a profile can store: a reset clears them all.
    const int last = BaseProfile::kLevelLimit - 1;
    profile().setStars(3, 2);
    profile().setStars(last, 1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tap);
        tapAndAsk(s.tap, s.asking);
        EXPECT_FALSE(faded(0));
        EXPECT_TRUE(faded(1));
        EXPECT_EQ(faded(2), s.levels == 0);
        const int current = s.levels > 0 ? 2 : 0;
        EXPECT_GT(size(current), size(current == 2 ? 0 : 2));
        EXPECT_GT(size(current), size(1));
        if (s.levels > 0) {
            ASSERT_EQ(profile().player(), 2);
            EXPECT_EQ(profile().levels(), s.levels);
            EXPECT_EQ(profile().getStars(3), s.levels == 7 ? 2 : 0);
            EXPECT_EQ(profile().getStars(last), s.levels == 7 ? 1 : 0);
        } else {
            EXPECT_EQ(profile().players(), std::vector<int>{0});
            EXPECT_EQ(profile().player(), 0);
        }
    }
    // The one player left offers no removal.
    EXPECT_FALSE(driver->engine().find("SlotB0"));
    EXPECT_FALSE(profile().removePlayer(0));
    // The removed player's slot taken again: a new player, whose turn it is not.
    tapAndAsk("SlotA2", Players::Ask::Add);
    tapAndAsk("SlotA2", Players::Ask::None);
    EXPECT_EQ(profile().players(), (std::vector<int>{0, 2}));
    EXPECT_EQ(profile().player(), 0);
}

// Each player in use shows what they won, in pictures with counts: the stars of the levels they
// finished (a level's three at most, whatever a file says) and the stickers in their book (bits
// past the book ignored). A free slot shows nothing and gets no keys; a reset shows zeros at once.
TEST_F(PlayersTest, EachPlayerShowsTheStarsAndStickersTheyWon) {
    store().setInt("maxLevel", 4); // three levels finished
    store().setInt("level0", 3);
    store().setInt("level1", 2);
    store().setInt("level2", 3);
    store().setInt("level7", 3); // not reached: a stray key counts nothing
    store().setInt("stickers", 0b111);
    ASSERT_EQ(profile().addPlayer(2), 2);
    store().setInt("p2.maxLevel", 2);
    store().setInt("p2.level0", 99);
    store().setInt("p2.stickers", (1 << 5) | (1 << 30));
    openPlayers();
    auto counts = [this](int slot) {
        eng::GameObject* row = driver->engine().find("Progress" + std::to_string(slot));
        std::pair<std::string, std::string> out{"-", "-"};
        if (!row || !row->activeInHierarchy()) return out;
        for (eng::Transform* t : row->transform().children())
            if (auto* m = t->gameObject().getComponent<eng::TextMesh>())
                (t->gameObject().name() == "Stars" ? out.first : out.second) = m->text;
        return out;
    };
    using Shown = std::pair<std::string, std::string>;
    EXPECT_EQ(counts(0), Shown("8", "3"));
    EXPECT_EQ(counts(1), Shown("-", "-"));
    EXPECT_EQ(counts(2), Shown("3", "1"));
    EXPECT_EQ(counts(3), Shown("-", "-"));
    EXPECT_FALSE(store().hasKey("p1.maxLevel"));
    EXPECT_FALSE(store().hasKey("p1.stickers"));
    tap("SlotA2");
    driver->frames(2);
    tap("SlotA2"); // yes: reset
    driver->frames(2);
    EXPECT_EQ(counts(2), Shown("0", "0"));
    EXPECT_EQ(counts(0), Shown("8", "3"));
}

} // namespace
