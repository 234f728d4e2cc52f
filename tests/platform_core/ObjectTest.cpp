/*
 * These tests drive the engine's objects, components, lookups, timers and scene loads through the
 * single Engine instance, which the fixture resets before each test. Small probe components write
 * a line to a shared journal when a handler runs, and tests compare it with the exact expected
 * order. Time moves only through step; destruction can also be completed directly with
 * flushDestroyed, without running a frame.
 */
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneFile.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Records the handlers the engine calls, in order, into a shared journal.
std::vector<std::string> journal;

struct Probe : Component {
    const char* typeName() const override { return "Probe"; }
    // The copy test depends on these fields: the label and both references must reach the clone.
    // The type name given for "other" is the one SetUp registers.
    void reflect(Reflector& r) override {
        r.field("label", label);
        r.field("target", target);
        r.ref("other", other, "Probe");
    }
    void Awake() override { journal.push_back(label + ".Awake"); }
    void Start() override { journal.push_back(label + ".Start"); }
    void Update() override { journal.push_back(label + ".Update"); }
    void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
    std::string label = "p";
    GameObject* target = nullptr;
    Probe* other = nullptr;
};

struct Base : Component {
    void Update() override { journal.push_back("Base.Update"); }
};
// This Update does not call the base one, so a frame must add exactly one line to the journal.
struct Derived : Base {
    void Update() override { journal.push_back("Derived.Update"); }
};

// Invoke and CancelInvoke find the method by the string "Ring". Each call stores the game time at
// which it ran, not the time at which it was due.
struct Timed : Component {
    Timed() {
        registerMethod("Ring", [this] { rings.push_back(Engine::instance().time()); });
    }
    std::vector<float> rings;
};

class ObjectTest : public ::testing::Test {
  protected:
    // The journal is a global that outlives each test. It is cleared after the reset, so anything
    // written during the reset is dropped too.
    void SetUp() override {
        Engine::reset();
        journal.clear();
        ComponentRegistry::add<Probe>("Probe");
    }
    Engine& e() { return Engine::instance(); }
};

TEST_F(ObjectTest, WorldPositionRotationAndScaleFollowParents) {
    GameObject* parent = e().createObject("parent");
    GameObject* child = e().createObject("child", &parent->transform());
    parent->transform().setLocalPosition({2, 1, 0});
    parent->transform().setLocalRotation(90);
    parent->transform().setLocalScale({2, 2, 1});
    child->transform().setLocalPosition({1, 0, 0});

    Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.y, 3, 1e-5); // (1,0) scaled by 2, turned by 90 degrees, moved by (2,1)
    EXPECT_NEAR(child->transform().rotation(), 90, 1e-5);
    EXPECT_FLOAT_EQ(child->transform().lossyScale().x, 2);

    // setPosition takes world coordinates and must undo the parent's transform: (5,5) - (2,1) =
    // (3,4), turned back by 90 degrees is (4,-3), halved is a local (2,-1.5).
    child->transform().setPosition({5, 5, 0});
    EXPECT_NEAR(child->transform().position().x, 5, 1e-5);
    EXPECT_NEAR(child->transform().position().y, 5, 1e-5);
}

TEST_F(ObjectTest, ReparentingKeepsWorldPositionOnlyWhenAsked) {
    GameObject* a = e().createObject("a");
    GameObject* b = e().createObject("b");
    GameObject* c = e().createObject("c");
    a->transform().setLocalPosition({3, 0, 0});
    b->transform().setLocalScale({2, 2, 1});
    c->transform().setLocalPosition({1, 1, 0});
    // Keeping the world position rewrites the local one: 1 - 3 = -2. That local value is what the
    // next setParent carries over unchanged.
    c->transform().setParent(&a->transform(), true);
    EXPECT_NEAR(c->transform().position().x, 1, 1e-5);
    EXPECT_NEAR(c->transform().localPosition().x, -2, 1e-5);
    c->transform().setParent(&b->transform(), false);
    EXPECT_NEAR(c->transform().position().x, -4, 1e-5); // local (-2, 1) under a scale of 2
    EXPECT_EQ(b->transform().childCount(), 1);
    EXPECT_EQ(a->transform().childCount(), 0);
}

TEST_F(ObjectTest, ActiveInHierarchyAndWakingOnFirstActivation) {
    GameObject* parent = e().createObject("parent");
    parent->setActive(false);
    GameObject* child = e().createObject("child", &parent->transform());
    child->addComponent<Probe>()->label = "c";
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(journal.empty()); // an inactive branch does not wake
    // Awake runs inside setActive itself, before any frame. Start waits for the next step, where
    // it comes just before the first Update.
    parent->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake"}));
    e().step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.Start", "c.Update"}));
}

TEST_F(ObjectTest, SubclassHandlerReplacesTheBase) {
    e().createObject("o")->addComponent<Derived>();
    e().step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"Derived.Update"}));
}

TEST_F(ObjectTest, ComponentLookupsOnObjectDescendantsAndScene) {
    GameObject* root = e().createObject("root");
    GameObject* mid = e().createObject("mid", &root->transform());
    GameObject* leaf = e().createObject("leaf", &mid->transform());
    // The leaf gets its component first on purpose: the lookups below still expect p2 before p1,
    // so order follows the objects, not the time a component was added.
    Probe* p1 = leaf->addComponent<Probe>();
    Probe* p2 = mid->addComponent<Probe>();
    EXPECT_EQ(root->getComponent<Probe>(), nullptr);
    EXPECT_EQ(root->getComponentInChildren<Probe>(), p2); // depth first, parents first
    EXPECT_EQ(root->getComponentsInChildren<Probe>().size(), 2u);
    // Switching off the middle object hides the leaf below it as well, although the leaf's own
    // flag is still on.
    mid->setActive(false);
    EXPECT_EQ(root->getComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root->getComponentsInChildren<Probe>(true).size(), 2u);
    EXPECT_TRUE(e().findObjectsOfType<Probe>().empty());
    EXPECT_EQ(e().findObjectsOfType<Probe>(true), (std::vector<Probe*>{p2, p1}));
    EXPECT_EQ(e().find("leaf"), nullptr); // find sees active objects only
}

// The engine keeps lookups by type and the hierarchy's active flags as objects change: a stale
// list or flag shows here as the wrong camera or a component found while its branch is off.
TEST_F(ObjectTest, LookupsFollowActivationReparentingAndDestruction) {
    GameObject* first = e().createObject("first");
    Camera* c1 = first->addComponent<Camera>();
    ASSERT_EQ(Camera::main(), c1);
    GameObject* second = e().createObject("second");
    Camera* c2 = second->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), c1); // the first in creation order
    first->setActive(false);
    EXPECT_EQ(Camera::main(), c2);
    first->setActive(true);
    EXPECT_EQ(Camera::main(), c1);
    // destroy only flags the object; it is removed in flushDestroyed. Lookups must give the same
    // answer in both states.
    e().destroy(*first);
    EXPECT_EQ(Camera::main(), c2); // flagged objects are not found
    e().flushDestroyed();
    EXPECT_EQ(Camera::main(), c2);
    // Only the component is destroyed here, so its object lives on and can take a new camera
    // below.
    e().destroy(*c2);
    e().flushDestroyed();
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* c3 = second->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), c3);

    // A component added under an inactive parent, then the parent switched on and off, and the
    // branch moved under an inactive object and back.
    GameObject* parent = e().createObject("parent");
    GameObject* child = e().createObject("child", &parent->transform());
    GameObject* leaf = e().createObject("leaf", &child->transform());
    parent->setActive(false);
    // The leaf object is older than "early", so its component is listed first once inactive ones
    // are included.
    Probe* late = leaf->addComponent<Probe>();
    Probe* early = e().createObject("early")->addComponent<Probe>();
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_EQ(e().findObjectsOfType<Probe>(), (std::vector<Probe*>{early}));
    EXPECT_EQ(e().findObjectsOfType<Probe>(true), (std::vector<Probe*>{late, early})); // object order
    parent->setActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());
    EXPECT_EQ(e().findObjectsOfType<Probe>(), (std::vector<Probe*>{late, early}));
    GameObject* off = e().createObject("off");
    off->setActive(false);
    child->transform().setParent(&off->transform());
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_EQ(e().findObjectOfType<Probe>(), early);
    // A null parent makes the child a root again, out of reach of the inactive object, and its
    // branch becomes active without a setActive call.
    child->transform().setParent(nullptr);
    EXPECT_TRUE(leaf->activeInHierarchy());
    EXPECT_EQ(e().findObjectOfType<Probe>(), late);
    // A component added later to an older object takes its object's place.
    Probe* onOld = second->addComponent<Probe>();
    EXPECT_EQ(e().findObjectsOfType<Probe>(), (std::vector<Probe*>{onOld, late, early}));
    // A kept object's components come after the loaded scene's.
    e().dontDestroyOnLoad(*leaf); // its root since the move: "child"
    EXPECT_EQ(e().findObjectsOfType<Probe>(), (std::vector<Probe*>{onOld, early, late}));
}

TEST_F(ObjectTest, DestroyTakesEffectAtTheEndOfTheFrameWithChildren) {
    GameObject* a = e().createObject("a");
    a->addComponent<Probe>()->label = "a";
    GameObject* b = e().createObject("b", &a->transform());
    b->addComponent<Probe>()->label = "b";
    // The id is saved because the pointer b must not be used after the flush.
    ObjectId bid = b->id();
    e().step(0.1f);
    // Drops the Awake, Start and Update lines of the step, leaving only the destruction to
    // compare.
    journal.clear();
    e().destroy(*a);
    EXPECT_NE(e().findById(bid), nullptr);
    e().flushDestroyed();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnDestroy", "b.OnDestroy"}));
    EXPECT_EQ(e().findById(bid), nullptr);
}

TEST_F(ObjectTest, DelayedDestroyAndDelayedCallsRunInGameTime) {
    GameObject* o = e().createObject("o");
    auto* t = o->addComponent<Timed>();
    t->Invoke("Ring", 0.25f);
    t->Invoke("Ring", 1.0f);
    // Cancelling drops both pending calls, so only the one requested next may ring.
    t->CancelInvoke("Ring");
    t->Invoke("Ring", 0.25f);
    e().destroy(*o, 0.5f);
    // Taken while the object still exists, since o dangles once the delayed destroy has run.
    ObjectId id = o->id();
    for (int i = 0; i < 2; ++i)
        e().step(0.1f);
    e().setTimeScale(0); // a popup holds the game: nothing is due
    for (int i = 0; i < 10; ++i)
        e().step(0.1f);
    EXPECT_TRUE(t->rings.empty());
    EXPECT_NE(e().findById(id), nullptr);
    e().setTimeScale(1);
    // Game time stood at 0.2 through the pause. This step brings it to 0.3, the first frame past
    // 0.25, so the ring records 0.3.
    e().step(0.1f);
    ASSERT_EQ(t->rings.size(), 1u);
    EXPECT_NEAR(t->rings[0], 0.3f, 1e-5);
    // Three more steps reach 0.6, clearly past the 0.5 of the delayed destroy, so rounding in the
    // summed steps cannot matter.
    for (int i = 0; i < 3; ++i)
        e().step(0.1f);
    EXPECT_EQ(e().findById(id), nullptr);
}

TEST_F(ObjectTest, CopiesOfTemplatesRemapReferencesInsideTheCopy) {
    GameObject* tpl = e().createTemplate("Damage");
    GameObject* inner = e().createTemplate("inner", &tpl->transform());
    GameObject* outside = e().createObject("outside");
    auto* p = tpl->addComponent<Probe>();
    p->label = "t";
    p->target = inner;
    p->other = inner->addComponent<Probe>();
    // This reference leaves the template, so the clone must keep pointing at the same outside
    // object, while the two inner references must move to the clone's own child.
    inner->getComponent<Probe>()->target = outside;
    tpl->transform().setLocalPosition({1, 2, 0});
    EXPECT_TRUE(journal.empty()); // templates never wake

    GameObject* anchor = e().createObject("anchor");
    anchor->transform().setLocalPosition({10, 0, 0});
    // The clone keeps the template's local position under its new parent: 10 + 1 = 11.
    GameObject* copy = e().instantiate(*tpl, &anchor->transform());
    EXPECT_EQ(copy->name(), "Damage(Clone)");
    EXPECT_NEAR(copy->transform().position().x, 11, 1e-5); // template values relative to the anchor
    auto* cp = copy->getComponent<Probe>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->target, &copy->transform().child(0)->gameObject());
    EXPECT_EQ(cp->other, copy->transform().child(0)->gameObject().getComponent<Probe>());
    EXPECT_EQ(cp->other->target, outside);
    EXPECT_EQ(journal.size(), 2u); // both copies woke
}

TEST_F(ObjectTest, KeptObjectsSurviveSceneLoads) {
    e().registerSceneBuilder("A", [] { Engine::instance().createObject("inA"); });
    e().registerSceneBuilder("B", [] { Engine::instance().createObject("inB"); });
    // Loads at once, unlike loadScene, so "music" is created with scene A already in place.
    e().loadSceneNow("A");
    GameObject* music = e().createObject("music");
    e().dontDestroyOnLoad(*music);
    e().loadScene("B");
    EXPECT_EQ(e().sceneName(), "A"); // a request waits for the end of the frame
    // The requested load happens within this step: "inA" goes with its scene, while "music" must
    // be the very same object, not a rebuilt one.
    e().step(0.1f);
    EXPECT_EQ(e().sceneName(), "B");
    EXPECT_EQ(e().find("inA"), nullptr);
    EXPECT_NE(e().find("inB"), nullptr);
    EXPECT_EQ(e().find("music"), music);
}

} // namespace
