/*
 * Holds the level table and finds the row for a level index. Rows come from fixed or drawn, and
 * each of these leaves the other's part empty, so a groupCount of 0 marks a fixed row. The search
 * in levelFor relies on rising first levels starting at 0, which wellFormed checks at compile
 * time.
 */
#include "game/LevelSchedule.h"

namespace schedule {
namespace {

constexpr const char* kSkirt1 = "img/art/underwear_skirt1";
constexpr const char* kPants0 = "img/art/underwear_pants0";
constexpr const char* kPants1 = "img/art/underwear_pants1";
constexpr const char* kBra1 = "img/art/underwear_bra1";
constexpr const char* kShorts2 = "img/art2/шорты";
constexpr const char* kPants2 = "img/art2/трусы";
constexpr const char* kThong2 = "img/art2/стринги";
constexpr const char* kJumper2 = "img/art2/кофта";
constexpr const char* kTop2 = "img/art2/топ";

// Also keeps the second character out, while drawn brings it in.
constexpr Level fixed(int first, Outfit o, int rounds, int kindCount, std::array<int, 4> kinds) {
    return {first, o, false, {rounds, kindCount, kinds}, {0, 0, {}}};
}
constexpr Level drawn(int first, Outfit o, DrawnDamages d) {
    return {first, o, true, {0, 0, {}}, d};
}

// Two kinds of single damages for the first count, two kinds of two-stage ones for the second.
constexpr DrawnDamages kPairs{
    8, 2, {{{false, 1, 2, {kSingle, kSingle}}, {true, 2, 2, {kTwoStage, kTwoStage}}}}};
// Three of each, and one kind of three-stage damages for the second count as well.
constexpr DrawnDamages kTriples{10,
                                3,
                                {{{false, 1, 3, {kSingle, kSingle, kSingle}},
                                  {true, 2, 3, {kTwoStage, kTwoStage, kTwoStage}},
                                  {true, 3, 1, {kThreeStage}}}}};

// The two nulls leave the first character's skirt and bra as the scene has them.
constexpr Outfit kAsInScene{nullptr, nullptr, kShorts2, kJumper2};
constexpr Outfit kSkirt{kSkirt1, nullptr, kShorts2, kJumper2};
constexpr Outfit kPantsPale{kPants0, nullptr, kShorts2, kJumper2};
constexpr Outfit kPants{kPants1, nullptr, kShorts2, kJumper2};
constexpr Outfit kUnderwear{kPants1, kBra1, kShorts2, kJumper2};

// The array takes its length from the rows, so a new row needs no count. Kinds not listed become
// 0, which is itself a template index, so kindCount must say how many are meant. Level 8, for
// example, has 8 rounds of templates 0 and 1, 16 damages in all. A row lasts until the next one's
// first level: 17 covers 17 to 23, 24 covers 24 to 43, and 44 has no end.
constexpr std::array kLevels{
    fixed(0, kAsInScene, 4, 1, {0}),
    fixed(1, kAsInScene, 4, 1, {1}),
    fixed(2, kSkirt, 4, 1, {2}),
    fixed(3, kSkirt, 4, 1, {3}),
    fixed(4, kSkirt, 8, 1, {0}),
    fixed(5, kPantsPale, 8, 1, {1}),
    fixed(6, kPantsPale, 8, 1, {2}),
    fixed(7, kPantsPale, 8, 1, {3}),
    fixed(8, kPants, 8, 2, {0, 1}),
    fixed(9, kPants, 8, 2, {0, 3}),
    fixed(10, kPants, 8, 2, {2, 3}),
    fixed(11, kUnderwear, 8, 2, {1, 2}),
    fixed(12, kUnderwear, 8, 3, {1, 2, 3}),
    fixed(13, kUnderwear, 8, 3, {1, 0, 3}),
    fixed(14, kUnderwear, 8, 3, {2, 0, 3}),
    fixed(15, kUnderwear, 8, 3, {2, 1, 0}),
    fixed(16, kUnderwear, 10, 4, {0, 1, 2, 3}),
    drawn(17, {kPants1, kBra1, kShorts2, kTop2}, kPairs),
    drawn(24, {kPants1, kBra1, kPants2, kTop2}, kTriples),
    drawn(44, {kPants1, kBra1, kThong2, kTop2}, kTriples),
};

constexpr bool wellFormed() {
    if (kLevels[0].first != 0) return false;
    for (size_t i = 0; i < kLevels.size(); ++i) {
        const Level& l = kLevels[i];
        // Equal first levels are refused too, as the earlier of two such rows could never be
        // reached.
        if (i > 0 && l.first <= kLevels[i - 1].first) return false;
        if (l.fixed.kindCount > static_cast<int>(l.fixed.kinds.size())) return false;
        // Comes before the loop, which uses this count to index the groups.
        if (l.drawn.groupCount > kMaxDrawnGroups) return false;
        for (int g = 0; g < l.drawn.groupCount; ++g)
            if (l.drawn.groups[static_cast<size_t>(g)].kindCount > kMaxDrawnKinds) return false;
    }
    return true;
}
static_assert(wellFormed(), "rows in rising order from level 0, counts within their arrays");

} // namespace

// Steps on while the next row has already begun. Level 30 passes 24 and stops there because 44 is
// greater; a negative level stays on row 0. The reference points into the constant table, so it
// stays valid.
const Level& levelFor(int level) {
    size_t row = 0;
    while (row + 1 < kLevels.size() && kLevels[row + 1].first <= level)
        ++row;
    return kLevels[row];
}

} // namespace schedule
