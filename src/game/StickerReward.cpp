#include "game/StickerReward.h"

#include "core/BaseProfile.h"
#include "platform/core/Engine.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"

#include <algorithm>

void StickerReward::reflect(eng::Reflector& r) {
    r.field("sticker", sticker);
    r.field("book", book);
}

void StickerReward::show(int index, bool isNew) {
    index_ = index;
    isNew_ = isNew;
    if (!sticker || !book) return;
    if (auto* sr = sticker->getComponent<eng::SpriteRenderer>())
        sr->setSprite(eng::SpriteRef::load(BaseProfile::stickerPicture(index)));
    // The sticker in the middle of what the camera shows, the book above it, clear of the next
    // button (at the side in landscape, along the bottom in portrait); their size follows the
    // view's shorter side.
    const eng::Rect v = eng::cameraView();
    const float z = transform().position().z;
    const float k = std::min(v.width, v.height) / 7.2f;
    const eng::Vec3 middle{v.x + v.width / 2, v.y + v.height * 0.42f, z};
    const eng::Vec3 shelf{v.x + v.width / 2, v.y + v.height * 0.7f, z};
    transform().setPosition({0, 0, z});
    sticker->transform().setPosition(middle);
    book->transform().setPosition(shelf);
    const eng::Vec3 big{1.6f * k, 1.6f * k, 1}, small{0.45f * k, 0.45f * k, 1}, bookSize{k, k, 1};
    sticker->transform().setLocalScale({0, 0, 1});
    book->transform().setLocalScale({0, 0, 1});
    using eng::Ease;
    eng::tween::scale(*sticker, big, 0.4f, {0, Ease::BackOut, {}});
    eng::tween::scale(*book, bookSize, 0.3f, {0.3f, Ease::BackOut, {}});
    eng::tween::move(*sticker, {shelf.x, shelf.y + 0.1f * k, z}, 0.5f, {1.0f, Ease::QuadIn, {}});
    eng::GameObject& self = gameObject();
    eng::GameObject* b = book;
    eng::tween::scale(
        *sticker, small, 0.5f,
        {1.0f, Ease::QuadIn, [b, bookSize, &self] {
             // The book bumps as the sticker goes in, then all fades.
             eng::tween::scale(*b, {bookSize.x * 1.25f, bookSize.y * 1.25f, 1}, 0.12f,
                               {0, Ease::QuadOut, {}});
             eng::tween::scale(*b, bookSize, 0.2f, {0.12f, Ease::QuadIn, {}});
             eng::tween::alpha(self, 0, 0.4f, {0.6f, Ease::Linear, [&self] { eng::engine().destroy(self); }});
         }});
}
