#pragma once
// Controller of the scene "dummy": loads the scene stored under "LoadScene".
#include "platform/core/Object.h"

class SceneLoader : public eng::Component {
  public:
    const char* typeName() const override { return "SceneLoader"; }
    void Start() override;
};
