/*
 * Animates a character by laying timed faces and small periodic offsets over whatever pose its
 * parts were given. Start draws the first random times and gathers the moving objects into parts_,
 * the list Update works through. Answers such as a flinch or a cheer swap pictures at once and
 * store an end time, which Update compares with game time to put the old pictures back. Update
 * then rebuilds each part's pose from its base, so one frame's offset is not added to the next.
 */
#include "ui/MCharacter.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/scene/Motion.h"
#include "platform/scene/Renderers.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kBlinkSeconds = 0.12f;
constexpr float kFlinchSeconds = 0.3f;
constexpr float kReliefSeconds = 0.9f;
// Times both the happy face and the raised arms; the two hops fill only its first 0.8 s.
constexpr float kCheerSeconds = 1.6f;
constexpr float kHopSeconds = 0.4f; // one hop; a cheer hops twice
constexpr float kWaveSeconds = 1.6f;

eng::SpriteRenderer* rendererOf(eng::GameObject* o) {
    return o ? o->getComponent<eng::SpriteRenderer>() : nullptr;
}
} // namespace

void MCharacter::reflect(eng::Reflector& r) {
    r.field("eyes", eyes);
    r.field("lids", lids);
    r.field("mouth", mouth);
    r.field("body", body);
    r.field("arm", arm);
    r.field("pictures", pictures);
    r.field("breathing", breathing);
    r.field("blinkLids", blinkLids);
    r.field("squeezeLids", squeezeLids);
    r.field("happyLids", happyLids);
    r.field("ohMouth", ohMouth);
    r.field("smileMouth", smileMouth);
    r.field("armsUpBody", armsUpBody);
    r.field("blinks", blinks);
    r.field("breathDepth", breathDepth);
    r.field("breathWidth", breathWidth);
    r.field("breathLift", breathLift);
    r.field("breathPeriod", breathPeriod);
    r.field("breathPivot", breathPivot);
    r.field("lookReach", lookReach);
    r.field("waveEvery", waveEvery);
    r.field("waveAngle", waveAngle);
    r.field("hopHeight", hopHeight);
}

float MCharacter::now() const {
    return eng::Engine::instance().time();
}

void MCharacter::Start() {
    const float t = now();
    nextBlink_ = t + eng::random::effectRangeF(2.f, 6.f);
    // A random start within the breath keeps several characters from breathing in step.
    phase_ = eng::random::effectRangeF(0.f, std::max(0.1f, breathPeriod));
    nextWave_ = t + eng::random::effectRangeF(1.f, 2.5f);
    if (auto* r = rendererOf(lids)) r->setEnabled(false);
    // Without pictures the object itself hops, and it breathes only if no breathing list names
    // others.
    if (pictures.empty()) addPart(&gameObject(), true, breathing.empty(), false);
    for (eng::GameObject* o : pictures)
        addPart(o, true, breathing.empty(), false);
    for (eng::GameObject* o : breathing)
        addPart(o, false, true, false);
    addPart(eyes, false, false, true);
    addPart(lids, false, false, true);
}

// An object named in several lists gets one entry with its flags merged. With two entries, each
// would take the other's write for a new base and the part would drift.
void MCharacter::addPart(eng::GameObject* o, bool moves, bool breathes, bool looks) {
    if (!o) return;
    for (Part& p : parts_)
        if (p.object == o) {
            p.moves = p.moves || moves;
            p.breathes = p.breathes || breathes;
            p.looks = p.looks || looks;
            return;
        }
    const eng::Transform& t = o->transform();
    // Base and last-written values start equal, so the first Update sees no outside change. The
    // entry holds a plain pointer: the object must live as long as this component updates.
    parts_.push_back(
        {o, moves, breathes, looks, t.localPosition(), t.localPosition(), t.localScale(), t.localScale()});
}

// A null or empty picture hides the lids; applyMouth instead leaves the mouth as it is.
void MCharacter::applyLids(const eng::SpriteRef* s) {
    auto* r = rendererOf(lids);
    if (!r) return;
    if (s && *s) r->setSprite(*s);
    r->setEnabled(s && *s);
}

void MCharacter::applyMouth(const eng::SpriteRef* s) {
    auto* r = rendererOf(mouth);
    if (!r || !s || !*s) return;
    r->setSprite(*s);
}

void MCharacter::setFace(Face f, float seconds) {
    // The pictures to go back to are those of before the first answer, not another answer's.
    if (face_ == Face::Rest || face_ == Face::Blink)
        if (auto* m = rendererOf(mouth)) restMouth_ = m->sprite();
    face_ = f;
    // A new face replaces the current one with its own end time; nothing is queued.
    faceUntil_ = now() + seconds;
    switch (f) {
    case Face::Blink:
        applyLids(&blinkLids);
        break;
    case Face::Flinch:
        applyLids(&squeezeLids);
        applyMouth(&ohMouth);
        break;
    case Face::Relief:
    case Face::Cheer:
        applyLids(&happyLids);
        applyMouth(&smileMouth);
        break;
    case Face::Rest:
        break;
    }
}

void MCharacter::endFace() {
    applyLids(nullptr);
    // Put the mouth back unless someone else changed it meanwhile (the level's happy face).
    if (auto* m = rendererOf(mouth);
        m && restMouth_ && (m->sprite().path == ohMouth.path || m->sprite().path == smileMouth.path))
        m->setSprite(restMouth_);
    face_ = Face::Rest;
}

void MCharacter::flinch() {
    reliefAt_ = -1;
    setFace(Face::Flinch, kFlinchSeconds);
}

// A delayed call only stores the due time, so the present face stays until Update calls back with
// 0, which clears the time. A second delayed call replaces the first, and a flinch or cheer
// cancels it.
void MCharacter::relief(float delay) {
    if (delay <= 0) {
        reliefAt_ = -1;
        setFace(Face::Relief, kReliefSeconds);
    } else {
        reliefAt_ = now() + delay;
    }
}

void MCharacter::cheer() {
    reliefAt_ = -1;
    setFace(Face::Cheer, kCheerSeconds);
    if (auto* b = rendererOf(body); b && armsUpBody) {
        // A second cheer with the arms still up must not save the arms-up picture as the one to
        // return to; it only extends the time.
        if (!bodyUp_) restBody_ = b->sprite();
        b->setSprite(armsUpBody);
        bodyUp_ = true;
        armsDownAt_ = now() + kCheerSeconds;
    }
    if (eng::motion::decorative()) hopStart_ = now();
}

void MCharacter::lookAt(eng::Vec3 world) {
    looking_ = true;
    lookTarget_ = world;
}

bool MCharacter::hopping() const {
    return now() - hopStart_ < 2 * kHopSeconds;
}

bool MCharacter::waving() const {
    return arm && now() - waveStart_ < kWaveSeconds;
}

void MCharacter::Update() {
    const float t = now();
    const bool lively = eng::motion::decorative();
    const float dt = eng::Engine::instance().deltaTime();

    // ---- faces ----
    if (reliefAt_ >= 0 && t >= reliefAt_) relief(0);
    if (face_ != Face::Rest && t >= faceUntil_) endFace();
    if (bodyUp_ && t >= armsDownAt_) {
        if (auto* b = rendererOf(body)) b->setSprite(restBody_);
        bodyUp_ = false;
    }
    if (t >= nextBlink_) {
        if (blinks && lively && face_ == Face::Rest) setFace(Face::Blink, kBlinkSeconds);
        // Drawn again even when no blink was shown, so a blink that falls during another face is
        // skipped, not postponed.
        nextBlink_ = t + eng::random::effectRangeF(2.f, 6.f);
    }

    // ---- breath, a hop, a shiver, the look ----
    eng::Vec3 offset{}, lift{};
    float breath = 1, widen = 1;
    if (lively) {
        // Runs smoothly from 0 to 1 and back in one period; a depth of 0.008 gives a height factor
        // of 1.008 at the top.
        const float u = 0.5f - 0.5f * std::cos(2 * eng::kPi * (t + phase_) / std::max(0.1f, breathPeriod));
        breath = 1 + breathDepth * u;
        widen = 1 + breathWidth * u;
        lift.y = breathLift * u;
        const float sinceHop = t - hopStart_;
        if (sinceHop >= 0 && sinceHop < 2 * kHopSeconds)
            offset.y += hopHeight * std::sin(eng::kPi * std::fmod(sinceHop, kHopSeconds) / kHopSeconds);
        if (face_ == Face::Flinch) offset.x += 0.012f * std::sin(t * 70.f);
    }
    eng::Vec2 want{};
    if (lively && looking_ && eyes) {
        const eng::Vec3 from = eyes->transform().position();
        const eng::Vec2 d{lookTarget_.x - from.x, lookTarget_.y - from.y};
        const float len = d.length();
        // The full reach from half a unit away; nearer, less, so the eyes do not cross.
        if (len > 1e-3f) want = d * (lookReach * std::min(1.f, len / 0.5f) / len);
    }
    // Covers a share of the remaining gap, about a sixth at 60 frames a second; the cap at 1 stops
    // a long frame from overshooting.
    look_ = lively ? look_ + (want - look_) * std::min(1.f, dt * 10.f) : eng::Vec2{};
    // A part of the object itself breathes about the pivot line of its own space; a child about
    // the pivot line of its parent's (this object's).
    const bool self = pictures.empty();
    for (Part& p : parts_) {
        eng::Transform& tr = p.object->transform();
        // A value other than the last one written came from elsewhere and becomes the base.
        // Outside code should therefore set a part's position outright: adding to the current one
        // would bake this frame's offset into the base.
        if (tr.localPosition() != p.wrotePos) p.basePos = tr.localPosition();
        if (tr.localScale() != p.wroteScale) p.baseScale = tr.localScale();
        eng::Vec3 pos = p.basePos, scale = p.baseScale;
        if (p.breathes) {
            scale.y *= breath;
            scale.x *= widen;
            if (!self) pos.x *= widen; // about the centre line
            const float pivot = self ? p.basePos.y + breathPivot * p.baseScale.y : breathPivot;
            // Scaling alone would move the pivot line, so the position makes up for it: a child at
            // y 0 with its pivot at 1 and breath 1.008 goes to -0.008.
            pos.y = pivot + breath * (p.basePos.y - pivot);
            pos = pos + lift;
        }
        // The object's own position is in its parent's space, so its hop is scaled to its size: at
        // scale 0.5, a hop of 0.18 rises 0.09.
        if (p.moves) pos = pos + (self ? offset * p.baseScale.y : offset);
        if (p.looks) pos = pos + eng::Vec3{look_.x, look_.y, 0};
        p.wrotePos = pos;
        p.wroteScale = scale;
        tr.setLocalPosition(pos);
        tr.setLocalScale(scale);
    }

    // ---- a wave ----
    if (arm) {
        float angle = 0;
        if (lively && t >= nextWave_) {
            waveStart_ = t;
            // Counted from the end of this wave, so two waves cannot overlap; the inner max keeps
            // a reversed range valid.
            nextWave_ =
                t + kWaveSeconds + eng::random::effectRangeF(waveEvery.x, std::max(waveEvery.x, waveEvery.y));
        }
        // The second sine fades the swing in and out, so the arm starts and ends at 0; halfway,
        // both sines are 1 and the angle is the full waveAngle.
        const float u = (t - waveStart_) / kWaveSeconds;
        if (lively && u >= 0 && u < 1)
            angle = waveAngle * std::sin(2 * eng::kPi * 2.5f * u) * std::sin(eng::kPi * u);
        // Written every frame, even between waves, so a rotation given to the arm elsewhere does
        // not last.
        arm->transform().setLocalRotation(angle);
    }
}
