#pragma once
// What each level index lays out: the characters' clothes, whether the second character joins,
// and the damages (indices into the game's damage templates: the single damages of the
// instruments first, then the two-stage, then the three-stage ones). The first levels place a
// fixed set on the first character; later ones draw theirs.
#include "game/Healing.h"

#include <array>

namespace schedule {

/// Damage templates [from, to) of one family.
struct KindRange {
    int from;
    int to;
};
inline constexpr KindRange kSingle{0, healing::kInstrumentCount};
inline constexpr KindRange kTwoStage{kSingle.to, kSingle.to + 6};
inline constexpr KindRange kThreeStage{kTwoStage.to, kTwoStage.to + 4};

/// Anchors of the first character, which come first in the game's anchor list.
inline constexpr int kFirstCharacterAnchors = 48;

/// Pictures of the clothes; nullptr keeps what the scene shows.
struct Outfit {
    const char* skirt;
    const char* bra;
    const char* skirt2;
    const char* bra2;
};

/// A fixed set: `rounds` rounds, each placing one copy of every kind in order, a point each.
struct FixedDamages {
    int rounds;
    int kindCount;
    std::array<int, 4> kinds;
};

inline constexpr int kMaxDrawnGroups = 3;
inline constexpr int kMaxDrawnKinds = 3;

/// A drawn group of damages: one kind drawn from each range, placed for the first or the second
/// drawn round count, `points` each.
struct DrawnGroup {
    bool secondCount;
    int points;
    int kindCount;
    std::array<KindRange, kMaxDrawnKinds> kinds;
};

/// A drawn set: two round counts from [0, maxRounds), then the kinds of every group in order;
/// all of it is drawn again while both counts are 0 (a level without damages never ends). The
/// groups are placed in order.
struct DrawnDamages {
    int maxRounds;
    int groupCount;
    std::array<DrawnGroup, kMaxDrawnGroups> groups;
};

struct Level {
    /// The first level index of the row; it holds up to the next row's.
    int first;
    Outfit outfit;
    /// The second character joins, and every anchor is in play.
    bool secondCharacter;
    /// Used when `drawn.groupCount` is 0.
    FixedDamages fixed;
    DrawnDamages drawn;
};

/// The row of level index `level` (indices below 0 get the first row).
const Level& levelFor(int level);

} // namespace schedule
