// The sticker book: what the player has won in full colour, the rest faint; the player button
// shows whose book is open and turns to the next player's, round to the first, without changing
// whose turn it is; one player alone has no other book to turn to.
#include "ScreenFixture.h"
#include "ui/MButton.h"

#include <string>

namespace {

class StickersTest : public ScreenFixture {
  protected:
    /// The stickers the open book shows in colour, one bit each.
    int inColour() const {
        int won = 0;
        for (int i = 0; i < BaseProfile::kStickers; ++i)
            if (auto* sr = on<eng::SpriteRenderer>("Sticker_" + std::to_string(i));
                sr && sr->materialColor.a == 1.f)
                won |= 1 << i;
        return won;
    }
    std::string whoseBook() const {
        auto* r = on<eng::SpriteRenderer>("PlayerBtn");
        return r ? r->sprite().path : std::string();
    }
};

TEST_F(StickersTest, EachPlayersBookShowsWhatThatPlayerWon) {
    start(1280, 720, {"Menu"});
    BaseProfile& profile = appFirst().profile;
    const int last = BaseProfile::kStickers - 1;
    ASSERT_TRUE(profile.addSticker(0));
    ASSERT_TRUE(profile.addSticker(5));
    ASSERT_EQ(profile.addPlayer(1), 1);
    ASSERT_EQ(profile.addPlayer(3), 3);
    ASSERT_TRUE(profile.setPlayer(1));
    ASSERT_TRUE(profile.addSticker(2));
    ASSERT_TRUE(profile.setPlayer(3));
    ASSERT_TRUE(profile.addSticker(last));
    ASSERT_TRUE(profile.setPlayer(1));

    ASSERT_TRUE(driver->load("Stickers"));
    driver->frames(2);
    struct Page {
        int player;
        int won;
    } pages[] = {{1, 1 << 2}, {3, 1 << last}, {0, 1 | 1 << 5}, {1, 1 << 2}};
    for (const Page& page : pages) {
        SCOPED_TRACE(page.player);
        EXPECT_EQ(whoseBook(), BaseProfile::pictureOf(page.player));
        EXPECT_EQ(inColour(), page.won);
        EXPECT_EQ(profile.player(), 1) << "looking at a book changes no turn";
        tap("PlayerBtn");
        driver->frames(1);
    }

    ASSERT_TRUE(profile.removePlayer(1));
    ASSERT_TRUE(profile.removePlayer(3));
    ASSERT_TRUE(driver->load("Stickers"));
    driver->frames(2);
    EXPECT_EQ(inColour(), 1 | 1 << 5);
    eng::GameObject* button = find("PlayerBtn");
    EXPECT_FALSE(button && button->activeInHierarchy()) << "one player: no other book";
}

} // namespace
