#include "ui/UiRegistration.h"

#include "platform/core/SceneFile.h"

void registerUiComponents() {}
