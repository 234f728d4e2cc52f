#pragma once
/// Registers every component class of the game for scene files and copies (the engine's own
/// components included).
void registerGameComponents();
