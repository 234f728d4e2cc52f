#pragma once
// The interstitial that HouseAdService shows: the picture of the maker's other game with a
// bouncing berry, filling the whole view on the "popup" layer. A collider over the whole view
// under its buttons takes every touch while it is up, so the game below gets none. A large
// close button appears after closeDelay seconds; tapping the picture opens the parental gate,
// and only an adult who passes it reaches the store page.
//
// It is an overlay of its own kind: the parental gate may come over it, and another advertisement
// waits until it has gone.
//
// Two pictures: the landscape one, and `portraitPicture` for a view taller than wide. Either
// covers the view and is cut at the sides or at the top and bottom; what matters (the hopping
// berry and the basket) are objects of their own over it, at their places in the picture's
// design, moved in where the cut would take part of them away.
//
// It says what it is: a dark pill in the view's top-left corner (away from the close button)
// with the word for an advertisement in the game's language (text key "ad_label", drawn in that
// language's face), and under it the advertised game's name.
//
// Its timers run in real time: the close button must come even when something below holds the
// time scale at 0. Screen-space texts (UIText) draw over every picture, so the scene's are
// hidden while it is up and shown again when it goes (the overlay does that).
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/scene/Overlay.h"

#include <utility>
#include <vector>

namespace eng {
class TextMesh;
}
class MButton;

class HouseAd : public eng::Component {
  public:
    const char* typeName() const override { return "HouseAd"; }
    void reflect(eng::Reflector& r) override;

    // Set in the template.
    /// Backdrop with the full-view collider; a 1 x 1 picture scaled to cover the view.
    eng::GameObject* dim = nullptr;
    /// Parent of the picture, the berry and the basket, scaled to cover the view.
    eng::GameObject* panel = nullptr;
    MButton* picture = nullptr;
    /// The picture for a view taller than wide (the template's own sprite is the landscape one).
    eng::SpriteRef portraitPicture;
    eng::GameObject* berry = nullptr;
    /// The basket of berries, on the meadow.
    eng::GameObject* basket = nullptr;
    /// The berry's and the basket's places on the portrait picture (panel units; the template's
    /// own places are those on the landscape one).
    eng::Vec2 portraitBerryAt{};
    eng::Vec2 portraitBasketAt{};
    /// Inactive until closeDelay has passed.
    MButton* closeBtn = nullptr;
    float closeDelay = 3;
    /// Gap between the close button and the view's top-right corner, world units.
    float closeMargin = 0.25f;
    /// Height (panel units) and duration of one hop of the berry.
    float bounceHeight = 0.35f;
    float bouncePeriod = 0.7f;
    /// The "Ad" label and the game's name: each a text (anchored middle-left) on a pill of
    /// three pieces (left cap, middle, right cap), stacked in the view's top-left corner.
    eng::TextMesh* labelText = nullptr;
    std::vector<eng::GameObject*> labelPill;
    eng::TextMesh* nameText = nullptr;
    std::vector<eng::GameObject*> namePill;
    /// Gap between the pills and the view's edges, and their height (world units).
    float labelMargin = 0.25f;
    float pillHeight = 0.5f;

    /// True while the portrait picture shows.
    bool portraitShown() const { return portraitShown_; }

    /// Real seconds since the interstitial appeared.
    float shownFor() const { return shownFor_; }
    bool closeShown() const;

    static constexpr const char* kOverlayKind = "advertisement";
    /// Over the popups, under the parental gate, as its pictures draw.
    static constexpr int kOverlayRank = 10;

    void Awake() override;
    void Update() override;

    /// The picture's click: the store page, behind the parental gate.
    void openStore();
    /// The close button's click.
    void close();

  private:
    /// Lays the advertisement out for the view (the overlay calls it whenever that changed).
    void fitToView(const eng::Rect& view);
    /// Puts the label and the name in the view's top-left corner (after the root has moved
    /// onto the view, which carries them).
    void placeTags(const eng::Rect& view);
    void bounce();

    eng::Overlay* overlay_ = nullptr;
    float shownFor_ = 0;
    eng::Vec3 berryRest_{}, berryScale_{1, 1, 1};
    eng::SpriteRef landscapePicture_;
    eng::Vec2 basketRest_{};
    /// Where the berry hops in this shape of the view: its rest, moved onto the shown part.
    eng::Vec3 berryAt_{};
    bool portraitShown_ = false;
    bool closed_ = false;
};
