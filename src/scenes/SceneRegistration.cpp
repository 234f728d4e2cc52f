/*
 * Enters the scene classes in the engine's component registry, each under a text name, so they can
 * be looked up by that name; a lookup made before the function has run finds none of these
 * entries.
 */
#include "scenes/SceneRegistration.h"

#include "platform/core/SceneFile.h"
#include "scenes/Levels.h"
#include "scenes/MFinish.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPause.h"
#include "scenes/MPopup.h"
#include "scenes/MScene.h"
#include "scenes/Menu.h"
#include "scenes/ParentalGate.h"
#include "scenes/Parents.h"
#include "scenes/Players.h"
#include "scenes/Rest.h"
#include "scenes/Settings.h"
#include "scenes/Stickers.h"
#include "scenes/Test.h"

void registerSceneComponents() {
    using eng::ComponentRegistry;
    // The compiler does not check the string against the class, so a misspelt one still builds.
    // For Parents, Players and Rest it equals what typeName() returns, "Rest" for Rest; change the
    // two together.
    ComponentRegistry::add<MScene>("MScene");
    ComponentRegistry::add<Test>("Test");
    ComponentRegistry::add<Menu>("Menu");
    ComponentRegistry::add<Settings>("Settings");
    ComponentRegistry::add<Levels>("Levels");
    ComponentRegistry::add<MPopup>("MPopup");
    ComponentRegistry::add<MPause>("MPause");
    ComponentRegistry::add<MFinish>("MFinish");
    ComponentRegistry::add<MFinishLvl>("MFinishLvl");
    ComponentRegistry::add<ParentalGate>("ParentalGate");
    ComponentRegistry::add<Parents>("Parents");
    ComponentRegistry::add<Players>("Players");
    ComponentRegistry::add<Rest>("Rest");
    ComponentRegistry::add<Stickers>("Stickers");
}
