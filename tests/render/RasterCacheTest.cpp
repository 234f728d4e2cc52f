// The raster cache: pictures rasterised once are read back on later starts, keyed by their
// content and raster size; damaged files are made again; nothing leaves the cache's folder.
#include "platform/render/Texture.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace eng;
using rendertest::TempAssets;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps each byte as stored, so results can be compared with == and patched by offset.
// A file that cannot be opened reads as an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files now in `folder` (none when it does not exist).
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // With the error_code overload a missing folder yields the end iterator, so the loop body
    // never runs and the result is empty instead of an exception.
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

SurfacePtr filled(int w, int h, SDL_Color c) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
    // SDL_FillRect writes the colour without blending, so a zero or faint alpha lands in the
    // pixels exactly as given.
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return s;
}

// Members are destroyed in reverse order: the store goes before the temporary assets folder that
// holds its cache files, and log echo comes back last.
class RasterCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only the path is set here; nothing creates the folder yet. One test relies on that to
        // put a plain file in its place.
        folder = assets.dir() / "cache" / "doctor" / "pictures";
        store.setRasterCacheFolder(folder);
        svg = rendertest::svgSquare(40, 20, "#00ff00");
        assets.write("img/sq.svg", svg);
    }
    // The picture's centre pixel at scale 2, rasterised through a fresh store entry.
    SDL_Color centre() {
        // Clearing drops the entries in memory but leaves the cache files, so a second call can be
        // answered from disk.
        store.clear();
        auto tex = store.get("img/sq");
        EXPECT_NE(tex, nullptr);
        // ASSERT macros need a void function, so null is checked by hand. The zero colour returned
        // then also fails the callers' checks for 255.
        if (!tex) return {};
        SurfacePtr s = tex->rasterize(2.f);
        EXPECT_NE(s, nullptr);
        if (!s) return {};
        EXPECT_EQ((PixelSize{s->w, s->h}), (PixelSize{80, 40}));
        return rendertest::pixelAt(s.get(), s->w / 2, s->h / 2);
    }
    // The size is fixed at 80 x 40, so this fits only 40 x 20 pictures at scale 2; the text may
    // differ.
    fs::path fileOf(const std::string& text) const {
        return store.rasterCache()->fileFor(RasterCache::hash(text), 80, 40);
    }
    rendertest::QuietLog quiet;
    TempAssets assets;
    TextureStore store;
    fs::path folder;
    std::string svg;
};

TEST_F(RasterCacheTest, HitAfterTheFirstRasterAndMissWhenTheContentChanges) {
    EXPECT_EQ(centre().g, 255);
    const std::vector<fs::path> written = filesIn(folder);
    // Must be an ASSERT, because written[0] is read next.
    ASSERT_EQ(written.size(), 1u) << "one file, no temporary left behind";
    EXPECT_EQ(written[0], fileOf(svg));

    // Stand other pixels in under the same key: a hit shows them, not the SVG's.
    ASSERT_TRUE(
        store.rasterCache()->store(RasterCache::hash(svg), 80, 40, *filled(80, 40, {255, 0, 0, 255})));
    // The SVG on disk is still green, so red can only have come from the replaced cache file.
    const SDL_Color hit = centre();
    EXPECT_EQ(hit.r, 255);
    EXPECT_EQ(hit.g, 0);

    // Same file, same size, new content: a new key, rasterised afresh.
    const std::string blue = rendertest::svgSquare(40, 20, "#0000ff");
    assets.write("img/sq.svg", blue);
    const SDL_Color miss = centre();
    EXPECT_EQ(miss.b, 255);
    EXPECT_EQ(miss.r, 0);
    // The entry of the old content stays beside the new one; a changed picture does not remove it.
    EXPECT_EQ(filesIn(folder).size(), 2u);
    EXPECT_TRUE(fs::exists(fileOf(blue)));
}

// Each round starts from the same good bytes, damages one copy, puts it in the file's place and
// expects the right pixel, one kind of log message and a file restored byte for byte.
TEST_F(RasterCacheTest, DamagedFilesAreRebuilt) {
    struct Damage {
        const char* name;
        void (*apply)(std::string&);
    };
    // The offsets 0, 7, 24, 32 and 40 fall in the 64 bytes ahead of the pixels; size - 7 falls in
    // the pixels. XOR with a non-zero mask is sure to change the byte, whatever it held.
    const Damage damages[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"a pixel changed", [](std::string& b) { b[b.size() - 7] ^= 0x40; }},
        {"header changed", [](std::string& b) { b[0] = 'X'; }},
        {"whole size in the header changed", [](std::string& b) { b[24] ^= 1; }},
        {"place in the header changed", [](std::string& b) { b[32] ^= 1; }},
        {"kept size in the header changed", [](std::string& b) { b[40] ^= 1; }},
        {"an older format", [](std::string& b) { b[7] = '1'; }},
        {"empty", [](std::string& b) { b.clear(); }},
    };
    EXPECT_EQ(centre().g, 255);
    const fs::path file = fileOf(svg);
    const std::string good = readAll(file);
    // 80 x 40 x 4 is 12800 bytes of pixels, and the header comes on top. This also keeps the
    // offsets used by the damages within the string.
    ASSERT_GT(good.size(), 80u * 40u * 4u);
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::string bad = good;
        d.apply(bad);
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before centre() reads them.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
        log::Capture cap;
        const SDL_Color px = centre();
        EXPECT_EQ(px.g, 255);
        EXPECT_EQ(px.r, 0);
        EXPECT_TRUE(cap.contains(std::string(d.name) == "an older format" ? "older format" : "damaged",
                                 LogLevel::Info));
        EXPECT_EQ(cap.count(LogLevel::Error), 0);
        EXPECT_EQ(readAll(file), good) << "the file is written again";
    }
}

// The opaque bounds of a raster, with one texel of margin inside the picture.
// Pictures rasterised together on several threads land in the cache as the draw would store
// them one at a time, each at its own size.
TEST_F(RasterCacheTest, RasterisedTogetherAsOneAtATime) {
    const std::string texts[] = {svg, rendertest::svgSquare(30, 30, "#ff00ff"),
                                 rendertest::svgSquare(64, 8, "#123456"),
                                 rendertest::svgSquare(5, 90, "#fedcba")};
    // Each size is twice that of the text at the same index, for example 64 x 8 becomes 128 x 16.
    const PixelSize sizes[] = {{80, 40}, {60, 60}, {128, 16}, {10, 180}};
    std::vector<RasterJob> jobs;
    for (int i = 0; i < 4; ++i)
        jobs.push_back({texts[i], RasterCache::hash(texts[i]), sizes[i].width, sizes[i].height});
    rasterizeTogether(folder, jobs);

    // The reference cache has a folder of its own; sharing one would compare a file with itself.
    const RasterCache together(folder), alone(assets.dir() / "alone");
    for (int i = 0; i < 4; ++i) {
        const auto [w, h] = sizes[i];
        const std::uint64_t key = RasterCache::hash(texts[i]);
        ASSERT_TRUE(alone.storeSvg(texts[i], key, w, h)) << i;
        RasterBounds a{}, b{};
        SurfacePtr mine = together.load(key, w, h, &a), reference = alone.load(key, w, h, &b);
        ASSERT_TRUE(mine && reference) << i;
        ASSERT_EQ(a, b) << i;
        ASSERT_EQ((PixelSize{mine->w, mine->h}), (PixelSize{reference->w, reference->h}));
        // Rows are compared one by one over width x 4 bytes, since the pitch may add padding with
        // arbitrary content and may differ between the surfaces.
        for (int y = 0; y < mine->h; ++y)
            ASSERT_EQ(std::memcmp(static_cast<const Uint8*>(mine->pixels) + y * mine->pitch,
                                  static_cast<const Uint8*>(reference->pixels) + y * reference->pitch,
                                  std::size_t{4} * static_cast<std::size_t>(mine->w)),
                      0)
                << "picture " << i << " row " << y;
    }
    EXPECT_EQ(filesIn(folder).size(), 4u) << "no temporary left behind";
}

TEST(OpaqueBounds, KeepTheTexelsThatShowAndOneOfMargin) {
    struct Case {
        const char* name;
        std::vector<SDL_Rect> opaque; // rectangles of opaque texels in a 40 x 30 picture
        // Given as whole size, x, y, kept size. For "two far apart" the opaque texels span x 2 to
        // 33 and y 3 to 21; the margin widens that to 1 to 34 and 2 to 22, hence 34 x 21 at (1,
        // 2). With nothing opaque, one texel is still kept.
        RasterBounds expected;
    } const cases[] = {
        {"wholly opaque", {{0, 0, 40, 30}}, {{40, 30}, 0, 0, {40, 30}}},
        {"one texel inside", {{10, 5, 1, 1}}, {{40, 30}, 9, 4, {3, 3}}},
        {"at the corner: the margin stays inside", {{39, 29, 1, 1}}, {{40, 30}, 38, 28, {2, 2}}},
        {"two far apart", {{2, 20, 3, 2}, {30, 3, 4, 4}}, {{40, 30}, 1, 2, {34, 21}}},
        {"wholly transparent", {}, {{40, 30}, 0, 0, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr s = filled(40, 30, {0, 0, 0, 0});
        for (const SDL_Rect& r : c.opaque)
            SDL_FillRect(s.get(), &r, SDL_MapRGBA(s->format, 10, 20, 30, 1)); // faint still counts
        const RasterBounds b = opaqueBounds(*s);
        EXPECT_EQ(b, c.expected);
        SurfacePtr cut = cropToBounds(*s, b);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ((PixelSize{cut->w, cut->h}), b.kept);
        // Subtracting the bounds' origin turns a place in the whole picture into one in the cut;
        // the first texel of each rectangle must be found there.
        for (const SDL_Rect& r : c.opaque)
            EXPECT_EQ(rendertest::pixelAt(cut.get(), r.x - b.x, r.y - b.y).a, 1);
    }
    SurfacePtr noAlpha(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888));
    // Zero would mean transparent in a format with alpha; here it is plain black and must count as
    // showing.
    SDL_FillRect(noAlpha.get(), nullptr, 0);
    EXPECT_TRUE(opaqueBounds(*noAlpha).whole()) << "a picture without alpha shows every texel";
}

// The cache keeps only the opaque bounds and gives back the whole picture, margins included.
TEST_F(RasterCacheTest, KeepsTheOpaqueBoundsAndTheirPlace) {
    const std::string corner = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                               "<rect x='30' y='5' width='5' height='5' fill='#00ff00'/></svg>";
    assets.write("img/corner.svg", corner);
    // The first pass starts without a file for this picture; the second starts from a cleared
    // store with the file in place, and both must give the same results.
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "from the cache" : "rasterised");
        store.clear();
        auto tex = store.get("img/corner");
        ASSERT_NE(tex, nullptr);
        SurfacePtr whole = tex->rasterize(2.f);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ((PixelSize{whole->w, whole->h}), (PixelSize{80, 40}));
        EXPECT_EQ(rendertest::pixelAt(whole.get(), 65, 15).g, 255);
        EXPECT_EQ(rendertest::pixelAt(whole.get(), 10, 10).a, 0);
        RasterBounds b;
        SurfacePtr kept = tex->rasterizeKept(2.f, b);
        ASSERT_NE(kept, nullptr);
        // At scale 2 the square covers x 60 to 69 and y 10 to 19. One texel of margin makes that
        // 59 to 70 and 9 to 20, so 12 x 12 at (59, 9).
        EXPECT_EQ(b, (RasterBounds{{80, 40}, 59, 9, {12, 12}}));
        EXPECT_EQ(rendertest::pixelAt(kept.get(), 65 - 59, 15 - 9).g, 255);
    }
    // 64 bytes of header and 576 of pixels make 640, against 12800 bytes of pixels for the whole
    // picture.
    EXPECT_EQ(fs::file_size(store.rasterCache()->fileFor(RasterCache::hash(corner), 80, 40)),
              64u + 12u * 12u * 4u);
}

// Pictures go from the cache file to the texture in strips: every row must land where it was,
// across strip boundaries, and a damaged file must give no texture at all.
TEST_F(RasterCacheTest, UploadFromTheFileKeepsEveryRowAndRefusesDamage) {
    const int w = 300, h = 700; // more than one strip of rows
    SurfacePtr pattern(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
    ASSERT_NE(pattern, nullptr);
    // Green holds the low eight bits of y and blue the rest, so rows 256 apart still differ: rows
    // 0, 256 and 512 have blue 0, 1 and 2. A row landing in another's place is therefore noticed.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint32*>(pattern->pixels)[y * (pattern->pitch / 4) + x] =
                SDL_MapRGBA(pattern->format, static_cast<Uint8>(x), static_cast<Uint8>(y),
                            static_cast<Uint8>(y >> 8), 255);
    const RasterCache& cache = *store.rasterCache();
    ASSERT_TRUE(cache.store(7, w, h, *pattern));

    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
    // The software renderer draws into target's own pixels, which can then be compared directly.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target.get());
    ASSERT_NE(r, nullptr);
    SDL_Texture* t = cache.upload(r, 7, w, h);
    ASSERT_NE(t, nullptr);
    // Without blending the copy replaces the target's pixels, so the comparison sees the texture's
    // own values.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_DestroyTexture(t);
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(std::memcmp(static_cast<Uint8*>(target->pixels) + y * target->pitch,
                              static_cast<Uint8*>(pattern->pixels) + y * pattern->pitch,
                              static_cast<std::size_t>(w) * 4),
                  0)
            << "row " << y;

    EXPECT_EQ(cache.upload(r, 8, w, h), nullptr) << "another key";
    const fs::path file = cache.fileFor(7, w, h);
    std::string bytes = readAll(file);
    bytes[bytes.size() - 5] ^= 0x10; // in the last strip
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    log::Capture cap;
    // The earlier strips are intact, so a null result shows that a partly good file yields no
    // texture either.
    EXPECT_EQ(cache.upload(r, 7, w, h), nullptr);
    EXPECT_TRUE(cap.contains("damaged", LogLevel::Info));
    EXPECT_FALSE(fs::exists(file)) << "made again next time";
    // The renderer draws into target, so it has to go before that surface is freed at the end of
    // the scope.
    SDL_DestroyRenderer(r);
}

TEST_F(RasterCacheTest, AFolderThatCannotBeWrittenOnlyCostsTheCache) {
    // The parent must exist for the stream to create its file; that file then blocks the cache
    // folder's path.
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "a file where the folder should be";
    log::Capture cap;
    EXPECT_EQ(centre().g, 255);
    // Nothing could be stored, so this call has to rasterise again, and it must not repeat the
    // message.
    EXPECT_EQ(centre().g, 255);
    EXPECT_EQ(cap.count(LogLevel::Info), 1) << "said once";
    EXPECT_EQ(cap.count(LogLevel::Error), 0);
}

TEST(RasterCacheFolder, StaysInsideTheUsersCacheFolder) {
    const char* oldXdg = std::getenv("XDG_CACHE_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointers are only tested for null.
    const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CACHE_HOME", "/var/cache/someone", 1);
    EXPECT_EQ(defaultRasterCacheFolder("doctor"), fs::path("/var/cache/someone/doctor/pictures"));
    setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(defaultRasterCacheFolder("doctor"), fs::path("/home/someone/.cache/doctor/pictures"));
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(defaultRasterCacheFolder("doctor"), fs::path("/home/someone/.cache/doctor/pictures"));
    // Names that are empty, climb upwards or contain a separator of either kind give an empty
    // path.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(defaultRasterCacheFolder(bad).empty());
    }
    // Whatever the key, the file is a plain name in the folder.
    const RasterCache cache("/c/pictures");
    // The smallest and largest keys meet a negative, a zero and a huge size. An unchanged parent
    // path shows that none of them brings a separator into the name.
    for (std::uint64_t key : {std::uint64_t{0}, ~std::uint64_t{0}})
        for (int size : {-1, 0, 1 << 30}) {
            const fs::path f = cache.fileFor(key, size, size);
            EXPECT_EQ(f.parent_path(), fs::path("/c/pictures")) << f;
            EXPECT_EQ(f.filename().string().find(".."), std::string::npos) << f;
        }
    // No else is needed: the variable was already unset above, whereas HOME still holds the test's
    // value.
    if (oldXdg) setenv("XDG_CACHE_HOME", keepXdg.c_str(), 1);
    if (oldHome)
        setenv("HOME", keepHome.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace
