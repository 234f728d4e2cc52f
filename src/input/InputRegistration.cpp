/*
 * Ties component classes to the string names that the registry knows them by; call it before
 * loading scenes that use those names.
 */
#include "input/InputRegistration.h"

#include "input/DragScroller.h"
#include "input/MultiTouch.h"
#include "input/TapScript.h"
#include "platform/core/SceneFile.h"

void registerInputComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<MultiTouch>("MultiTouch");
    ComponentRegistry::add<TapScript>("TapScript");
    ComponentRegistry::add<DragScroller>("DragScroller");
}
