#pragma once
// The finish popup: resume leads to the level select; its label is set by the game.
#include "scenes/MPopup.h"

class MFinish : public MPopup {
  public:
    const char* typeName() const override { return "MFinish"; }
    void InitGui() override;
    void OnBackClick() override;
};
