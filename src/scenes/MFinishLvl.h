#pragma once
// The level-finished popup: a happy picture, and resume loads the game again, which starts the
// level stored by the next-level button; replay plays the level just healed again.
#include "scenes/MPopup.h"

#include <string>

class MFinishLvl : public MPopup {
  public:
    const char* typeName() const override { return "MFinishLvl"; }
    void reflect(eng::Reflector& r) override;

    /// The picture object; the game sets its sprite when it opens the popup.
    eng::GameObject* BackLvl = nullptr;
    /// Localisation key of the label's text; empty keeps the text of the template.
    std::string labelKey;
    /// The level index just healed, which replay stores as current again (the game sets it when
    /// it opens the popup; -1: replay starts the stored level).
    int healedLevel = -1;

    void InitGui() override;
    void OnBackClick() override;

  protected:
    void prepareLabel() override;
};
