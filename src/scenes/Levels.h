#pragma once
// The level select: a grid of level buttons, cell i standing for level i + 1, each with the stars
// earned there; levels not yet opened show an opaque lilac tile with a lock, and the next level
// to play glows, gently pulsing. Picking an opened
// level plays it; "ResumeBtn" continues the stored level; "BackBtn" returns to the menu.
#include "scenes/MScene.h"

#include <vector>

class Levels : public MScene {
  public:
    Levels() = default;
    const char* typeName() const override { return "Levels"; }
    void reflect(eng::Reflector& r) override;

    /// The grid holds cols x raws levels; the shape it is laid out in follows the screen.
    int cols = 4;
    int raws = 4;
    /// The level-button template placed in the scene: an MLevelButton with an MLabel on it or
    /// below it. Copied once per cell, then removed.
    eng::GameObject* tile = nullptr;
    /// The created buttons, row by row from the top; the position is the level index.
    std::vector<eng::GameObject*> btns;

    /// Where the grid stands now: columns and rows, the distance between neighbouring cell
    /// centres (the same across and down, so the gaps between tiles are even), the centre of the
    /// first cell, and the tiles' scale.
    struct Layout {
        int cols = 1, rows = 1;
        float pitch = 0;
        eng::Vec2 first{};
        float scale = 1;
    };

    void InitGui() override;
    void OnUpdate() override;
    void OnResize() override;

    /// The glow behind the next level to play (the highest open one), a child of its picture.
    static constexpr const char* kNextMarker = "NextMarker";
    /// Its pulse: this much larger at most, once every kMarkerSeconds (none with less motion).
    static constexpr float kMarkerPulse = 0.08f, kMarkerSeconds = 1.6f;
    void OnBackClick() override;

    /// Builds the grid (once, from InitGui).
    void showBtns();
    /// The layout for the current screen: of every arrangement of the levels in full rows, the
    /// one with the largest tiles, between the buttons along the top and the strip along the
    /// bottom edge.
    Layout layout() const;
    /// Where the object of level `index` stands in that layout (world units).
    eng::Vec3 cellCentre(const Layout& l, int index) const;

  private:
    void playLevel(int index);
    void markNext(eng::GameObject& tileCopy);
    eng::ObjectId next_ = 0;
    void place();
    /// The tile picture's size at scale 1 and its centre's offset from the tile's origin, taken
    /// from the template before it goes.
    float tileSize_ = 1.4f;
    eng::Vec2 tileOffset_{};
};
