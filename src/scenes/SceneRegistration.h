#pragma once
/// Registers the scene controllers and popups.
void registerSceneComponents();
