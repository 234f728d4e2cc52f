#include "scenes/TextFit.h"

#include "platform/scene/Renderers.h"

#include <algorithm>
#include <cmath>

namespace scenes {

void fitWidth(eng::TextMesh& text, float designSize, float maxWidth) {
    text.characterSize = designSize;
    if (maxWidth <= 0) return;
    // The width grows in proportion to the character size (it is measured at one reference size).
    const float w = text.bounds().size().x;
    if (w > maxWidth) text.characterSize = designSize * maxWidth / w;
}

namespace {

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
    // The space nearest the middle (by bytes: close enough for the break of a short label).
    size_t at = std::string::npos;
    for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1))
        if (at == std::string::npos || std::max(i, text.size() - i) < std::max(at, text.size() - at)) at = i;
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

PillRoom pillTextRoom(float w, float h, float pictureW, float designSize) {
    // The pictures at scale 1 (0.84 high): the pill 0.06 in from the sides, an outline 0.04
    // thick, inside it 0.66 high with ends rounded at a radius of 0.28. A line box is 1.6 times
    // the character size; its glyphs, accents and descenders, cover about 1.1 times it.
    const float kx = w / pictureW, ky = h / 0.84f;
    const float margin = 0.08f * h, inside = 0.66f * ky - 2 * margin;
    const float ink = std::min(1.1f * designSize, inside);
    // The glyphs may sit up to 0.05 off the pill's middle, as far as its sides run straight.
    const float dy = std::min(1.f, (ink / 2 + margin) / (0.28f * ky));
    const float end = 0.28f * kx * (1 - std::sqrt(std::max(0.f, 1 - dy * dy)));
    return {std::max(0.f, w - 2 * (0.1f * kx + end + margin)), inside / 1.1f * 1.6f};
}

} // namespace scenes
