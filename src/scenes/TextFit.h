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

/// The height of the pill pictures at scale 1.
inline constexpr float kPillH = 0.84f;
/// Whether a pill drawn w x h takes the wide picture (3.72 wide at scale 1) rather than the
/// narrow one (1.8): the one nearer its proportions, so that its rounded ends keep their shape.
inline bool widePill(float w, float h) {
    return w > 3.08f * h;
}

/// The pill pictures at several lengths (tools/art/pills.py), each kPillH high at scale 1: a pill
/// is drawn from the one nearest its proportions, so that its rounded ends and outline keep their
/// shape at any length.
struct PillPicture {
    const char* off;
    const char* on; // lit
    float width;    // at scale 1, world units
};
inline constexpr PillPicture kPillPictures[] = {
    {"img/ui/tile", "img/ui/tile_on", 1.8f},         {"img/ui/tile_240", "img/ui/tile_240_on", 2.4f},
    {"img/ui/tile_300", "img/ui/tile_300_on", 3.f},  {"img/ui/tile_wide", "img/ui/tile_wide_on", 3.72f},
    {"img/ui/tile_460", "img/ui/tile_460_on", 4.6f}, {"img/ui/tile_560", "img/ui/tile_560_on", 5.6f}};
/// The index in kPillPictures of the picture for a pill drawn w x h.
int pillPicture(float w, float h);

/// Shows `text` on a pill picture (img/ui/tile, tile_wide) drawn w x h world units from a
/// picture pictureW wide at scale 1, at the design size or smaller, on one line or broken in two
/// at a space, whichever leaves it larger: what its glyphs cover stays inside the outline with a
/// margin of 8 % of the picture's height all round, clear of the rounded ends. The mesh's
/// scale in the world is taken as it is.
void fitPill(eng::TextMesh& mesh, const std::string& text, float designSize, float w, float h,
             float pictureW);

} // namespace scenes
