#pragma once
// Which instrument heals what, in one table. A single damage carries the tag of the instrument
// that heals it. A staged damage's template is named by the letters of its instruments in the
// order its stages heal ("hw": the splinter first, then the wound), so the stage an instrument
// heals is the position of its letter in the name; the copies placed in a level carry
// "(Clone)" after the name.
#include <array>
#include <string_view>

namespace healing {

struct InstrumentKind {
    /// Its letter in the names of staged damages.
    char letter;
    /// The tag of the single damage it heals.
    const char* tag;
    /// Its object in the game scene, the one carrying its instrument component.
    const char* object;
};

/// Instrument i is taken with tray button i and heals damage template i of the game scene.
inline constexpr std::array<InstrumentKind, 4> kInstruments{{
    {'w', "Wound", "elem11"},
    {'c', "Cut", "elem12"},
    {'h', "Hurts", "elem13"},
    {'s', "Sore", "elem14"},
}};
inline constexpr int kInstrumentCount = static_cast<int>(kInstruments.size());

inline constexpr std::string_view kCopySuffix = "(Clone)";

/// The instrument whose letter is `c`, or -1.
constexpr int instrumentOfLetter(char c) {
    for (int i = 0; i < kInstrumentCount; ++i)
        if (kInstruments[static_cast<size_t>(i)].letter == c) return i;
    return -1;
}

/// The instrument that heals single damages tagged `tag`, or -1.
constexpr int instrumentOfTag(std::string_view tag) {
    for (int i = 0; i < kInstrumentCount; ++i)
        if (kInstruments[static_cast<size_t>(i)].tag == tag) return i;
    return -1;
}

/// The letters of a placed staged damage (its name without the copy suffix), or an empty view
/// when `damageName` is not one: not a copy, or a letter that no instrument has or that comes
/// twice (its stages would have no order).
constexpr std::string_view stagedLetters(std::string_view damageName) {
    if (damageName.size() <= kCopySuffix.size() || !damageName.ends_with(kCopySuffix)) return {};
    const std::string_view letters = damageName.substr(0, damageName.size() - kCopySuffix.size());
    for (size_t i = 0; i < letters.size(); ++i)
        if (instrumentOfLetter(letters[i]) < 0 || letters.find(letters[i], i + 1) != std::string_view::npos)
            return {};
    return letters;
}

/// The stage of the placed staged damage `damageName` that `instrument` heals, or -1.
constexpr int stageOf(std::string_view damageName, int instrument) {
    if (instrument < 0 || instrument >= kInstrumentCount) return -1;
    const size_t at = stagedLetters(damageName).find(kInstruments[static_cast<size_t>(instrument)].letter);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

/// The instrument that heals stage `stage` of the placed staged damage `damageName`, or -1.
constexpr int toolForStage(std::string_view damageName, int stage) {
    const std::string_view letters = stagedLetters(damageName);
    if (stage < 0 || static_cast<size_t>(stage) >= letters.size()) return -1;
    return instrumentOfLetter(letters[static_cast<size_t>(stage)]);
}

} // namespace healing
