#pragma once
// Registers the touch components, the carousel and the advertisement components for scene files.
void registerInputComponents();
