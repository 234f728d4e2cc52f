#pragma once
// A text element over the text mesh of its object.
#include "ui/MUIComponent.h"

#include <string>

namespace eng {
class TextMesh;
}

class MLabel : public MUIComponent {
  public:
    MLabel();
    const char* typeName() const override { return "MLabel"; }

    std::string text() const;
    void setText(const std::string& t);
    /// The text mesh's character size.
    float textSize() const;
    void setTextSize(float s);
    eng::Color textColor() const;
    void setTextColor(eng::Color c);

    /// The text mesh on the object (null when there is none).
    eng::TextMesh* textMesh() const;
};
