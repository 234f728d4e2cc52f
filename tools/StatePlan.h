#pragma once
// The plan of state_shot: a text file that lists the states of the game to render, one a line.
//
//   # a comment (also after a line's content)
//   sizes 1280x720 720x1280      the sizes of the state lines that follow and name none
//   langs en de                  the languages of the state lines that follow and name none
//   Menu
//   Game level=5 steps=tray,tool=2
//   Game level=5 size=1024x768 lang=ru steps=heal-half name=half-healed
//
// A state line is a scene (Menu, Levels, Settings, Game, Parents, Players, Rest, Stickers) and
// keys:
//   level=N      level index to play (Game only; default 0)
//   size=WxH,..  screen sizes (replaces the sizes line for this state)
//   lang=CODE,.. language codes (replaces the langs line)
//   steps=S,..   what is done, in order, before the picture is taken
//   name=TEXT    the label under the picture (default: the scene and the steps)
//   motion=less  the game starts with less motion (the parents' corner's switch on)
//   hand=left    the game starts with the left-handed tray (the corner's switch on)
//   players=N    N players (1..4) share the game, each with some levels, stars and stickers won
// Steps (in the game scene unless noted):
//   tray         the tray switch is tapped open
//   tool=N       instrument N (1..4) is taken from its tray button and put down aside
//   heal-half    the play bot heals until half the level's heal points are in
//   heal-all     the play bot heals the whole level: the level is done, the next button is up
//   next         the next button is tapped (after heal-all): the level-finished popup
//   pause        the pause popup, as the pause button opens it
//   levelup      the level-finished popup, as a healed level opens it
//   finish       the finish popup, as the end of a round opens it
//   ad           the house advertisement with its close button (any scene)
//   gate         the parental gate with a digit typed (any scene)
//   heal-one     the play bot heals one point more, and the picture follows at once (its sparkles)
//   wrong        the held instrument is stroked onto an injury it does not heal now
//   face=N       every character shows a face now (any scene): 1 a blink, 2 a flinch,
//                3 relief, 4 the cheer of a healed level (for pictures of the faces)
//   wait=N       N frames more (any scene)
// Every state line is expanded into one state per size and language.
#include <iosfwd>
#include <string>
#include <vector>

namespace shot {

struct Step {
    enum class Kind {
        Tray,
        Tool,
        HealHalf,
        HealAll,
        Next,
        Pause,
        LevelUp,
        Finish,
        Ad,
        Gate,
        HealOne,
        Wrong,
        Face,
        Wait
    };
    Kind kind;
    int arg = 0; // the instrument (1..4) of Tool, the face (1..4) of Face, the frames of Wait
};

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

/// One picture to take.
struct State {
    std::string scene;
    int level = 0;
    Size size;
    std::string lang;
    std::vector<Step> steps;
    std::string label;
    /// Less motion, as a parent sets it in the corner.
    bool lessMotion = false;
    /// The left-handed tray, likewise.
    bool leftHanded = false;
    /// Players in use; with more than one, each has won something (the players' page).
    int players = 1;
    int line = 0; // of the plan, for messages
};

struct Plan {
    std::vector<State> states;
    /// One line each: "FILE:LINE: what is wrong". A plan with errors renders nothing.
    std::vector<std::string> errors;
    /// The sizes in the order they first appear (one contact sheet each).
    std::vector<Size> sizes() const;
};

/// Values given on the command line: when set, they replace the sizes or the languages of every
/// state of the plan.
struct Overrides {
    std::vector<Size> sizes;
    std::vector<std::string> langs;
};

/// Reads a plan; `name` is the file's name in the messages.
Plan parsePlan(std::istream& in, const std::string& name, const Overrides& overrides = {});
/// "WxH" with both in 1..8192; false for anything else.
bool parseSize(const std::string& text, Size& out);
std::string sizeText(Size s);
/// The scenes a state line may name.
const std::vector<std::string>& planScenes();

} // namespace shot
