/*
 * Loads scenes, templates and text resources from JSON and files, then checks both the objects
 * that come out and the error lines that are logged. Widget supplies reflected fields of many
 * kinds, and the fixture's load() wraps object entries in a scene document and returns what was
 * created. Tests that need files write them into a temporary folder and point the asset root at it
 * before loading. The engine, the component registry and the log echo are static state shared by
 * the tests, so SetUp prepares them and the table tests reset the engine between cases. A
 * log::Capture has to exist before the load whose lines it should hold.
 */
#include "platform/core/SceneFile.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "support/BuildSpeed.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

using namespace eng;

namespace {

// Left, Right and None have the values 0, 1 and 2, which the name table in Widget::reflect repeats
// by hand. Reordering these without changing that table would make a name read as another value.
enum class Align { Left, Right, None };

// Test component whose members start at values that differ from what the tests load, so a field
// that was skipped shows up as its default. It holds plain pointers to objects and other widgets
// and never deletes them.
struct Widget : Component {
    const char* typeName() const override { return "Widget"; }
    // The strings are the JSON keys, and they also appear in the expected error lines, so renaming
    // one here means changing the JSON and the messages in the tables below.
    void reflect(Reflector& r) override {
        r.field("count", count);
        r.field("speed", speed);
        r.field("flag", flag);
        r.field("title", title);
        r.field("margin", margin);
        r.field("tint", tint);
        r.field("link", link);
        r.field("links", links);
        r.field("numbers", numbers);
        // Pairs each JSON name with the number of its enumerator: "RIGHT" gives 1, which is
        // Align::Right. A name absent from the list, such as "UP", is an error that quotes the
        // name.
        r.enumeration("align", align, {{"LEFT", 0}, {"RIGHT", 1}, {"NONE", 2}});
        // A ref is written in JSON like an object link, but resolves to the Widget on the named
        // object. The type name given here turns up in the message when that object lacks one:
        // object "X2" has no Widget.
        r.ref("peer", peer, "Widget");
        r.refs("peers", peers, "Widget");
        r.field("weights", weights);
        r.field("words", words);
        r.field("picture", picture);
        r.field("sound", sound);
        r.field("pictures", pictures);
        r.field("sounds", sounds);
    }
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string title;
    Vec2 margin;
    Color tint;
    // Links to whole game objects, whereas peer and peers below point at the Widget component
    // found on the referenced object.
    GameObject* link = nullptr;
    std::vector<GameObject*> links;
    std::vector<int> numbers;
    // Starts at None rather than at the first enumerator, so a loaded "RIGHT" cannot be confused
    // with an untouched field.
    Align align = Align::None;
    Widget* peer = nullptr;
    std::vector<Widget*> peers;
    std::vector<float> weights;
    std::vector<std::string> words;
    // Picture and sound fields are given as path strings in JSON. The tests here only feed them
    // values of the wrong kind, which are refused before a file matters.
    SpriteRef picture;
    ClipRef sound;
    std::vector<SpriteRef> pictures;
    std::vector<ClipRef> sounds;
};

// Fixture that gives each test an engine without leftovers from the one before, with the two
// component types known by name.
class SceneFileTest : public ::testing::Test {
  protected:
    // The reset comes first so that objects of an earlier test cannot be found by name. The same
    // types are added again for each test, so registering a name twice has to stay harmless.
    void SetUp() override {
        Engine::reset();
        ComponentRegistry::add<Widget>("Widget");
        ComponentRegistry::add<Camera>("Camera");
        // Most tests provoke error lines on purpose. They are checked through log::Capture, so
        // echoing them would only clutter the test output.
        log::setEcho(false);
    }
    // The echo setting outlives the fixture object, so it is switched back on for whatever runs
    // next in this process.
    void TearDown() override { log::setEcho(true); }
    // Takes the comma-separated entries of the "objects" array without its brackets, so a caller
    // can append further entries as text. The fixed path "scenes/T.json" is what the expected
    // error lines start with. The result of loadSceneText is dropped; callers judge by the
    // returned objects and the log.
    std::vector<GameObject*> load(const std::string& objects) {
        std::vector<GameObject*> created;
        scenefile::loadSceneText("{\"version\":1,\"objects\":[" + objects + "]}", "scenes/T.json", created);
        return created;
    }
};

// A refers to "b" before that object appears in the text, so references can only be resolved once
// the objects exist. B is found through its id, while A has no id and is found through its name.
TEST_F(SceneFileTest, ReadsEveryFieldKindAndResolvesReferences) {
    auto objs = load(R"(
      {"name":"A","tag":"Btn","position":[1,2,3],"rotation":45,"scale":[2,3],
       "components":[{"type":"Widget","count":3,"speed":1.5,"flag":true,"title":"hi","margin":[4,5],
                      "tint":"#FF000080","link":{"ref":"b"},"links":[{"ref":"b"},{"ref":"A"}],
                      "numbers":[1,2],"align":"RIGHT","peer":{"ref":"b"},"peers":[{"ref":"b"}]}],
       "children":[{"name":"B","id":"b","active":false,"components":[{"type":"Widget"}]}]})");
    // The list is flat and in document order, with a parent before its children: objs[0] is A and
    // objs[1] its child B.
    ASSERT_EQ(objs.size(), 2u);
    auto* w = objs[0]->getComponent<Widget>();
    auto* wb = objs[1]->getComponent<Widget>();
    EXPECT_EQ(objs[0]->tag(), "Btn");
    EXPECT_EQ(objs[0]->transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(objs[0]->transform().localRotation(), 45);
    EXPECT_EQ(objs[0]->transform().localScale(), (Vec3{2, 3, 1})); // a missing z scale stays 1
    EXPECT_EQ(w->count, 3);
    EXPECT_FLOAT_EQ(w->speed, 1.5f);
    EXPECT_TRUE(w->flag);
    EXPECT_EQ(w->title, "hi");
    EXPECT_EQ(w->margin, (Vec2{4, 5}));
    // In "#FF000080" the last two digits are the alpha: hexadecimal 80 is 128, and 128 / 255 is
    // about 0.502.
    EXPECT_NEAR(w->tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(w->link, objs[1]);
    // The order of the JSON array is kept: B first, then A, the object that holds the list itself.
    EXPECT_EQ(w->links, (std::vector<GameObject*>{objs[1], objs[0]}));
    EXPECT_EQ(w->numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(w->align, Align::Right);
    // The reference names object B, yet the field receives the Widget on it.
    EXPECT_EQ(w->peer, wb);
    EXPECT_EQ(w->peers, (std::vector<Widget*>{wb}));
    EXPECT_FALSE(objs[1]->activeSelf());
    // Nesting under "children" sets the transform parent, so B hangs below A.
    EXPECT_EQ(&objs[1]->transform().parent()->gameObject(), objs[0]);
}

// Each fault is one error line naming file, object, component and field; loading goes on.
TEST_F(SceneFileTest, EachKindOfFaultIsOneErrorLineNamingItsPlace) {
    // The expected text is matched as a part of the line. Only the first case spells out the file
    // name; the others start at the object or the field.
    struct Case {
        const char* object;
        const char* expected;
    } cases[] = {
        {R"({"name":"X","components":[{"type":"Nope"}]})",
         "scenes/T.json: object \"X\": component \"Nope\": unknown component type"},
        {R"({"name":"X","components":[{"type":"Widget","colour":1}]})",
         "object \"X\": component \"Widget\": field \"colour\": unknown field"},
        {R"({"name":"X","components":[{"type":"Widget","count":"three"}]})",
         "field \"count\": expected an integer"},
        {R"({"name":"X","components":[{"type":"Widget","margin":[1]}]})",
         "field \"margin\": expected [x, y]"},
        {R"({"name":"X","components":[{"type":"Widget","align":"UP"}]})",
         "field \"align\": unknown value \"UP\""},
        {R"({"name":"X","components":[{"type":"Widget","link":{"ref":"ghost"}}]})",
         "field \"link\": dangling reference \"ghost\""},
        {R"({"name":"X","components":[{"type":"Widget","peer":{"ref":"X2"}}]},{"name":"X2"})",
         "field \"peer\": object \"X2\" has no Widget"},
        {R"({"name":"X","components":[{"type":"Widget","link":{"template":"templates/none"}}]})",
         "field \"link\": template \"templates/none\" not found"},
        {R"({"name":"X","wobble":true})", "object \"X\": field \"wobble\": unknown object key"},
        // Two objects with one id: a reference to it cannot tell them apart.
        {R"({"name":"X","components":[{"type":"Widget","peer":{"ref":"Twin"}}]},
            {"name":"A","id":"Twin","components":[{"type":"Widget"}]},
            {"name":"B","id":"Twin","components":[{"type":"Widget"}]})",
         "field \"peer\": reference \"Twin\" is ambiguous"},
    };
    // The cases reuse the object name X, so without a reset a reference or lookup could meet an
    // object of an earlier case.
    for (const Case& c : cases) {
        // Widget is not registered again here although the cases expect its fields to be read, so
        // this loop relies on registrations outliving a reset.
        Engine::reset();
        log::Capture cap;
        auto objs = load(c.object);
        // The count and the text check belong together: one shows that a fault is not reported
        // twice, the other that the single line is the right one.
        EXPECT_EQ(cap.count(LogLevel::Error), 1) << c.object;
        EXPECT_TRUE(cap.contains(c.expected, LogLevel::Error))
            << c.object << "\n got: " << (cap.lines().empty() ? "" : cap.lines().back().text);
        EXPECT_FALSE(objs.empty()) << "the object itself still loads: " << c.object;
    }
}

// A value of the wrong kind (or out of range) in any field of an object or a component: one error
// line naming the place, never an exception; the object and the rest of the file still load.
TEST_F(SceneFileTest, WrongKindInAnyFieldIsOneErrorLine) {
    // Numbers are picked just past a type's range or far beyond it: 3000000000 exceeds the int
    // maximum of 2147483647, and 1e39 and 1e300 are valid doubles but exceed the float maximum of
    // about 3.4e38. When "name" itself is faulty there is no name to report, so the line goes
    // straight from the file to the field.
    struct Case {
        const char* object;
        const char* expected;
        // False for the two entries whose "template" is not a string: with no template path to
        // follow, the entry produces no object at all, whereas other faults only cost the faulty
        // field, component or child.
        bool objectLoads = true;
    } cases[] = {
        // the object's own keys
        {R"({"name":5})", "scenes/T.json: field \"name\": expected a string, got 5"},
        {R"({"name":[1,{"a":null}]})", "field \"name\": expected a string"},
        {R"({"name":null})", "field \"name\": expected a string"},
        {R"({"name":{"first":"X"}})", "field \"name\": expected a string"},
        {R"({"name":"X","id":3})", "object \"X\": field \"id\": expected a string"},
        {R"({"name":"X","tag":true})", "object \"X\": field \"tag\": expected a string"},
        {R"({"name":"X","active":"no"})", "object \"X\": field \"active\": expected true or false"},
        {R"({"name":"X","active":1})", "object \"X\": field \"active\": expected true or false"},
        {R"({"name":"X","position":"up"})", "object \"X\": field \"position\": expected [x, y, z]"},
        {R"({"name":"X","position":[1,"a"]})", "object \"X\": field \"position\": expected [x, y, z]"},
        {R"({"name":"X","position":[1e300,0]})", "object \"X\": field \"position\": expected [x, y, z]"},
        {R"({"name":"X","rotation":"r"})", "object \"X\": field \"rotation\": expected degrees"},
        {R"({"name":"X","rotation":-1e39})", "object \"X\": field \"rotation\": expected degrees"},
        {R"({"name":"X","scale":{"x":1}})", "object \"X\": field \"scale\": expected [sx, sy, sz]"},
        {R"({"name":"X","components":{"type":"Widget"}})",
         "object \"X\": field \"components\": expected an array"},
        {R"({"name":"X","components":[5]})", "object \"X\": a component needs a \"type\" string"},
        {R"({"name":"X","components":[{"type":7}]})", "object \"X\": a component needs a \"type\" string"},
        {R"({"name":"X","components":[{"type":"Widget","enabled":"yes"}]})",
         "component \"Widget\": field \"enabled\": expected true or false"},
        {R"({"name":"X","children":3})", "object \"X\": field \"children\": expected an array"},
        {R"({"name":"X","children":[5]})", "an object entry must be a JSON object, got 5"},
        {R"({"name":"X","template":5})", "object \"X\": field \"template\": expected a template path", false},
        {R"({"name":"X","template":["t"]})", "object \"X\": field \"template\": expected a template path",
         false},
        // every kind of reflected field
        {R"({"name":"X","components":[{"type":"Widget","count":3.5}]})",
         "field \"count\": expected an integer"},
        {R"({"name":"X","components":[{"type":"Widget","count":3000000000}]})",
         "field \"count\": expected an integer, got 3000000000"},
        {R"({"name":"X","components":[{"type":"Widget","count":-3000000000}]})",
         "field \"count\": expected an integer"},
        {R"({"name":"X","components":[{"type":"Widget","speed":"fast"}]})",
         "field \"speed\": expected a number"},
        {R"({"name":"X","components":[{"type":"Widget","speed":1e300}]})",
         "field \"speed\": expected a number"},
        {R"({"name":"X","components":[{"type":"Widget","flag":1}]})",
         "field \"flag\": expected true or false"},
        {R"({"name":"X","components":[{"type":"Widget","title":["a"]}]})",
         "field \"title\": expected a string"},
        {R"({"name":"X","components":[{"type":"Widget","margin":{"x":1}}]})",
         "field \"margin\": expected [x, y]"},
        {R"({"name":"X","components":[{"type":"Widget","tint":"#GG0000"}]})",
         "field \"tint\": expected [r, g, b, a]"},
        {R"({"name":"X","components":[{"type":"Widget","tint":"#-10000"}]})",
         "field \"tint\": expected [r, g, b, a]"},
        {R"({"name":"X","components":[{"type":"Widget","tint":[1,"g",0]}]})",
         "field \"tint\": expected [r, g, b, a]"},
        {R"({"name":"X","components":[{"type":"Widget","link":5}]})",
         "field \"link\": expected {\"ref\": id}"},
        {R"({"name":"X","components":[{"type":"Widget","link":{"ref":5}}]})",
         "field \"link\": expected {\"ref\": id}"},
        {R"({"name":"X","components":[{"type":"Widget","link":{"template":5}}]})",
         "field \"link\": expected {\"ref\": id}"},
        {R"({"name":"X","components":[{"type":"Widget","links":{"ref":"X"}}]})",
         "field \"links\": expected an array of object references"},
        {R"({"name":"X","components":[{"type":"Widget","links":[true]}]})",
         "field \"links\": expected {\"ref\": id}"},
        {R"({"name":"X","components":[{"type":"Widget","numbers":[1,"2"]}]})",
         "field \"numbers\": element 1 has the wrong type: \"2\""},
        {R"({"name":"X","components":[{"type":"Widget","numbers":"1"}]})",
         "field \"numbers\": expected an array"},
        {R"({"name":"X","components":[{"type":"Widget","weights":[1,null]}]})",
         "field \"weights\": element 1"},
        {R"({"name":"X","components":[{"type":"Widget","weights":[1e300]}]})",
         "field \"weights\": element 0"},
        {R"({"name":"X","components":[{"type":"Widget","words":["a",2]}]})", "field \"words\": element 1"},
        {R"({"name":"X","components":[{"type":"Widget","align":1}]})", "field \"align\": expected a name"},
        {R"({"name":"X","components":[{"type":"Widget","peer":"X"}]})",
         "field \"peer\": expected {\"ref\": id}"},
        {R"({"name":"X","components":[{"type":"Widget","peer":{"ref":[]}}]})",
         "field \"peer\": expected {\"ref\": id}"},
        {R"({"name":"X","components":[{"type":"Widget","peers":5}]})", "field \"peers\": expected an array"},
        {R"({"name":"X","components":[{"type":"Widget","peers":[5]}]})",
         "field \"peers\": expected {\"ref\": id}"},
        {R"({"name":"X","components":[{"type":"Widget","picture":3}]})",
         "field \"picture\": expected a picture path"},
        {R"({"name":"X","components":[{"type":"Widget","sound":{}}]})",
         "field \"sound\": expected a sound path"},
        {R"({"name":"X","components":[{"type":"Widget","pictures":"a"}]})",
         "field \"pictures\": expected an array of picture paths"},
        {R"({"name":"X","components":[{"type":"Widget","pictures":[1]}]})",
         "field \"pictures\": expected a picture path"},
        {R"({"name":"X","components":[{"type":"Widget","sounds":[[]]}]})",
         "field \"sounds\": expected a sound path"},
    };
    for (const Case& c : cases) {
        Engine::reset();
        log::Capture cap;
        // The extra entry "Next" stands after the faulty one, so finding it last in the result
        // shows that the load went on past the fault.
        auto objs = load(std::string(c.object) + R"(,{"name":"Next"})");
        EXPECT_EQ(cap.count(LogLevel::Error), 1) << c.object;
        EXPECT_TRUE(cap.contains(c.expected, LogLevel::Error))
            << c.object << "\n got: " << (cap.lines().empty() ? "" : cap.lines().back().text);
        // An assertion that stops the test, because back() on an empty vector is undefined.
        ASSERT_FALSE(objs.empty()) << c.object;
        EXPECT_EQ(objs.back()->name(), "Next") << "the rest of the file still loads: " << c.object;
        // Two objects are X and Next; one means that only Next was made. Without this check, a
        // faulty object that silently vanished would go unnoticed.
        EXPECT_EQ(objs.size(), c.objectLoads ? 2u : 1u) << c.object;
    }
}

// Templates that place each other, directly or through others, in an object list or a field:
// one error line naming the chain, and everything else loads.
TEST_F(SceneFileTest, TemplateCyclesAreOneErrorLineNamingTheChain) {
    // Three cycles are set up: a places itself, b and c place each other, and d refers to itself
    // from a component field instead of a child list.
    testsupport::TempDir dir;
    // Declared after the folder it points to, so it is destroyed first. The other tests that use
    // files keep the same order.
    testsupport::AssetRoot root(dir.path());
    dir.write("templates/a.json",
              R"({"version":1,"object":{"name":"A","children":[{"template":"templates/a"}]}})");
    dir.write("templates/b.json",
              R"({"version":1,"object":{"name":"B","children":[{"template":"templates/c"}]}})");
    dir.write("templates/c.json",
              R"({"version":1,"object":{"name":"C","children":[{"template":"templates/b"}]}})");
    dir.write("templates/d.json", R"({"version":1,"object":{"name":"D",
        "components":[{"type":"Widget","link":{"template":"templates/d"}}]}})");
    dir.write("scenes/S.json",
              R"({"version":1,"objects":[{"template":"templates/a"},{"template":"templates/b"},
        {"template":"templates/d"},{"name":"After"}]})");
    log::Capture cap;
    // Faults inside templates do not fail the scene: the load still reports success, and the
    // errors are seen only in the log.
    ASSERT_TRUE(Engine::instance().loadSceneNow("S"));
    // One line for each cycle, not one for each file in it: a, the pair b and c, and d.
    EXPECT_EQ(cap.count(LogLevel::Error), 3);
    EXPECT_TRUE(
        cap.contains("templates/a.json: object \"GameObject\": field \"template\": templates place each "
                     "other: templates/a -> templates/a",
                     LogLevel::Error));
    // The placing entry has only a "template" key, so the line calls it by the default name
    // "GameObject".
    EXPECT_TRUE(
        cap.contains("templates/c.json: object \"GameObject\": field \"template\": templates place each "
                     "other: templates/b -> templates/c -> templates/b",
                     LogLevel::Error));
    // The line belongs to c.json, the file whose placement closes the loop, and the chain starts
    // at the template that is met again.
    EXPECT_TRUE(
        cap.contains("templates/d.json: object \"D\": component \"Widget\": field \"link\": templates "
                     "place each other: templates/d -> templates/d",
                     LogLevel::Error));
    // C is expected too, since only the placement that closes a cycle is dropped: B keeps its
    // child C, and C merely lacks a second B.
    for (const char* name : {"A", "B", "C", "D", "After"})
        EXPECT_NE(Engine::instance().find(name), nullptr) << name;
}

// A chain of templates inside each other (all different files) longer than the limit stops there.
TEST_F(SceneFileTest, LongTemplateChainStopsAtTheLimit) {
    // With the limit of 16 that the message names, n is 20: t0 to t19 each place the next file,
    // which makes 21 templates with the last one.
    testsupport::TempDir dir;
    testsupport::AssetRoot root(dir.path());
    const int n = scenefile::kMaxTemplateChain + 4;
    for (int i = 0; i < n; ++i)
        dir.write("templates/t" + std::to_string(i) + ".json",
                  R"({"version":1,"object":{"name":"T)" + std::to_string(i) +
                      R"(","children":[{"template":"templates/t)" + std::to_string(i + 1) + R"("}]}})");
    // Ends the chain with a template that places nothing, so the files themselves are free of
    // faults. If the limit did not act, everything would load without an error and the count of 1
    // below would fail.
    dir.write("templates/t" + std::to_string(n) + ".json", R"({"version":1,"object":{"name":"Last"}})");
    log::Capture cap;
    // Reaching the limit must not discard what was built before it, so the outermost template is
    // still returned.
    EXPECT_NE(Engine::instance().loadTemplate("templates/t0"), nullptr);
    EXPECT_EQ(cap.count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.contains("would make a chain of more than 16 templates", LogLevel::Error));
}

// A fan-out of templates (each places 8 copies of the next, 12 deep: 8^11 objects) and a plain
// list beyond the budget stop at kMaxObjects objects a file, one error line a file, and what
// fits, the objects after them included, loads.
TEST_F(SceneFileTest, AFileMakesAtMostTheBudgetOfObjects) {
    // Each level multiplies the copies by 8, so f5 alone is asked for 8^5 = 32768 times, already
    // more than the budget, in the shorter slow build too.
    testsupport::TempDir dir;
    testsupport::AssetRoot root(dir.path());
    // 7 levels are already 8^6 objects; the slow build stops there.
    constexpr int kLevels = testsupport::kSlowBuild ? 7 : 12;
    for (int i = 0; i < kLevels; ++i) {
        std::string children;
        for (int k = 0; k < 8; ++k)
            children +=
                std::string(k ? "," : "") + R"({"template":"templates/f)" + std::to_string(i + 1) + R"("})";
        dir.write("templates/f" + std::to_string(i) + ".json", R"({"version":1,"object":{"name":"F)" +
                                                                   std::to_string(i) + R"(","children":[)" +
                                                                   children + "]}}");
    }
    // The last level is a plain object, so the files hold no cycle and no missing template that
    // could produce error lines of its own.
    dir.write("templates/f" + std::to_string(kLevels) + ".json", R"({"version":1,"object":{"name":"Leaf"}})");
    std::string plain;
    // With "Before" in front, the list asks for kMaxObjects + 11 objects, so it passes the budget
    // by a few entries only.
    for (int i = 0; i < scenefile::kMaxObjects + 10; ++i)
        plain += R"(,{"name":"P)" + std::to_string(i) + R"("})";
    struct Case {
        const char* what;
        std::string objects;
        // An object that has to survive. For the fan-out it is the entry after the template, which
        // must not be starved by it; for the plain list it is an early one, since the tail is what
        // does not fit.
        const char* kept;
    } cases[] = {{"a fan-out of templates",
                  R"({"name":"Before"},{"template":"templates/f0"},{"name":"After"})", "After"},
                 {"a plain list", R"({"name":"Before"})" + plain, "P100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The object count below covers the whole engine, so it has to start empty for each case.
        Engine::reset();
        ComponentRegistry::add<Widget>("Widget");
        log::Capture cap;
        std::vector<GameObject*> objs;
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(
            scenefile::loadSceneText(R"({"version":1,"objects":[)" + c.objects + "]}", "scenes/Fan", objs));
        // A loose bound: it is there to catch a load whose time grows with the full fan-out
        // instead of with the budget, not to measure speed.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 60.0);
        EXPECT_LE(Engine::instance().allObjects().size(), static_cast<size_t>(scenefile::kMaxObjects));
        EXPECT_NE(Engine::instance().find("Before"), nullptr);
        EXPECT_NE(Engine::instance().find(c.kept), nullptr) << "what fits is kept";
        // The number is written out here, so changing kMaxObjects means changing this text as
        // well.
        EXPECT_TRUE(cap.contains("beyond 20000 objects", LogLevel::Error));
        std::set<std::string> files;
        for (const auto& l : cap.lines()) {
            // The part before the first colon is the file name. Inserting it into the set fails
            // when the name is already there, which is how a second line for the same file is
            // caught.
            const std::string file = l.text.substr(0, l.text.find(':'));
            EXPECT_TRUE(files.insert(file).second) << "a second line for " << file << ": " << l.text;
        }
    }
}

// Objects nested far deeper than the limit (in "children", in a template, or any value nested
// deeply) are one error line each: no crash, the levels within the limit load.
TEST_F(SceneFileTest, DeepNestingIsAnErrorLineNotACrash) {
    // Far more levels than the limit of 64, so code that recursed once per level without a check
    // would risk running out of stack.
    const int deep = 20000;
    std::string nested;
    for (int i = 0; i < deep; ++i)
        nested += R"({"name":"L)" + std::to_string(i) + R"(","children":[)";
    // The innermost child is an empty object; the loop after it closes the array and the object of
    // each level.
    nested += "{}";
    for (int i = 0; i < deep; ++i)
        nested += "]}";
    {
        log::Capture cap;
        auto objs = load(nested + R"(,{"name":"Next"})");
        // L0 to L63 are the 64 permitted levels, and "Next" is the one more. L63 is therefore the
        // object named in the error, as its children would be level 65.
        ASSERT_EQ(objs.size(), static_cast<size_t>(scenefile::kMaxObjectDepth) + 1);
        EXPECT_EQ(objs.back()->name(), "Next");
        EXPECT_EQ(cap.count(LogLevel::Error), 1);
        EXPECT_TRUE(cap.contains("object \"L63\": field \"children\": objects nest deeper than 64 levels",
                                 LogLevel::Error))
            << (cap.lines().empty() ? "" : cap.lines().back().text);
    }
    {
        Engine::reset();
        log::Capture cap;
        // The same nesting as the root of a template: L0 is still returned, and the cut falls at
        // L63 as in a scene.
        GameObject* t =
            scenefile::loadTemplateText(R"({"version":1,"object":)" + nested + "}", "templates/deep.json");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(cap.count(LogLevel::Error), 1);
        EXPECT_TRUE(cap.contains("templates/deep.json: object \"L63\": field \"children\"", LogLevel::Error));
    }
    {
        // A value nested deeply in a field, and in an unknown key.
        Engine::reset();
        // Arrays nested 20000 deep, used once under an unknown key and once in a known field.
        std::string arrays(deep, '[');
        arrays += std::string(deep, ']');
        log::Capture cap;
        auto objs = load(R"({"name":"X","junk":)" + arrays + R"(,"components":[{"type":"Widget","numbers":)" +
                         arrays + R"(}]},{"name":"Next"})");
        ASSERT_EQ(objs.size(), 2u);
        // One line for each of the two places. "numbers" does get an array, but its element 0 is
        // another array and not an integer, so the fault reported is the wrong kind, not the
        // depth.
        EXPECT_EQ(cap.count(LogLevel::Error), 2);
        EXPECT_TRUE(cap.contains("object \"X\": field \"junk\": unknown object key", LogLevel::Error));
        EXPECT_TRUE(cap.contains("object \"X\": component \"Widget\": field \"numbers\": element 0",
                                 LogLevel::Error));
    }
    {
        // A template copy counts its own levels: placed 60 levels down, a 5-level template is too deep.
        Engine::reset();
        // L0 to L59 fill 60 levels, so the copy placed inside L59 would span levels 61 to 65, one
        // too many. "Sibling" sits beside it at level 61 and fits.
        testsupport::TempDir dir;
        testsupport::AssetRoot root(dir.path());
        dir.write("templates/five.json",
                  R"({"version":1,"object":{"name":"F0","children":[{"name":"F1","children":
            [{"name":"F2","children":[{"name":"F3","children":[{"name":"F4"}]}]}]}]}})");
        std::string sixty;
        for (int i = 0; i < 60; ++i)
            sixty += R"({"name":"L)" + std::to_string(i) + R"(","children":[)";
        sixty += R"({"template":"templates/five","name":"Deep"}, {"name":"Sibling"})";
        // Closes 59 of the 60 levels and so returns to the child list of L0. The copy named "Fits"
        // starts there at level 2 and ends at level 6.
        for (int i = 0; i < 59; ++i)
            sixty += "]}";
        sixty += R"(,{"template":"templates/five","name":"Fits"}]})";
        log::Capture cap;
        auto objs = load(sixty);
        EXPECT_EQ(cap.count(LogLevel::Error), 1);
        EXPECT_TRUE(
            cap.contains("object \"Deep\": field \"template\": a copy of \"templates/five\" here would "
                         "nest objects deeper than 64 levels",
                         LogLevel::Error));
        // The refused copy must not take its neighbours with it. "Fits" is also found by the name
        // given where it is placed, which replaces the template's own name F0.
        EXPECT_NE(Engine::instance().find("Sibling"), nullptr);
        EXPECT_NE(Engine::instance().find("Fits"), nullptr);
    }
}

// One capture serves all five loads, which works because each expected line contains the name of
// its own scene.
TEST_F(SceneFileTest, BrokenDocumentsAreRefusedWithTheirPosition) {
    testsupport::TempDir dir;
    testsupport::AssetRoot root(dir.path());
    dir.write("scenes/Bad.json", "{\"version\":1,\"objects\":[{\"name\":\"A\"");
    dir.write("scenes/Old.json", "{\"version\":7,\"objects\":[]}");
    log::Capture cap;
    EXPECT_FALSE(Engine::instance().loadSceneNow("Bad"));
    EXPECT_TRUE(cap.contains("scenes/Bad.json: not valid JSON", LogLevel::Error));
    EXPECT_FALSE(Engine::instance().loadSceneNow("Old"));
    EXPECT_TRUE(cap.contains("scenes/Old.json: missing or unsupported \"version\"", LogLevel::Error));
    // Cut down to 32 bits this number would become 1 and pass as the supported version, so the
    // check has to look at the full value.
    dir.write("scenes/Wraps.json", "{\"version\":4294967297,\"objects\":[]}"); // 2^32 + 1 is no 1
    EXPECT_FALSE(Engine::instance().loadSceneNow("Wraps"));
    EXPECT_TRUE(cap.contains("scenes/Wraps.json: missing or unsupported \"version\"", LogLevel::Error));
    // 1e400 does not even fit a double, so the whole document is refused as invalid JSON. The
    // value 1e300 in the table above does fit one, and there it costs only its field.
    dir.write("scenes/Huge.json", "{\"version\":1,\"objects\":[{\"name\":\"A\",\"position\":[1e400,0]}]}");
    EXPECT_FALSE(Engine::instance().loadSceneNow("Huge")); // a number out of range is no crash
    EXPECT_TRUE(cap.contains("scenes/Huge.json: not valid JSON", LogLevel::Error));
    EXPECT_FALSE(Engine::instance().loadSceneNow("Missing"));
    EXPECT_TRUE(cap.contains("Scene \"Missing\" not found", LogLevel::Error));
}

// Uses one template in two ways: placed in the object list it becomes a scene object, and named in
// a field it stays a template that the field points to.
TEST_F(SceneFileTest, TemplateFilesAreCopiedIntoScenes) {
    testsupport::TempDir dir;
    testsupport::AssetRoot root(dir.path());
    dir.write("templates/snd.json",
              R"({"version":1,"object":{"name":"Sounds","components":[{"type":"Widget","count":7},
        {"type":"Widget","enabled":false}], "children":[{"name":"UpSnd"}]}})");
    dir.write("scenes/S.json", R"({"version":1,"objects":[{"template":"templates/snd","position":[1,0]},
        {"name":"User","components":[{"type":"Widget","link":{"template":"templates/snd"}}]}]})");
    ASSERT_TRUE(Engine::instance().loadSceneNow("S"));
    GameObject* copy = Engine::instance().find("Sounds");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<Widget>()->count, 7);
    // Each component keeps its own enabled flag in the copy.
    const auto widgets = copy->getComponents<Widget>();
    // Both components are of the same type, so a copy that matched them by type alone could mix up
    // their flags. Their order and number must hold as well.
    ASSERT_EQ(widgets.size(), 2u);
    EXPECT_TRUE(widgets[0]->enabled());
    EXPECT_FALSE(widgets[1]->enabled());
    EXPECT_NE(Engine::instance().find("UpSnd"), nullptr);
    // Leads to an object outside the scene, although it carries the same name as the copy found
    // above.
    GameObject* tpl = Engine::instance().find("User")->getComponent<Widget>()->link;
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->scene(), nullptr); // a template is no scene object
    // Two widgets on the placed copy and one on "User" make three. The two on the template behind
    // the link are not counted, as they are not in the scene.
    EXPECT_EQ(Engine::instance().findObjectsOfType<Widget>().size(), 3u);
}

// Resource paths are given without the file extension: "xml/levels" finds xml/levels.xml.
TEST_F(SceneFileTest, ResourcePathsThatLeaveTheAssetsFolderAreRefused) {
    testsupport::TempDir dir;
    testsupport::AssetRoot root(dir.path());
    dir.write("xml/levels.xml", "<levels/>");
    // Shows first that the root is set and readable, so the empty results below come from the
    // paths themselves.
    EXPECT_TRUE(resources::loadText("xml/levels").has_value());
    // Absolute paths, steps to the parent, backslashes, a drive prefix and the empty path. In
    // "xml/../../secret" the first step back only cancels "xml"; the second one leaves the folder.
    for (const char* bad : {"/etc/passwd", "../secret", "xml/../../secret", "a\\b", "C:/x", ""}) {
        log::Capture cap;
        EXPECT_FALSE(resources::loadText(bad).has_value()) << bad;
        EXPECT_TRUE(cap.contains("Resource path refused", LogLevel::Error)) << bad;
    }
    log::Capture cap;
    // A well-formed path without a file gives the same empty result as a refused one. Only the log
    // tells the two apart.
    EXPECT_FALSE(resources::loadText("xml/none").has_value());
    EXPECT_EQ(cap.count(LogLevel::Error), 0); // absent is not an error of the store
}

// A UTF-8 byte-order mark that an editor put at the start of a text resource is no content.
TEST_F(SceneFileTest, TextReadsDropAByteOrderMarkAtTheStart) {
    testsupport::TempDir dir;
    testsupport::AssetRoot root(dir.path());
    // Kept as a string of its own: in a literal, hexadecimal digits that directly follow \xBF
    // would be read as part of the escape.
    const std::string bom = "\xEF\xBB\xBF";
    // Pairs of file content and expected text. One complete mark at the very start is dropped; a
    // second one, one further on, or just its first two bytes stay in the text.
    const std::pair<std::string, std::string> cases[] = {{bom + "true", "true"},
                                                         {bom, ""},
                                                         {"a" + bom, "a" + bom},
                                                         {bom + bom + "x", bom + "x"},
                                                         {"\xEF\xBB", "\xEF\xBB"}};
    for (const auto& [text, read] : cases) {
        // The same file is overwritten for each case, so the test also needs loadText to see the
        // new content at once.
        dir.write("screenshot.txt", text);
        // Compares an optional with a string, and an empty optional equals no string. The file
        // that holds only the mark must therefore read as present but empty.
        EXPECT_EQ(resources::loadText("screenshot"), read) << text;
    }
    // JSON does not allow the mark in front of a document, so scenes and templates must have it
    // removed before they are parsed.
    dir.write("scenes/Marked.json", bom + R"({"version":1,"objects":[{"name":"M"}]})");
    dir.write("templates/marked.json", bom + R"({"version":1,"object":{"name":"T"}})");
    log::Capture cap;
    EXPECT_TRUE(Engine::instance().loadSceneNow("Marked"));
    EXPECT_NE(Engine::instance().loadTemplate("templates/marked"), nullptr);
    EXPECT_EQ(cap.count(LogLevel::Error), 0);
}

// None of these paths contains a parent step, so their spelling gives nothing away. What decides
// is where the path ends up once links are followed, for the file itself and for a folder on the
// way.
TEST_F(SceneFileTest, SymlinkOutOfTheAssetsFolderIsRefused) {
    // Two separate folders: one becomes the asset root, the other stands for the disk outside it.
    testsupport::TempDir outside, dir;
    outside.write("secret.txt", "x");
    outside.write("sub/secret.txt", "x");
    dir.write("texts/kept.txt", "y");
    namespace fs = std::filesystem;
    fs::create_symlink(outside.path() / "secret.txt", dir.path() / "leak.txt");
    fs::create_symlink(outside.path() / "sub", dir.path() / "out"); // a folder leading out
    fs::create_symlink(dir.path() / "texts", dir.path() / "alias"); // one staying inside
    testsupport::AssetRoot root(dir.path());
    const struct {
        const char* path;
        bool read;
    } cases[] = {{"leak", false}, {"out/secret", false}, {"alias/kept", true}, {"texts/kept", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log::Capture cap;
        EXPECT_EQ(resources::loadText(c.path).has_value(), c.read);
        // The refusal line is expected exactly when nothing is read, so a link that stays inside
        // the folder must load without that line.
        EXPECT_EQ(cap.contains("leaves the assets folder", LogLevel::Error), !c.read);
    }
}

} // namespace
