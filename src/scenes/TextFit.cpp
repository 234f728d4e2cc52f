#include "scenes/TextFit.h"

#include "platform/scene/Renderers.h"

#include <algorithm>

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

} // namespace scenes
