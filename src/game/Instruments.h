#pragma once
// The four treatment instruments. Each sits on its instrument object ("elem11".."elem14") with
// a 2D collider at the working end; when that collider starts touching a damage, the
// instrument heals a single damage that carries its tag (each with an effect of its own) and
// the current stage of a staged damage when that stage is its kind.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <string>

class Game;

/// What the four share: the controller, the contact handler and the staged check.
class Instrument : public eng::Component {
  public:
    Game* GameInst = nullptr;

    /// GameInst from the live controller.
    void Start() override;
    /// Check A (a single damage with this instrument's tag), then check B (a staged damage).
    void OnTriggerEnter2D(eng::Collider2D& other) override;

    /// The single-damage tag this instrument heals.
    virtual const char* healsTag() const = 0;
    /// The stage index this instrument heals on a staged copy of that name, or -1.
    virtual int stageFor(const std::string& objectName) const = 0;

  protected:
    virtual void healSingle(eng::GameObject& damage) = 0;
};

/// Instrument 1, wounds: the wound fades to transparent black.
class InstrumentOne : public Instrument {
  public:
    const char* typeName() const override { return "InstrumentOne"; }
    const char* healsTag() const override { return "Wound"; }
    int stageFor(const std::string& objectName) const override;

  protected:
    void healSingle(eng::GameObject& damage) override;
};

/// Instrument 2, cuts: a plaster goes on, the cut fades under it.
class InstrumentTwo : public Instrument {
  public:
    const char* typeName() const override { return "InstrumentTwo"; }
    const char* healsTag() const override { return "Cut"; }
    int stageFor(const std::string& objectName) const override;

  protected:
    void healSingle(eng::GameObject& damage) override;
};

/// Instrument 3, hurts: the splinter is pulled out and laid beside the tray button.
class InstrumentThree : public Instrument {
  public:
    const char* typeName() const override { return "InstrumentThree"; }
    const char* healsTag() const override { return "Hurts"; }
    int stageFor(const std::string& objectName) const override;

    /// The single damage it pulled out last.
    eng::GameObject* obtainedObject = nullptr;

  protected:
    void healSingle(eng::GameObject& damage) override;
};

/// Instrument 4, sores: cream, and the sore fades.
class InstrumentFour : public Instrument {
  public:
    const char* typeName() const override { return "InstrumentFour"; }
    const char* healsTag() const override { return "Sore"; }
    int stageFor(const std::string& objectName) const override;

  protected:
    void healSingle(eng::GameObject& damage) override;
};
