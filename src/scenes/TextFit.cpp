#include "scenes/TextFit.h"

#include "platform/scene/Renderers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace scenes {

void fitWidth(eng::TextMesh& text, float designSize, float maxWidth) {
    text.characterSize = designSize;
    if (maxWidth <= 0) return;
    // The width grows in proportion to the character size (it is measured at one reference size).
    const float w = text.bounds().size().x;
    if (w > maxWidth) text.characterSize = designSize * maxWidth / w;
}

namespace {

// The space nearest the middle (by bytes: close enough for the break of a short label).
size_t middleSpace(const std::string& text) {
    size_t at = std::string::npos;
    for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1))
        if (at == std::string::npos || std::max(i, text.size() - i) < std::max(at, text.size() - at)) at = i;
    return at;
}

// The character size at which the mesh's current text fits the box, at most the design size.
float sizeIn(eng::TextMesh& mesh, float designSize, float maxWidth, float maxHeight) {
    mesh.characterSize = designSize;
    const eng::Vec2 s = mesh.bounds().size().xy();
    float k = 1;
    if (s.x > maxWidth && s.x > 0) k = std::min(k, maxWidth / s.x);
    if (s.y > maxHeight && s.y > 0) k = std::min(k, maxHeight / s.y);
    return designSize * k;
}

} // namespace

void fitBox(eng::TextMesh& mesh, const std::string& text, float designSize, float maxWidth, float maxHeight) {
    mesh.text = text;
    const float one = sizeIn(mesh, designSize, maxWidth, maxHeight);
    if (one >= designSize) {
        mesh.characterSize = one;
        return;
    }
    const size_t at = middleSpace(text);
    if (at != std::string::npos) {
        mesh.text = text.substr(0, at) + "\n" + text.substr(at + 1);
        const float two = sizeIn(mesh, designSize, maxWidth, maxHeight);
        if (two > one) {
            mesh.characterSize = two;
            return;
        }
    }
    mesh.text = text;
    mesh.characterSize = one;
}

namespace {

// The pictures at scale 1 (0.84 high): the pill 0.06 in from the sides, an outline 0.04 thick,
// inside it 0.66 high with ends rounded at a radius of 0.28. A line box is 1.6 times the
// character size; the glyphs of a line, accents and descenders, cover about 1.1 times it.
constexpr float kLine = 1.6f, kInk = 1.1f;

// Whether a text of `lines` lines at character size s, whose line box at the design size is
// box, shows inside a pill w x h (from a picture pictureW wide) with its margin all round.
bool inPill(float s, float design, eng::Vec2 box, int lines, float w, float h, float pictureW) {
    const float kx = w / pictureW, ky = h / 0.84f;
    const float margin = 0.08f * h, inside = 0.66f * ky - 2 * margin;
    const float ink = (kInk + kLine * static_cast<float>(lines - 1)) * s;
    if (ink > inside) return false;
    // The rounded ends narrow the room the taller the text is; the glyphs may sit a little off
    // the middle, as far as the pill's sides run straight.
    const float dy = std::min(1.f, (ink / 2 + margin) / (0.28f * ky));
    const float end = 0.28f * kx * (1 - std::sqrt(1 - dy * dy));
    return box.x * s / design <= w - 2 * (0.1f * kx + end + margin);
}

// The largest character size up to `design` at which the mesh's current text shows in the pill.
float pillSize(eng::TextMesh& mesh, float design, int lines, float w, float h, float pictureW) {
    mesh.characterSize = design;
    const eng::Vec2 box = mesh.bounds().size().xy();
    if (inPill(design, design, box, lines, w, h, pictureW)) return design;
    float lo = 0, hi = design;
    for (int i = 0; i < 14; ++i) {
        const float mid = (lo + hi) / 2;
        (inPill(mid, design, box, lines, w, h, pictureW) ? lo : hi) = mid;
    }
    return lo;
}

} // namespace

int pillPicture(float w, float h) {
    int best = 0;
    float nearest = 1e9f;
    const float aspect = h > 0 ? w / h : 1.f;
    for (int i = 0; i < static_cast<int>(std::size(kPillPictures)); ++i) {
        // Proportions compared as ratios: a picture twice too long is as far as one half as long.
        const float d = std::abs(std::log(aspect * kPillH / kPillPictures[i].width));
        if (d < nearest) nearest = d, best = i;
    }
    return best;
}

void fitPill(eng::TextMesh& mesh, const std::string& text, float designSize, float w, float h,
             float pictureW) {
    mesh.text = text;
    const float one = pillSize(mesh, designSize, 1, w, h, pictureW);
    if (one < designSize) {
        const size_t at = middleSpace(text);
        if (at != std::string::npos) {
            mesh.text = text.substr(0, at) + "\n" + text.substr(at + 1);
            const float two = pillSize(mesh, designSize, 2, w, h, pictureW);
            if (two > one) {
                mesh.characterSize = two;
                return;
            }
        }
    }
    mesh.text = text;
    mesh.characterSize = one;
}

} // namespace scenes
