// Every kind of injury is told apart by its shape and outline, not only by its colour: a child who
// sees red and green alike must still know which tool an injury wants. Each kind's pictures (the
// single-damage templates' "Images") are drawn on both children's skins, seen through a
// deuteranope's and a protanope's eyes (Viénot, Brettel and Mollon's projection of the cone
// responses), and every two kinds must still differ there, and in the shape their pixels cover.
#include "game/Healing.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Rgb = std::array<float, 3>;
using Mat = std::array<Rgb, 3>;

// A picture cut to what it covers and scaled into a kSide x kSide square (its proportions kept),
// over a skin colour: its sRGB colours and how much of each pixel it covers.
constexpr int kSide = 64;
struct Patch {
    std::vector<Rgb> rgb;
    std::vector<float> cover;
};

// Below these two kinds count as alike: the mean colour difference (0-255, over the square, the
// skin around a thin injury included) and the share of the pixels covered by one of the two and
// not the other.
constexpr float kMinDifference = 8.f, kMinShapeDifference = 0.25f;

// Linear RGB to the cone responses (L, M, S) and back, and the two dichromats' projections.
constexpr Mat kToLms{
    {{17.8824f, 43.5161f, 4.11935f}, {3.45565f, 27.1554f, 3.86714f}, {0.0299566f, 0.184309f, 1.46709f}}};
constexpr Mat kFromLms{{{0.0809444479f, -0.130504409f, 0.116721066f},
                        {-0.0102485335f, 0.0540193266f, -0.113614708f},
                        {-0.000365296938f, -0.00412161469f, 0.693511405f}}};
constexpr Mat kDeuteranope{{{1, 0, 0}, {0.494207f, 0, 1.24827f}, {0, 0, 1}}};
constexpr Mat kProtanope{{{0, 2.02344f, -2.52581f}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat kTrichromat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

Rgb times(const Mat& m, const Rgb& v) {
    Rgb r{};
    for (size_t i = 0; i < 3; ++i)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}
float toLinear(float c) {
    c /= 255.f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float toSrgb(float v) {
    v = std::clamp(v, 0.f, 1.f);
    return 255.f * (v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f);
}
Rgb seenBy(const Mat& eyes, const Rgb& srgb) {
    Rgb lin{toLinear(srgb[0]), toLinear(srgb[1]), toLinear(srgb[2])};
    Rgb out = times(kFromLms, times(eyes, times(kToLms, lin)));
    for (float& c : out)
        c = toSrgb(c);
    return out;
}

// An RGBA picture (straight alpha), w x h.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::array<float, 4>> px;
};

Picture load(const fs::path& file) {
    Picture p;
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            p.px.push_back(
                {float(row[4 * x]), float(row[4 * x + 1]), float(row[4 * x + 2]), row[4 * x + 3] / 255.f});
    }
    SDL_FreeSurface(s);
    return p;
}

// The picture's covered rectangle scaled into the square (each square pixel the mean of the
// picture's pixels under it), centred, over the skin.
Patch patchOf(const Picture& p, const Rgb& skin) {
    int x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.px[size_t(y * p.w + x)][3] > 0.03f) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    Patch out{std::vector<Rgb>(kSide * kSide, skin), std::vector<float>(kSide * kSide, 0.f)};
    if (x1 < 0) return out;
    const float k = float(kSide) / float(std::max(x1 - x0 + 1, y1 - y0 + 1));
    const float offX = (kSide - (x1 - x0 + 1) * k) / 2, offY = (kSide - (y1 - y0 + 1) * k) / 2;
    std::vector<std::array<float, 5>> sum(kSide * kSide); // premultiplied colour, cover, count
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int sx = std::clamp(int(offX + (float(x - x0) + 0.5f) * k), 0, kSide - 1);
            const int sy = std::clamp(int(offY + (float(y - y0) + 0.5f) * k), 0, kSide - 1);
            const auto& c = p.px[size_t(y * p.w + x)];
            auto& s = sum[size_t(sy * kSide + sx)];
            for (int i = 0; i < 3; ++i)
                s[size_t(i)] += c[size_t(i)] * c[3];
            s[3] += c[3];
            s[4] += 1;
        }
    for (size_t i = 0; i < sum.size(); ++i) {
        if (sum[i][4] == 0) continue;
        const float a = sum[i][3] / sum[i][4];
        for (size_t c = 0; c < 3; ++c)
            out.rgb[i][c] = sum[i][c] / sum[i][4] + (1 - a) * skin[c];
        out.cover[i] = a;
    }
    return out;
}

float colourDifference(const Patch& a, const Patch& b, const Mat& eyes) {
    double d = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const Rgb x = seenBy(eyes, a.rgb[i]), y = seenBy(eyes, b.rgb[i]);
        d += std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]);
    }
    return float(d / (3.0 * double(a.rgb.size())));
}

float shapeDifference(const Patch& a, const Patch& b) {
    int either = 0, one = 0;
    for (size_t i = 0; i < a.cover.size(); ++i) {
        const bool x = a.cover[i] > 0.25f, y = b.cover[i] > 0.25f;
        either += x || y;
        one += x != y;
    }
    return either ? float(one) / float(either) : 0.f;
}

struct Kind {
    std::string name;
    std::vector<Picture> pictures;
};

// Every two kinds through the given eyes: a line for each pair of pictures that are alike in
// colour or in shape ("" when every pair differs).
std::string alikePairs(const std::vector<Kind>& kinds, const Rgb& skin, const Mat& eyes) {
    std::string out;
    for (size_t i = 0; i < kinds.size(); ++i)
        for (size_t j = i + 1; j < kinds.size(); ++j)
            for (const Picture& a : kinds[i].pictures)
                for (const Picture& b : kinds[j].pictures) {
                    const Patch pa = patchOf(a, skin), pb = patchOf(b, skin);
                    const float colour = colourDifference(pa, pb, eyes), shape = shapeDifference(pa, pb);
                    if (colour < kMinDifference || shape < kMinShapeDifference)
                        out += kinds[i].name + " / " + kinds[j].name + ": colour " + std::to_string(colour) +
                               ", shape " + std::to_string(shape) + "\n";
                }
    return out;
}

constexpr Rgb kSkins[] = {{0xFF, 0xD9, 0xB8}, {0xC9, 0x8B, 0x5E}}; // the two children (assets/ART.md)
const std::pair<const char*, const Mat*> kEyes[] = {
    {"trichromat", &kTrichromat}, {"deuteranope", &kDeuteranope}, {"protanope", &kProtanope}};

class InjuryShapesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(InjuryShapesTest, EveryKindDiffersInShapeAndThroughRedGreenBlindEyes) {
    const fs::path assets = GAME_ASSETS_DIR;
    std::vector<Kind> kinds;
    for (const healing::InstrumentKind& row : healing::kInstruments) {
        std::string tag(row.tag);
        std::transform(tag.begin(), tag.end(), tag.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        std::ifstream in(assets / "templates" / ("damage_" + tag + ".json"));
        ASSERT_TRUE(in) << "no template of the single damage " << tag;
        const nlohmann::json t = nlohmann::json::parse(in);
        Kind kind{tag, {}};
        for (const auto& c : t["object"]["components"])
            if (c.value("type", "") == "DamageGenerate")
                for (const auto& image : c["Images"]) {
                    kind.pictures.push_back(load(assets / (image.get<std::string>() + ".svg")));
                    ASSERT_GT(kind.pictures.back().w, 0) << image << ": " << IMG_GetError();
                }
        ASSERT_FALSE(kind.pictures.empty()) << tag;
        kinds.push_back(std::move(kind));
    }
    for (const Rgb& skin : kSkins)
        for (const auto& [who, eyes] : kEyes)
            EXPECT_EQ(alikePairs(kinds, skin, *eyes), "") << "seen by a " << who << " on skin " << skin[0];
}

// The eyes the check looks through: two discs that differ only in what the missing cone would see
// are further apart than two kinds must be for a trichromat, and alike through that dichromat's.
TEST_F(InjuryShapesTest, KindsThatDifferOnlyInColourAreFoundAlike) {
    auto disc = [](const Rgb& lin) {
        Picture p{40, 40, {}};
        Rgb srgb{toSrgb(lin[0]), toSrgb(lin[1]), toSrgb(lin[2])};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool in = (x - 19.5f) * (x - 19.5f) + (y - 19.5f) * (y - 19.5f) < 18.f * 18.f;
                p.px.push_back({srgb[0], srgb[1], srgb[2], in ? 1.f : 0.f});
            }
        return p;
    };
    // A coral red, and colours that differ from it only in the M (L) cone's response.
    const Rgb coral = times(kFromLms, times(kToLms, {0.8f, 0.2f, 0.15f}));
    auto shifted = [&](size_t cone, float by) {
        Rgb lms = times(kToLms, coral);
        lms[cone] += by;
        return times(kFromLms, lms);
    };
    const Rgb skin = kSkins[0];
    const Patch red = patchOf(disc(coral), skin);
    const Patch forDeuteranope = patchOf(disc(shifted(1, 3.5f)), skin);
    const Patch forProtanope = patchOf(disc(shifted(0, -9.f)), skin);
    EXPECT_GT(colourDifference(red, forDeuteranope, kTrichromat), kMinDifference);
    EXPECT_LT(colourDifference(red, forDeuteranope, kDeuteranope), 1.f);
    EXPECT_GT(colourDifference(red, forProtanope, kTrichromat), kMinDifference);
    EXPECT_LT(colourDifference(red, forProtanope, kProtanope), 1.f);
}

} // namespace
