#include "scenes/TextFit.h"

#include "platform/scene/Renderers.h"

namespace scenes {

void fitWidth(eng::TextMesh& text, float designSize, float maxWidth) {
    text.characterSize = designSize;
    if (maxWidth <= 0) return;
    // The width grows in proportion to the character size (it is measured at one reference size).
    const float w = text.bounds().size().x;
    if (w > maxWidth) text.characterSize = designSize * maxWidth / w;
}

} // namespace scenes
