#pragma once
// The parents' corner, reached from the settings screen through the parental gate: the
// language (each by its own name in its own face, or the device's language, the default) and
// the play-time reminder (off, 15, 30 or 45 minutes). A choice is kept in the profile and
// applies at once: the screen comes again in the chosen language. The players' button in the
// top corner leads to the players' page (Players.h). Back returns to the settings.
//
// The choices are copies of the inactive `tile` (a button with a text child), laid out in code
// for the screen's shape: in landscape the languages' grid with the reminder's column and the
// switches' column beside it, in portrait the reminder's and the switches' rows under the grid.
// The grid's columns and the tiles' height follow from the screen's shape and the languages'
// names, the same in every language, with room for kLanguageRoom tiles; every pill of the grid
// is alike. Each text keeps a margin inside its pill. Along the bottom a short note says what
// the game keeps and that it sends nothing (PRIVACY.md at length), beside the game's version;
// over it, while the progress cannot be kept (a browser refusing its storage), a line says so.
#include "scenes/MScene.h"

#include <string>
#include <vector>

class MButton;

class Parents : public MScene {
  public:
    const char* typeName() const override { return "Parents"; }
    void reflect(eng::Reflector& r) override;

    /// The heading; carries an MLabel.
    eng::GameObject* Title = nullptr;
    eng::GameObject* tile = nullptr;
    /// Headings over the two groups; each carries a TextMesh.
    eng::GameObject* languageHeading = nullptr;
    eng::GameObject* restHeading = nullptr;

    void InitGui() override;
    void OnResize() override;
    void OnBackClick() override;
    bool mayRest() const override { return false; }

    /// Keeps the language of `code` ("" for the device's) and shows the screen again in it.
    void chooseLanguage(const std::string& code);
    /// Keeps the reminder's minutes (0 is off).
    void chooseRest(int minutes);
    /// Switches less motion on or off (kept in the profile, applied at once).
    void toggleMotion();
    /// Switches the left-handed tray on or off (kept in the profile).
    void toggleHand();
    /// Switches bigger tools and buttons on or off (kept in the profile; the corner comes again
    /// with its own buttons grown).
    void toggleBigger();

    /// Object names of the choices: "Lang_device", "Lang_<code>", "Rest_<minutes>".
    static std::string languageTileName(const std::string& code);
    static std::string restTileName(int minutes);
    /// Object name of the less-motion switch, a tile under the reminder's.
    static constexpr const char* kMotionTile = "Motion_less";
    /// Object name of the left-handed tray's switch, beside the less-motion one.
    static constexpr const char* kHandTile = "Hand_left";
    /// Object name of the bigger targets' switch, after the left hand's.
    static constexpr const char* kBiggerTile = "Targets_big";
    /// The languages' grid keeps room for this many tiles (the device's included): a language
    /// or two more take cells it has, and the grid stays the same.
    static constexpr int kLanguageRoom = 15;

  private:
    MButton* makeTile(const std::string& name, const std::string& text, bool ownFace, int face);
    void showChoices();
    void layout();
    void layoutFooter(float y, float h);

    /// The tile `i` in the order of tileTexts_.
    MButton& tileAt(size_t i) const;

    std::vector<MButton*> langTiles_, restTiles_;
    MButton* motionTile_ = nullptr;
    MButton* handTile_ = nullptr;
    MButton* biggerTile_ = nullptr;
    /// The switches in their order: less motion, left hand, bigger targets.
    std::vector<MButton*> switches_;
    /// A copy of the reminder's heading along the bottom, only while the progress cannot be kept
    /// (a browser that refuses its storage): says so to the parents.
    eng::GameObject* storageNote_ = nullptr;
    std::vector<std::string> langCodes_;
    /// Each tile's text as made, in the order of langTiles_, restTiles_, then the switches (the
    /// layout breaks it).
    std::vector<std::string> tileTexts_;
    /// The pill picture of each tile (in the order of tileTexts_): an index of scenes::kPillPictures.
    std::vector<int> pictures_;
    eng::GameObject* privacyNote_ = nullptr;
    eng::GameObject* versionText_ = nullptr;
};
