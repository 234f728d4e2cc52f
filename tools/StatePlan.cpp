/*
 * Turns the text of a plan into the list of pictures to take, or into messages that say what is
 * wrong with it. parsePlan feeds numbered lines to one Reader, which carries the default sizes and
 * languages from line to line, so their order in the text matters. A state line is checked word by
 * word into one base state and then copied for each size and language. The first fault on a line
 * ends that line with one message and adds no state, while later lines are still read.
 */
#include "StatePlan.h"

#include "core/BaseProfile.h"
#include "data/Languages.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <map>
#include <sstream>

namespace shot {

namespace {

// The parts of `s` between separators: "tray,tool=2" gives two, an empty string none.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        out.push_back(part);
    // getline yields nothing after a final separator, so that empty part is added by hand: "a,"
    // becomes "a" and "". The caller then checks the empty part too instead of passing over the
    // stray comma.
    if (!s.empty() && s.back() == sep) out.emplace_back();
    return out;
}

bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    // The whole string must be the number: for "12x" from_chars stops at the x, short of the end,
    // and the result is false although `out` already holds 12. A number too big for an int fails
    // through r.ec. A leading space or plus sign is not accepted.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Ties a word of the plan to its kind and to the rules that step() enforces for it.
struct StepName {
    const char* name;
    Step::Kind kind;
    bool gameOnly;
    bool takesArg;
};

// Searched from the top by step(), and listed in this order in its error message. A new kind needs
// a row here and a case in Stepper::run.
const StepName kSteps[] = {
    {"tray", Step::Kind::Tray, true, false},
    {"tool", Step::Kind::Tool, true, true},
    {"heal-half", Step::Kind::HealHalf, true, false},
    {"heal-all", Step::Kind::HealAll, true, false},
    {"next", Step::Kind::Next, true, false},
    {"pause", Step::Kind::Pause, true, false},
    {"levelup", Step::Kind::LevelUp, true, false},
    {"finish", Step::Kind::Finish, true, false},
    {"ad", Step::Kind::Ad, false, false},
    {"gate", Step::Kind::Gate, false, false},
    {"heal-one", Step::Kind::HealOne, true, false},
    {"wrong", Step::Kind::Wrong, true, false},
    {"face", Step::Kind::Face, false, true},
    {"wait", Step::Kind::Wait, false, true},
};

std::string stepList() {
    std::string s;
    for (const StepName& n : kSteps)
        s += (s.empty() ? "" : ", ") + std::string(n.name) + (n.takesArg ? "=N" : "");
    return s;
}

std::string sceneList() {
    std::string s;
    for (const std::string& n : planScenes())
        s += (s.empty() ? "" : ", ") + n;
    return s;
}

// Reads the parser's state between lines: the defaults set by the sizes and langs lines.
class Reader {
  public:
    Reader(const std::string& name, const Overrides& o, Plan& plan) : name_(name), over_(o), plan_(plan) {}

    void line(int number, std::string text) {
        number_ = number;
        // The cut is made at the first '#' wherever it stands, so name=a#b is read as name=a.
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream in(text);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        if (words.empty()) return;
        if (words[0] == "sizes")
            sizesLine(words);
        else if (words[0] == "langs")
            langsLine(words);
        else
            stateLine(words);
    }

  private:
    // Returns false in every case, so that a check can report and fail in one return statement.
    bool error(const std::string& what) {
        plan_.errors.push_back(name_ + ":" + std::to_string(number_) + ": " + what);
        return false;
    }

    bool size(const std::string& text, std::vector<Size>& out) {
        Size s;
        if (!parseSize(text, s)) return error("bad size \"" + text + "\" (want WxH, e.g. 1280x720)");
        out.push_back(s);
        return true;
    }
    bool lang(const std::string& text, std::vector<std::string>& out) {
        if (!data::languageByCode(text)) {
            std::string codes;
            for (const data::Language& l : data::languages())
                codes += (codes.empty() ? "" : " ") + std::string(l.code);
            return error("unknown language \"" + text + "\" (one of: " + codes + ")");
        }
        out.push_back(text);
        return true;
    }

    void sizesLine(const std::vector<std::string>& words) {
        // Collected aside first, so that a bad word leaves the earlier defaults in force for the
        // lines below.
        std::vector<Size> sizes;
        for (size_t i = 1; i < words.size(); ++i)
            if (!size(words[i], sizes)) return;
        if (sizes.empty()) return void(error("\"sizes\" names no size"));
        sizes_ = sizes;
    }
    void langsLine(const std::vector<std::string>& words) {
        std::vector<std::string> langs;
        for (size_t i = 1; i < words.size(); ++i)
            if (!lang(words[i], langs)) return;
        if (langs.empty()) return void(error("\"langs\" names no language"));
        langs_ = langs;
    }

    void stateLine(const std::vector<std::string>& words) {
        const std::string& scene = words[0];
        const auto& scenes = planScenes();
        if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end())
            return void(error("unknown scene \"" + scene + "\" (one of: " + sceneList() + ")"));
        State base;
        base.scene = scene;
        base.line = number_;
        // Copies of the defaults: size= and lang= change them for this line alone.
        std::vector<Size> sizes = sizes_;
        std::vector<std::string> langs = langs_;
        std::map<std::string, bool> seen;
        bool hasLevel = false;
        for (size_t i = 1; i < words.size(); ++i) {
            // Split at the first '=' only, so "steps=tool=2" is the key "steps" with the value
            // "tool=2". A word that begins with '=' has no key and is refused.
            const size_t eq = words[i].find('=');
            if (eq == std::string::npos || eq == 0)
                return void(error("\"" + words[i] + "\" is not KEY=VALUE"));
            const std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
            if (seen[key]) return void(error("\"" + key + "\" given twice"));
            seen[key] = true;
            if (value.empty()) return void(error("\"" + key + "\" has no value"));
            if (key == "level") {
                if (!parseInt(value, base.level) || base.level < 0 || base.level >= BaseProfile::kLevelLimit)
                    return void(error("bad level \"" + value + "\" (a level index, 0.." +
                                      std::to_string(BaseProfile::kLevelLimit - 1) + ")"));
                // base.level is 0 both for level=0 and when the key is absent, so a flag tells the
                // two apart for the scene check after the loop.
                hasLevel = true;
            } else if (key == "size") {
                // The values named here replace the defaults rather than add to them.
                sizes.clear();
                for (const std::string& s : split(value, ','))
                    if (!size(s, sizes)) return;
            } else if (key == "lang") {
                langs.clear();
                for (const std::string& s : split(value, ','))
                    if (!lang(s, langs)) return;
            } else if (key == "steps") {
                // step() looks at base.scene, which is why the scene is stored before the keys are
                // read.
                for (const std::string& s : split(value, ','))
                    if (!step(s, base)) return;
            } else if (key == "name") {
                base.label = value;
            } else if (key == "motion") {
                if (value != "less") return void(error("bad motion \"" + value + "\" (less)"));
                base.lessMotion = true;
            } else if (key == "hand") {
                if (value != "left") return void(error("bad hand \"" + value + "\" (left)"));
                base.leftHanded = true;
            } else if (key == "players") {
                // Exactly one character from '1' to '4', so "04" is refused and subtracting '0'
                // gives the count.
                if (value.size() != 1 || value[0] < '1' || value[0] > '4')
                    return void(error("bad players \"" + value + "\" (1..4)"));
                base.players = value[0] - '0';
            } else {
                return void(error("unknown key \"" + key +
                                  "\" (level, size, lang, steps, name, motion, hand, players)"));
            }
        }
        if (hasLevel && scene != "Game") return void(error("level= is for the Game scene only"));
        if (base.label.empty()) {
            // "Game level=5 steps=tray,tool=2" is labelled "Game 5 tray,tool=2"; substr(6) skips
            // "steps=". A Game line without level= gets "Game 0".
            base.label = scene;
            if (scene == "Game") base.label += " " + std::to_string(base.level);
            for (size_t i = 1; i < words.size(); ++i)
                if (words[i].rfind("steps=", 0) == 0) base.label += " " + words[i].substr(6);
        }
        // Applied last, so an override wins even over a size= or lang= of the line itself. Those
        // values have been checked by then and must still be valid.
        if (!over_.sizes.empty()) sizes = over_.sizes;
        if (!over_.langs.empty()) langs = over_.langs;
        // Sizes outside, languages inside: two sizes and three languages make six states, the
        // three languages of the first size coming first. They share label, steps and line number.
        for (const Size& s : sizes)
            for (const std::string& l : langs) {
                State st = base;
                st.size = s;
                st.lang = l;
                plan_.states.push_back(st);
            }
    }

    bool step(const std::string& text, State& st) {
        const size_t eq = text.find('=');
        // Without an '=' eq is npos, and substr then takes the whole text as the name.
        const std::string name = text.substr(0, eq);
        for (const StepName& n : kSteps) {
            if (name != n.name) continue;
            if (n.gameOnly && st.scene != "Game")
                return error("step \"" + name + "\" is for the Game scene only");
            Step s{n.kind, 0};
            if (n.takesArg) {
                if (eq == std::string::npos) return error("step \"" + name + "\" needs =N");
                const std::string v = text.substr(eq + 1);
                // Tool and Face choose one of four; the other kind with a number, Wait, counts
                // frames and may go up to 6000.
                const int hi = n.kind == Step::Kind::Tool || n.kind == Step::Kind::Face ? 4 : 6000;
                if (!parseInt(v, s.arg) || s.arg < 1 || s.arg > hi)
                    return error("bad number \"" + v + "\" for step \"" + name + "\" (1.." +
                                 std::to_string(hi) + ")");
            } else if (eq != std::string::npos) {
                return error("step \"" + name + "\" takes no value");
            }
            st.steps.push_back(s);
            return true;
        }
        return error("unknown step \"" + text + "\" (one of: " + stepList() + ")");
    }

    std::string name_;
    // Held by reference, as is the plan: both must outlive the Reader, as they do in parsePlan.
    const Overrides& over_;
    Plan& plan_;
    int number_ = 0;
    // In force until the first valid sizes line; langs_ likewise.
    std::vector<Size> sizes_{{1280, 720}};
    std::vector<std::string> langs_{"en"};
};

} // namespace

const std::vector<std::string>& planScenes() {
    // Built at the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> scenes{"Menu",    "Levels",  "Settings", "Game",
                                                 "Parents", "Players", "Rest",     "Stickers"};
    return scenes;
}

bool parseSize(const std::string& text, Size& out) {
    // Split at the first 'x': "1x2x3" leaves "2x3" for the height, which parseInt refuses.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    Size s;
    if (!parseInt(text.substr(0, x), s.width) || !parseInt(text.substr(x + 1), s.height)) return false;
    if (s.width < 1 || s.height < 1 || s.width > 8192 || s.height > 8192) return false;
    // Written only once both numbers have passed, so a failed call leaves `out` as it was.
    out = s;
    return true;
}

std::string sizeText(Size s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

std::vector<Size> Plan::sizes() const {
    std::vector<Size> out;
    // States at 1280x720, 720x1280 and 1280x720 again give two sizes, in that order.
    for (const State& s : states)
        if (std::find(out.begin(), out.end(), s.size) == out.end()) out.push_back(s.size);
    return out;
}

Plan parsePlan(std::istream& in, const std::string& name, const Overrides& overrides) {
    Plan plan;
    // These codes go straight into the states and never pass Reader::lang, so they are checked
    // here, once, without a line number.
    for (const std::string& l : overrides.langs)
        if (!data::languageByCode(l)) plan.errors.push_back("--langs: unknown language \"" + l + "\"");
    Reader reader(name, overrides, plan);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        reader.line(number, text);
    }
    // Added only when nothing else is wrong: a plan whose state lines all failed is empty too, and
    // its own messages say more.
    if (plan.errors.empty() && plan.states.empty()) plan.errors.push_back(name + ": the plan lists no state");
    return plan;
}

} // namespace shot
