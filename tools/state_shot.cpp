// Pictures of the game in the states a plan lists (popups, a level in play, the advertisement, the
// parental gate...), each reached through the game's own code and the play bot's touches, and a
// contact sheet per screen size. The plan's format is described in StatePlan.h; docs/STATES.md
// has the command that renders the sheets in docs/.
//   state_shot PLAN SHOTDIR [--sheets DIR] [--prefix NAME] [--sizes WxH,..] [--langs CODE,..]
//              [--thumb W] [--columns N] [--strip COUNT] [--strip-step FRAMES]
// Writes SHOTDIR/WxH/LANG/NN-LABEL.png for every state and DIR/NAME-WxH.png (DIR defaults to
// SHOTDIR, NAME to "states") for every size. --sizes and --langs replace those of every state.
// With --strip each state is a strip instead: COUNT pictures FRAMES apart (6: a tenth of a second)
// from the frame after its last step, and DIR/NAME-LABEL.png puts them side by side.
// Exit status: 0 all rendered, 1 some state failed (named on stderr), 2 a bad command or plan.
#include "ShotKit.h"
#include "StatePlan.h"
#include "StateRun.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

void usage() {
    std::fputs("usage: state_shot PLAN SHOTDIR [--sheets DIR] [--prefix NAME] [--sizes WxH,..] "
               "[--langs CODE,..] [--thumb W] [--columns N] [--strip COUNT] [--strip-step FRAMES]\n",
               stderr);
}

std::vector<std::string> commaList(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        out.push_back(part);
    return out;
}

// A file name of a label: letters and digits, the rest as dashes.
std::string slug(const std::string& label) {
    std::string out;
    for (char c : label) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain)
            out += c;
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}

// Every state of the plan as a strip of pictures in time, one sheet each.
int writeStrips(const shot::Plan& plan, const std::filesystem::path& shotDir,
                const std::filesystem::path& sheetDir, const std::string& prefix, const shot::RunOptions& run,
                int columns, int thumb) {
    int failed = 0;
    for (const shot::State& s : plan.states) {
        const std::string name = slug(s.label) + "-" + shot::sizeText(s.size) + "-" + s.lang;
        const std::filesystem::path dir = shotDir / "strips";
        std::filesystem::create_directories(dir);
        const std::filesystem::path png = dir / (name + ".png");
        std::string why;
        const bool ok = shot::renderState(s, png, run, why);
        if (!ok) {
            ++failed;
            std::fprintf(stderr, "%s: %s\n", s.label.c_str(), why.c_str());
        }
        std::vector<shot::Cell> cells;
        int i = 0;
        for (const std::filesystem::path& f : shot::stripPictures(png, run.stripFrames)) {
            char t[32];
            std::snprintf(t, sizeof t, "%.1f s", static_cast<double>(i++ * run.stripStep) / 60.0);
            cells.push_back({ok ? f : std::filesystem::path(), t});
        }
        shot::SheetLayout layout;
        layout.columns = columns > 0 ? columns : 6;
        layout.thumbWidth = thumb;
        layout.title = s.label + " at " + shot::sizeText(s.size) + " (" + s.lang + "), a picture every " +
                       std::to_string(run.stripStep) + " frames";
        const std::filesystem::path sheet = sheetDir / (prefix + "-" + slug(s.label) + ".png");
        if (!shot::writeSheet(cells, layout, sheet)) {
            ++failed;
            std::fprintf(stderr, "state_shot: the strip %s could not be written\n", sheet.string().c_str());
        } else {
            std::printf("%s: %d pictures\n", sheet.string().c_str(), run.stripFrames);
        }
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        usage();
        return 2;
    }
    const std::filesystem::path planFile = argv[1], shotDir = argv[2];
    std::filesystem::path sheetDir = shotDir;
    std::string prefix = "states";
    shot::Overrides over;
    shot::SheetLayout layout;
    int columns = 0, strip = 0, stripStep = 6;
    for (int i = 3; i < argc; i += 2) { // each option takes a value
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string v = hasValue ? argv[i + 1] : "";
        bool good = hasValue;
        if (a == "--sheets" && hasValue)
            sheetDir = v;
        else if (a == "--prefix" && hasValue)
            prefix = v;
        else if (a == "--sizes" && hasValue) {
            for (const std::string& s : commaList(v)) {
                shot::Size size;
                good = good && shot::parseSize(s, size);
                over.sizes.push_back(size);
            }
        } else if (a == "--langs" && hasValue)
            over.langs = commaList(v);
        else if (a == "--thumb" && hasValue)
            good = std::sscanf(v.c_str(), "%d", &layout.thumbWidth) == 1 && layout.thumbWidth > 15;
        else if (a == "--columns" && hasValue)
            good = std::sscanf(v.c_str(), "%d", &columns) == 1 && columns > 0;
        else if (a == "--strip" && hasValue)
            good = std::sscanf(v.c_str(), "%d", &strip) == 1 && strip > 0 && strip <= 60;
        else if (a == "--strip-step" && hasValue)
            good = std::sscanf(v.c_str(), "%d", &stripStep) == 1 && stripStep > 0;
        else
            good = false;
        if (!good) {
            std::fprintf(stderr, "state_shot: bad option %s %s\n", a.c_str(), v.c_str());
            usage();
            return 2;
        }
    }
    std::ifstream in(planFile);
    if (!in) {
        std::fprintf(stderr, "state_shot: cannot read %s\n", planFile.string().c_str());
        return 2;
    }
    const shot::Plan plan = shot::parsePlan(in, planFile.string(), over);
    for (const std::string& e : plan.errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    if (!plan.errors.empty()) return 2;

    std::vector<std::string> langs;
    for (const shot::State& s : plan.states)
        if (std::find(langs.begin(), langs.end(), s.lang) == langs.end()) langs.push_back(s.lang);

    shot::RunOptions run;
    run.prefsFolder = shotDir / ".prefs";
    run.stripFrames = strip;
    run.stripStep = stripStep;
    std::filesystem::create_directories(sheetDir);
    eng::log::setEcho(false); // the game's own chatter; failures are printed below
    int failed = 0;
    if (strip > 0) return writeStrips(plan, shotDir, sheetDir, prefix, run, columns, layout.thumbWidth);
    for (const shot::Size size : plan.sizes()) {
        std::vector<shot::Cell> cells;
        std::map<std::string, int> index; // per language, so that each folder counts from 1
        for (const shot::State& s : plan.states) {
            if (!(s.size == size)) continue;
            char number[16];
            std::snprintf(number, sizeof number, "%02d-", ++index[s.lang]);
            const std::filesystem::path dir = shotDir / shot::sizeText(size) / s.lang;
            std::filesystem::create_directories(dir);
            const std::filesystem::path png = dir / (number + slug(s.label) + ".png");
            std::string why;
            const bool ok = shot::renderState(s, png, run, why);
            if (!ok) {
                ++failed;
                std::fprintf(stderr, "%s:%d: %s at %s in %s: %s\n", planFile.string().c_str(), s.line,
                             s.label.c_str(), shot::sizeText(size).c_str(), s.lang.c_str(), why.c_str());
            }
            cells.push_back(
                {ok ? png : std::filesystem::path(),
                 s.label + (langs.size() > 1 ? " [" + s.lang + "]" : "") + (ok ? "" : " FAILED")});
        }
        layout.columns = columns > 0                 ? columns
                         : langs.size() > 1          ? static_cast<int>(langs.size())
                         : size.width >= size.height ? 4
                                                     : 6;
        std::string langText;
        for (const std::string& l : langs)
            langText += (langText.empty() ? "" : ", ") + l;
        layout.title = "Game states at " + shot::sizeText(size) + " (" + langText + ")";
        const std::filesystem::path sheet = sheetDir / (prefix + "-" + shot::sizeText(size) + ".png");
        if (!shot::writeSheet(cells, layout, sheet)) {
            std::fprintf(stderr, "state_shot: the sheet %s could not be written\n", sheet.string().c_str());
            ++failed;
        } else {
            std::printf("%s: %zu states\n", sheet.string().c_str(), cells.size());
        }
    }
    return failed ? 1 : 0;
}
