#include "scenes/ParentalGate.h"

#include "data/Localization.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "scenes/SceneButtons.h"
#include "ui/MButton.h"

#include <algorithm>
#include <cmath>

using eng::engine;

void ParentalGate::reflect(eng::Reflector& r) {
    r.ref("question", question, "TextMesh");
    r.ref("title", title, "TextMesh");
    r.field("keyTile", keyTile);
    r.ref("okBtn", okBtn, "MButton");
    r.ref("closeBtn", closeBtn, "MButton");
    r.field("dim", dim);
    r.field("keyStep", keyStep);
    r.field("keyOrigin", keyOrigin);
    r.field("keysPerRow", keysPerRow);
    r.field("steps", steps);
    r.field("minFactor", minFactor);
    r.field("maxFactor", maxFactor);
    r.field("cooldown", cooldown);
    r.field("stepTile", stepTile);
    r.field("stepDone", stepDone);
    r.field("stepOrigin", stepOrigin);
    r.field("stepGap", stepGap);
    r.field("waitBar", waitBar);
    r.field("waitFill", waitFill);
    r.field("portraitPanel", portrait.panel);
    r.field("portraitKeyStep", portrait.keyStep);
    r.field("portraitKeyOrigin", portrait.keyOrigin);
    r.field("portraitKeysPerRow", portrait.keysPerRow);
    r.field("portraitKeyScale", portrait.keyScale);
    r.field("portraitTitleAt", portrait.titleAt);
    r.field("portraitQuestionAt", portrait.questionAt);
    r.field("portraitStepOrigin", portrait.stepOrigin);
    r.field("portraitWaitAt", portrait.waitAt);
    r.field("portraitOkAt", portrait.okAt);
    r.field("portraitCloseAt", portrait.closeAt);
}

namespace {
eng::Vec2 localXY(const eng::Component* c) {
    return c ? c->transform().localPosition().xy() : eng::Vec2{};
}
eng::Vec2 localXY(const eng::GameObject* o) {
    return o ? o->transform().localPosition().xy() : eng::Vec2{};
}
void place(eng::GameObject* o, eng::Vec2 at) {
    if (o) o->transform().setLocalPosition({at.x, at.y, o->transform().localPosition().z});
}
void place(eng::Component* c, eng::Vec2 at) {
    if (c) place(&c->gameObject(), at);
}
} // namespace

// Asks the overlay registry instead of keeping a pointer of its own, so no pointer has to be
// cleared when a gate is destroyed.
ParentalGate* ParentalGate::current() {
    eng::Overlay* o = eng::Overlay::topOf(kOverlayKind);
    return o ? o->gameObject().getComponent<ParentalGate>() : nullptr;
}

// Returns null when an overlay of this kind may not open or the template is unusable; the callback
// is then dropped without being called.
ParentalGate* ParentalGate::open(std::function<void()> onPassed) {
    if (!eng::Overlay::mayOpen(kOverlayKind)) return nullptr;
    eng::GameObject* tpl = engine().loadTemplate(kTemplate);
    if (!tpl) {
        eng::log::error(std::string("Parental gate: template ") + kTemplate + " not found");
        return nullptr;
    }
    eng::GameObject* o = engine().instantiate(*tpl);
    auto* gate = o ? o->getComponent<ParentalGate>() : nullptr;
    if (!gate) {
        eng::log::error(std::string("Parental gate: ") + kTemplate + " has no ParentalGate");
        // An instance without the controller could not be closed by anyone, so it goes at once.
        if (o) engine().destroy(*o);
        return nullptr;
    }
    o->setName("ParentalGate");
    // Stored only after instantiation, so Awake must not count on the callback being there.
    gate->onPassed_ = std::move(onPassed);
    return gate;
}

void ParentalGate::Awake() {
    overlay_ = &eng::Overlay::on(gameObject(), kOverlayKind, kOverlayRank);
    overlay_->cover = gameObject().getComponent<eng::BoxCollider2D>();
    overlay_->onFit = [this](const eng::Rect& v) { fitToView(v); };
    if (steps < 1 || steps > kMaxSteps) {
        eng::log::error("Parental gate: steps " + std::to_string(steps) + " out of 1 to " +
                        std::to_string(kMaxSteps) + ", using " +
                        std::to_string(std::clamp(steps, 1, kMaxSteps)));
        steps = std::clamp(steps, 1, kMaxSteps);
    }
    // Factors of one digit, the smaller first: otherwise the question is always the same one.
    if (minFactor < 1 || maxFactor > 9 || minFactor > maxFactor) {
        eng::log::error("Parental gate: factors " + std::to_string(minFactor) + " to " +
                        std::to_string(maxFactor) + " are not a range within 1 to 9, using " +
                        std::to_string(kDefaultMinFactor) + " to " + std::to_string(kDefaultMaxFactor));
        minFactor = kDefaultMinFactor;
        maxFactor = kDefaultMaxFactor;
    }
    if (!(cooldown >= kMinCooldown) || cooldown > kMaxCooldown) {
        const float use =
            std::isfinite(cooldown) ? std::clamp(cooldown, kMinCooldown, kMaxCooldown) : kDefaultCooldown;
        eng::log::error("Parental gate: cool-down " + std::to_string(cooldown) + " s out of " +
                        std::to_string(kMinCooldown) + " to " + std::to_string(kMaxCooldown) + " s, using " +
                        std::to_string(use));
        cooldown = use;
    }
    // The template's own places are the landscape layout.
    if (auto* r = gameObject().getComponent<eng::SpriteRenderer>()) landscape_.panel = r->sprite();
    landscape_.keyStep = keyStep;
    landscape_.keyOrigin = keyOrigin;
    landscape_.keysPerRow = keysPerRow;
    if (keyTile) landscape_.keyScale = keyTile->transform().localScale().x;
    landscape_.titleAt = localXY(title);
    landscape_.questionAt = localXY(question);
    landscape_.stepOrigin = stepOrigin;
    landscape_.waitAt = localXY(waitBar);
    landscape_.okAt = localXY(okBtn);
    landscape_.closeAt = localXY(closeBtn);
    if (!portrait.panel) portrait = landscape_; // a template without a portrait layout keeps its one
    buildKeys();
    buildMarks();
    restart();
    if (carriedCool_ > 0) { // the cool-down of the last gate, closed before it ended
        coolLeft_ = std::min(carriedCool_, cooldown);
        carriedCool_ = 0;
        showQuestion();
        showControls();
    }
    overlay_->refit(true);
    scenes::wireButton(okBtn, "okBtn", [this] { submit(); });
    scenes::wireButton(closeBtn, "closeBtn", [this] { close(); });
}

void ParentalGate::Start() {
    if (title) title->text = data::Localization::getText("parents");
}

// keys_ takes only keys with an MButton, in pad order. apply() places them by their index there,
// so the order of this loop is the order on the screen.
void ParentalGate::buildKeys() {
    if (!keyTile) {
        eng::log::error("Parental gate: no keyTile");
        return;
    }
    // Keys 1 to 9, then 0, as on a phone's pad.
    for (int k = 0; k < 10; ++k) {
        // k = 0 gives 1, k = 8 gives 9 and k = 9 wraps to 0.
        const int digit = (k + 1) % 10;
        eng::GameObject* key = engine().instantiate(*keyTile, &transform());
        if (!key) continue;
        key->setName("Key" + std::to_string(digit));
        if (auto* text = key->getComponentInChildren<eng::TextMesh>(true)) text->text = std::to_string(digit);
        auto* button = key->getComponent<MButton>();
        scenes::wireButton(button, key->name(), [this, digit] { type(digit); });
        if (button) keys_.push_back(button);
        key->setActive(true);
    }
}

void ParentalGate::buildMarks() {
    if (!stepTile) return; // the marks only show progress
    // showQuestion() swaps the marks' sprites, so the tile's own picture is kept for steps still
    // to do.
    if (auto* r = stepTile->getComponent<eng::SpriteRenderer>()) stepOpen_ = r->sprite();
    for (int i = 0; i < steps; ++i) {
        eng::GameObject* mark = engine().instantiate(*stepTile, &transform());
        if (!mark) continue;
        mark->setName("StepMark" + std::to_string(i + 1));
        mark->setActive(true);
        marks_.push_back(mark);
    }
}

// Both counters are reset before the question is drawn, because the drawing reads them for the
// marks and the fade.
void ParentalGate::restart() {
    step_ = 0;
    coolLeft_ = 0;
    newQuestion();
}

void ParentalGate::newQuestion() {
    // 3 to 9 each: the product needs the times table, which a young child does not know yet.
    a = eng::random::range(minFactor, maxFactor + 1);
    b = eng::random::range(minFactor, maxFactor + 1);
    typed.clear();
    showQuestion();
}

// Ends in showControls(), so callers need not refresh the buttons themselves. With nothing typed
// the line reads like "7 × 8 = ?", and after a 5 like "7 × 8 = 5".
void ParentalGate::showQuestion() {
    if (question) {
        question->text =
            std::to_string(a) + " \u00D7 " + std::to_string(b) + " = " + (typed.empty() ? "?" : typed);
        // During the cool-down the wrong answer stays in view, faded.
        question->materialColor.a = coolingDown() ? 0.45f : 1.f;
    }
    for (size_t i = 0; i < marks_.size(); ++i)
        if (auto* r = marks_[i]->getComponent<eng::SpriteRenderer>())
            r->setSprite(static_cast<int>(i) < step_ && stepDone ? stepDone : stepOpen_);
    showControls();
}

namespace {
void setUsable(MButton* button, bool on) {
    if (!button) return;
    button->setEnable(on);
    if (auto* text = button->gameObject().getComponentInChildren<eng::TextMesh>(true))
        text->materialColor.a = on ? 1.f : 0.5f;
}
} // namespace

// The conditions mirror the guards in type() and submit(); change them together. The close button
// is locked during the cool-down too, but the back key still leaves.
void ParentalGate::showControls() {
    const bool live = !done_ && !coolingDown();
    for (MButton* key : keys_)
        setUsable(key, live && typed.size() < kMaxDigits);
    setUsable(okBtn, live && !typed.empty());
    setUsable(closeBtn, live);
    if (waitBar) waitBar->setActive(coolingDown());
    // The fill shrinks as time runs out: 1.5 s left of 3 s gives a width of 0.5. A cool-down of
    // zero is skipped, as it would divide by zero.
    if (waitFill && cooldown > 0) {
        const eng::Vec3 s = waitFill->transform().localScale();
        waitFill->transform().setLocalScale({std::clamp(coolLeft_ / cooldown, 0.f, 1.f), s.y, s.z});
    }
}

void ParentalGate::apply(const Layout& l) {
    if (auto* r = gameObject().getComponent<eng::SpriteRenderer>(); r && l.panel) r->setSprite(l.panel);
    // Keys 1 to 9, then 0, row by row as on a phone's pad; a short last row is centred.
    const int perRow = std::max(1, l.keysPerRow), count = static_cast<int>(keys_.size());
    for (int k = 0; k < count; ++k) {
        const int row = k / perRow, col = k % perRow;
        // With 10 keys, 3 to a row, the last row holds min(3, 10 - 9) = 1 key, which moves right
        // by (3 - 1) / 2 = 1 step and lands under the middle column.
        const int inRow = std::min(perRow, count - row * perRow);
        const float x =
            l.keyOrigin.x + l.keyStep * (static_cast<float>(col) + static_cast<float>(perRow - inRow) / 2);
        MButton* key = keys_[static_cast<size_t>(k)];
        place(key, {x, l.keyOrigin.y - l.keyStep * static_cast<float>(row)});
        key->transform().setLocalScale({l.keyScale, l.keyScale, 1});
        key->baseScale = {l.keyScale, l.keyScale}; // the rest size the press returns to
        key->fitCollider();
    }
    // Centres the marks on stepOrigin: three steps sit at -1, 0 and 1 gaps from it, two at -0.5
    // and 0.5.
    for (size_t i = 0; i < marks_.size(); ++i)
        place(marks_[i],
              {l.stepOrigin.x + stepGap * (static_cast<float>(i) - static_cast<float>(steps - 1) / 2),
               l.stepOrigin.y});
    place(title, l.titleAt);
    place(question, l.questionAt);
    place(waitBar, l.waitAt);
    place(okBtn, l.okAt);
    place(closeBtn, l.closeAt);
}

// The panel keeps to the middle of the camera's view, in the layout for its shape, and is sized
// with the view's shorter side (a reference view is 7.2 units across it: scale 1), so its keys
// take the same share of the screen at every shape and zoom; it shrinks further where it would
// not fit. The dimmer covers the whole view (the overlay sizes the collider to take every touch).
// Redone whenever the view moves, zooms or changes shape while the gate is up.
void ParentalGate::fitToView(const eng::Rect& v) {
    const float h = v.height, w = v.width;
    const bool tall = h > w;
    // The layout is applied only on the first fit and when the shape flips; a square view counts
    // as landscape. It must precede the scaling below, which measures the panel picture just set.
    if (!laidOut_ || tall != portraitShown_) {
        apply(tall ? portrait : landscape_);
        portraitShown_ = tall;
        laidOut_ = true;
    }
    transform().setPosition({v.x + w / 2, v.y + h / 2, transform().position().z});
    float s = std::min(w, h) / kReferenceSide;
    if (auto* r = gameObject().getComponent<eng::SpriteRenderer>(); r && r->sprite().sprite) {
        const eng::Vec2 size = r->sprite().sprite->worldSize(); // at the panel's own scale
        // A panel 10 units wide in a view 7.2 wide gets at most 0.94 * 7.2 / 10, about 0.68,
        // instead of 1.
        if (size.x > 0 && size.y > 0) s = std::min({s, 0.94f * w / size.x, 0.9f * h / size.y});
    }
    transform().setLocalScale({s, s, 1});
    if (dim) {
        // The dimmer is a child: undo the panel's scale so that it still covers the view.
        const float cover = std::max(w, h) * 1.2f / s;
        // Times the panel's s this is 1.2 times the view's longer side, on both axes, so it serves
        // either orientation.
        dim->transform().setLocalScale({cover, cover, 1});
        dim->transform().setLocalPosition({0, 0, 0});
    }
}

void ParentalGate::Update() {
    if (done_) return;
    // The back key always leaves: a way out that passes nothing.
    if (engine().input().backKeyDown()) {
        close();
        return;
    }
    if (coolingDown()) {
        // Unscaled time, so the wait also runs out while the game is paused with time scale 0.
        coolLeft_ -= engine().unscaledDeltaTime();
        if (coolingDown())
            showControls();
        else
            restart();
    }
}

void ParentalGate::type(int digit) {
    if (done_ || coolingDown() || digit < 0 || digit > 9 || typed.size() >= kMaxDigits) return;
    typed += static_cast<char>('0' + digit);
    showQuestion();
}

void ParentalGate::submit() {
    if (done_ || coolingDown() || typed.empty()) return;
    if (typed != std::to_string(answer())) {
        coolLeft_ = cooldown;
        showQuestion();
        return;
    }
    if (++step_ < steps) {
        newQuestion();
        return;
    }
    std::function<void()> passed = std::move(onPassed_);
    close();
    if (passed) passed();
}

void ParentalGate::close() {
    if (done_) return;
    done_ = true;
    carriedCool_ = std::max(coolLeft_, 0.f);
    onPassed_ = nullptr;
    engine().destroy(gameObject());
}
