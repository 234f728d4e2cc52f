/*
 * Ties each component class of the treatment game to the name it is registered under, in one
 * function to be run before anything asks for those names.
 */
#include "game/PlayRegistration.h"

#include "game/Celebration.h"
#include "game/DamageController.h"
#include "game/DamageGenerate.h"
#include "game/DamageScript.h"
#include "game/DestroyDelay.h"
#include "game/Game.h"
#include "game/HintCue.h"
#include "game/Instruments.h"
#include "game/OrientationLayout.h"
#include "game/Responses.h"
#include "game/StickerReward.h"
#include "input/MoveCam.h"
#include "platform/core/SceneFile.h"

void registerPlayComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<Game>("Game");
    ComponentRegistry::add<DamageGenerate>("DamageGenerate");
    ComponentRegistry::add<DestroyDelay>("DestroyDelay");
    ComponentRegistry::add<Celebration>("Celebration");
    ComponentRegistry::add<StickerReward>("StickerReward");
    ComponentRegistry::add<HintCue>("HintCue");
    ComponentRegistry::add<DamageController>("DamageController");
    ComponentRegistry::add<DamageScript>("DamageScript");
    // The four instruments are entered as concrete classes. Their base, Instrument, has a pure
    // virtual healSingle and can't be created, so it has no entry.
    ComponentRegistry::add<InstrumentOne>("InstrumentOne");
    ComponentRegistry::add<InstrumentTwo>("InstrumentTwo");
    ComponentRegistry::add<InstrumentThree>("InstrumentThree");
    ComponentRegistry::add<InstrumentFour>("InstrumentFour");
    ComponentRegistry::add<MoveCam>("MoveCam");
    // The string is the same one the class returns from typeName(), as with the instruments and
    // Responses; a rename has to change both.
    ComponentRegistry::add<OrientationLayout>("OrientationLayout");
    ComponentRegistry::add<Responses>("Responses");
}
