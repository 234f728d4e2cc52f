// The plan reader of state_shot (its errors name the line, and a bad line loses none of the others)
// and one state rendered through the game.
#include "StatePlan.h"
#include "StateRun.h"

#include "support/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

// Reads the plan from memory under the fixed name p.plan, which is the prefix the expected error
// messages below begin with. `o` stands in for the command line's sizes and languages, in that
// order, and is empty by default.
shot::Plan parse(const std::string& text, const shot::Overrides& o = {}) {
    std::istringstream in(text);
    return shot::parsePlan(in, "p.plan", o);
}

TEST(StatePlan, ABadLineIsNamedWithItsNumberAndTheOtherLinesStay) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"Kitchen", "unknown scene \"Kitchen\" (one of: Menu, Levels, Settings, Game, Parents, Players, "
                    "Rest, Stickers)"},
        {"game", "unknown scene \"game\""},
        {"Game level=x", "bad level \"x\""},
        {"Game level=-1", "bad level \"-1\""},
        {"Game level=3x", "bad level \"3x\""},
        {"Game level=10000", "bad level \"10000\" (a level index, 0..9999)"},
        {"Menu level=2", "level= is for the Game scene only"},
        {"Menu size=1280", "bad size \"1280\""},
        {"Menu size=0x720", "bad size \"0x720\""},
        {"Menu size=1280x720,", "bad size \"\""},
        {"Menu size=99999x720", "bad size \"99999x720\""},
        {"Menu lang=xx", "unknown language \"xx\" (one of: "},
        {"Menu steps=tray", "step \"tray\" is for the Game scene only"},
        {"Game steps=tool", "step \"tool\" needs =N"},
        {"Game steps=tool=5", "bad number \"5\" for step \"tool\" (1..4)"},
        {"Game steps=wait=0", "bad number \"0\" for step \"wait\""},
        {"Game steps=pause=2", "step \"pause\" takes no value"},
        {"Game steps=fly", "unknown step \"fly\" (one of: tray, tool=N, heal-half"},
        {"Game steps=tray,,pause", "unknown step \"\""},
        {"Game level=1 level=2", "\"level\" given twice"},
        {"Game colour=red", "unknown key \"colour\""},
        {"Players players=5", "bad players \"5\" (1..4)"},
        {"Game tray", "\"tray\" is not KEY=VALUE"},
        {"Game =5", "\"=5\" is not KEY=VALUE"},
        {"Game steps=", "\"steps\" has no value"},
        {"sizes", "\"sizes\" names no size"},
        {"sizes 800x600 big", "bad size \"big\""},
        {"langs en zz", "unknown language \"zz\""},
    };
    for (const Case& c : cases) {
        const shot::Plan p = parse(std::string("# first\n") + c.line + "\nMenu\n");
        // Exactly one error also means that a bad line brings no follow-up messages. The check has
        // to stop the test, because errors[0] is read next.
        ASSERT_EQ(p.errors.size(), 1u) << c.line;
        // rfind with position 0 finds a match only at the very start, so this is a "starts with"
        // test. That lets a row of the table stop early, as the unknown language one does before
        // its list of names.
        EXPECT_EQ(p.errors[0].rfind(std::string("p.plan:2: ") + c.message, 0), 0u)
            << c.line << "\n  gave: " << p.errors[0];
        ASSERT_EQ(p.states.size(), 1u) << c.line;
        EXPECT_EQ(p.states[0].line, 3) << c.line;
    }
    // A plan with nothing but comments and blank lines is an error of the whole file, so the
    // message carries the file name without a line number.
    EXPECT_EQ(parse("# nothing\n\n").errors, std::vector<std::string>{"p.plan: the plan lists no state"});
    // The first list, the sizes, stays empty and only languages are given. The valid "en" passes
    // without a message, and the error for "qq" names the option instead of a place in the file.
    const shot::Plan p = parse("Menu\n", {{}, {"en", "qq"}});
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_EQ(p.errors[0], "--langs: unknown language \"qq\"");
}

TEST(StatePlan, StateLinesExpandOverTheSizesAndLanguagesInForce) {
    const std::string text = "Menu  # before any sizes line: 1280x720 in English\r\n"
                             "sizes 800x600 600x800\n"
                             "langs de ru\n"
                             "Game level=4 steps=tray,tool=3,wait=5 name=held\n"
                             "Levels size=1024x768 lang=jp\n"
                             "  Rest\t # a comment after the content\n";
    const shot::Plan p = parse(text);
    ASSERT_TRUE(p.errors.empty()) << p.errors.front();
    // Menu gives 1 state from the defaults, Game 2 sizes x 2 languages = 4, and Levels 1 because
    // it names its own size and language. Rest gives 4 again: what the Levels line sets holds for
    // that line alone.
    ASSERT_EQ(p.states.size(), 1u + 4u + 1u + 4u);
    EXPECT_EQ(p.states[0].size, (shot::Size{1280, 720}));
    EXPECT_EQ(p.states[0].lang, "en");
    EXPECT_EQ(p.states[0].label, "Menu");
    const shot::State& g = p.states[1];
    EXPECT_EQ(g.scene, "Game");
    EXPECT_EQ(g.level, 4);
    EXPECT_EQ(g.label, "held");
    EXPECT_EQ(g.line, 4);
    ASSERT_EQ(g.steps.size(), 3u);
    EXPECT_EQ(g.steps[0].kind, shot::Step::Kind::Tray);
    EXPECT_EQ(g.steps[1].kind, shot::Step::Kind::Tool);
    EXPECT_EQ(g.steps[1].arg, 3);
    EXPECT_EQ(g.steps[2].arg, 5);
    // A set leaves the order of the expansion open, while four different pairs from four states
    // prove that none is missing or doubled. The width alone tells 800x600 from 600x800.
    std::set<std::pair<int, std::string>> game;
    for (size_t i = 1; i <= 4; ++i)
        game.insert({p.states[i].size.width, p.states[i].lang});
    EXPECT_EQ(game,
              (std::set<std::pair<int, std::string>>{{800, "de"}, {800, "ru"}, {600, "de"}, {600, "ru"}}));
    EXPECT_EQ(p.states[5].size, (shot::Size{1024, 768}));
    EXPECT_EQ(p.states[5].lang, "jp");
    EXPECT_EQ(p.states[6].label, "Rest");
    // Each size is listed once, in the order of first use, although the ten states repeat them.
    EXPECT_EQ((p.sizes()), (std::vector<shot::Size>{{1280, 720}, {800, 600}, {600, 800}, {1024, 768}}));
    // Without name= the label is put together from the scene, the level and the steps as written.
    EXPECT_EQ(parse("Game level=2 steps=heal-all,next\n").states.at(0).label, "Game 2 heal-all,next");

    // The command line's sizes and languages replace those of every line.
    const shot::Plan o = parse(text, {{{640, 480}}, {"fr"}});
    // Four state lines with one size and one language give four states. The Levels line has its
    // own size= and lang=, and these give way too.
    ASSERT_EQ(o.states.size(), 4u);
    for (const shot::State& s : o.states) {
        EXPECT_EQ(s.size, (shot::Size{640, 480})) << s.label;
        EXPECT_EQ(s.lang, "fr") << s.label;
    }
}

// A run in a fresh folder, without the picture cache, settling only briefly: quick to test.
shot::RunOptions quickRun(const testsupport::TempDir& dir) {
    shot::RunOptions run;
    // The preferences lie inside the temporary folder and vanish with it, so `dir` must outlive
    // every use of the returned options.
    run.prefsFolder = dir.path() / "prefs";
    run.pictureCache = "-";
    run.settleFrames = 5;
    return run;
}

// Small, so that the test stays short: the game scene with its tray opened by a tap.
TEST(StateRun, AStateIsDrawnAtItsSizeAndAFailedOneSaysWhy) {
    testsupport::TempDir dir;
    shot::RunOptions run = quickRun(dir);
    const shot::Plan p =
        parse("Game level=0 size=320x200 steps=tray\nGame level=1 size=320x200 steps=next\n");
    ASSERT_TRUE(p.errors.empty());
    const auto png = dir.path() / "tray.png";
    std::string why;
    ASSERT_TRUE(shot::renderState(p.states[0], png, run, why)) << why;
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 320);
    EXPECT_EQ(s->h, 200);
    // After the conversion every pixel is one 32-bit value whatever format the file was loaded in,
    // which the cast below relies on. The pitch is in bytes, hence the division by 4 to step over
    // rows.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    std::set<Uint32> colours;
    // Every fourth pixel both ways gives 80 x 50 = 4000 samples, enough to tell a drawn scene from
    // a flat one, which would give a single colour.
    for (int y = 0; y < rgba->h; y += 4)
        for (int x = 0; x < rgba->w; x += 4)
            colours.insert(static_cast<const Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x]);
    EXPECT_GT(colours.size(), 50u) << "a blank or flat picture";
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);

    // Emptied so that the reason found below can only come from the second call.
    why.clear();
    // The second state asks for the next level while its own is not healed. The step must fail
    // with that reason and leave no picture behind.
    EXPECT_FALSE(shot::renderState(p.states[1], dir.path() / "none.png", run, why));
    EXPECT_NE(why.find("next: the level is not healed (heal-all first)"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.png"));
}

} // namespace

namespace {

// The pixels of a picture file, or none when it cannot be read.
std::vector<Uint32> pixelsOf(const std::filesystem::path& png) {
    std::vector<Uint32> out;
    SDL_Surface* s = IMG_Load(png.string().c_str());
    if (!s) return out;
    if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0)) {
        // Goes row by row and leaves out any padding at the row ends, so the result holds exactly
        // width x height values and two pictures of one size compare index by index.
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x)
                out.push_back(static_cast<const Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x]);
        SDL_FreeSurface(rgba);
    }
    SDL_FreeSurface(s);
    return out;
}

// Untouched, the menu, the rest screen and a level in play change their pixels within 6 seconds
// (the characters breathe, blink, wave); with less motion nothing of that moves: the pictures stay
// the same (in the level, until the idle cue is due after its six seconds).
TEST(StateRun, UntouchedScreensMoveWithinSixSecondsAndStayStillWithLessMotion) {
    testsupport::TempDir dir;
    shot::RunOptions run = quickRun(dir);
    run.stripFrames = 7; // 0 .. 6 s
    // Seven pictures have six gaps between them, so a step of 60 makes each gap one second.
    run.stripStep = 60;
    const shot::Plan p = parse("sizes 384x216\nMenu\nRest\nGame level=3\n"
                               "Menu motion=less\nRest motion=less\nGame level=3 motion=less\n");
    ASSERT_TRUE(p.errors.empty()) << p.errors.front();
    for (const shot::State& s : p.states) {
        SCOPED_TRACE(s.label + (s.lessMotion ? " with less motion" : ""));
        // The suffix keeps the two runs of a scene from writing to the same files.
        const auto png = dir.path() / (s.scene + (s.lessMotion ? "-less" : "") + ".png");
        std::string why;
        ASSERT_TRUE(shot::renderState(s, png, run, why)) << why;
        const auto files = shot::stripPictures(png, run.stripFrames);
        const std::vector<Uint32> first = pixelsOf(files.front());
        // An unreadable picture gives an empty list. Without this check nothing would be compared,
        // and the states with less motion would pass with 0 changes.
        ASSERT_EQ(first.size(), 384u * 216u);
        int changed = 0;
        // In the level the idle cue comes after six seconds without a touch: the last picture
        // may show it.
        const size_t upTo = s.scene == "Game" ? files.size() - 1 : files.size();
        // Every picture is held against the first, not against the one before it. Of the seven,
        // the level compares numbers 1 to 5 and the other scenes 1 to 6.
        for (size_t i = 1; i < upTo; ++i) {
            const std::vector<Uint32> later = pixelsOf(files[i]);
            ASSERT_EQ(later.size(), first.size());
            int n = 0;
            for (size_t k = 0; k < first.size(); ++k)
                n += first[k] != later[k];
            // Keeps the largest difference, so a movement that is back at its start by the last
            // picture still counts.
            changed = std::max(changed, n);
        }
        // With less motion not one pixel may differ. Otherwise more than 20 of the 82944 must
        // differ in at least one picture.
        if (s.lessMotion)
            EXPECT_EQ(changed, 0) << "pixels moved with less motion on";
        else
            EXPECT_GT(changed, 20) << "nothing moved in six seconds";
    }
}

} // namespace
