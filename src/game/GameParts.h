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

/// A child's face: the objects of her mouth and brows, and their pictures at rest and once healed.
struct Face {
    const char* mouth;
    const char* brows;
    const char* restingMouth;
    const char* restingBrows;
    const char* happyMouth;
    const char* happyBrows;
};
inline constexpr Face kFaces[] = {
    {"mouth", "brown", "img/art/mouth_1", "img/art/brown0", "img/art/mouth_2", "img/art/brown2"},
    {"mouth2", "brown2", "img/art2/губы1", "img/art2/брови1", "img/art2/губы2", "img/art2/брови2"},
};

} // namespace game_parts
