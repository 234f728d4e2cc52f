#pragma once
// The sticker book, reached from the menu's book button: the current player's stickers in a grid
// (every sticker of the book has its cell; one not yet won shows as a faint shadow of itself, so a
// child sees what is still to find). The player's picture in the top corner turns the pages of
// the other players' books (looking only: it does not change whose turn it is). Back returns to
// the menu.
#include "scenes/MScene.h"

#include <vector>

class Stickers : public MScene {
  public:
    const char* typeName() const override { return "Stickers"; }
    void reflect(eng::Reflector& r) override;

    /// The inactive cell copied for every sticker (a sprite renderer).
    eng::GameObject* cell = nullptr;

    void InitGui() override;
    void OnResize() override;
    void OnBackClick() override;

    /// The player whose book is open, and the cells in sticker order.
    int shownPlayer() const { return player_; }
    const std::vector<eng::GameObject*>& cells() const { return cells_; }
    /// The colour of a cell whose sticker is not won yet.
    static constexpr eng::Color kMissing{0.35f, 0.3f, 0.3f, 0.22f};

  private:
    void showBook(int player);
    void layout();

    std::vector<eng::GameObject*> cells_;
    int player_ = 0;
};
