#pragma once
// A carousel: pictures on a flat ellipse seen at a slant. The front place is the lowest, drawn
// largest and opaque; places farther back stand higher, smaller and fainter. The arrows beside
// the front picture turn the ring by one place in 0.2 s; so does a horizontal drag over the strip
// between them (more than 150 pixels to the right, or more than 100 to the left). A turn asked
// for while one is under way is dropped.
//
// Places run counter-clockwise from the front: place 1 is right of the front, place n - 1 left
// of it. "Next" (the right arrow, a drag to the right) moves every picture one place on, so the
// picture from place n - 1 comes to the front; "previous" brings the one from place 1.
//
// The object needs a 2D box collider, which is resized to the strip between the arrows and
// receives the drags. The picture copies are made once, as children, and move with it.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <vector>

namespace eng {
class BoxCollider2D;
}

class DragScroller : public eng::Component {
  public:
    DragScroller();
    const char* typeName() const override { return "DragScroller"; }
    void reflect(eng::Reflector& r) override;

    static constexpr float kTurnTime = 0.2f;
    /// Drag lengths in pixels that turn the ring: to the right, and to the left.
    static constexpr float kDragNext = 150.f;
    static constexpr float kDragPrevious = 100.f;

    // Set in the scene.
    std::vector<eng::SpriteRef> items;
    float inited_picture_scale = 1;
    /// Horizontal half-axis, world units (> 0).
    float Radius = 2;
    /// Vertical half-axis over horizontal half-axis (> 0).
    float Circle_shrink = 0.1f;
    float Min_alpha_value = 0.5f;
    float Min_scale_value = 0.3f;
    /// Whether drags turn the ring; the arrows work either way.
    bool is_touchable = true;
    /// Arrows: MButton (an MSprite) and a collider each.
    eng::GameObject* leftarrow = nullptr;
    eng::GameObject* rightarrow = nullptr;
    /// Template of one picture: a sprite renderer and an MSprite.
    eng::GameObject* sprite = nullptr;

    // Run-time state.
    /// objects[k] is the copy at (or moving to) place k.
    std::vector<eng::GameObject*> objects;
    /// The places on the ellipse, world coordinates.
    std::vector<eng::Vec2> points;
    bool is_in_move = false;
    /// Direction of the next turn: true for next (right arrow), false for previous.
    bool is_next_button_pressed = true;
    /// Pointer position in pixels from which the current drag is measured.
    eng::Vec2 initial_position{};

    /// Set-up: places, copies, arrows, collider, arrow clicks.
    void Start() override;
    void OnMouseDown() override;
    /// The drag rule.
    void OnMouseDrag() override;

    void left_arrow_onclick_handler();
    void right_arrow_onclick_handler();
    /// Starts a turn in the direction of is_next_button_pressed unless one is under way.
    void move_to_other_mode();
    /// Half-way through a turn: indices and drawing order follow the new places.
    void middle_move_complete();
    /// End of a turn.
    void move_complete();
    /// Recomputes the places from the object's present position.
    void fill_points_array_and_shrink();
    void put_sprites_to_points();
    void locate_arrows();
    void resize_scroller_collider();
    /// Turns `objects` by one place in the current direction.
    void objects_change_number();
    /// Layer "ui", order |1 - k + floor(n / 2)| for objects[k].
    void objects_change_layer_order();
    /// Alpha and scale of a picture at height `pos_y` (world units).
    float y_to_alpha(float pos_y) const;
    float y_to_scale(float pos_y) const;

  private:
    /// 1 at the front place, 0 at the back of the ellipse.
    float depth(float pos_y) const;
    void setOrder(eng::GameObject* o, int order, bool onUiLayer);
};
