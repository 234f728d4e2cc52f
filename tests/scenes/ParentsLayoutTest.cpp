// The parents' corner, its players' page and the rest screen at every shape of screen and in every language:
// each control whole on the screen, above its bottom 4 % (a phone's gesture bar), clear of every other
// control; every choice's text inside its pill with room around it and readable: no smaller than 2.8 % of
// the screen's height, nor than two thirds of the largest tile text on the same screen; each heading
// no wider than the pills under it, every text away from the screen's sides and off the controls it
// is not written on. The players' page with two of its players asked about, its controls reaching
// into the bottom fifth of the screen. With bigger targets on and off.
#include "ScreenFixture.h"
#include "platform/core/Camera.h"
#include "support/BuildSpeed.h"
#include "support/Layout.h"
#include "support/TempDir.h"
#include "ui/MButton.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace {

namespace lay = testsupport::layout;

// One screen a test, so that each stays well within its time limit.
class ParentsLayoutTest : public ScreenFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ParentsLayoutTest, EveryControlIsWholeApartAndAboveTheBottomInEveryLanguage) {
    lay::Breaks breaks;
    lay::FramePixels frames;
    const char* sceneName = GetParam();
    for (size_t shapeIndex = 0; shapeIndex < std::size(lay::kShapes); ++shapeIndex)
        for (size_t langIndex = 0; langIndex < data::languages().size(); ++langIndex) {
            for (const bool bigger : {false, true}) {
                // The slow build takes each language at some of the shapes, with and without
                // bigger targets in turn.
                if (!testsupport::runsHere(langIndex, shapeIndex + (bigger ? 1 : 0))) continue;
                const lay::Shape& sh = lay::kShapes[shapeIndex];
                const data::Language& l = data::languages()[langIndex];
                const std::string shape = lay::nameOf(sh), lang(l.code);
                const std::string scene(sceneName), state = scene + (bigger ? " bigger" : "");
                SCOPED_TRACE(state + " " + shape + " " + lang);
                start(sh.w, sh.h, {"Settings", "Menu"});
                // Every slot in use, so that every slot shows both of its choices.
                ASSERT_TRUE(driver->load("Blank"));
                driver->engine().prefs().setInt("biggerTargets", bigger ? 1 : 0);
                for (int i = 1; i < BaseProfile::kMaxPlayers; ++i)
                    MApplication::instance().profile.addPlayer(i);
                // Before the screen starts: it writes its texts as it starts.
                data::Localization::use(l);
                ASSERT_TRUE(driver->load(sceneName));
                driver->frames(2);
                if (scene == "Players") {
                    // Two players asked about (reset, remove): their questions show with yes and no.
                    tap("SlotA0");
                    tap("SlotB1");
                    driver->frames(1);
                }
                const float W = static_cast<float>(sh.w), H = static_cast<float>(sh.h);
                auto add = [&](const char* rule, const std::string& what, const std::string& example) {
                    breaks.add(rule, shape, lang, state, what, example);
                };
                std::vector<std::pair<MButton*, lay::Box>> boxes;
                std::vector<std::pair<std::string, float>> sizes; // a tile's text: line height in pixels
                for (MButton* b : driver->engine().findObjectsOfType<MButton>())
                    boxes.push_back({b, lay::pictureBox(*b->renderer())});
                ASSERT_GE(boxes.size(), scene == "Parents" ? 20u : scene == "Players" ? 8u : 1u);
                for (size_t i = 0; i < boxes.size(); ++i) {
                    const auto& [b, r] = boxes[i];
                    if (!lay::inside(r, {"screen", 0, 0, W, H}))
                        add("a control leaves the screen", r.name, r.str());
                    if (r.y0 < 0.04f * H - lay::kTol)
                        add("a control reaches into the bottom 4 %", r.name, r.str());
                    for (size_t j = i + 1; j < boxes.size(); ++j)
                        if (lay::overlap(r, boxes[j].second))
                            add("two controls overlap", r.name + " / " + boxes[j].second.name,
                                r.str() + " " + boxes[j].second.str());
                    auto* t = b->gameObject().getComponentInChildren<eng::TextMesh>();
                    auto* pill = b->gameObject().getComponent<eng::SpriteRenderer>();
                    if (!t || t->text.empty() || !pill) continue;
                    // What the text draws, with a margin of 8 % of the pill's height on each side,
                    // lies on the pill's inside: clear of its outline, its rounded ends included.
                    const lay::Box ink = lay::inked(*t);
                    const float m = 0.08f * (r.y1 - r.y0);
                    if (!frames.onlyInside(*pill, {ink.name, ink.x0 - m, ink.y0 - m, ink.x1 + m, ink.y1 + m}))
                        add("a tile's text has no room around it in its pill", r.name,
                            "\"" + t->text + "\" " + ink.str() + " " + r.str() + " " + frames.hit);
                    const eng::Vec3 lo = eng::Camera::main()->worldToScreenPoint({0, 0, 0});
                    const eng::Vec3 hi = eng::Camera::main()->worldToScreenPoint(
                        {0, t->characterSize * t->transform().lossyScale().y, 0});
                    sizes.push_back({r.name + " \"" + t->text + "\"", std::abs(hi.y - lo.y)});
                }
                // The players' page takes the screen's height: its lowest control reaches into
                // the bottom fifth, so no band of it is left empty.
                if (scene == "Players") {
                    float lowest = H;
                    for (const auto& [b, r] : boxes)
                        lowest = std::min(lowest, r.y0);
                    if (lowest > 0.2f * H)
                        add("the players' page leaves the bottom of the screen empty", "lowest control",
                            std::to_string(lowest / H * 100) + " % of the height up");
                }
                float largest = 0;
                for (const auto& [name, px] : sizes)
                    largest = std::max(largest, px);
                for (const auto& [name, px] : sizes) {
                    if (px < 0.028f * H)
                        add("a tile's text is smaller than 2.8 % of the screen's height", name,
                            std::to_string(px) + " px");
                    if (px < 0.66f * largest)
                        add("a tile's text is smaller than two thirds of the largest", name,
                            std::to_string(px) + " px of " + std::to_string(largest));
                }
                // A heading spans no more than the pills it stands over, and no text comes nearer
                // to a side of the screen than 2 % of its width.
                auto group = [&](const std::string& prefix) {
                    lay::Box u{prefix + "*", W, H, 0, 0};
                    for (const auto& [b, r] : boxes)
                        if (auto* pill = b->gameObject().getComponent<eng::SpriteRenderer>();
                            pill && r.name.rfind(prefix, 0) == 0)
                            u = lay::unite(u, frames.drawnBox(*pill));
                    return u;
                };
                const std::pair<const char*, const char*> headings[] = {{"LanguageHeading", "Lang_"},
                                                                        {"RestHeading", "Rest_"}};
                for (const auto& [heading, prefix] : headings) {
                    eng::GameObject* o = scene == "Parents" ? find(heading) : nullptr;
                    auto* t = o ? o->getComponent<eng::TextMesh>() : nullptr;
                    if (!t || t->text.empty()) continue;
                    const lay::Box ink = lay::inked(*t), col = group(prefix);
                    if (ink.x0 < col.x0 - lay::kTol || ink.x1 > col.x1 + lay::kTol)
                        add("a heading is wider than the pills under it", heading,
                            "\"" + t->text + "\" " + ink.str() + " " + col.str());
                }
                for (eng::TextMesh* t : driver->engine().findObjectsOfType<eng::TextMesh>()) {
                    if (t->text.empty() || !t->gameObject().activeInHierarchy()) continue;
                    const lay::Box ink = lay::inked(*t);
                    for (const auto& [b, r] : boxes)
                        if (!t->transform().isChildOf(&b->transform()) && lay::overlap(ink, r))
                            add("a text runs over a control", ink.name + " / " + r.name,
                                "\"" + t->text + "\" " + ink.str() + " " + r.str());
                    if (ink.x0 < 0.02f * W - lay::kTol || ink.x1 > 0.98f * W + lay::kTol)
                        add("a text comes within 2 % of the screen's width of its side", ink.name,
                            "\"" + t->text + "\" " + ink.str());
                }
                TearDown();
                SetUp();
            }
        }
    breaks.report(data::languages().size());
}

// The corner's languages stand in one grid whatever the language: at each shape, with bigger
// targets or not, every language's tile has the same place and size in every language, and every
// one-cell tile is as wide and as high as the others.
class CornerGridTest : public ScreenFixture {};
TEST_F(CornerGridTest, TheLanguagesGridIsTheSameInEveryLanguageAndItsPillsAlike) {
    lay::Breaks breaks;
    for (const lay::Shape& sh : lay::kShapes)
        for (const bool bigger : {false, true}) {
            const std::string shape = lay::nameOf(sh), state = bigger ? "bigger" : "";
            std::map<std::string, lay::Box> first;
            for (const data::Language& l : data::languages()) {
                start(sh.w, sh.h, {"Settings", "Menu"});
                ASSERT_TRUE(driver->load("Blank"));
                driver->engine().prefs().setInt("biggerTargets", bigger ? 1 : 0);
                data::Localization::use(l);
                ASSERT_TRUE(driver->load("Parents"));
                driver->frames(2);
                std::map<std::string, lay::Box> boxes;
                for (MButton* b : driver->engine().findObjectsOfType<MButton>())
                    if (b->name().rfind("Lang_", 0) == 0) boxes[b->name()] = lay::pictureBox(*b->renderer());
                ASSERT_EQ(boxes.size(), data::languages().size() + 1);
                if (first.empty()) first = boxes;
                for (const auto& [name, box] : boxes) {
                    const lay::Box& was = first[name];
                    if (std::abs(box.x0 - was.x0) > 1 || std::abs(box.y0 - was.y0) > 1 ||
                        std::abs(box.x1 - was.x1) > 1 || std::abs(box.y1 - was.y1) > 1)
                        breaks.add("a language's tile moves with the language", shape, std::string(l.code),
                                   state, name, was.str() + " -> " + box.str());
                }
                // One cell: the narrowest tiles; each of them alike.
                float cell = 1e9f;
                for (const auto& [name, box] : boxes)
                    cell = std::min(cell, box.x1 - box.x0);
                for (const auto& [name, box] : boxes) {
                    const float w = box.x1 - box.x0, h = box.y1 - box.y0;
                    const float h0 = boxes.begin()->second.y1 - boxes.begin()->second.y0;
                    if (std::abs(h - h0) > 1 || (w < 1.5f * cell && std::abs(w - cell) > 1))
                        breaks.add("the languages' pills differ in size", shape, std::string(l.code), state,
                                   name, box.str());
                }
                TearDown();
                SetUp();
            }
        }
    breaks.report(data::languages().size());
}

INSTANTIATE_TEST_SUITE_P(Screens, ParentsLayoutTest, ::testing::Values("Parents", "Players", "Rest"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

} // namespace

namespace {

// Progress that cannot be kept (a preference file that cannot be written; in a browser, storage
// it refuses): a note under every control says so in the player's language. With the file
// written there is no note.
class StorageNoteTest : public ScreenFixture {};

TEST_F(StorageNoteTest, ANoteSaysWhenProgressCannotBeKept) {
    testsupport::TempDir dir;
    const std::filesystem::path blocked = dir.path() / "a-file";
    std::ofstream(blocked) << "not a folder";
    for (bool kept : {true, false})
        for (const lay::Shape& sh : {lay::kShapes[0], lay::kShapes[std::size(lay::kShapes) - 1]}) {
            SCOPED_TRACE(lay::nameOf(sh) + (kept ? " kept" : " not kept"));
            start(sh.w, sh.h, {"Settings", "Menu"});
            ASSERT_TRUE(driver->load("Blank"));
            data::Localization::use("de");
            if (!kept) {
                eng::log::Capture quiet;
                driver->engine().prefs().open(blocked / "prefs");
                driver->engine().prefs().setInt("CurLvl", 1);
                EXPECT_FALSE(driver->engine().prefs().flush());
            }
            ASSERT_EQ(driver->engine().prefs().kept(), kept);
            ASSERT_TRUE(driver->load("Parents"));
            driver->frames(2);
            eng::GameObject* note = driver->engine().find("StorageNote");
            if (kept) {
                EXPECT_EQ(note, nullptr);
                continue;
            }
            ASSERT_NE(note, nullptr);
            auto* t = note->getComponentInChildren<eng::TextMesh>();
            ASSERT_NE(t, nullptr);
            std::string text = t->text;
            std::erase(text, '\n');
            EXPECT_EQ(text, data::Localization::getText("progress_not_kept"));
            // Above every control (the lowest choices stand higher than without the note).
            const float noteY = note->transform().position().y;
            for (MButton* b : driver->engine().findObjectsOfType<MButton>())
                EXPECT_GT(b->gameObject().transform().position().y, noteY) << b->name();
        }
}

} // namespace
