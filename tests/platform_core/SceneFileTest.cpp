#include "platform/core/SceneFile.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

enum class Align { Left, Right, None };

struct Widget : Component {
    const char* typeName() const override { return "Widget"; }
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
        r.enumeration("align", align, {{"LEFT", 0}, {"RIGHT", 1}, {"NONE", 2}});
        r.ref("peer", peer, "Widget");
        r.refs("peers", peers, "Widget");
    }
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string title;
    Vec2 margin;
    Color tint;
    GameObject* link = nullptr;
    std::vector<GameObject*> links;
    std::vector<int> numbers;
    Align align = Align::None;
    Widget* peer = nullptr;
    std::vector<Widget*> peers;
};

class SceneFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::reset();
        ComponentRegistry::add<Widget>("Widget");
        ComponentRegistry::add<Camera>("Camera");
        log::setEcho(false);
    }
    void TearDown() override { log::setEcho(true); }
    std::vector<GameObject*> load(const std::string& objects) {
        std::vector<GameObject*> created;
        scenefile::loadSceneText("{\"version\":1,\"objects\":[" + objects + "]}", "scenes/T.json", created);
        return created;
    }
};

TEST_F(SceneFileTest, ReadsEveryFieldKindAndResolvesReferences) {
    auto objs = load(R"(
      {"name":"A","tag":"Btn","position":[1,2,3],"rotation":45,"scale":[2,3],
       "components":[{"type":"Widget","count":3,"speed":1.5,"flag":true,"title":"hi","margin":[4,5],
                      "tint":"#FF000080","link":{"ref":"b"},"links":[{"ref":"b"},{"ref":"A"}],
                      "numbers":[1,2],"align":"RIGHT","peer":{"ref":"b"},"peers":[{"ref":"b"}]}],
       "children":[{"name":"B","id":"b","active":false,"components":[{"type":"Widget"}]}]})");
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
    EXPECT_NEAR(w->tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(w->link, objs[1]);
    EXPECT_EQ(w->links, (std::vector<GameObject*>{objs[1], objs[0]}));
    EXPECT_EQ(w->numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(w->align, Align::Right);
    EXPECT_EQ(w->peer, wb);
    EXPECT_EQ(w->peers, (std::vector<Widget*>{wb}));
    EXPECT_FALSE(objs[1]->activeSelf());
    EXPECT_EQ(&objs[1]->transform().parent()->gameObject(), objs[0]);
}

// Each fault is one error line naming file, object, component and field; loading goes on.
TEST_F(SceneFileTest, EachKindOfFaultIsOneErrorLineNamingItsPlace) {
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
    };
    for (const Case& c : cases) {
        Engine::reset();
        log::Capture cap;
        auto objs = load(c.object);
        EXPECT_EQ(cap.count(LogLevel::Error), 1) << c.object;
        EXPECT_TRUE(cap.contains(c.expected, LogLevel::Error))
            << c.object << "\n got: " << (cap.lines().empty() ? "" : cap.lines().back().text);
        EXPECT_FALSE(objs.empty()) << "the object itself still loads: " << c.object;
    }
}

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
    dir.write("scenes/Huge.json", "{\"version\":1,\"objects\":[{\"name\":\"A\",\"position\":[1e400,0]}]}");
    EXPECT_FALSE(Engine::instance().loadSceneNow("Huge")); // a number out of range is no crash
    EXPECT_TRUE(cap.contains("scenes/Huge.json: not valid JSON", LogLevel::Error));
    EXPECT_FALSE(Engine::instance().loadSceneNow("Missing"));
    EXPECT_TRUE(cap.contains("Scene \"Missing\" not found", LogLevel::Error));
}

TEST_F(SceneFileTest, TemplateFilesAreCopiedIntoScenes) {
    testsupport::TempDir dir;
    testsupport::AssetRoot root(dir.path());
    dir.write("templates/snd.json",
              R"({"version":1,"object":{"name":"Sounds","components":[{"type":"Widget","count":7}],
        "children":[{"name":"UpSnd"}]}})");
    dir.write("scenes/S.json", R"({"version":1,"objects":[{"template":"templates/snd","position":[1,0]},
        {"name":"User","components":[{"type":"Widget","link":{"template":"templates/snd"}}]}]})");
    ASSERT_TRUE(Engine::instance().loadSceneNow("S"));
    GameObject* copy = Engine::instance().find("Sounds");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<Widget>()->count, 7);
    EXPECT_NE(Engine::instance().find("UpSnd"), nullptr);
    GameObject* tpl = Engine::instance().find("User")->getComponent<Widget>()->link;
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->scene(), nullptr); // a template is no scene object
    EXPECT_EQ(Engine::instance().findObjectsOfType<Widget>().size(), 2u);
}

TEST_F(SceneFileTest, ResourcePathsThatLeaveTheAssetsFolderAreRefused) {
    testsupport::TempDir dir;
    testsupport::AssetRoot root(dir.path());
    dir.write("xml/levels.xml", "<levels/>");
    EXPECT_TRUE(resources::loadText("xml/levels").has_value());
    for (const char* bad : {"/etc/passwd", "../secret", "xml/../../secret", "a\\b", "C:/x", ""}) {
        log::Capture cap;
        EXPECT_FALSE(resources::loadText(bad).has_value()) << bad;
        EXPECT_TRUE(cap.contains("Resource path refused", LogLevel::Error)) << bad;
    }
    log::Capture cap;
    EXPECT_FALSE(resources::loadText("xml/none").has_value());
    EXPECT_EQ(cap.count(LogLevel::Error), 0); // absent is not an error of the store
}

TEST_F(SceneFileTest, SymlinkOutOfTheAssetsFolderIsRefused) {
    testsupport::TempDir outside, dir;
    outside.write("secret.txt", "x");
    std::filesystem::create_symlink(outside.path() / "secret.txt", dir.path() / "leak.txt");
    testsupport::AssetRoot root(dir.path());
    log::Capture cap;
    EXPECT_FALSE(resources::loadText("leak").has_value());
    EXPECT_TRUE(cap.contains("leaves the assets folder", LogLevel::Error));
}

} // namespace
