#pragma once
// The players' page of the parents' corner (behind the same gate): one column per slot with its
// picture and what it has won (stars and stickers, in pictures); a slot in use offers to reset its
// progress or remove it, a free one to add a player.
// Resetting and removing each ask first (yes / no under the picture). The last player cannot
// be removed; the current player's picture shows a little bigger. Back returns to the corner.
//
// Per slot i: the picture "Slot<i>", the question "Ask<i>" and two copies of the inactive
// `tile`, "SlotA<i>" and "SlotB<i>", whose roles follow the slot's state, and "Progress<i>"
// under the picture. The slots stand in columns (four in landscape, two by two in portrait),
// grown to take the screen's height, or, on a tall portrait screen where that gives larger texts,
// in rows with the tiles beside the picture; every tile's text at one size.
#include "scenes/MScene.h"

#include <array>
#include <string>

class MButton;

class Players : public MScene {
  public:
    const char* typeName() const override { return "Players"; }
    void reflect(eng::Reflector& r) override;

    eng::GameObject* Title = nullptr;
    eng::GameObject* tile = nullptr;
    /// A picture with a text child, copied once per slot.
    eng::GameObject* slot = nullptr;
    /// A slot's progress in pictures, copied once per slot: a star and the stars won, the
    /// sticker book and the stickers in it ("Stars" and "Stickers", digits a child reads).
    eng::GameObject* progress = nullptr;

    void InitGui() override;
    void OnResize() override;
    void OnBackClick() override;
    bool mayRest() const override { return false; }

    enum class Ask { None, Reset, Remove, Add };
    Ask asking(int i) const { return ask_[static_cast<size_t>(i)]; }

  private:
    void tapA(int i);
    void tapB(int i);
    void show();
    void layout();

    std::array<MButton*, 4> a_{}, b_{};
    std::array<eng::GameObject*, 4> pictures_{}, progress_{};
    std::array<Ask, 4> ask_{};
    int current_ = 0;
};
