#pragma once
// How the game answers the child, every touch: a taken instrument pops, the children's eyes
// follow it, the first touch of an injury makes its child flinch, a heal sparkles at its spot
// with a soft pop and a note a pentatonic step higher the nearer the level is to done, the
// instrument squashes as it works and the child shows relief; a wrong instrument (or the right
// one at the wrong stage) is answered with a gentle "hm-hm", the injury shakes and the tray slot
// of an instrument that fits pulses once; a healed level makes the children hop with arms up.
//
// It sits on the scene's "Responses" object with its emitter and sounds, reads the game's state
// (through the link the game wires, never by looking the game up) and changes none of it: the
// rules stay the instruments' and the controller's.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace eng {
class ParticleEmitter;
}
class MCharacter;

class Responses : public eng::Component {
  public:
    const char* typeName() const override { return "Responses"; }
    void reflect(eng::Reflector& r) override;
    void Update() override;

    /// The emitter that bursts at a healed spot.
    eng::GameObject* sparks = nullptr;
    /// The sound object that plays the rising notes, and the notes, lowest first.
    eng::GameObject* noteSound = nullptr;
    std::vector<eng::ClipRef> notes;

    /// What it reads of the game, which the game wires in as it starts (Game::wireInstruments);
    /// unwired, nothing is held, no slot pulses and only "Girl" cheers.
    struct Link {
        /// The instrument in the hand, or null.
        std::function<eng::GameObject*()> held;
        /// The tray button of instrument row `kind`, or null.
        std::function<eng::GameObject*(int kind)> traySlot;
        /// The second child, or null.
        std::function<eng::GameObject*()> secondChild;
    };
    Link link;

    void toolTaken(eng::GameObject& tool);
    /// `instrument` touched `damage`; `fits` when it heals it now.
    void touched(int instrument, eng::GameObject& damage, bool fits);
    /// A heal point was done at `damage` by `instrument`; `healed` and `total` after it.
    void healed(int instrument, eng::GameObject& damage, int healed, int total);
    void levelHealed();

    /// The note of heal point `healed` of `total` (0 .. steps - 1): the last is the highest.
    static int noteStep(int healed, int total, int steps);

  private:
    void wrong(int instrument, eng::GameObject& damage);
    void squash(eng::GameObject& tool);
    /// The child whose anchor holds `damage`, or null.
    static MCharacter* childOf(eng::GameObject& damage);

    // The shaking injuries: their anchor, their place on it before the shake, when it began.
    struct Shake {
        eng::ObjectId id, parent;
        eng::Vec3 base;
        float start;
    };
    std::vector<Shake> shakes_;
    // The first touch of each injury (by id) and when each was last answered as wrong.
    std::unordered_map<eng::ObjectId, bool> touched_;
    std::unordered_map<eng::ObjectId, float> wrongAt_;
    std::unordered_map<eng::ObjectId, eng::Vec3> toolScale_;
};
