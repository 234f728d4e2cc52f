#pragma once
// A label that moves itself to the "ui" sorting layer and, given a key, takes its text from the
// localisation table when it starts. It does not align itself: the scene's layout pass does.
#include "ui/MLabel.h"

#include <string>

class LabelUpUi : public MLabel {
  public:
    const char* typeName() const override { return "LabelUpUi"; }
    void reflect(eng::Reflector& r) override;

    /// Sorting order given to the label's renderer.
    int order = 3;
    /// Kept for scene files; no behaviour reads it.
    int layer = 3;
    /// Key in the localisation table; empty keeps the text the label has.
    std::string VocabuloryTextKey;

    void Start() override;
};
