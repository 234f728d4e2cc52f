#pragma once
// An MSprite that pins itself to an edge, a corner or the centre of the screen, from the
// application's screen geometry. Edges and corners come from the whole screen; the centres from
// the game area. The bottom alignments keep clear of the banner strip.
#include "ui/MSprite.h"

#include <cstdint>

class MUIComponent : public MSprite {
  public:
    enum AligmentType : std::int32_t {
        LEFT = 0,
        RIGHT = 1,
        BOTTOM = 2,
        TOP = 3,
        CENTER = 4,
        LEFT_CENTER = 5,
        RIGHT_CENTER = 6,
        TOP_LEFT = 7,
        TOP_RIGHT = 8,
        TOP_CENTER = 9,
        BOTTOM_LEFT = 10,
        BOTTOM_LEFT_DEEP = 11,
        BOTTOM_RIGHT = 12,
        BOTTOM_RIGHT_DEEP = 13,
        BOTTOM_CENTER = 14,
        NONE = 15
    };

    MUIComponent();
    const char* typeName() const override { return "MUIComponent"; }
    void reflect(eng::Reflector& r) override;

    AligmentType aligment = NONE;
    /// Margin in reference pixels (1280 x 720 or 720 x 1280), scaled by the UI scale factor.
    eng::Vec2 aligmentPadding{};
    /// In portrait the margin is `portraitPadding` instead, when `usePortraitPadding` is set: a
    /// tall screen stacks what a wide one puts side by side.
    bool usePortraitPadding = false;
    eng::Vec2 portraitPadding{};
    /// Placed as in a mirror, left for right (a left-handed child's controls); set by the scene,
    /// not written in scene files.
    bool mirrored = false;
    /// Kept whole on the screen where its place would put part of it beyond an edge (a button
    /// grown for bigger targets on a narrow screen); set by the scene, not written in scene files.
    bool keepOnScreen = false;

    /// Places the element by `aligment` and `aligmentPadding`. A deep bottom corner that does not
    /// fit beside the banner strip (or any deep corner in portrait) is demoted for good.
    void OnResize();
    void setAligment(AligmentType type, eng::Vec2 padding);
    /// Also discards any margin set before.
    void setAligment(AligmentType type);
    /// Hook run once at start-up after the first alignment.
    virtual void OnInit() {}

    /// Start-up: OnResize, then OnInit.
    void Start() override;

    /// The alignment seen in a mirror: left for right, the rest as it is.
    static AligmentType mirror(AligmentType a);

    /// Names of the alignments as scene files write them.
    static const eng::EnumNames& aligmentNames();
};
