#include "scenes/SceneRegistration.h"

#include "platform/core/SceneFile.h"
#include "scenes/MScene.h"
#include "scenes/Test.h"

void registerSceneComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<MScene>("MScene");
    ComponentRegistry::add<Test>("Test");
}
