#pragma once
// A won sticker on show, on the root of "templates/sticker_won": the sticker pops up big in the
// middle of the view, flies into the sticker book above it (which bumps as it lands) and both
// fade. It only shows: the game has put the sticker into the player's book already. Game-time
// tweens throughout, so a paused game holds it.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

class StickerReward : public eng::Component {
  public:
    const char* typeName() const override { return "StickerReward"; }
    void reflect(eng::Reflector& r) override;

    eng::GameObject* sticker = nullptr;
    eng::GameObject* book = nullptr;

    /// Shows sticker `index` (a new one or one the book holds already) and starts the flight.
    void show(int index, bool isNew);
    int shown() const { return index_; }
    bool isNew() const { return isNew_; }

  private:
    int index_ = -1;
    bool isNew_ = false;
};
