#pragma once
// The button pattern every screen uses: the press plays "DownSnd", the click plays "UpSnd" and
// then acts. Sounds are looked up by object name when they play, so a screen without them (a
// test scene) stays silent instead of failing.
#include <functional>
#include <string>

class MButton;

namespace scenes {

/// Plays the sound object `name` of the loaded scene; logs when there is none.
void playSound(const std::string& name);
/// onDown plays "DownSnd"; onClick plays "UpSnd", then `action`. A missing button is logged
/// with `what` (the object name the scene asked for).
void wireButton(MButton* button, const std::string& what, std::function<void()> action);

} // namespace scenes
