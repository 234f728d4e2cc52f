#include "game/PlayRegistration.h"

#include "platform/core/SceneFile.h"

void registerPlayComponents() {}
