#pragma once
// What the game keeps in class-wide state, outside any one engine. A process runs one game, so
// only tests, which start many in a row, need to forget it.

namespace game {

/// Forgets the application object, the sound and music registries, the texts, the picture cache,
/// the popup flag, the installed ad service and the idle cue's switch, so that the next game starts
/// as after a launch.
void resetClassState();

} // namespace game
