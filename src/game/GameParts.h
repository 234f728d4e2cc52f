#pragma once
// What the files of class Game share (Game.cpp, GameLayout.cpp, GamePlacement.cpp, GameTray.cpp).
#include <string>

namespace eng {
class GameObject;
}

namespace game_parts {

/// The object of that name, active or not (the second character is dressed while switched off).
eng::GameObject* findAny(const std::string& name);
/// The current player's key of a progress value (current level, restyling).
std::string progressKey(const char* name);

} // namespace game_parts
