#include "platform/core/Resources.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace eng::resources {
namespace fs = std::filesystem;

namespace {
#ifndef __EMSCRIPTEN__
bool isFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}
#endif

// Where the program's assets are, found at run time so that one binary works where it was built
// and wherever it is installed: $GAME_ASSETS first; then, for <prefix>/bin/<name>, the installed
// <prefix>/share/<name>/assets; then the build tree's "assets" link (CMake puts one in the build
// folder; programs sit up to three folders below it).
fs::path findRoot() {
    if (const char* env = std::getenv("GAME_ASSETS"); env && *env) return fs::path(env);
#ifdef __EMSCRIPTEN__
    return fs::path("/assets"); // where the page's data file and the node tests' mounts put them
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return fs::path("assets");
    const fs::path dir = exe.parent_path();
    if (fs::path installed = dir.parent_path() / "share" / exe.filename() / "assets"; isFolder(installed))
        return installed;
    fs::path up = dir;
    for (int level = 0; level <= 3 && !up.empty(); ++level, up = up.parent_path()) {
        if (isFolder(up / "assets")) return up / "assets";
        if (up == up.root_path()) break;
    }
    return fs::path("assets");
#endif
}

fs::path& rootRef() {
    static fs::path r = findRoot();
    return r;
}

std::vector<const char*> extensions(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Text:
        return {".txt", ".xml", ".json", ".csv", ".tsv", ""};
    case ResourceKind::Picture:
        return {".svg", ".png"};
    case ResourceKind::Sound:
        return {".ogg", ".wav"};
    case ResourceKind::Scene:
        return {".json"};
    case ResourceKind::Font:
        return {".ttf", ".ttc", ".otf"};
    }
    return {""};
}

// The base's canonical form, remembered for the last base asked about: every look-up checks
// against the assets folder, and resolving its links each time was most of a look-up's cost.
const fs::path* canonicalBase(const fs::path& base) {
    thread_local fs::path lastBase, lastCanonical;
    thread_local bool known = false;
    if (!known || base != lastBase) {
        std::error_code ec;
        fs::path c = fs::weakly_canonical(base, ec);
        if (ec) return nullptr;
        lastBase = base;
        lastCanonical = std::move(c);
        known = true;
    }
    return &lastCanonical;
}

bool isInside(const fs::path& file, const fs::path& base) {
    std::error_code ec;
    fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    const fs::path* canonical = canonicalBase(base);
    if (!canonical) return false;
    const fs::path& b = *canonical;
    auto [bi, fi] = std::mismatch(b.begin(), b.end(), f.begin(), f.end());
    return bi == b.end();
}

// Whether root / `relative` (a safe path: no "..") stays in the assets folder. It does unless a
// part of it is a symbolic link; only then is the whole path resolved, which costs a look-up of
// every folder on the way (tens of them for a scene's files, a slow part of a scene load in the
// browser).
bool staysInside(const fs::path& relative) {
    std::error_code ec;
    fs::path at = root();
    for (const fs::path& part : relative) {
        at /= part;
        if (fs::is_symlink(fs::symlink_status(at, ec))) return isInside(root() / relative, root());
    }
    return true;
}
} // namespace

void setRoot(const fs::path& r) {
    rootRef() = r;
}
const fs::path& root() {
    return rootRef();
}

bool isSafePath(std::string_view path) {
    if (path.empty()) return false;
    if (path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    // With "a/b" the segments are "a" and "b"; only a segment equal to ".." is refused here, so
    // "a..b" passes.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<fs::path> find(std::string_view path, ResourceKind kind) {
    if (!isSafePath(path)) {
        log::error("Resource path refused: \"" + std::string(path) +
                   "\" (must be relative to the assets folder)");
        return std::nullopt;
    }
    for (const char* ext : extensions(kind)) {
        const std::string name = std::string(path) + ext;
        // Resource paths are UTF-8 whatever the platform's narrow encoding (u8path is deprecated).
        const fs::path relative(std::u8string(name.begin(), name.end()));
        fs::path candidate = root() / relative;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            if (!staysInside(relative)) {
                log::error("Resource path refused: \"" + std::string(path) + "\" leaves the assets folder");
                return std::nullopt;
            }
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> loadBytes(std::string_view path, ResourceKind kind) {
    auto file = find(path, kind);
    if (!file) return std::nullopt;
    return readWholeFile(*file);
}

std::optional<std::string> readWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // Blocks, not characters: a character at a time through a stream iterator is slow enough in
    // the browser to show in a scene load (a 1 MB music file took 80 ms on a slow tablet).
    std::string all;
    char block[64 * 1024];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        all.append(block, static_cast<std::size_t>(in.gcount()));
    return all;
}

std::string_view withoutBom(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
    return text;
}

std::optional<std::string> loadText(std::string_view path, ResourceKind kind) {
    auto bytes = loadBytes(path, kind);
    if (!bytes) return std::nullopt;
    const size_t bom = bytes->size() - withoutBom(*bytes).size();
    bytes->erase(0, bom);
    return bytes;
}

} // namespace eng::resources
