/*
 * Enters the UI classes in the engine's component registry, each under its own class name, in a
 * single call that takes no input.
 */
#include "ui/UiRegistration.h"

#include "platform/core/SceneFile.h"
#include "ui/LabelUpUi.h"
#include "ui/MAnimatedSprite.h"
#include "ui/MButton.h"
#include "ui/MCharacter.h"
#include "ui/MLabel.h"
#include "ui/MLevelButton.h"
#include "ui/MSlider.h"
#include "ui/MSortingLayer.h"
#include "ui/MSprite.h"
#include "ui/MStar.h"
#include "ui/MUIComponent.h"

void registerUiComponents() {
    using eng::ComponentRegistry;
    // The key is separate text, so renaming a class does not rename its entry. For MSprite,
    // MUIComponent and MStar it equals what typeName() returns, and the two should change
    // together.
    ComponentRegistry::add<MSprite>("MSprite");
    ComponentRegistry::add<MUIComponent>("MUIComponent");
    ComponentRegistry::add<MButton>("MButton");
    ComponentRegistry::add<MLevelButton>("MLevelButton");
    ComponentRegistry::add<MStar>("MStar");
    ComponentRegistry::add<MLabel>("MLabel");
    ComponentRegistry::add<LabelUpUi>("LabelUpUi");
    ComponentRegistry::add<MSlider>("MSlider");
    ComponentRegistry::add<MAnimatedSprite>("MAnimatedSprite");
    ComponentRegistry::add<MSortingLayer>("MSortingLayer");
    ComponentRegistry::add<MCharacter>("MCharacter");
}
