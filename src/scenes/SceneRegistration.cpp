#include "scenes/SceneRegistration.h"

#include "platform/core/SceneFile.h"

void registerSceneComponents() {}
