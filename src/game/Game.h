#pragma once
// The controller of the treatment scene "Game": which level is played, the placement of its
// damages on the characters' anchors, the instrument tray and the held instrument, the level's
// completion, the scene's buttons, the characters' hair and eyes, the camera's bounds and the
// three popups.
#include "scenes/MScene.h"

#include "game/DamagePlan.h"
#include "platform/core/Reflect.h"
#include "ui/MUIComponent.h"

#include <string>
#include <vector>

namespace eng {
class Camera;
class UIText;
} // namespace eng

class MButton;
class MSound;
class MoveCam;
class Responses;

class Game : public MScene {
  public:
    const char* typeName() const override { return "Game"; }
    void reflect(eng::Reflector& r) override;

    // ---- Fields, in declaration order ----
    int currentLevel = 0;
    int TotalCountHeal = 0;
    int CurrentCountHeal = 0;
    eng::GameObject* Girl2 = nullptr;
    eng::GameObject* ThanksDoc = nullptr;
    /// Carries the advertisement script; switched on for some levels.
    eng::GameObject* ADS = nullptr;
    eng::UIText* LevelTxt = nullptr;
    MSound* Ston = nullptr;
    MSound* Ston2 = nullptr;
    std::vector<eng::ClipRef> Clips;
    MButton* Music = nullptr;
    MButton* NextBtn = nullptr;
    /// Optional: the set-up deactivates their objects when they are present.
    MButton* GoNextLevel = nullptr;
    MButton* BackLevel = nullptr;
    std::vector<eng::GameObject*> AllDots;
    /// The single damages in the order of healing::kInstruments, then the two-stage and the
    /// three-stage ones (schedule::kSingle, kTwoStage, kThreeStage).
    std::vector<eng::GameObject*> TypeDamage;
    eng::GameObject* pause = nullptr;
    eng::GameObject* finish = nullptr;
    eng::GameObject* finishLvl = nullptr;
    // Qualified: inside Game the bare name is the clamp operation MoveCam().
    ::MoveCam* MCam = nullptr;
    eng::GameObject* instrument = nullptr;
    int countHurts = 0;
    bool MoveMode = true;
    std::vector<eng::SpriteRef> Hairs_back;
    std::vector<eng::SpriteRef> Hairs_up;
    std::vector<eng::SpriteRef> Hairs2_back;
    std::vector<eng::SpriteRef> Hairs2_up;
    std::vector<eng::SpriteRef> Eyes2Types;
    eng::GameObject* GirlHairUp = nullptr;
    eng::GameObject* GirlHairBack = nullptr;
    eng::GameObject* Girl2HairUp = nullptr;
    eng::GameObject* Girl2HairBack = nullptr;
    eng::GameObject* Girl2Eyes = nullptr;
    std::vector<eng::GameObject*> btns;
    eng::GameObject* stars = nullptr;
    /// The won sticker's flight into the book ("templates/sticker_won"), shown as a level is healed.
    eng::GameObject* stickerWon = nullptr;
    int IndexHair = 0;
    int IndexHair2 = 0;
    int IndexEyes2 = 0;
    eng::Vec3 PointLD{};
    eng::Vec3 PointRU{};
    eng::Camera* cam = nullptr;
    bool ShowBtns = false;
    bool LevelFinished = false;
    int countDots = 48;
    /// The zoom buttons show in landscape too (they lie on the play field there).
    bool zoomButtonsInLandscape = false;
    /// Holder of the screen-aligned controls, a child of the camera: it is scaled with the
    /// camera's size so that the controls keep their size on the screen while the view zooms.
    eng::GameObject* GuiRoot = nullptr;

    /// The live controller (found in the loaded scene when none is cached).
    static Game* instance();

    // ---- Engine handlers ----
    /// Creation: the level to play and the advertisement object.
    void Awake() override;
    /// Replaces the scene base's start-up (GUI set-up, choices, faces, damages, camera size 3).
    void Start() override;
    /// The base's per-frame step, then the pointer follow of the held instrument.
    void Update() override;
    /// A size change is laid out like a zoom step, keeping the controls' scale.
    void OnGUI() override;
    void OnDestroy() override;

    // ---- Scene hooks ----
    void InitGui() override;
    void OnUpdate() override {}
    void OnBackClick() override;
    /// The rest screen waits for the level in play to be done.
    bool mayRest() const override { return levelDone_; }
    /// After the rest the next level comes, as after the next-level button.
    void OnRest() override;

    // ---- Placement and completion ----
    void initDamage();
    void CreateDamage(eng::GameObject* G, int points);
    void HideDamage();
    void CheckDamage();
    /// One point of the level healed, then the completion check: every heal goes through here.
    void addHealPoint();
    void Complete(bool complete, int starsCount);
    void completeGame();

    // ---- Instruments ----
    void Hideinstrument();
    void ShowInstrumentBtn();
    void ShowHideBtn(int indexBtn, bool B);
    void initGame(bool shown);
    void StonSound();
    void Ston2Sound();
    void CanSton();
    void CanSton2();
    /// Press of tray button i: picks instrument i + 1 up, or puts it back when it is held.
    void selectInstrument(int i);
    /// Gives every instrument of the scene its link to the game (InstrumentLink), and the
    /// scene's Responses what they read of the game.
    void wireInstruments();

    // ---- Controls ----
    void HairChange();
    void HairChange2();
    void EyesChange2();
    void resizeUpdate(float ort);
    void MoveCam();
    void CanMoveGirl();
    void showPause();
    void showFinish(const std::string& text);
    void showFinishLvl();

    /// Scale of the room's picture in the world: 100 of its pixels make 1.6 units.
    static constexpr float kRoomScale = 1.6f;
    /// Distance between the anchors of two placed damages at which their pictures do not
    /// overlap (world units: a damage's drawn blob, halo included, with the room its stages and
    /// its picture's variants take around the anchor).
    static constexpr float kDamageGap = 1.2f;
    /// How far a damage's drawn blob reaches from its anchor (world units).
    static constexpr float kDamageReach = 0.45f;

    /// What the placement of this level did with the schedule's injuries.
    struct Placement {
        int askedInjuries = 0, askedPoints = 0;
        int placedInjuries = 0, placedPoints = 0;
        int merges = 0; // two injuries made one staged injury
        bool changed() const { return merges > 0 || placedPoints != askedPoints; }
        std::string describe() const;
    };
    Placement placement;
    /// The day counter's text: `pattern` with its "{n}" replaced by `day`.
    static std::string dayText(const std::string& pattern, int day);
    /// The orthographic size (in the units resize takes) at which the controls have scale 1.
    static constexpr float kGuiReferenceSize = 3.6f;

  private:
    /// The level of this scene is healed (it is recorded in the profile).
    bool levelDone_ = false;
    int doneLevel_ = 0;
    void layout(float ort);
    void scaleGui();
    void placeRoom();
    void placeDayText();
    void placeInjuries(std::vector<damageplan::Injury> plan);
    void pickSpots(std::vector<int>& spots, size_t want) const;
    void followBadge();
    void clearDayBadge();
    void layTopRow(bool landscape);
    void layTray(bool landscape);
    void placeTrayPanel();
    void mirrorForHand(bool left);
    void wireButtons();
    void trayToggle();
    void musicToggle();
    void setMusicSprite();
    void followPointer();
    /// Places the instrument's colliders where its object now is, touching nothing on the way.
    static void placeWithoutStroke(eng::GameObject& o);
    static void setSpriteOf(const std::string& objectName, const std::string& path);
    static void setSprite(eng::GameObject* o, const eng::SpriteRef& s);
    void showSlot(int i, bool on);

    /// Set when an instrument was just taken or a popup held it still: its next move to the
    /// finger is a jump.
    bool justTaken_ = false;
    /// The scene's answers to the child (null in a scene without them), found once by
    /// wireInstruments.
    Responses* answers_ = nullptr;
    /// The camera size the controls' holder was last scaled for.
    float scaledFor_ = 0;
    eng::ObjectId dayBadge_ = 0;
    /// A control's own size and place as the scene gives them, kept on first sight: the layout
    /// scales and places the top row and the tray from them at every pass.
    struct OwnPlace {
        eng::ObjectId id;
        eng::Vec3 scale;
        MUIComponent::AligmentType aligment;
        eng::Vec2 padding;
    };
    std::vector<OwnPlace> ownPlaces_;
    const OwnPlace& ownPlace(eng::GameObject& o, const MUIComponent& ui);
    bool badgeShown_ = true; // what the badge was last set to: it follows its number's text
    static inline Game* _instance = nullptr;
};
