/*
 * Turns UTF-8 text into cached ARGB images with SDL_ttf and uploads them as textures when a device
 * first asks for them. A FontSet finds its font files by probing candidates: Latin at
 * construction, the CJK faces once one of them is asked about. Measuring and rendering go through
 * Impl::font(), which opens a face at a size on demand and closes the least recently used one
 * beyond a limit. render() looks in the image cache first, then checks the byte and pixel budgets,
 * draws line by line into one surface and hands out a shared image. TextImage::acquire() later
 * turns that surface into a texture.
 */
#include "platform/render/Text.h"

#include "platform/core/Log.h"
#include "platform/core/Parts.h"
#include "platform/core/Resources.h"

#include <SDL.h>
#include <SDL_ttf.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <array>
#include <functional>
#include <list>
#include <unordered_map>
#include <unordered_set>

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr int kProbeSize = 32;            // coverage does not depend on size; any open size will do
constexpr std::size_t kCacheLimit = 256;  // labels with changing numbers must not grow it forever
constexpr std::size_t kOpenFontLimit = 6; // a scene uses a few sizes at a time; zooming makes more

const char* faceLabel(FontFace f) {
    switch (f) {
    case FontFace::Latin:
        return "Latin and Cyrillic";
    case FontFace::Japanese:
        return "Japanese";
    case FontFace::Korean:
        return "Korean";
    case FontFace::SimplifiedChinese:
        return "simplified Chinese";
    case FontFace::TraditionalChinese:
        return "traditional Chinese";
    }
    return "?";
}

// Decodes one UTF-8 sequence at `i`; false on malformed input (overlong, surrogate, truncated).
bool nextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xE3 >> 4 is 0xE, so three bytes. A continuation
    // byte (0x80 to 0xBF) or anything from 0xF8 up gives 0 and is refused.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) return false;
    cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1Fu) : len == 3 ? (b0 & 0x0Fu) : (b0 & 0x07u);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Smallest code point allowed for each length, indexed by len. The bytes C0 AF decode to 0x2F,
    // which is below 0x80, so this overlong form is refused.
    static constexpr char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // The position moves on success alone; after a false return `i` still points at the bad
    // sequence.
    i += static_cast<std::size_t>(len);
    return true;
}

// Yields at least one line, even for empty text, and a trailing newline adds an empty last line:
// "a\n" gives "a" and "". measure() and render() both split with it, so their line counts agree.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // tables saved with CR LF
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// Copies a rendered line's coverage into the text image. Both are ARGB8888 of one colour, so
// only alpha varies; taking the larger alpha keeps lines that touch from cutting each other.
void mergeLine(const SDL_Surface& line, SDL_Surface& target, int x0, int y0) {
    for (int y = 0; y < line.h; ++y) {
        const int ty = y0 + y;
        // Rows and columns outside the target are dropped, so a line image larger than the
        // measured size cannot write past the surface.
        if (ty < 0 || ty >= target.h) continue;
        const auto* src =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(line.pixels) + y * line.pitch);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target.pixels) + ty * target.pitch);
        for (int x = 0; x < line.w; ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= target.w) continue;
            // Alpha is the top byte of an ARGB8888 pixel: 0x40 laid over 0x90 leaves 0x90. The
            // target keeps its own colour bits, which render() filled in beforehand.
            const Uint32 a = std::max(src[x] >> 24, dst[tx] >> 24);
            dst[tx] = (a << 24) | (dst[tx] & 0x00FFFFFFu);
        }
    }
}

std::string joinPaths(const std::vector<fs::path>& paths) {
    std::string s;
    for (const auto& p : paths)
        s += (s.empty() ? "" : ", ") + p.string();
    return s.empty() ? "(no candidates)" : s;
}

} // namespace

// Null without a device, or for an image without a surface, which is what render() makes for text
// of zero width. After one failed upload, later calls that find no existing texture return null
// without trying again.
SDL_Texture* TextImage::acquire(const detail::DevicePtr& device) const {
    if (!device || !surface_) return nullptr;
    if (SDL_Texture* t = gpu_.get(*device)) return t;
    if (failed_) return nullptr; // said once, not every frame
    SDL_Texture* t = SDL_CreateTextureFromSurface(device->sdl, surface_.get());
    if (!t) {
        log::error(std::string("Text image cannot be uploaded: ") + SDL_GetError());
        failed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    gpu_.set(device, t);
    return t;
}

// The order is the preference: the game's own resource comes before the system paths, and
// openLatin() stops at the first file that opens.
FontPaths FontPaths::standard() {
    FontPaths p;
    if (auto f = resources::find("fonts/Andika-Regular", ResourceKind::Font)) p.latin.push_back(*f);
    p.latin.insert(p.latin.end(), {"/usr/share/fonts/truetype/andika/Andika-Regular.ttf",
                                   "/usr/share/fonts/truetype/andika/Andika-R.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    if (auto f = resources::find("fonts/NotoSansCJK-Regular", ResourceKind::Font)) p.cjk.push_back(*f);
    p.cjk.insert(p.cjk.end(), {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                               "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc"});
    return p;
}

struct FontSet::Impl {
    struct Slot {
        fs::path file;
        long index = 0;
        std::string family;
    };
    struct Entry {
        std::string key;
        std::shared_ptr<const TextImage> image;
    };

    struct Open {
        // `size` is the clamped size from font(), so lookups must compare against the clamped
        // value too.
        int face, size;
        TTF_Font* font;
    };

    bool ttfReady = false;
    std::array<Slot, kFontFaceCount> slots;
    // The collection's faces are looked for when a CJK face is first asked about: probing every
    // face of it costs more than the rest of a Latin start-up's text.
    std::vector<fs::path> cjkCandidates;
    bool cjkProbed = false;
    // Open fonts, most recent first. A face is opened at its first use only (one CJK face holds
    // megabytes of tables), and only a few sizes stay open: each keeps its own tables and glyphs,
    // and the images made with them are cached anyway.
    std::list<Open> fonts;
    std::list<Entry> lru;                    // most recent first
    // Holds hashes of the cache keys, so the long texts themselves are not kept in memory.
    std::unordered_set<std::size_t> refused; // texts beyond the budget, already reported
    // Iterators into `lru`. They stay valid while entries are spliced to the front or others are
    // added, but an entry must leave both containers together.
    std::unordered_map<std::string, std::list<Entry>::iterator> cache;

    // Fonts have to be closed before TTF_Quit() shuts the library down, and TTF_Quit() is called
    // only if TTF_Init() succeeded.
    ~Impl() {
        for (const Open& o : fonts)
            TTF_CloseFont(o.font);
        if (ttfReady) TTF_Quit();
    }

    bool has(FontFace f) {
        if (f != FontFace::Latin && !cjkProbed && ttfReady) {
            // Set before the probe because openCjk() calls has() itself; setting it afterwards
            // would recurse without end. It is not cleared again, so a set probes its candidates
            // once.
            cjkProbed = true;
            openCjk(cjkCandidates);
        }
        return !slots[static_cast<int>(f)].file.empty();
    }

    const Slot& slot(FontFace f) {
        // Called for its side effect: it runs the CJK probe if that is still due, so the slot is
        // filled in before it is read.
        has(f);
        return slots[static_cast<int>(f)];
    }

    // The list owns the returned font. It may be closed once enough other faces or sizes have been
    // opened, so callers use it at once and do not store it.
    TTF_Font* font(FontFace face, int size) {
        const int fi = static_cast<int>(face);
        if (!has(face)) return nullptr;
        size = std::clamp(size, 1, 2000);
        for (auto it = fonts.begin(); it != fonts.end(); ++it)
            if (it->face == fi && it->size == size) {
                // Moving the node to the front marks it as most recent; splice leaves `it` valid,
                // so the font can still be read from it.
                fonts.splice(fonts.begin(), fonts, it);
                return it->font;
            }
        const Slot& s = slots[fi];
        TTF_Font* f = TTF_OpenFontIndex(s.file.string().c_str(), size, s.index);
        if (!f) {
            log::error("Font " + s.file.string() + " cannot be opened: " + TTF_GetError());
            return nullptr;
        }
        fonts.push_front({fi, size, f});
        // The new font is already at the front, so the one closed here is the least recently used:
        // opening a seventh closes the one at the back.
        if (fonts.size() > kOpenFontLimit) {
            TTF_CloseFont(fonts.back().font);
            fonts.pop_back();
        }
        return f;
    }

    // Notes the face found in `probe` and closes it: it is opened again when first used.
    void keep(FontFace face, const fs::path& file, long index, TTF_Font* probe) {
        Slot& s = slots[static_cast<int>(face)];
        s.file = file;
        s.index = index;
        const char* fam = TTF_FontFaceFamilyName(probe);
        // The name belongs to the font, so it is copied before the font is closed below.
        s.family = fam ? fam : "";
        TTF_CloseFont(probe);
    }

    void openLatin(const std::vector<fs::path>& candidates) {
        for (const auto& p : candidates) {
            std::error_code ec;
            // The error_code overload makes an unreadable path count as no file instead of
            // throwing.
            if (!fs::is_regular_file(p, ec)) continue;
            if (TTF_Font* f = TTF_OpenFont(p.string().c_str(), kProbeSize)) {
                keep(FontFace::Latin, p, 0, f);
                return;
            }
        }
        log::error(std::string("No font for ") + faceLabel(FontFace::Latin) +
                   " text (install fonts-sil-andika); tried: " + joinPaths(candidates));
    }

    // The collection's face order is not fixed across releases: pick faces by their names.
    void openCjk(const std::vector<fs::path>& candidates) {
        static constexpr std::pair<FontFace, const char*> wanted[] = {
            {FontFace::Japanese, "CJK JP"},
            {FontFace::Korean, "CJK KR"},
            {FontFace::SimplifiedChinese, "CJK SC"},
            {FontFace::TraditionalChinese, "CJK TC"}};
        for (const auto& p : candidates) {
            std::error_code ec;
            if (!fs::is_regular_file(p, ec)) continue;
            // Face 0 is opened just to learn how many faces the collection holds.
            TTF_Font* first = TTF_OpenFontIndex(p.string().c_str(), kProbeSize, 0);
            if (!first) continue;
            const long count = TTF_FontFaces(first);
            TTF_CloseFont(first);
            for (long i = 0; i < count; ++i) {
                TTF_Font* f = TTF_OpenFontIndex(p.string().c_str(), kProbeSize, i);
                if (!f) continue;
                const char* famC = TTF_FontFaceFamilyName(f);
                const char* styleC = TTF_FontFaceStyleName(f);
                std::string fam = famC ? famC : "", style = styleC ? styleC : "";
                bool kept = false; // keep() closes it
                // Monospaced families and other weights are passed over; a face that names no
                // style is accepted as regular.
                if (fam.find("Mono") == std::string::npos && (style.empty() || style == "Regular")) {
                    for (auto [face, tag] : wanted) {
                        const std::string_view t(tag);
                        // The tag must end the family name: "Noto Sans CJK JP" has 16 characters
                        // and "CJK JP" has 6, so the comparison starts at 10. A face found earlier
                        // is kept, so later files only fill gaps.
                        if (!has(face) && fam.size() >= t.size() &&
                            fam.compare(fam.size() - t.size(), t.size(), t) == 0) {
                            keep(face, p, i, f);
                            kept = true;
                            break;
                        }
                    }
                }
                if (!kept) TTF_CloseFont(f);
            }
            bool all = true;
            for (auto [face, tag] : wanted)
                all = all && has(face);
            if (all) return;
        }
        // In the browser the CJK font is a part of its own, fetched for the players who need it.
        if (parts::coming("fonts/NotoSansCJK-Regular")) return;
        for (auto [face, tag] : wanted)
            if (!has(face))
                log::error(std::string("No font face for ") + faceLabel(face) + " text (\"Noto Sans " + tag +
                           "\", install fonts-noto-cjk); tried: " + joinPaths(candidates));
    }
};

// If the library does not start, the slots stay empty and the CJK probe never runs, so measure()
// returns a zero size and render() null. The CJK paths are just stored here.
FontSet::FontSet(const FontPaths& paths) : impl_(std::make_unique<Impl>()) {
    if (TTF_Init() != 0) {
        log::error(std::string("Text engine cannot start: ") + TTF_GetError());
        return;
    }
    impl_->ttfReady = true;
    impl_->openLatin(paths.latin);
    impl_->cjkCandidates = paths.cjk;
}

// Defined here because deleting the Impl through its unique_ptr needs the complete type.
FontSet::~FontSet() = default;

namespace {
// Shared by setTextFace() and textFace() alone; the FontSet methods take the face as an argument
// and do not read it.
FontFace g_textFace = FontFace::Latin;
} // namespace

void setTextFace(FontFace face) {
    g_textFace = face;
#ifdef __EMSCRIPTEN__
    // The page fetches the CJK font only for the players who need it (web/index.html).
    if (face != FontFace::Latin)
        EM_ASM({
            if (Module.needPart) Module.needPart('cjk');
        });
#endif
}

FontFace textFace() {
    return g_textFace;
}

bool FontSet::complete() const {
    bool all = true; // every face asked, so that each missing one is reported
    // has() stands to the left of && so that it still runs once `all` is false.
    for (int i = 0; i < kFontFaceCount; ++i)
        all = impl_->has(static_cast<FontFace>(i)) && all;
    return all;
}

// Const for the caller, yet the first question about a CJK face probes the font files and may
// write error lines.
bool FontSet::has(FontFace face) const {
    return impl_->has(face);
}

std::string FontSet::familyName(FontFace face) const {
    return impl_->slot(face).family;
}

const fs::path& FontSet::file(FontFace face) const {
    return impl_->slot(face).file;
}

// False for a missing face or malformed UTF-8. Line breaks, spaces and tabs are not looked up, so
// blank text is covered by any face that opens.
bool FontSet::covers(std::string_view utf8, FontFace face) const {
    TTF_Font* f = impl_->font(face, kProbeSize);
    if (!f) return false;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!nextCodePoint(utf8, i, cp)) return false;
        if (cp == '\n' || cp == '\r' || cp == ' ' || cp == '\t') continue;
        if (TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)) == 0) return false;
    }
    return true;
}

int FontSet::lineHeight(FontFace face, int sizePx) {
    TTF_Font* f = impl_->font(face, sizePx);
    return f ? TTF_FontLineSkip(f) : 0;
}

// Width is that of the widest line. Height counts the line skip between lines and the full font
// height once: three lines with skip 30 and height 28 give 2 * 30 + 28 = 88. Empty text is zero
// wide but one line high; without a font both are 0.
PixelSize FontSet::measure(std::string_view utf8, FontFace face, int sizePx) {
    TTF_Font* f = impl_->font(face, sizePx);
    if (!f) return {};
    auto lines = splitLines(utf8);
    int width = 0;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) width = std::max(width, w);
    }
    const int n = static_cast<int>(lines.size());
    return {width, (n - 1) * TTF_FontLineSkip(f) + TTF_FontHeight(f)};
}

// Null when the font cannot be opened, the text is over budget or the surface cannot be made.
std::shared_ptr<const TextImage> FontSet::render(std::string_view utf8, FontFace face, int sizePx,
                                                 Color color, TextAlign align) {
    TTF_Font* f = impl_->font(face, sizePx);
    if (!f) return nullptr;
    const SDL_Color c{detail::toByte(color.r), detail::toByte(color.g), detail::toByte(color.b),
                      detail::toByte(color.a)};

    std::string key(utf8);
    // The zero byte keeps digits at the end of the text apart from the numbers that follow. The
    // colour needs no separator, being four bytes long.
    key.push_back('\0');
    for (int v : {static_cast<int>(face), sizePx, static_cast<int>(align)})
        key += std::to_string(v) + ',';
    key.append(
        {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b), static_cast<char>(c.a)});
    if (auto it = impl_->cache.find(key); it != impl_->cache.end()) {
        impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second);
        return it->second->image;
    }
    // A text beyond the budget is refused before it is measured, with one error line for each
    // text, face and size however often it is asked for.
    const std::size_t refusal = std::hash<std::string>{}(key);
    if (impl_->refused.count(refusal)) return nullptr;
    auto refuse = [&](const std::string& why) {
        impl_->refused.insert(refusal);
        // Quotes at most 40 bytes. With three-byte characters byte 40 lies inside the 14th, so the
        // cut steps back to 39, after 13 whole ones.
        std::size_t cut = std::min<std::size_t>(utf8.size(), 40);
        while (cut > 0 && cut < utf8.size() && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut; // not inside a character
        log::error("Text \"" + std::string(utf8.substr(0, cut)) + (cut < utf8.size() ? "..." : "") +
                   "\" is not drawn: " + why);
        return nullptr;
    };
    if (utf8.size() > kMaxTextBytes)
        return refuse(std::to_string(utf8.size()) + " bytes, more than " + std::to_string(kMaxTextBytes));

    // `f` stays valid across this call: measure() asks for the same face and size, finds that font
    // open and so closes nothing.
    const PixelSize size = measure(utf8, face, sizePx);
    if (size.width > kMaxSide || size.height > kMaxSide)
        return refuse(std::to_string(size.width) + " x " + std::to_string(size.height) +
                      " pixels, more than " + std::to_string(kMaxSide) + " on a side");
    SurfacePtr target;
    // Text with no width gets no surface, but its image is still made and cached with the measured
    // height.
    if (size.width > 0) {
        target.reset(
            SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!target) {
            log::error(std::string("Text image cannot be made: ") + SDL_GetError());
            // Neither cached nor marked as refused, so the next call tries again.
            return nullptr;
        }
        // Transparent pixels of the text's own colour: edges then keep the exact colour.
        SDL_FillRect(target.get(), nullptr, SDL_MapRGBA(target->format, c.r, c.g, c.b, 0));
        const int skip = TTF_FontLineSkip(f);
        int y = 0;
        for (const auto& line : splitLines(utf8)) {
            if (!line.empty()) {
                SurfacePtr l{TTF_RenderUTF8_Blended(f, line.c_str(), c)};
                // mergeLine() reads 32-bit ARGB pixels, so any other format is converted first. A
                // line that fails to render or convert stays blank.
                if (l && l->format->format != SDL_PIXELFORMAT_ARGB8888)
                    l.reset(SDL_ConvertSurfaceFormat(l.get(), SDL_PIXELFORMAT_ARGB8888, 0));
                if (l) {
                    int x = align == TextAlign::Left     ? 0
                            : align == TextAlign::Center ? (size.width - l->w) / 2
                                                         : size.width - l->w;
                    mergeLine(*l, *target, x, y);
                }
            }
            // Empty lines advance too, which keeps the rows in step with the height from
            // measure().
            y += skip;
        }
    }
    auto image = std::make_shared<const TextImage>(std::move(target), size);
    // The entry takes a copy of the key, since the eviction below needs it to find the map entry;
    // the original is moved into the map afterwards.
    impl_->lru.push_front({key, image});
    impl_->cache.emplace(std::move(key), impl_->lru.begin());
    if (impl_->lru.size() > kCacheLimit) {
        // The map entry goes first because its key is read from the list node that is then
        // removed. Callers still holding the image keep it alive through their shared pointer.
        impl_->cache.erase(impl_->lru.back().key);
        impl_->lru.pop_back();
    }
    return image;
}

// Drops the cached images only: open fonts stay open, and texts refused earlier stay refused.
void FontSet::clearCache() {
    impl_->cache.clear();
    impl_->lru.clear();
}

std::size_t FontSet::cacheSize() const {
    return impl_->lru.size();
}

std::size_t FontSet::openFonts() const {
    return impl_->fonts.size();
}

} // namespace eng
