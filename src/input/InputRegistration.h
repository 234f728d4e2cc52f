#pragma once
// Registers the touch components and the carousel for scene files.
void registerInputComponents();
