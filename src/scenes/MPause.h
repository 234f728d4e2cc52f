#pragma once
// The pause popup: resume (or the back key) closes it and the game goes on where it stood.
#include "scenes/MPopup.h"

class MPause : public MPopup {
  public:
    const char* typeName() const override { return "MPause"; }
    void InitGui() override;
    void OnBackClick() override;

  protected:
    void prepareLabel() override;
};
