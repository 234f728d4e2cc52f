// Contact sheet and checks for the picture kit.
//
// Renders every SVG under assets/img with the rasteriser the game uses (nanosvg inside
// SDL2_image), each at its world size with its resource path beside it, and the two characters
// composed from assets/art/layout.json in the outfits of several levels, every hair style and
// every eye picture, with the injury anchors as dots. --check lints the SVG files against what
// the rasteriser can draw and tests that every anchor lies on skin in every layer variant.
//
//   art_sheet [--assets DIR] [--out FILE.png] [--scale S] [--check] [--only SUBSTRING]
//             [--characters]   (only the dressed characters)
//   art_sheet --scene LEVEL OUT.png  (the game room with injuries on every anchor)
//   art_sheet --render FILE.svg OUT.png [SCALE]
#include "SdlHandles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using sdl::Font;
using sdl::Surface;

// Eight-bit channels held unpacked; pixel() and fill() convert from and to the surface's own
// packed format through SDL.
struct Rgba {
    Uint8 r, g, b, a;
};

// Makes a blank, fully transparent canvas. Width and height are raised to at least 1, so a size
// that rounds to nothing still yields a surface with a pixel. The result is null if SDL cannot
// allocate it.
Surface newSurface(int w, int h) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_RGBA32));
    if (s) SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    return s;
}

// Takes ownership of raw and frees it whether or not the conversion works, so callers must not use
// it afterwards. The fixed 32-bit format is what lets pixel() read four bytes per pixel, and the
// blend mode makes later blits respect alpha instead of overwriting what lies below.
Surface toRgba(SDL_Surface* raw) {
    if (!raw) return nullptr;
    Surface s(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(raw);
    if (s) SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
    return s;
}

// Loads an SVG at its document size, or fitted into w x h when both are given.
Surface loadSvg(const fs::path& file, int w = 0, int h = 0) {
    // If just one of the two sizes is zero or negative, both are ignored and the picture comes out
    // at its document size. Callers that compute a size must therefore keep it at 1 or more.
    if (w <= 0 || h <= 0) return toRgba(IMG_Load(file.c_str()));
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return nullptr;
    Surface s = toRgba(IMG_LoadSizedSVG_RW(rw, w, h));
    // IMG_LoadSizedSVG_RW leaves the stream open, so it is closed here after a good or a failed
    // load.
    SDL_RWclose(rw);
    return s;
}

// Expects a 32-bit surface such as toRgba() returns. A point outside the picture reads as fully
// transparent rather than as an error, and checkAnchors() builds on that: off the canvas there is
// no skin, but nothing that covers it either.
Rgba pixel(const SDL_Surface* s, int x, int y) {
    Rgba c{0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return c;
    // Rows are stepped by pitch, not by width times 4, because SDL may pad them. The bytes are
    // then copied out with memcpy, which avoids a misaligned or wrongly typed read.
    const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    Uint32 v;
    std::memcpy(&v, row + x * 4, 4);
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// SDL_FillRect replaces pixels, alpha included, and does not blend, so a translucent colour would
// punch through what is there. Parts outside the surface are clipped.
void fill(SDL_Surface* s, int x, int y, int w, int h, Rgba c) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

void blit(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    // SDL_BlitSurface writes the clipped rectangle back into its last argument, hence a local
    // rectangle. Only x and y place the picture; it is not stretched to w and h.
    SDL_Rect r{x, y, src->w, src->h};
    SDL_BlitSurface(src, nullptr, dst, &r);
}

// Draws a filled circle as one horizontal strip per row, with the half width taken from
// Pythagoras. For radius 5 the row at dy = 3 has half = sqrt(25 - 9) = 4, a strip of 9 pixels.
void disc(SDL_Surface* s, int cx, int cy, int radius, Rgba c) {
    for (int dy = -radius; dy <= radius; ++dy) {
        int half = static_cast<int>(std::sqrt(static_cast<double>(radius * radius - dy * dy)));
        fill(s, cx - half, cy + dy, 2 * half + 1, 1, c);
    }
}

// A file that cannot be opened gives an empty string, not an error. The callers notice it later:
// the JSON parser rejects empty text, and lintSvg() reports a bad header.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---------------------------------------------------------------------------------------------
// Layout data

struct Layer {
    // Name of the layer in the layout. It is the key an Outfit uses to replace the sprite, and the
    // text that findLayer() searches.
    std::string object;
    int order = 0;
    std::string sprite;
    // Resource paths this layer can show. readCharacters() puts the default sprite here when the
    // layout lists none, so the list is not empty after reading.
    std::vector<std::string> variants;
    bool skin = false; // the body layer: anchors must lie on it
};

struct Anchor {
    std::string name;
    double x = 0, y = 0; // world units from the character root, y up
};

struct Character {
    std::string name;
    // Canvas size in pixels at scale 1. Layer pictures are expected to have exactly this size,
    // because compose() stacks them at the same corner; checkAnchors() reports those that differ.
    int w = 0, h = 0;
    // Position of the character's root in the room, in world units with y up. Only renderScene()
    // uses it; anchors are relative to this root.
    double rootX = 0, rootY = 0;
    std::vector<Layer> layers;
    std::vector<Anchor> anchors;

    // Canvas pixel of an anchor: the root is the canvas centre.
    [[nodiscard]] double px(const Anchor& a) const { return w / 2.0 + a.x * 100.0; }
    // The y axis flips here, since world y goes up and pixel rows go down. On a canvas 600 high,
    // an anchor at y = 0.5 lands on row 300 - 50 = 250, above the centre.
    [[nodiscard]] double py(const Anchor& a) const { return h / 2.0 - a.y * 100.0; }
};

// Turns the parsed layout into Character records. Fields read with at() are required and throw
// when they are missing, while "skin" and "variants" are optional.
std::vector<Character> readCharacters(const json& doc) {
    std::vector<Character> out;
    for (const auto& [name, c] : doc.at("characters").items()) {
        Character ch;
        ch.name = name;
        ch.w = c.at("canvas").at(0).get<int>();
        ch.h = c.at("canvas").at(1).get<int>();
        ch.rootX = c.at("root").at(0).get<double>();
        ch.rootY = c.at("root").at(1).get<double>();
        for (const auto& l : c.at("layers")) {
            Layer layer;
            layer.object = l.at("object").get<std::string>();
            layer.order = l.at("order").get<int>();
            layer.sprite = l.at("sprite").get<std::string>();
            layer.skin = l.value("skin", false);
            if (l.contains("variants")) layer.variants = l.at("variants").get<std::vector<std::string>>();
            // Code that walks the variants, such as checkAnchors(), then covers a layer with a
            // single picture without a special case.
            if (layer.variants.empty()) layer.variants.push_back(layer.sprite);
            ch.layers.push_back(layer);
        }
        // Ascending order is the painting order: compose() draws from front to back of this list,
        // so the highest order ends up on top.
        std::sort(ch.layers.begin(), ch.layers.end(),
                  [](const Layer& a, const Layer& b) { return a.order < b.order; });
        for (const auto& a : c.at("anchors"))
            ch.anchors.push_back({a.at("name").get<std::string>(), a.at("pos").at(0).get<double>(),
                                  a.at("pos").at(1).get<double>()});
        out.push_back(ch);
    }
    // Keep the file's character order stable for the sheet: girl1 first.
    std::sort(out.begin(), out.end(), [](const Character& a, const Character& b) { return a.name < b.name; });
    return out;
}

// Layer object -> sprite path; layers not named keep their default sprite.
using Outfit = std::map<std::string, std::string>;

// Position in pixels of the composed picture, already scaled, so the sheet only adds the place of
// the block.
struct Dot {
    int x, y;
    std::string label;
};

// One finished cell of the sheet. The dots are kept apart from the picture, so Sheet::draw() can
// paint them and their labels over it at a fixed size whatever the scale.
struct Block {
    Surface pic;
    std::string caption;
    std::vector<Dot> dots;
};

class Kit {
  public:
    explicit Kit(fs::path assets) : assets_(std::move(assets)) {}

    // Resource paths have no extension and are relative to the assets folder: "img/bg/game_room"
    // becomes img/bg/game_room.svg below it. The suffix is appended as text, so a dot within the
    // name survives.
    [[nodiscard]] fs::path file(const std::string& resource) const { return assets_ / (resource + ".svg"); }

    // Draws the character's layers in order at the given scale, with the outfit's picks.
    Block compose(const Character& ch, const Outfit& pick, double scale, const std::string& caption,
                  bool withDots) const {
        int w = static_cast<int>(std::lround(ch.w * scale));
        int h = static_cast<int>(std::lround(ch.h * scale));
        Block b{newSurface(w, h), caption, {}};
        for (const auto& layer : ch.layers) {
            // The outfit is looked up by layer object. Keys that match no layer of this character
            // have no effect, so a misspelt key shows the default sprite without a message.
            auto it = pick.find(layer.object);
            const std::string& res = it != pick.end() ? it->second : layer.sprite;
            // At other scales the SVG is rasterised afresh at the target size, which keeps edges
            // sharp where resizing pixels would blur them. At exactly 1.0 the document size is
            // used, so a picture of the wrong size shows up as misaligned instead of being fitted.
            Surface s = scale == 1.0 ? loadSvg(file(res)) : loadSvg(file(res), w, h);
            if (!s) {
                std::fprintf(stderr, "cannot draw %s: %s\n", res.c_str(), IMG_GetError());
                // A missing picture costs just its own layer; the remaining layers are still
                // drawn, so the sheet shows the gap.
                continue;
            }
            blit(s.get(), b.pic.get(), 0, 0);
        }
        if (withDots) {
            // Labels are positions in the layout's anchor list, counted from 0, so a number on the
            // sheet leads straight to its entry in layout.json.
            int i = 0;
            for (const auto& a : ch.anchors)
                b.dots.push_back({static_cast<int>(std::lround(ch.px(a) * scale)),
                                  static_cast<int>(std::lround(ch.py(a) * scale)), std::to_string(i++)});
        }
        return b;
    }

  private:
    fs::path assets_;
};

// ---------------------------------------------------------------------------------------------
// Checks

// What nanosvg draws and what it silently drops or greys out. Plain string scanning: the
// files are written by hand in one simple form.
bool isColourValue(const std::string& v) {
    if (v == "none") return true;
    if (v.rfind("url(#", 0) == 0 && v.back() == ')') return true;
    if (v.size() != 7 || v[0] != '#') return false;
    return std::all_of(v.begin() + 1, v.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Reads the digits at text[pos...], advancing pos; -1 when there are none.
int readInt(const std::string& text, size_t& pos) {
    size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        ++pos;
    return pos == start ? -1 : std::stoi(text.substr(start, pos - start));
}

// Moves pos past the text only on a match. lintSvg() chains these calls with &&, so the first
// mismatch stops the parse and the remaining sizes keep their starting values.
bool expect(const std::string& text, size_t& pos, const std::string& what) {
    if (text.compare(pos, what.size(), what) != 0) return false;
    pos += what.size();
    return true;
}

// Runs all checks on one file and returns the number of problems, so one run lists everything
// wrong with it. The text checks come first; at the end the file is really loaded, which catches
// what scanning cannot see.
int lintSvg(const fs::path& file, const std::string& resource) {
    int problems = 0;
    auto report = [&](const std::string& what) {
        std::printf("%s: %s\n", resource.c_str(), what.c_str());
        ++problems;
    };
    const std::string text = readFile(file);
    size_t pos = 0;
    // The starting values differ on purpose: if parsing stops early, -1 and -2 can neither pass as
    // sizes nor compare equal, so the test below fails.
    int w = -1, h = -1, vw = -2, vh = -2;
    if (expect(text, pos, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"") &&
        (w = readInt(text, pos)) >= 0 && expect(text, pos, "\" height=\"") && (h = readInt(text, pos)) >= 0 &&
        expect(text, pos, "\" viewBox=\"0 0 ") && (vw = readInt(text, pos)) >= 0 && expect(text, pos, " ") &&
        (vh = readInt(text, pos)) >= 0)
        expect(text, pos, "\">");
    if (w <= 0 || h <= 0 || vw != w || vh != h) {
        report("header is not <svg xmlns=... width=\"W\" height=\"H\" viewBox=\"0 0 W H\">");
        // Zero marks the size as unknown. It turns off the size comparison at the end, which would
        // otherwise report the same header a second time.
        w = h = 0;
    }
    for (const char* bad : {"<text", "<use", "<clipPath", "clip-path", "<mask", "mask=", "<filter",
                            "filter=", "<image", "<foreignObject"})
        if (text.find(bad) != std::string::npos) report(std::string("uses ") + bad);
    // The search starts at 1 to step over the root element, which opens the file.
    if (text.find("<svg", 1) != std::string::npos) report("nested <svg>");
    for (const std::string key : {"fill", "stroke", "stop-color"}) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            const char before = at > 0 ? text[at - 1] : ' ';
            // Skips hits inside a longer name, where the key follows a letter, digit or hyphen.
            // The text after the key is tested next, so only a whole attribute or style property
            // goes on.
            if (std::isalnum(static_cast<unsigned char>(before)) || before == '-') continue;
            size_t v = at + key.size();
            // Colours can be written in two ways, as an attribute fill="..." or as a style entry
            // fill:..., and both are followed to the start of the value.
            if (text.compare(v, 2, "=\"") == 0)
                v += 2;
            else if (v < text.size() && text[v] == ':')
                v += 1;
            else
                continue; // fill-opacity, stroke-width and the like
            while (v < text.size() && text[v] == ' ')
                ++v;
            // A quote ends an attribute and a semicolon ends a style entry. In
            // style="fill:#5B3A29;stroke:none" the first value stops at the semicolon, giving
            // "#5B3A29".
            size_t e = text.find_first_of("\";", v);
            if (e == std::string::npos) e = text.size();
            const std::string value = text.substr(v, e - v);
            if (!isColourValue(value)) report("colour " + key + "=" + value);
        }
    }
    for (const char* tag : {"<linearGradient", "<radialGradient"}) {
        for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
            const std::string el = text.substr(at, text.find('>', at) - at);
            // With userSpaceOnUse the coordinates are plain canvas units, so numbers without a
            // percent sign are right. The percentage rule below is for gradients measured against
            // the shape's bounding box, the SVG default.
            if (el.find("userSpaceOnUse") != std::string::npos) continue;
            for (const char* attr : {" x1=\"", " y1=\"", " x2=\"", " y2=\"", " cx=\"", " cy=\"", " r=\""}) {
                size_t a = el.find(attr);
                if (a == std::string::npos) continue;
                // The attribute text includes its opening quote, so this finds the closing one,
                // and the character before it must be a percent sign. x1="0%" passes and x1="0" is
                // reported.
                size_t q = el.find('"', a + std::strlen(attr));
                if (q != std::string::npos && el[q - 1] != '%')
                    report("bounding-box gradient without percentages");
            }
        }
    }
    Surface s = loadSvg(file);
    if (!s)
        report(std::string("does not load: ") + IMG_GetError());
    else if (w && (s->w != w || s->h != h))
        report("draws at " + std::to_string(s->w) + "x" + std::to_string(s->h));
    return problems;
}

// Every anchor must sit on opaque skin of the body layer, away from its outline, and no other
// layer (in any of its variants) may cover it.
int checkAnchors(const Kit& kit, const Character& ch) {
    int problems = 0;
    constexpr int kRadius = 5;
    std::vector<std::pair<int, int>> probe;
    // Stepping by the radius itself gives the offsets -5, 0 and 5 on both axes, so nine points:
    // the centre, the corners and the middles of a square 11 pixels wide.
    for (int dy = -kRadius; dy <= kRadius; dy += kRadius)
        for (int dx = -kRadius; dx <= kRadius; dx += kRadius)
            probe.emplace_back(dx, dy);
    // Found in a pass of its own, since the main loop needs the skin's order already for the
    // layers that come before it.
    int skinOrder = 0;
    for (const auto& layer : ch.layers)
        if (layer.skin) skinOrder = layer.order;
    for (const auto& layer : ch.layers) {
        // Layers behind the skin (back hair) cannot cover it.
        const bool behind = !layer.skin && layer.order < skinOrder;
        for (const auto& res : layer.variants) {
            Surface s = loadSvg(kit.file(res));
            if (!s) {
                std::printf("%s: cannot load %s\n", ch.name.c_str(), res.c_str());
                ++problems;
                continue;
            }
            if (s->w != ch.w || s->h != ch.h) {
                std::printf("%s: %s is %dx%d, canvas is %dx%d\n", ch.name.c_str(), res.c_str(), s->w, s->h,
                            ch.w, ch.h);
                ++problems;
            }
            for (const auto& a : ch.anchors) {
                // The break comes after loading and the size test, so pictures behind the skin
                // still have those checked; only the anchor probes are left out.
                if (behind) break;
                int ax = static_cast<int>(std::lround(ch.px(a)));
                int ay = static_cast<int>(std::lround(ch.py(a)));
                for (auto [dx, dy] : probe) {
                    Rgba c = pixel(s.get(), ax + dx, ay + dy);
                    bool bad;
                    if (layer.skin) {
                        // Squared distance in RGB from the dark outline colour, compared with 60
                        // squared to avoid a root. A pixel 30 above it in each channel gives 2700,
                        // under 3600, and counts as outline; 40 above gives 4800 and counts as
                        // skin.
                        int dr = c.r - 0x5B, dg = c.g - 0x3A, db = c.b - 0x29;
                        bool outline = dr * dr + dg * dg + db * db < 60 * 60;
                        bad = c.a < 250 || outline;
                    } else {
                        // A little alpha is let through, so the faint antialiased rim of a garment
                        // or hair does not count as cover.
                        bad = c.a > 12;
                    }
                    if (bad) {
                        std::printf("%s: anchor %s (%.2f, %.2f) %s %s\n", ch.name.c_str(), a.name.c_str(),
                                    a.x, a.y, layer.skin ? "is off the skin of" : "is covered by",
                                    res.c_str());
                        ++problems;
                        // One bad probe point is enough. Leaving the probe loop limits the output
                        // to one line per anchor and picture instead of up to nine.
                        break;
                    }
                }
            }
        }
    }
    for (size_t i = 0; i < ch.anchors.size(); ++i)
        for (size_t j = i + 1; j < ch.anchors.size(); ++j) {
            double d = std::hypot(ch.anchors[i].x - ch.anchors[j].x, ch.anchors[i].y - ch.anchors[j].y);
            // Anchors lie along the middle of the limbs, some close together: the game keeps
            // the injuries on them apart. Two on one spot are a slip.
            if (d < 0.02) {
                std::printf("%s: anchors %s and %s are only %.2f apart\n", ch.name.c_str(),
                            ch.anchors[i].name.c_str(), ch.anchors[j].name.c_str(), d);
                ++problems;
            }
        }
    return problems;
}

// ---------------------------------------------------------------------------------------------
// Sheet

struct Placed {
    // An index into the sheet's block list, not a pointer, because that list moves its elements
    // when it grows.
    size_t block;
    int x, y;
};

// Lays blocks out left to right in wrapped rows, then paints them in one go. section() and add()
// only record positions, since the height of the image is not known until the last row is closed.
// Call section() before the first add(): it sets the starting margin. The fonts are borrowed and
// must stay open until draw() returns.
class Sheet {
  public:
    Sheet(int width, TTF_Font* font, TTF_Font* title) : width_(width), font_(font), title_(title) {}

    // Closes the current row and reserves a band for the heading. On an empty sheet y goes from 0
    // to 24, then 54, where the title is recorded, and the first pictures start at 104.
    void section(const std::string& text) {
        newRow();
        if (y_ > 0) y_ += 30;
        titles_.push_back({text, y_});
        y_ += 50;
    }

    // The picture must not be null, as its size is read here. The cell is as wide as the picture
    // or its caption, whichever is wider, so long captions do not run into the next cell; 24
    // pixels below are kept for the caption.
    void add(Block b) {
        int w = std::max(b.pic->w, captionWidth(b.caption));
        int h = b.pic->h + 24;
        // A block that is already first in its row stays there even if it is too wide, as a new
        // row would give it no more room. On a sheet 4000 wide the limit is 3976, so a block 500
        // wide at x = 3500 wraps.
        if (x_ > kMargin && x_ + w > width_ - kMargin) newRow();
        // The index is taken before the block is added, when the list size equals the position the
        // block is about to get.
        placed_.push_back({blocks_.size(), x_, y_});
        blocks_.push_back(std::move(b));
        x_ += w + kGap;
        rowH_ = std::max(rowH_, h);
    }

    Surface draw() {
        // Closes the last row, so that y_ includes its height before the image is sized from it.
        newRow();
        Surface out = newSurface(width_, y_ + kMargin);
        fill(out.get(), 0, 0, out->w, out->h, {0xF4, 0xF1, 0xEC, 255});
        for (const auto& [text, y] : titles_)
            text_(out.get(), title_, text, kMargin, y + 8, {0x5B, 0x3A, 0x29, 255});
        for (const auto& p : placed_) {
            const Block& b = blocks_[p.block];
            // The checkerboard goes under the picture so that transparent areas can be told from
            // pale paint.
            checker(out.get(), p.x, p.y, b.pic->w, b.pic->h);
            blit(b.pic.get(), out.get(), p.x, p.y);
            for (const auto& d : b.dots) {
                // A larger blue disc with a smaller yellow one on top leaves a ring, which stays
                // visible on light and dark pictures alike.
                disc(out.get(), p.x + d.x, p.y + d.y, 5, {0x1B, 0x2A, 0xFF, 255});
                disc(out.get(), p.x + d.x, p.y + d.y, 3, {0xFF, 0xFF, 0x00, 255});
                // Numbers are drawn only on wide pictures; on smaller ones they would hide the
                // dots and each other.
                if (b.pic->w >= 400)
                    text_(out.get(), font_, d.label, p.x + d.x + 6, p.y + d.y - 8, {0x10, 0x20, 0xC0, 255});
            }
            text_(out.get(), font_, b.caption, p.x, p.y + b.pic->h + 3, {0x33, 0x33, 0x33, 255});
        }
        return out;
    }

  private:
    static constexpr int kMargin = 24;
    static constexpr int kGap = 28;

    void newRow() {
        // Only a row that holds something moves y down, so repeated calls add no empty space. A
        // single picture 300 high makes a row of 324, and the next one starts 352 lower.
        if (rowH_ > 0) y_ += rowH_ + kGap;
        if (y_ == 0) y_ = kMargin;
        x_ = kMargin;
        rowH_ = 0;
    }

    int captionWidth(const std::string& s) const {
        int w = 0, h = 0;
        TTF_SizeUTF8(font_, s.c_str(), &w, &h);
        return w;
    }

    static void checker(SDL_Surface* s, int x, int y, int w, int h) {
        constexpr int k = 16;
        for (int j = 0; j < h; j += k)
            for (int i = 0; i < w; i += k) {
                bool dark = ((i / k) + (j / k)) % 2 == 1;
                Rgba c = dark ? Rgba{0xD8, 0xD8, 0xD8, 255} : Rgba{0xEC, 0xEC, 0xEC, 255};
                // Cells at the right and bottom edges are cut to what is left, so the pattern ends
                // exactly with the picture.
                fill(s, x + i, y + j, std::min(k, w - i), std::min(k, h - j), c);
            }
    }

    static void text_(SDL_Surface* dst, TTF_Font* f, const std::string& s, int x, int y, Rgba c) {
        // SDL_ttf refuses to render text of zero width, so an empty caption is skipped before it
        // can fail.
        if (s.empty()) return;
        SDL_Surface* t = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{c.r, c.g, c.b, c.a});
        if (!t) return;
        blit(t, dst, x, y);
        SDL_FreeSurface(t);
    }

    int width_;
    TTF_Font* font_;
    TTF_Font* title_;
    int x_ = 0, y_ = 0, rowH_ = 0;
    std::vector<Block> blocks_;
    std::vector<Placed> placed_;
    std::vector<std::pair<std::string, int>> titles_;
};

// Tries the paths in turn and returns the first font that opens at this size. It returns null if
// none does, and main() then stops before building a sheet.
Font openFont(int size) {
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/andika/Andika-Regular.ttf"})
        if (TTF_Font* f = TTF_OpenFont(p, size)) return Font(f);
    return nullptr;
}

// Lists pictures as resource paths in the form Kit::file() expects, with forward slashes and no
// extension. An empty filter keeps them all; otherwise the text may occur anywhere in the path. A
// missing img folder gives an empty list.
std::vector<std::string> allPictures(const fs::path& assets, const std::string& only) {
    std::vector<std::string> out;
    const fs::path img = assets / "img";
    if (!fs::exists(img)) return out;
    for (const auto& e : fs::recursive_directory_iterator(img)) {
        if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
        std::string res = fs::relative(e.path(), assets).replace_extension().generic_string();
        if (only.empty() || res.find(only) != std::string::npos) out.push_back(res);
    }
    // Directory iteration has no defined order, so sorting keeps the sheet and the check output
    // the same between runs.
    std::sort(out.begin(), out.end());
    return out;
}

// Clothing set by the level schedule (level shown = index + 1).
struct LevelLook {
    int level;
    Outfit girl1, girl2;
};

// Keep the entries in rising level order, because renderScene() takes the last one not above the
// requested level. main() also picks the fifth entry by index for the hair and eye section, so a
// new entry before it would change that outfit. An empty outfit makes the sheet leave that
// character out for the level.
std::vector<LevelLook> levelLooks() {
    const Outfit start1{{"skirt", "img/art/underwear_skirt0"}, {"bra", "img/art/underwear_bra0"}};
    const Outfit late1{{"skirt", "img/art/underwear_pants1"}, {"bra", "img/art/underwear_bra1"}};
    return {
        {1, start1, {{"skirt2", "img/art2/шорты"}, {"bra2", "img/art2/кофта"}}},
        {3, {{"skirt", "img/art/underwear_skirt1"}, {"bra", "img/art/underwear_bra0"}}, {}},
        {6, {{"skirt", "img/art/underwear_pants0"}, {"bra", "img/art/underwear_bra0"}}, {}},
        {12, late1, {{"skirt2", "img/art2/шорты"}, {"bra2", "img/art2/кофта"}}},
        {18, late1, {{"skirt2", "img/art2/шорты"}, {"bra2", "img/art2/топ"}}},
        {25, late1, {{"skirt2", "img/art2/трусы"}, {"bra2", "img/art2/топ"}}},
        {45, late1, {{"skirt2", "img/art2/стринги"}, {"bra2", "img/art2/топ"}}},
    };
}

// Matches the text anywhere in the object name, ignoring ASCII case, and returns the first hit in
// drawing order or null. The pointer leads into ch.layers, so it is valid only while that
// character exists unchanged.
const Layer* findLayer(const Character& ch, const std::string& prefix) {
    auto lower = [](std::string s) {
        for (auto& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const auto& l : ch.layers)
        if (lower(l.object).find(lower(prefix)) != std::string::npos) return &l;
    return nullptr;
}

int renderOne(const char* in, const char* out, double scale) {
    Surface s = loadSvg(in);
    // The first load is needed to learn the document size; the second rasterises at the wanted
    // one. A 200 x 100 file at scale 1.5 is drawn again at 300 x 150. Fractions are cut off here,
    // not rounded.
    if (s && scale != 1.0) s = loadSvg(in, static_cast<int>(s->w * scale), static_cast<int>(s->h * scale));
    if (!s) {
        std::fprintf(stderr, "cannot load %s: %s\n", in, IMG_GetError());
        return 1;
    }
    Surface bg = newSurface(s->w, s->h);
    // An opaque grey ground replaces transparency in the saved PNG, so light and dark parts both
    // stand out.
    fill(bg.get(), 0, 0, s->w, s->h, {0xE6, 0xE6, 0xE6, 255});
    blit(s.get(), bg.get(), 0, 0);
    return IMG_SavePNG(bg.get(), out) == 0 ? 0 : 1;
}

// The game room with the children dressed for a level at their layout positions and one injury
// picture on every anchor in use, to judge sizes and crowding.
int renderScene(const Kit& kit, const std::vector<Character>& chars, int level, const char* out,
                double roomScale) {
    Surface room = loadSvg(kit.file("img/bg/game_room"));
    // The room is drawn at its scale in the world, 100 pixels to the unit like the children.
    if (room && roomScale > 0 && roomScale != 1.0)
        room = loadSvg(kit.file("img/bg/game_room"), static_cast<int>(std::lround(room->w * roomScale)),
                       static_cast<int>(std::lround(room->h * roomScale)));
    if (!room) {
        std::fprintf(stderr, "no img/bg/game_room: %s\n", IMG_GetError());
        return 1;
    }
    const auto looks = levelLooks();
    const LevelLook* look = &looks.front();
    // No early exit: the last match wins, so level 16 gets the entry for 12. A level below the
    // first entry keeps the first one.
    for (const auto& l : looks)
        if (l.level <= level) look = &l;
    const int ox = room->w / 2, oy = room->h / 2; // world origin
    const char* hurts[] = {"wound0", "cut0", "splinter0", "sore0", "wound1", "cut1", "splinter1", "sore1"};
    int n = 0;
    for (const auto& ch : chars) {
        const bool first = ch.name == "girl1";
        // The second character joins the scene from level 18 on.
        if (!first && level < 18) continue;
        Block b = kit.compose(ch, first ? look->girl1 : look->girl2, 1.0, "", false);
        // Turns the root position into the top left corner of the canvas. With a room 1920 wide,
        // rootX = -2 and a canvas of 400, left is 960 - 200 - 200 = 560. The row works the same
        // way, with the sign of y reversed.
        const int left = ox + static_cast<int>(std::lround(ch.rootX * 100)) - ch.w / 2;
        const int top = oy - static_cast<int>(std::lround(ch.rootY * 100)) - ch.h / 2;
        blit(b.pic.get(), room.get(), left, top);
        // Below level 18 the first character uses at most the first 48 anchors of its list, so the
        // order of anchors in the layout decides which are shown.
        const size_t used = first && level < 18 ? std::min<size_t>(48, ch.anchors.size()) : ch.anchors.size();
        for (size_t i = 0; i < used; ++i) {
            // The counter runs on across both characters, so the eight pictures keep alternating.
            // It also advances when a picture fails to load, and that anchor simply stays bare.
            Surface d = loadSvg(kit.file(std::string("img/damage/") + hurts[n++ % 8]));
            if (!d) continue;
            // Half the picture's size is taken off so that its centre, not its corner, sits on the
            // anchor.
            blit(d.get(), room.get(), left + static_cast<int>(ch.px(ch.anchors[i])) - d->w / 2,
                 top + static_cast<int>(ch.py(ch.anchors[i])) - d->h / 2);
        }
    }
    return IMG_SavePNG(room.get(), out) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    fs::path assets = ART_ASSETS_DIR;
    std::string out = "art-sheet.png";
    std::string only;
    double scale = 1.0;
    bool check = false;
    bool pictureSection = true;
    int sceneLevel = 0;
    std::string sceneOut;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument and moves the loop past it. At the end of the line it
        // returns an empty string, so a trailing --scale becomes 0 and is set back to 1 after the
        // loop.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--assets")
            assets = next();
        else if (a == "--out")
            out = next();
        else if (a == "--scale")
            scale = std::atof(next().c_str());
        else if (a == "--only")
            only = next();
        else if (a == "--check")
            check = true;
        else if (a == "--characters")
            pictureSection = false;
        else if (a == "--scene" && i + 2 < argc) {
            // The scene is only noted here and drawn after the loop, because it needs the layout
            // and may depend on a later --assets. With fewer than two values the argument falls
            // through to the usage text.
            sceneLevel = std::atoi(argv[++i]);
            sceneOut = argv[++i];
        } else if (a == "--render" && i + 2 < argc) {
            // Runs at once and leaves, since a single file needs neither layout nor fonts;
            // arguments after its own are not looked at. Flag 0 starts no SDL subsystem, which is
            // enough for surfaces in memory and needs no display.
            SDL_Init(0);
            int rc = renderOne(argv[i + 1], argv[i + 2], i + 3 < argc ? std::atof(argv[i + 3]) : 1.0);
            SDL_Quit();
            return rc;
        } else {
            std::fprintf(stderr, "usage: art_sheet [--assets DIR] [--out FILE] [--scale S] [--only TEXT] "
                                 "[--check] [--characters]\n"
                                 "       art_sheet --render FILE.svg OUT.png [SCALE]\n"
                                 "       art_sheet --scene LEVEL OUT.png\n");
            return 2;
        }
    }
    if (scale <= 0) scale = 1.0;
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    json layout;
    try {
        // A missing file arrives here as empty text, so it ends in the same handler as malformed
        // JSON.
        layout = json::parse(readFile(assets / "art" / "layout.json"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "layout.json: %s\n", e.what());
        return 1;
    }
    const std::vector<Character> chars = readCharacters(layout);
    Kit kit(assets);
    const std::vector<std::string> pictures = allPictures(assets, only);

    if (!sceneOut.empty()) {
        const double roomScale =
            layout.contains("background") ? layout["background"].value("scale", 1.0) : 1.0;
        int rc = renderScene(kit, chars, sceneLevel, sceneOut.c_str(), roomScale);
        TTF_Quit();
        SDL_Quit();
        return rc;
    }

    // Check mode writes no image. --only narrows the pictures that are linted, but anchors and
    // tools are checked in full. The exit code is 1 when anything was found, so a build step can
    // stop on it.
    if (check) {
        int problems = 0, anchors = 0;
        for (const auto& res : pictures)
            problems += lintSvg(kit.file(res), res);
        for (const auto& ch : chars) {
            problems += checkAnchors(kit, ch);
            anchors += static_cast<int>(ch.anchors.size());
            std::printf("%s: %zu anchors\n", ch.name.c_str(), ch.anchors.size());
        }
        for (const auto& [name, t] : layout.at("tools").items()) {
            Surface s = loadSvg(kit.file(t.at("sprite").get<std::string>()));
            if (!s) {
                std::printf("tool %s: picture missing\n", name.c_str());
                ++problems;
            }
        }
        std::printf("checked %zu pictures and %d anchors: %d problems\n", pictures.size(), anchors, problems);
        TTF_Quit();
        SDL_Quit();
        return problems == 0 ? 0 : 1;
    }

    // Text grows with the square root of the scale, with a floor to keep it readable. At scale 4
    // the sizes are 28 and 60; at 0.25 the caption would be 7 and is held at 9, while the title is
    // 15.
    Font font = openFont(static_cast<int>(std::max(9.0, 14 * std::sqrt(scale))));
    Font title = openFont(static_cast<int>(std::max(14.0, 30 * std::sqrt(scale))));
    if (!font || !title) {
        std::fprintf(stderr, "no font: %s\n", TTF_GetError());
        return 1;
    }
    // The width follows the scale, so a row holds roughly the same pictures at any scale.
    Sheet sheet(static_cast<int>(4000 * scale), font.get(), title.get());

    if (pictureSection) sheet.section("Pictures under assets/img at world size (100 px = 1 unit)");
    for (const auto& res : pictureSection ? pictures : std::vector<std::string>{}) {
        Surface s = loadSvg(kit.file(res));
        // Very thin pictures could round to 0 at small scales, and loadSvg() would then ignore the
        // requested size, hence the minimum of 1.
        if (s && scale != 1.0)
            s = loadSvg(kit.file(res), std::max(1, static_cast<int>(std::lround(s->w * scale))),
                        std::max(1, static_cast<int>(std::lround(s->h * scale))));
        if (!s) {
            std::fprintf(stderr, "cannot draw %s: %s\n", res.c_str(), IMG_GetError());
            continue;
        }
        char size[32];
        // Dividing by the scale puts the world size in the caption: a 300 x 150 picture drawn at
        // 0.5 is 150 x 75 here and is still labelled 300x150. Rounding can make it differ by a
        // pixel or so.
        std::snprintf(size, sizeof size, "  %dx%d", static_cast<int>(std::lround(s->w / scale)),
                      static_cast<int>(std::lround(s->h / scale)));
        sheet.add({std::move(s), res + size, {}});
    }

    // A filter asks for certain pictures only, so the character sections are left out with it.
    if (only.empty() && !chars.empty()) {
        sheet.section(
            "Characters dressed as for levels 1, 3, 6, 12, 18, 25, 45, anchors numbered in list order");
        for (const auto& look : levelLooks()) {
            for (const auto& ch : chars) {
                const Outfit& o = ch.name == "girl1" ? look.girl1 : look.girl2;
                if (o.empty()) continue; // the second child is not dressed by this level
                std::string cap = "level " + std::to_string(look.level) + ": " + ch.name;
                for (const auto& [obj, res] : o)
                    cap += "  " + res.substr(res.rfind('/') + 1);
                sheet.add(kit.compose(ch, o, scale, cap, true));
            }
        }
        sheet.section("Hair styles and eye pictures, happy faces (level 18 outfit)");
        for (const auto& ch : chars) {
            const Layer* back = findLayer(ch, "HairBack");
            const Layer* up = findLayer(ch, "HairUp");
            const Layer* mouth = findLayer(ch, "mouth");
            const Layer* brows = findLayer(ch, "brown");
            // Without both hair layers there are no styles to pair, and the character is passed
            // over, its eye pictures included.
            if (!back || !up) continue;
            Outfit base = ch.name == "girl1" ? levelLooks()[4].girl1 : levelLooks()[4].girl2;
            // The second variant is used for mouth and brows. The size test comes first, so a
            // layer with a single picture keeps its default.
            if (mouth && mouth->variants.size() > 1) base[mouth->object] = mouth->variants[1];
            if (brows && brows->variants.size() > 1) base[brows->object] = brows->variants[1];
            // Back and top hair belong together by index, so style i takes entry i from both
            // lists. The shorter list sets the limit, and extra entries in the longer one are not
            // shown.
            for (size_t i = 0; i < std::min(back->variants.size(), up->variants.size()); ++i) {
                Outfit o = base;
                o[back->object] = back->variants[i];
                o[up->object] = up->variants[i];
                sheet.add(kit.compose(ch, o, scale * 0.6, ch.name + " hair " + std::to_string(i), true));
            }
            const Layer* eyes = findLayer(ch, "Eyes");
            // With a single eye picture this row would only repeat what the hair pictures already
            // show.
            if (eyes && eyes->variants.size() > 1)
                for (size_t i = 0; i < eyes->variants.size(); ++i) {
                    Outfit o = base;
                    o[eyes->object] = eyes->variants[i];
                    sheet.add(kit.compose(ch, o, scale * 0.6, ch.name + " eyes " + std::to_string(i), true));
                }
        }
    }

    Surface png = sheet.draw();
    if (!png || IMG_SavePNG(png.get(), out.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", out.c_str(), IMG_GetError());
        return 1;
    }
    std::printf("wrote %s (%dx%d, %zu pictures)\n", out.c_str(), png->w, png->h, pictures.size());
    // The fonts must be closed before TTF_Quit() shuts the library down. Left to the end of
    // main(), they would be released after it.
    font.reset();
    title.reset();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
