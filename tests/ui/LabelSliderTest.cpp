/*
 * Checks text labels and a slider against the components they control. Labels pass their
 * properties on to a TextMesh, and one kind also translates its key and moves to the ui layer when
 * it starts. The slider shows its value by cutting the fill picture to a width in texture pixels
 * and by moving a knob. Values arrive either by setValue(), which is silent, or by a drag through
 * the driver, which calls onUpdate. Both routes need the width of the uncut fill, which is taken
 * once at initialisation.
 */
#include "UiFixture.h"
#include "platform/scene/Physics.h"
#include "ui/LabelUpUi.h"
#include "ui/MLabel.h"
#include "ui/MSlider.h"

#include <algorithm>

namespace {

class LabelTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        start();
    }
    // The text is in place before the label component is added and before a frame runs, as it
    // would be for a label laid out in a scene.
    template <class T> T* label(const std::string& text) {
        eng::GameObject* o = driver->engine().createObject("Title");
        o->addComponent<eng::TextMesh>()->text = text;
        return o->addComponent<T>();
    }
};

TEST_F(LabelTest, PropertiesAreTheTextMeshs) {
    auto* l = label<MLabel>("Hello");
    EXPECT_EQ(l->text(), "Hello");
    l->setText("Bye");
    l->setTextSize(0.8f);
    l->setTextColor({1, 0, 0, 1});
    eng::TextMesh* mesh = l->gameObject().getComponent<eng::TextMesh>();
    EXPECT_EQ(mesh->text, "Bye");
    EXPECT_FLOAT_EQ(mesh->characterSize, 0.8f);
    EXPECT_EQ(mesh->color, (eng::Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(l->textSize(), 0.8f);
    EXPECT_EQ(l->textColor(), (eng::Color{1, 0, 0, 1}));
}

TEST_F(LabelTest, UpUiLabelMovesToUiAndLocalisesItsKey) {
    // The first row names the columns, and use("en") selects the EN one, so title becomes Doctor.
    // A key with no row is shown as it is, which replaces the editor's text too.
    data::Localization::setDictionary(data::Table{{"KEY", "RU", "EN"}, {"title", "Заголовок", "Doctor"}});
    data::Localization::use("en");
    struct Case {
        std::string key, editorText, shown;
    } cases[] = {{"", "Level 3", "Level 3"}, {"title", "x", "Doctor"}, {"no_such_key", "x", "no_such_key"}};
    for (const Case& c : cases) {
        auto* l = label<LabelUpUi>(c.editorText);
        l->VocabuloryTextKey = c.key;
        l->order = 7;
        l->aligment = MUIComponent::TOP_LEFT; // left to the scene's layout pass
        l->transform().setPosition({0.25f, 0.5f, 0});
        driver->frames(1);
        eng::RenderComponent* r = l->renderer();
        EXPECT_EQ(l->text(), c.shown) << c.key;
        EXPECT_EQ(r->sortingLayerName(), "ui") << c.key;
        EXPECT_EQ(r->sortingOrder, 7) << c.key;
        // The label has an anchor, yet its start-up must leave it where it was; an alignment here
        // would have moved it to the top left corner.
        EXPECT_FLOAT_EQ(l->x(), 0.25f) << c.key;
        EXPECT_FLOAT_EQ(l->y(), 0.5f) << c.key;
        driver->engine().destroyImmediate(l->gameObject());
    }
}

class SliderTest : public UiFixture {
  protected:
    // A track at the world origin with a 300 x 40 pixel fill child and, optionally, a knob child.
    MSlider* slider(bool withKnob = true, float defaultValue = -1) {
        // The picture has to be written before it is loaded below. Its 300 x 40 size is the base
        // of the expected fill widths: at 100 pixels per unit the bar runs from -1.5 to 1.5.
        assets.write("img/ui/fill.svg",
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"40\">"
                     "<rect x=\"4\" y=\"6\" width=\"292\" height=\"30\" rx=\"15\" fill=\"#FF9F43\"/>"
                     "</svg>");
        auto* s = make<MSlider>("SoundSlider", 3.2f, 0.5f);
        s->gameObject().addComponent<eng::BoxCollider2D>();
        s->renderer()->setSortingLayerName("ui");
        // Start-up puts the fill one step above this, at order 6, so that the track cannot cover
        // it.
        s->renderer()->sortingOrder = 5;
        eng::GameObject* fillObj = driver->engine().createObject("Fill", &s->transform());
        s->fill = fillObj->addComponent<eng::SpriteRenderer>();
        s->fill->setSprite(eng::SpriteRef::load("img/ui/fill"));
        EXPECT_TRUE(s->fill->sprite()) << "fill picture";
        if (withKnob) {
            eng::GameObject* knob = driver->engine().createObject("Point", &s->transform());
            // An odd starting place, so the knob positions checked later can come only from the
            // slider.
            knob->transform().setLocalPosition({0.7f, 0.3f, 2});
            s->point = knob->addComponent<eng::SpriteRenderer>();
            s->point->setSprite(picture(0.4f, 0.4f));
        }
        s->DefaultValue = defaultValue;
        s->onUpdate = [this](MSlider&) { ++updates; };
        return s;
    }
    static float fillRectWidth(const MSlider& s) { return s.fill->sprite().sprite->rect().width; }
    int updates = 0;
};

// Counts the drag events the engine delivers to the slider's object.
class DragProbe : public eng::Component {
  public:
    int drags = 0;
    void OnMouseDrag() override { ++drags; }
};

TEST_F(SliderTest, WritingAValueCutsTheFillFromTheLeftEnd) {
    start();
    // The fill width is value * 300, but at least 1 pixel, so 0 gives 1 while value() still reads
    // 0. The knob is 0.4 units wide and stays inside the bar, so its centre travels from -1.3 to
    // 1.3: for 0.25 that is -1.3 + 0.25 * 2.6 = -0.65.
    struct Case {
        float value, rectWidth, knobX;
    } cases[] = {{0.5f, 150, 0}, {0, 1, -1.3f}, {1, 300, 1.3f}, {0.25f, 75, -0.65f}};
    for (bool withKnob : {true, false}) {
        MSlider* s = slider(withKnob);
        driver->frames(1);
        for (const Case& c : cases) {
            s->setValue(c.value);
            EXPECT_FLOAT_EQ(s->value(), c.value);
            EXPECT_FLOAT_EQ(fillRectWidth(*s), c.rectWidth) << c.value;
            EXPECT_FLOAT_EQ(s->fill->sprite().sprite->rect().height, 40) << c.value;
            const eng::Bounds b = s->fill->bounds();
            EXPECT_NEAR(b.min.x, -1.5f, 1e-4f) << c.value; // left edge stays on the bar's left end
            EXPECT_NEAR(b.max.x, -1.5f + c.rectWidth / 100, 1e-4f) << c.value;
            if (withKnob) {
                EXPECT_EQ(s->pointT, &s->point->transform());
                EXPECT_NEAR(s->pointT->localPosition().x, c.knobX, 1e-5f) << c.value;
                // The 40 pixel knob never reaches past the bar's ends, so two sliders look alike.
                const eng::Bounds k = s->point->bounds();
                EXPECT_GE(k.min.x, -1.5f - 1e-4f) << c.value;
                EXPECT_LE(k.max.x, 1.5f + 1e-4f) << c.value;
            }
        }
        EXPECT_EQ(updates, 0); // writes never report
        driver->engine().destroyImmediate(s->gameObject());
    }
}

TEST_F(SliderTest, InitialisationPutsTheFillOverTheTrackAndAppliesTheDefault) {
    start();
    struct Case {
        float defaultValue, rectWidth;
    } cases[] = {{-1, 300}, {0, 300}, {0.25f, 75}};
    for (const Case& c : cases) {
        MSlider* s = slider(true, c.defaultValue);
        // Kept from before start-up to show that a default of 0 or less leaves the very same
        // sprite object in place and does not cut a new one of equal size.
        const auto original = s->fill->sprite().sprite;
        driver->frames(2);
        EXPECT_TRUE(s->initialised());
        EXPECT_FLOAT_EQ(s->fillWidth, 300);
        EXPECT_FLOAT_EQ(s->fillHeight, 40);
        EXPECT_EQ(s->fill->sortingLayerName(), "ui");
        EXPECT_EQ(s->fill->sortingOrder, 6);
        EXPECT_FLOAT_EQ(fillRectWidth(*s), c.rectWidth) << c.defaultValue;
        if (c.defaultValue <= 0) {
            EXPECT_EQ(s->fill->sprite().sprite, original) << "the editor's full fill stays";
        }
        driver->engine().destroyImmediate(s->gameObject());
    }
}

TEST_F(SliderTest, AValueWrittenBeforeStartUpSticks) {
    start();
    MSlider* s = slider(true, 0.25f);
    // No frame has run yet, so setValue() has to initialise the slider itself to know the fill
    // width. Start-up comes later and must not put the default 0.25 over this value; 0.8 * 300
    // gives 240.
    s->setValue(0.8f); // as a scene does during its own start-up
    EXPECT_TRUE(s->initialised());
    driver->frames(2);
    EXPECT_FLOAT_EQ(s->value(), 0.8f);
    EXPECT_FLOAT_EQ(fillRectWidth(*s), 240);
}

TEST_F(SliderTest, DragSetsTheValueAndReportsEveryStep) {
    start(2560, 1440); // scale factor 2: 600 screen pixels are 300 texture pixels
    // Without a knob the bar's ends bound the finger; with the 40 pixel knob its centre follows
    // the finger between 20 pixels inside either end (-1.3 .. 1.3 units).
    struct Case {
        float dx, value, rectWidth;
    };
    // A drag of 150 pixels is 0.75 units at 200 pixels per unit. With the knob the value is its
    // place on the 2.6 unit travel, about 0.788; without it the whole 3 unit bar counts, (0.75 +
    // 1.5) / 3 = 0.75. Dragging far left stops at one pixel of fill, so the value is 1 / 300 and
    // not 0.
    const float t = (0.75f + 1.3f) / 2.6f;
    const Case bare[] = {
        {600, 1, 300}, {-2000, 1.f / 300, 1}, {150, 0.75f, 225}, {0, 0.5f, 150}, {10000, 1, 300}};
    const Case knobbed[] = {
        {600, 1, 300}, {-2000, 1.f / 300, 1}, {150, t, t * 300}, {0, 0.5f, 150}, {10000, 1, 300}};
    for (bool withKnob : {true, false}) {
        for (const Case& c : withKnob ? knobbed : bare) {
            MSlider* s = slider(withKnob);
            auto* probe = s->gameObject().addComponent<DragProbe>();
            driver->frames(1);
            updates = 0;
            const eng::Vec2 centre = driver->screenOf(s->gameObject());
            // Vertical movement plays no part.
            driver->drag(centre, centre + eng::Vec2{c.dx, 300}, 4);
            EXPECT_GT(probe->drags, 0);
            // The probe sits on the same object and gets the same drag events, so equal counts
            // mean one report per event, including those where the value is already at its limit.
            EXPECT_EQ(updates, probe->drags) << c.dx;
            EXPECT_NEAR(s->value(), c.value, 1e-6f) << c.dx;
            EXPECT_FLOAT_EQ(fillRectWidth(*s), c.rectWidth) << c.dx;
            if (withKnob) {
                EXPECT_NEAR(s->pointT->localPosition().x, std::clamp(c.dx / 200, -1.3f, 1.3f), 1e-4f) << c.dx;
            }
            driver->engine().destroyImmediate(s->gameObject());
        }
    }
}

// On a screen of another shape than the reference ones the knob still stays under the finger.
TEST_F(SliderTest, KnobFollowsTheFingerOnALongPhoneScreen) {
    start(2340, 1080); // 19.5:9: 150 screen pixels per world unit, scale factor 1.83
    MSlider* s = slider(true);
    driver->frames(1);
    const eng::Vec2 centre = driver->screenOf(s->gameObject());
    driver->drag(centre, centre + eng::Vec2{75, 0}, 3); // half a world unit to the right
    // 75 pixels at 150 per unit are 0.5 units. Converting with the scale factor instead would give
    // 75 / 183, about 0.41, and the knob would lag behind the finger.
    EXPECT_NEAR(s->pointT->localPosition().x, 0.5f, 1e-3f);
    EXPECT_NEAR(s->value(), (0.5f + 1.3f) / 2.6f, 1e-3f);
}

TEST_F(SliderTest, WithoutAFillNothingHappens) {
    start();
    auto* s = make<MSlider>("Empty", 3, 0.5f);
    // With a collider the drag does reach the slider, so it is the slider itself that has to
    // ignore it when there is no fill to cut.
    s->gameObject().addComponent<eng::BoxCollider2D>();
    s->onUpdate = [this](MSlider&) { ++updates; };
    driver->frames(1);
    driver->drag(driver->screenOf(s->gameObject()), {1200, 360}, 3);
    EXPECT_EQ(updates, 0);
    EXPECT_FLOAT_EQ(s->value(), 0);
}

} // namespace
