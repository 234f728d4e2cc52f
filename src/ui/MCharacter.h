#pragma once
// A character that lives: it blinks now and then, breathes, looks at a point it is shown, and
// answers with its face and body (a flinch, relief, a happy hop with arms up); a teddy may wave
// an arm now and then. The parts are the character's own layer objects (eyes, lids, mouth,
// body, arm), swapped between pictures of the art kit or moved by small offsets.
//
// Everything runs on game time, so a paused game holds it, and the idle part (blink, breath,
// look, wave, the hop's jump) only while eng::motion::decorative() is on; the faces are answers
// to the child's action and show with less motion too. Blink intervals come from the effects'
// stream, so a seeded run is the same every time.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <vector>

class MCharacter : public eng::Component {
  public:
    const char* typeName() const override { return "MCharacter"; }
    void reflect(eng::Reflector& r) override;
    void Start() override;
    void Update() override;

    // ---- Parts (any may be missing) ----
    eng::GameObject* eyes = nullptr;
    /// Drawn over the eyes for a blink and the faces; its renderer is off otherwise.
    eng::GameObject* lids = nullptr;
    eng::GameObject* mouth = nullptr;
    eng::GameObject* body = nullptr;
    /// Turned about its pivot for a wave.
    eng::GameObject* arm = nullptr;
    /// The pictures that hop and shiver (children of this object); none: this object itself.
    /// The children holding other things (the injuries' anchors) are left out, so that what
    /// lies on the character stays where the rules put it.
    std::vector<eng::GameObject*> pictures;
    /// Those of them that breathe; none: all of them.
    std::vector<eng::GameObject*> breathing;

    // ---- Pictures ----
    eng::SpriteRef blinkLids, squeezeLids, happyLids;
    eng::SpriteRef ohMouth, smileMouth;
    eng::SpriteRef armsUpBody;

    // ---- Motion ----
    bool blinks = true;
    /// Breathing: the share of height gained at the top of a breath, a breath's seconds, and the
    /// height (units, in this object's space) of the line that stays put (the top of the head,
    /// the bed).
    float breathDepth = 0.008f;
    /// The share of width gained at the top of a breath (about the object's centre line).
    float breathWidth = 0.f;
    /// How far (units) the breathing pictures rise at the top of a breath. A lift, unlike a
    /// scale, keeps a picture drawn at its own size: the software renderer copies it unscaled.
    float breathLift = 0.f;
    float breathPeriod = 3.4f;
    float breathPivot = 0.f;
    /// How far (units) the eyes move toward what they look at.
    float lookReach = 0.03f;
    /// Seconds between waves (drawn from this range; none when the arm is missing) and the
    /// largest angle of the arm.
    eng::Vec2 waveEvery{4.f, 8.f};
    float waveAngle = 22.f;
    float hopHeight = 0.18f;

    // ---- Answers ----
    /// Eyes closed now for `seconds` (a blink is 0.12 s; pictures of the states hold it longer).
    void blinkNow(float seconds = 0.12f) { setFace(Face::Blink, seconds); }
    /// Eyes pressed shut and an "oh" mouth for a moment.
    void flinch();
    /// Happy eyes and a smile for a while, after `delay` seconds.
    void relief(float delay = 0);
    /// Arms up, happy eyes, a smile and two hops.
    void cheer();
    /// Eyes toward a world point, or ahead again.
    void lookAt(eng::Vec3 world);
    void lookAhead() { looking_ = false; }

    /// What the tests read: the face shown now and whether a hop or a wave is under way.
    enum class Face { Rest, Blink, Flinch, Relief, Cheer };
    Face face() const { return face_; }
    bool hopping() const;
    bool waving() const;

  private:
    void setFace(Face f, float seconds);
    void endFace();
    void applyLids(const eng::SpriteRef* s);
    void applyMouth(const eng::SpriteRef* s);
    float now() const;

    Face face_ = Face::Rest;
    float faceUntil_ = 0;
    float reliefAt_ = -1;
    float nextBlink_ = 0;
    float hopStart_ = -100;
    float armsDownAt_ = -1;
    float waveStart_ = -100, nextWave_ = 0;
    float phase_ = 0;
    bool looking_ = false;
    eng::Vec3 lookTarget_{};
    eng::Vec2 look_{};
    // The mouth and body pictures to go back to, taken when an answer began.
    eng::SpriteRef restMouth_, restBody_;
    bool bodyUp_ = false;
    // Each moved part with what this component last wrote to it, so that another writer (a
    // layout, the alignment of a menu's picture) is followed: what differs is the new base.
    struct Part {
        eng::GameObject* object = nullptr;
        bool moves = false, breathes = false, looks = false;
        eng::Vec3 basePos{}, wrotePos{}, baseScale{1, 1, 1}, wroteScale{1, 1, 1};
    };
    std::vector<Part> parts_;
    void addPart(eng::GameObject* o, bool moves, bool breathes, bool looks);
};
