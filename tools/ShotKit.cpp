/*
 * Brings a running game into the states to be photographed and lays finished pictures out on one
 * contact sheet. The opening helpers call the game's own entry points, then run a fixed number of
 * frames so that delays and animations pass before the caller takes its picture. The sheet writer
 * works apart from the game: it loads and shrinks the pictures, sizes a common cell from the
 * largest, and draws pictures and captions into a single surface saved as PNG.
 */
#include "ShotKit.h"

#include "ads/HouseAdService.h"
#include "data/Localization.h"
#include "game/Game.h"
#include "platform/ads/AdService.h"
#include "scenes/MPopup.h"
#include "scenes/ParentalGate.h"

#include "SdlHandles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <memory>

namespace shot {

// Call this before SDL's video starts, because SDL reads SDL_VIDEODRIVER at that moment.
eng::RuntimeOptions offscreenOptions(int width, int height) {
    // The dummy driver opens no renderer: pictures need the offscreen one.
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    // The final 1 lets the call replace an existing "dummy"; any other driver already named is
    // kept.
    if (!driver || std::string(driver) == "dummy") SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::RuntimeOptions o;
    o.headless = false;
    o.software = true;
    o.hiddenWindow = true;
    o.width = width;
    o.height = height;
    return o;
}

// The condition is tested before each frame and once more after the last, so one that already
// holds costs no frame, and maxFrames = 0 merely tests it.
bool waitFor(eng::Runtime& runtime, const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        runtime.frame();
    }
    return done();
}

void frames(eng::Runtime& runtime, int n) {
    for (int i = 0; i < n; ++i)
        runtime.frame();
}

ParentalGate* openGate(eng::Runtime& runtime, bool cooldown) {
    ParentalGate* gate = ParentalGate::open({});
    if (!gate) return nullptr;
    runtime.frame();
    if (cooldown) {
        gate->type(0);
        gate->submit();
        frames(runtime, 60);
    } else {
        // For an answer of 42 this types 42 / 10 = 4. A one-digit answer such as 7 divides to 0
        // and is typed whole.
        gate->type(gate->answer() / 10 > 0 ? gate->answer() / 10 : gate->answer());
    }
    return gate;
}

HouseAdService* showHouseAd(eng::Runtime& runtime) {
    auto svc = std::make_unique<HouseAdService>();
    // The plain pointer is taken before ownership moves to the ad service registry. The caller
    // gets it back without owning it, so it must not delete it.
    HouseAdService* house = svc.get();
    eng::ads::setService(std::move(svc));
    house->initialise("0000000", false);
    // Turns the delay in seconds into frames at 60 a second, plus 30 to spare; a delay of 2 would
    // give 150 frames. Showing comes after that wait.
    frames(runtime, static_cast<int>(HouseAdService::kReadyDelay * 60) + 30);
    house->show(HouseAdService::kPlacement);
    frames(runtime, 200); // past the close button's delay
    return house->overlay() ? house : nullptr;
}

// An unknown name returns before any frame has run. For a known one the result is whether a popup
// is up after 60 frames.
bool openPopup(eng::Runtime& runtime, Game& game, const std::string& which) {
    if (which == "pause")
        game.showPause();
    else if (which == "finish")
        game.showFinish(data::Localization::getText("win"));
    else if (which == "levelup")
        game.showFinishLvl();
    else
        return false;
    frames(runtime, 60);
    return MPopup::shown();
}

namespace {

using sdl::Font;
using sdl::Surface;

// Area-average scaling of an RGBA32 picture to w x h: every source pixel counts, where the
// nearest-pixel blit would drop most of the strokes of a small text.
Surface shrink(SDL_Surface* src, int w, int h) {
    // Converting first guarantees four bytes a pixel in a fixed channel order, which the indexing
    // below relies on. w and h must be at least 1, as they are divisors; writeSheet clamps them.
    Surface in(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0));
    Surface out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!in || !out) return nullptr;
    const double sx = static_cast<double>(in->w) / w, sy = static_cast<double>(in->h) / h;
    for (int y = 0; y < h; ++y) {
        // The source rows y0 up to but not including y1 feed this target row. Going from 10 rows
        // to 4, sy is 2.5 and row 1 averages source rows 2, 3 and 4. The max keeps at least one
        // row in the band.
        const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
        // Rows are stepped by pitch in bytes, since SDL may pad a row beyond w * 4.
        auto* row = static_cast<Uint8*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            unsigned sum[4] = {0, 0, 0, 0}, n = 0;
            for (int yy = y0; yy < std::min(y1, in->h); ++yy) {
                const auto* p = static_cast<const Uint8*>(in->pixels) + yy * in->pitch;
                for (int xx = x0; xx < std::min(x1, in->w); ++xx, ++n)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[xx * 4 + c];
            }
            for (int c = 0; c < 4; ++c)
                row[x * 4 + c] = static_cast<Uint8>(n ? sum[c] / n : 0);
        }
    }
    return out;
}

// The first font that opens wins. Null means no text at all, which text() and the height sums in
// writeSheet allow for.
Font openFont(int size) {
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/andika/Andika-Regular.ttf"})
        if (TTF_Font* f = TTF_OpenFont(p, size)) return Font(f);
    return nullptr;
}

// Text wider than maxWidth is cut off, not wrapped or scaled. A null font or an empty string draws
// nothing, so callers need no check.
void text(SDL_Surface* dst, TTF_Font* f, const std::string& s, int x, int y, int maxWidth) {
    if (!f || s.empty()) return;
    Surface t(TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{0x22, 0x33, 0x44, 0xFF}));
    if (!t) return;
    SDL_Rect from{0, 0, std::min(t->w, maxWidth), t->h};
    SDL_Rect to{x, y, from.w, from.h};
    SDL_BlitSurface(t.get(), &from, dst, &to);
}

} // namespace

bool writeSheet(const std::vector<Cell>& cells, const SheetLayout& layout, const std::filesystem::path& out) {
    // Besides refusing an empty sheet, this keeps `cols` at 1 or more, and `cols` is a divisor
    // below.
    if (cells.empty() || layout.columns < 1) return false;
    std::vector<Surface> pics;
    int cw = 1, ch = 1;
    for (const Cell& c : cells) {
        Surface s(c.png.empty() ? nullptr : IMG_Load(c.png.string().c_str()));
        if (s) {
            // The 1.0 prevents enlarging. A 1280x720 picture in a 320x400 limit gets min(1, 0.25,
            // 0.56) = 0.25 and becomes 320x180.
            const double k = std::min({1.0, static_cast<double>(layout.thumbWidth) / s->w,
                                       static_cast<double>(layout.thumbHeight) / s->h});
            s = shrink(s.get(), std::max(1, static_cast<int>(s->w * k + 0.5)),
                       std::max(1, static_cast<int>(s->h * k + 0.5)));
        }
        if (s) cw = std::max(cw, s->w), ch = std::max(ch, s->h);
        // A picture that failed is stored as null as well, so that pics[i] always belongs to
        // cells[i].
        pics.push_back(std::move(s));
    }
    const bool ttf = TTF_WasInit() || TTF_Init() == 0;
    Font font = ttf ? openFont(13) : nullptr;
    Font big = ttf ? openFont(18) : nullptr;
    bool captions = false;
    for (const Cell& c : cells)
        captions = captions || !c.caption.empty();
    // Caption and title take up height only if there is something to write and a font to write it
    // with.
    const int captionH = captions && font ? TTF_FontLineSkip(font.get()) + 2 : 0;
    const int titleH = !layout.title.empty() && big ? TTF_FontLineSkip(big.get()) + layout.gap : 0;
    const int cols = std::min(layout.columns, static_cast<int>(cells.size()));
    // Rounds up: 7 cells in 4 columns give (7 + 3) / 4 = 2 rows.
    const int rows = (static_cast<int>(cells.size()) + cols - 1) / cols;
    const int g = layout.gap;
    // There is one gap more than there are columns or rows, for the outer margins. Four columns of
    // 320 with a gap of 12 make 1280 + 60 = 1340 pixels.
    Surface sheet(SDL_CreateRGBSurfaceWithFormat(0, cols * cw + (cols + 1) * g,
                                                 titleH + rows * (ch + captionH) + (rows + 1) * g, 32,
                                                 SDL_PIXELFORMAT_RGBA32));
    if (!sheet) return false;
    SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 0xDD, 0xEB, 0xF7, 0xFF));
    text(sheet.get(), big.get(), layout.title, g, g, sheet->w - 2 * g);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        const int x = g + col * (cw + g), y = titleH + g + row * (ch + captionH + g);
        if (pics[i]) {
            // SDL writes the clipped rectangle back into `to`, so each cell gets a fresh one.
            SDL_Rect to{x, y, pics[i]->w, pics[i]->h};
            SDL_BlitSurface(pics[i].get(), nullptr, sheet.get(), &to);
        } else {
            SDL_Rect box{x, y, cw, ch};
            SDL_FillRect(sheet.get(), &box, SDL_MapRGBA(sheet->format, 0x99, 0x99, 0x99, 0xFF));
            text(sheet.get(), font.get(), "(no picture)", x + 6, y + 6, cw - 12);
        }
        // Placed by the common cell height, not the picture's own, so the captions of a row line
        // up.
        text(sheet.get(), font.get(), cells[i].caption, x, y + ch + 1, cw);
    }
    return IMG_SavePNG(sheet.get(), out.string().c_str()) == 0;
}

} // namespace shot
