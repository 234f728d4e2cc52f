#pragma once
// The treatment instruments. Each sits on its instrument object (healing::kInstruments) with a
// 2D collider at the working end; when that collider starts touching a damage, the instrument
// heals a single damage that carries its tag (each with an effect of its own) and the current
// stage of a staged damage when that stage is its kind.
#include "game/Healing.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <functional>
#include <string>
#include <utility>

namespace eng {
class Transform;
}
class Responses;

/// What an instrument tells the game and asks of it. The game wires it into every instrument as
/// it starts (Game::wireInstruments), so that an instrument knows nothing of the game's class;
/// an instrument nobody wired heals nothing.
struct InstrumentLink {
    /// The child's sigh of relief.
    std::function<void()> sigh;
    /// One point healed: the game counts it, and the level may be complete with it.
    std::function<void()> healed;
    /// The points healed and the level's total.
    std::function<std::pair<int, int>()> progress;
    /// Where a pulled-out splinter is laid: the instrument's tray button (none when it has none),
    /// and how many lie there already.
    std::function<eng::Transform*(int kind)> traySlot;
    std::function<int()> laidThere;
    /// What the child sees and hears of a touch and a heal (none: nothing is answered).
    Responses* answers = nullptr;
};

/// What they share: the link to the game, the contact handler and the staged check.
class Instrument : public eng::Component {
  public:
    InstrumentLink link;

    /// Its row in healing::kInstruments.
    const int kind;

    /// Check A (a single damage with this instrument's tag), then check B (a staged damage).
    void OnTriggerEnter2D(eng::Collider2D& other) override;
    bool listensForContacts() const override { return true; }
    /// The game has wired the link: without it the instrument heals nothing.
    bool wired() const { return link.sigh && link.healed && link.progress; }

    /// The single-damage tag this instrument heals.
    const char* healsTag() const { return healing::kInstruments[static_cast<size_t>(kind)].tag; }
    /// The stage index this instrument heals on a staged copy of that name, or -1.
    int stageFor(const std::string& objectName) const { return healing::stageOf(objectName, kind); }

    /// Seconds from the touch to a healed injury's picture gone.
    static constexpr float kHealSeconds = 0.35f;

  protected:
    explicit Instrument(int k) : kind(k) {}
    virtual void healSingle(eng::GameObject& damage) = 0;

  private:
    // What the child sees and hears (Responses); nothing of the rules.
    void answerTouch(eng::GameObject& damage) const;
    void answerHeal(eng::GameObject& damage) const;
};

/// Instrument 1, wounds: the wound fades to transparent black.
class InstrumentOne : public Instrument {
  public:
    InstrumentOne() : Instrument(0) {}
    const char* typeName() const override { return "InstrumentOne"; }

  protected:
    void healSingle(eng::GameObject& damage) override;
};

/// Instrument 2, cuts: a plaster goes on, the cut fades under it.
class InstrumentTwo : public Instrument {
  public:
    InstrumentTwo() : Instrument(1) {}
    const char* typeName() const override { return "InstrumentTwo"; }

  protected:
    void healSingle(eng::GameObject& damage) override;
};

/// Instrument 3, hurts: the splinter is pulled out and laid beside the tray button.
class InstrumentThree : public Instrument {
  public:
    InstrumentThree() : Instrument(2) {}
    const char* typeName() const override { return "InstrumentThree"; }

    /// The single damage it pulled out last.
    eng::GameObject* obtainedObject = nullptr;

  protected:
    void healSingle(eng::GameObject& damage) override;
};

/// Instrument 4, sores: cream, and the sore fades.
class InstrumentFour : public Instrument {
  public:
    InstrumentFour() : Instrument(3) {}
    const char* typeName() const override { return "InstrumentFour"; }

  protected:
    void healSingle(eng::GameObject& damage) override;
};
