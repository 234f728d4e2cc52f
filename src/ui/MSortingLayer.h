#pragma once
// Puts its object's renderer on a sorting layer and order once after start-up, and again after
// reSort(). Layer ids: Default 0, back 1, main 2, ui 3, popup 4; the default 3 is "ui".
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <string>

class MSortingLayer : public eng::Component {
  public:
    const char* typeName() const override { return "MSortingLayer"; }
    void reflect(eng::Reflector& r) override;

    int layerID = 3;
    int orderInLayer = 3;
    /// The layer name the renderer ended up on, read back after applying.
    std::string layerNameByID;
    /// True once the values have been applied.
    bool once = false;

    void Start() override { once = false; }
    void Update() override;
    /// Applies the values again at the next frame.
    void reSort() { once = false; }
};
