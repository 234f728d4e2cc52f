#pragma once
// Removes a short-lived object (an effect, a one-shot sound) after a delay: 3 seconds, or with
// `type` 1 the length of the object's own sound.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

class DestroyDelay : public eng::Component {
  public:
    const char* typeName() const override { return "DestroyDelay"; }
    // Scene files spell the field "delayType": "type" names the component class there.
    void reflect(eng::Reflector& r) override { r.field("delayType", type); }
    void Start() override;

    int type = 0;
};
