#pragma once
// Texts come in thirteen languages, some twice as long as the English: a heading keeps the size
// it was drawn with unless that would run past the room it has, and then shrinks to fit.
#include <string>

namespace eng {
class TextMesh;
}

namespace scenes {

/// Sets the text's character size to `designSize`, or smaller so that the text is at most
/// `maxWidth` world units wide. A maxWidth of 0 or less leaves the design size.
void fitWidth(eng::TextMesh& text, float designSize, float maxWidth);

/// Shows `text` in a box of maxWidth x maxHeight world units: on one line when it fits there at
/// the design size, else on one line or broken in two at a space, whichever leaves it larger.
void fitBox(eng::TextMesh& mesh, const std::string& text, float designSize, float maxWidth, float maxHeight);

/// The box a text of `designSize` may take on a pill picture (img/ui/tile, tile_wide) drawn
/// w x h world units from a picture pictureW wide at scale 1: what its glyphs cover stays inside
/// the outline with a margin of 8 % of the pill's height on each side, clear of the rounded
/// ends, which narrow the box the taller the text is. `height` is the most its line box may take.
struct PillRoom {
    float width = 0, height = 0;
};
PillRoom pillTextRoom(float w, float h, float pictureW, float designSize);

} // namespace scenes
