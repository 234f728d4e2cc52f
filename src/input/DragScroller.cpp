/*
 * Runs a carousel of pictures on a flattened circle, turned one place at a time by two arrows or
 * by dragging. Start builds the points, the copies, the arrows and the collider in that order,
 * since each step reads what the one before has set. The points keep their index while the objects
 * array is rotated, with index 0 as the front. Arrow clicks and drags both lead to
 * move_to_other_mode, whose turn runs in two timed halves: middle_move_complete reorders the
 * copies and move_complete allows the next turn.
 */
#include "input/DragScroller.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Pointer.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"
#include "scenes/SceneButtons.h"
#include "ui/MButton.h"
#include "ui/MSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using eng::engine;

// Makes the two steps of a turn callable by name; the tweens below call them directly.
DragScroller::DragScroller() {
    registerMethod("middle_move_complete", [this] { middle_move_complete(); });
    registerMethod("move_complete", [this] { move_complete(); });
}

void DragScroller::reflect(eng::Reflector& r) {
    r.field("items", items);
    r.field("inited_picture_scale", inited_picture_scale);
    r.field("Radius", Radius);
    r.field("Circle_shrink", Circle_shrink);
    r.field("Min_alpha_value", Min_alpha_value);
    r.field("Min_scale_value", Min_scale_value);
    r.field("is_touchable", is_touchable);
    r.field("leftarrow", leftarrow);
    r.field("rightarrow", rightarrow);
    r.field("sprite", sprite);
}

void DragScroller::Start() {
    initial_position = {0, 0};
    const size_t n = items.size();
    points.assign(n, {});
    objects.assign(n, nullptr);
    // The arrays are already sized here, so after this early return objects holds only nulls, and
    // the arrows stay unwired.
    if (n == 0 || !sprite || !leftarrow || !rightarrow) {
        eng::log::error("DragScroller " + name() + ": needs pictures, a picture template and two arrows");
        return;
    }
    fill_points_array_and_shrink();
    put_sprites_to_points();
    locate_arrows();
    resize_scroller_collider();
    scenes::wireButton(leftarrow->getComponent<MButton>(), leftarrow->name(),
                       [this] { left_arrow_onclick_handler(); });
    scenes::wireButton(rightarrow->getComponent<MButton>(), rightarrow->name(),
                       [this] { right_arrow_onclick_handler(); });
}

void DragScroller::fill_points_array_and_shrink() {
    const eng::Vec3 c = transform().position();
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // Starts at -90 degrees, the lowest point. With four pictures, Radius 2 and Circle_shrink
        // 0.5, index 0 lies 1 below the centre, index 1 lies 2 to the right and index 2 lies 1
        // above.
        const float a = static_cast<float>(i) * 2 * eng::kPi / static_cast<float>(n) - eng::kPi / 2;
        points[i] = {c.x + Radius * std::cos(a), c.y + Radius * Circle_shrink * std::sin(a)};
    }
}

// Turns a height into nearness: 1 at the lowest point of the ellipse, 0.5 level with the centre, 0
// at the top. Radius and Circle_shrink must not be 0, as their product is the divisor.
float DragScroller::depth(float pos_y) const {
    const float rh = Radius * Circle_shrink;
    return (rh - (pos_y - transform().position().y)) / (2 * rh);
}

float DragScroller::y_to_alpha(float pos_y) const {
    // Blends from the minimum at the back to 1 at the front: with a minimum of 0.4, a picture at
    // the side gets 0.4 + 0.6 * 0.5 = 0.7.
    return Min_alpha_value + (1 - Min_alpha_value) * depth(pos_y);
}

float DragScroller::y_to_scale(float pos_y) const {
    return inited_picture_scale * (Min_scale_value + (1 - Min_scale_value) * depth(pos_y));
}

void DragScroller::put_sprites_to_points() {
    for (size_t i = 0; i < items.size(); ++i) {
        eng::GameObject* copy = engine().instantiate(*sprite);
        // A failed copy leaves its place in objects null, so the indices still match the points;
        // later loops skip it.
        if (!copy) continue;
        copy->transform().setParent(&transform(), true);
        if (!copy->activeSelf()) copy->setActive(true);
        if (auto* sr = copy->getComponent<eng::SpriteRenderer>()) sr->setSprite(items[i]);
        copy->transform().setPosition({points[i].x, points[i].y, copy->transform().position().z});
        if (auto* ms = copy->getComponent<MSprite>()) {
            ms->setAlpha(y_to_alpha(points[i].y));
            ms->setScaleX(y_to_scale(points[i].y));
            ms->setScaleY(y_to_scale(points[i].y));
        }
        objects[i] = copy;
    }
    objects_change_layer_order();
}

void DragScroller::locate_arrows() {
    MSprite* front = objects.empty() || !objects[0] ? nullptr : objects[0]->getComponent<MSprite>();
    MSprite* left = leftarrow->getComponent<MSprite>();
    MSprite* right = rightarrow->getComponent<MSprite>();
    if (!front || !left || !right) {
        eng::log::error("DragScroller " + name() + ": the front picture and both arrows need an MSprite");
        return;
    }
    const float fx = front->x(), fy = front->y(), wF = front->width();
    const float wL = left->width(), wR = right->width();
    left->setY(fy);
    right->setY(fy);
    // The arrows stand outside the ellipse by half their own width and half the front picture's.
    // With fx = 0, Radius 2, arrows 1 wide and a front picture 2 wide, they land at -3.5 and 3.5.
    left->setX(fx - (Radius + wL / 2 + wF / 2));
    right->setX(fx + Radius + wR / 2 + wF / 2);
}

void DragScroller::resize_scroller_collider() {
    auto* bc = gameObject().getComponent<eng::BoxCollider2D>();
    MSprite* left = leftarrow->getComponent<MSprite>();
    MSprite* right = rightarrow->getComponent<MSprite>();
    if (!bc || !left || !right) {
        eng::log::error("DragScroller " + name() + ": no box collider, or arrows without an MSprite");
        return;
    }
    // World measures, brought to the collider's own units.
    const eng::Vec3 ws = transform().lossyScale();
    // A zero scale counts as 1, which keeps the divisions below defined.
    const float sx = ws.x != 0 ? ws.x : 1, sy = ws.y != 0 ? ws.y : 1;
    // Spans the gap between the arrows: at -3.5 and 3.5 with width 1, that is 3.5 + 3.5 - 1 = 6 in
    // world units, so the drag area leaves the arrows themselves uncovered.
    bc->size = {(right->x() - left->x() - left->width()) / sx, left->height() / sy};
    bc->offset = {0, (right->y() - transform().position().y) / sy};
}

void DragScroller::setOrder(eng::GameObject* o, int order, bool onUiLayer) {
    if (!o) return;
    auto* r = o->getComponent<eng::RenderComponent>();
    if (!r) return;
    // When the flag is false the sorting layer stays as it was and only the order within it
    // changes.
    if (onUiLayer) r->setSortingLayerName("ui");
    r->sortingOrder = order;
}

void DragScroller::objects_change_layer_order() {
    const int n = static_cast<int>(objects.size());
    // The front gets the highest order and the back the lowest: for five pictures, indices 0 to 4
    // get 3, 2, 1, 0 and 1.
    for (int k = 0; k < n; ++k)
        setOrder(objects[static_cast<size_t>(k)], std::abs(1 - k + n / 2), true);
}

void DragScroller::objects_change_number() {
    if (objects.empty()) return;
    // Follows the targets chosen in move_to_other_mode. On a next turn of five, copy 4 travels to
    // point 0, so it must become objects[0]; the others each move up one index.
    if (is_next_button_pressed)
        std::rotate(objects.rbegin(), objects.rbegin() + 1, objects.rend()); // last to the front
    else
        std::rotate(objects.begin(), objects.begin() + 1, objects.end()); // first to the back
}

void DragScroller::left_arrow_onclick_handler() {
    is_next_button_pressed = false;
    move_to_other_mode();
}

void DragScroller::right_arrow_onclick_handler() {
    is_next_button_pressed = true;
    move_to_other_mode();
}

void DragScroller::move_to_other_mode() {
    if (is_in_move || objects.empty()) return;
    // Stays set until move_complete, so further clicks and drags start no second turn while the
    // copies are travelling.
    is_in_move = true;
    // Computed afresh in case the scroller has moved since the last turn.
    fill_points_array_and_shrink();
    const size_t n = objects.size();
    for (size_t k = 0; k < n; ++k) {
        // Adding n before taking 1 away keeps the unsigned index from wrapping below zero: for k =
        // 0 and n = 5 the previous place is 4.
        const size_t j = is_next_button_pressed ? (k + 1) % n : (k + n - 1) % n;
        eng::GameObject* o = objects[k];
        if (!o) continue;
        // Until half-way the copies draw in index order: the one leaving the front lowest.
        setOrder(o, static_cast<int>(k), false);
        const float s = y_to_scale(points[j].y);
        eng::tween::move(*o, {points[j].x, points[j].y, o->transform().position().z}, kTurnTime);
        eng::tween::scale(*o, {s, s, 1}, kTurnTime);
        eng::tween::alpha(*o, y_to_alpha(points[j].y), kTurnTime);
    }
    // Holding the scroller where it is times the two halves of the turn.
    eng::tween::Options half;
    half.onComplete = [this] { middle_move_complete(); };
    eng::tween::move(gameObject(), transform().position(), kTurnTime / 2, half);
}

// Runs half-way through the turn, when the copies swap drawing order so that the incoming front
// picture covers the others. A second holding tween then times the remaining half.
void DragScroller::middle_move_complete() {
    objects_change_number();
    objects_change_layer_order();
    eng::tween::Options rest;
    rest.onComplete = [this] { move_complete(); };
    eng::tween::move(gameObject(), transform().position(), kTurnTime / 2, rest);
}

void DragScroller::move_complete() {
    is_in_move = false;
}

void DragScroller::OnMouseDown() {
    if (!is_touchable) return;
    initial_position = eng::pointer::primary().screen.xy();
}

void DragScroller::OnMouseDrag() {
    if (!is_touchable) return;
    const eng::Vec2 c = eng::pointer::primary().screen.xy();
    const eng::Vec2 d = c - initial_position;
    // The length includes vertical travel, while the sign of x alone picks the direction.
    if (d.length() > kDragNext && d.x > 0) {
        is_next_button_pressed = true;
        move_to_other_mode();
        // Measuring restarts here, so a finger that keeps going must cover the full distance again
        // for another step.
        initial_position = c;
    }
    // Taken from the start point as it is now. If the branch above has just moved it, e is zero
    // and the backward step can't follow in the same call.
    const eng::Vec2 e = c - initial_position;
    if (e.length() > kDragPrevious && e.x < 0) {
        is_next_button_pressed = false;
        move_to_other_mode();
        initial_position = c;
    }
}
