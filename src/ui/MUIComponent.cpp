/*
 * Pins a UI element to the screen: its alignment becomes one anchor point in screen pixels, the
 * main camera turns that point into world space, and the element moves so that an edge or its
 * centre touches it. Start and both setAligment overloads lead to OnResize, which does the whole
 * placement from the application's current rectangles and scale factor. Those values and the
 * camera's size must therefore be up to date before it runs. Nothing here watches the screen, so
 * OnResize has to be called again after each change.
 */
#include "ui/MUIComponent.h"

#include "core/MApplication.h"
#include "platform/core/Camera.h"
#include "platform/core/Log.h"

#include <algorithm>

MUIComponent::MUIComponent() : aligment(NONE) {}

const eng::EnumNames& MUIComponent::aligmentNames() {
    // Built on the first call and shared by reference from then on, so callers must not expect a
    // table of their own.
    static const eng::EnumNames names{{"LEFT", LEFT},
                                      {"RIGHT", RIGHT},
                                      {"BOTTOM", BOTTOM},
                                      {"TOP", TOP},
                                      {"CENTER", CENTER},
                                      {"LEFT_CENTER", LEFT_CENTER},
                                      {"RIGHT_CENTER", RIGHT_CENTER},
                                      {"TOP_LEFT", TOP_LEFT},
                                      {"TOP_RIGHT", TOP_RIGHT},
                                      {"TOP_CENTER", TOP_CENTER},
                                      {"BOTTOM_LEFT", BOTTOM_LEFT},
                                      {"BOTTOM_LEFT_DEEP", BOTTOM_LEFT_DEEP},
                                      {"BOTTOM_RIGHT", BOTTOM_RIGHT},
                                      {"BOTTOM_RIGHT_DEEP", BOTTOM_RIGHT_DEEP},
                                      {"BOTTOM_CENTER", BOTTOM_CENTER},
                                      {"NONE", NONE}};
    return names;
}

void MUIComponent::reflect(eng::Reflector& r) {
    r.enumeration("aligment", aligment, aligmentNames());
    r.field("aligmentPadding", aligmentPadding);
    r.field("usePortraitPadding", usePortraitPadding);
    r.field("portraitPadding", portraitPadding);
}

void MUIComponent::Start() {
    // Placement comes first so that an OnInit override finds the element in position and can move
    // it without being overwritten here.
    OnResize();
    OnInit();
}

void MUIComponent::setAligment(AligmentType type, eng::Vec2 padding) {
    aligment = type;
    aligmentPadding = padding;
    OnResize();
}

void MUIComponent::setAligment(AligmentType type) {
    setAligment(type, {0, 0});
}

// Applying it twice gives back the first value. Alignments without a side, such as TOP or CENTER,
// fall through to the default unchanged.
MUIComponent::AligmentType MUIComponent::mirror(AligmentType a) {
    switch (a) {
    case LEFT:
        return RIGHT;
    case RIGHT:
        return LEFT;
    case LEFT_CENTER:
        return RIGHT_CENTER;
    case RIGHT_CENTER:
        return LEFT_CENTER;
    case TOP_LEFT:
        return TOP_RIGHT;
    case TOP_RIGHT:
        return TOP_LEFT;
    case BOTTOM_LEFT:
        return BOTTOM_RIGHT;
    case BOTTOM_RIGHT:
        return BOTTOM_LEFT;
    case BOTTOM_LEFT_DEEP:
        return BOTTOM_RIGHT_DEEP;
    case BOTTOM_RIGHT_DEEP:
        return BOTTOM_LEFT_DEEP;
    default:
        return a;
    }
}

void MUIComponent::OnResize() {
    const MApplication& app = MApplication::instance();
    const eng::Rect V = app.viewArea;
    const eng::Rect G = app.gameArea;
    const float s = app.scaleFactor;
    eng::Vec2 p = usePortraitPadding && !app.isLandscape ? portraitPadding : aligmentPadding;
    const float Bw = MBanner::width();
    const float Bh = MBanner::height();

    // The deep corners sit on the bottom edge beside the banner strip, so they are only kept
    // when the element fits there; the demotion is written back and never undone.
    bool demote = !app.isLandscape;
    if (!demote) demote = (width_clear() + p.x) * s * 100.f > (V.width - Bw) * 0.5f;
    if (demote) {
        // This runs before mirroring and changes the stored field, so a mirrored element is
        // demoted first and then swapped: BOTTOM_LEFT_DEEP ends up as BOTTOM_RIGHT.
        if (aligment == BOTTOM_LEFT_DEEP) aligment = BOTTOM_LEFT;
        if (aligment == BOTTOM_RIGHT_DEEP) aligment = BOTTOM_RIGHT;
    }
    if (aligment == NONE) return;
    // The mirrored value stays in a local. Writing it back to the field would flip the element to
    // the other side on every resize.
    const AligmentType a = mirrored ? mirror(aligment) : aligment;
    // The offset is reflected too: LEFT with a padding of 20 becomes RIGHT with -20, which is
    // again 20 inwards from the edge.
    if (mirrored) p.x = -p.x;

    // Anchor point in screen pixels; which coordinates of the element follow it.
    const float left = V.x + p.x * s, right = V.xMax() + p.x * s, midX = G.x + G.width / 2 + p.x * s;
    // Here y grows upwards and padding is added on every side, so a margin below the top edge
    // needs a negative p.y. With s = 1, Bh = 112.5, V.y = 0 and p.y = 10, bottom is 122.5 and deep
    // is 10.
    const float top = V.yMax() + p.y * s, bottom = V.y + Bh + p.y * s, deep = V.y + p.y * s;
    const float midY = G.y + G.height / 2 + p.y * s;
    enum Side { Lo, Mid, Hi, Keep }; // edge touching the anchor: low side, centre, high side
    float px = 0, py = 0;
    Side sx = Keep, sy = Keep;
    // A plain edge sets one axis and leaves the other on Keep, so the element retains that
    // coordinate. Corners and centres set both.
    switch (a) {
    case LEFT:
        px = left, sx = Lo;
        break;
    case RIGHT:
        px = right, sx = Hi;
        break;
    case BOTTOM:
        py = bottom, sy = Lo;
        break;
    case TOP:
        py = top, sy = Hi;
        break;
    case CENTER:
        px = midX, sx = Mid, py = midY, sy = Mid;
        break;
    case LEFT_CENTER:
        px = left, sx = Lo, py = midY, sy = Mid;
        break;
    case RIGHT_CENTER:
        px = right, sx = Hi, py = midY, sy = Mid;
        break;
    case TOP_LEFT:
        px = left, sx = Lo, py = top, sy = Hi;
        break;
    case TOP_RIGHT:
        px = right, sx = Hi, py = top, sy = Hi;
        break;
    case TOP_CENTER:
        px = midX, sx = Mid, py = top, sy = Hi;
        break;
    case BOTTOM_LEFT:
        px = left, sx = Lo, py = bottom, sy = Lo;
        break;
    case BOTTOM_LEFT_DEEP:
        px = left, sx = Lo, py = deep, sy = Lo;
        break;
    case BOTTOM_RIGHT:
        px = right, sx = Hi, py = bottom, sy = Lo;
        break;
    case BOTTOM_RIGHT_DEEP:
        px = right, sx = Hi, py = deep, sy = Lo;
        break;
    case BOTTOM_CENTER:
        px = midX, sx = Mid, py = bottom, sy = Lo;
        break;
    // Not reached, because NONE has returned above and mirror never produces it. The case keeps
    // the switch complete over the enum.
    case NONE:
        return;
    }

    const eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        eng::log::error("MUIComponent " + name() + ": no main camera to align with");
        return;
    }
    // On an axis left on Keep the input is just 0, and the converted value is not used.
    const eng::Vec3 q = cam->screenToWorldPoint({px, py, 0});
    const float w = width_clear(), h = height_clear();
    auto place = [](float anchor, Side side, float size) {
        // The position is taken as the middle of the element, hence the half size: an anchor at
        // -6.4 with a width of 2 puts a Lo element at -5.4.
        return side == Lo ? anchor + size / 2 : side == Hi ? anchor - size / 2 : anchor;
    };
    if (sx != Keep) setX(place(q.x, sx, w));
    if (sy != Keep) setY(place(q.y, sy, h));
    if (keepOnScreen) {
        // The limits use the whole view area, banner strip included, and hold for both axes, even
        // one the alignment left alone.
        const eng::Vec3 lo = cam->screenToWorldPoint({V.x, V.y, 0});
        const eng::Vec3 hi = cam->screenToWorldPoint({V.xMax(), V.yMax(), 0});
        const float x0 = std::min(lo.x, hi.x) + w / 2, x1 = std::max(lo.x, hi.x) - w / 2;
        const float y0 = std::min(lo.y, hi.y) + h / 2, y1 = std::max(lo.y, hi.y) - h / 2;
        // std::clamp needs its limits in order. An element 14 wide on a screen from -6.4 to 6.4
        // gives x0 = 0.6 and x1 = -0.6, so it stays where the alignment put it.
        if (x0 <= x1) setX(std::clamp(x(), x0, x1));
        if (y0 <= y1) setY(std::clamp(y(), y0, y1));
    }
}
