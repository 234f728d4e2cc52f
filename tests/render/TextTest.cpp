#include "platform/render/Text.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace eng;

namespace {

// One font set for the whole program: opening the CJK collection is the slow part.
FontSet& fonts() {
    static FontSet set;
    return set;
}

TEST(Fonts, LanguageCodesChooseTheirFace) {
    const std::pair<const char*, FontFace> cases[] = {
        {"ru", FontFace::Latin},
        {"en", FontFace::Latin},
        {"it", FontFace::Latin},
        {"es", FontFace::Latin},
        {"po", FontFace::Latin},
        {"de", FontFace::Latin},
        {"fr", FontFace::Latin},
        {"br", FontFace::Latin},
        {"pl", FontFace::Latin},
        {"jp", FontFace::Japanese},
        {"kr", FontFace::Korean},
        {"cn", FontFace::SimplifiedChinese},
        {"tw", FontFace::TraditionalChinese},
        {"", FontFace::Latin},
        {"xx", FontFace::Latin},
    };
    for (auto [code, face] : cases)
        EXPECT_EQ(FontSet::faceFor(code), face) << code;
}

TEST(Fonts, CollectionFacesAreChosenByName) {
    ASSERT_TRUE(fonts().complete()) << "fonts-sil-andika and fonts-noto-cjk must be installed";
    const std::pair<FontFace, const char*> cases[] = {{FontFace::Japanese, "Noto Sans CJK JP"},
                                                      {FontFace::Korean, "Noto Sans CJK KR"},
                                                      {FontFace::SimplifiedChinese, "Noto Sans CJK SC"},
                                                      {FontFace::TraditionalChinese, "Noto Sans CJK TC"}};
    for (auto [face, family] : cases)
        EXPECT_EQ(fonts().familyName(face), family);
    EXPECT_FALSE(fonts().familyName(FontFace::Latin).empty());
}

TEST(Fonts, SampleSentencesAreCoveredByTheirLanguagesFace) {
    ASSERT_TRUE(fonts().complete());
    const std::pair<const char*, const char*> cases[] = {
        {"ru", "Привет! Давай лечить зверят. Ёжик, щётка."},
        {"en", "Hello! Let's help the doctor, 100%."},
        {"it", "Ciao! Perché non giochiamo? Più così."},
        {"es", "¡Hola! ¿Jugamos al médico? Niño, corazón."},
        {"po", "Olá! Vamos brincar de médico? Coração, lições."},
        {"jp", "こんにちは！お医者さんごっこをしよう。ケガを治そう"},
        {"cn", "你好！我们来当医生吧。伤口，绷带。"},
        {"de", "Hallo! Spielen wir Ärztin? Größe, Übung."},
        {"fr", "Bonjour ! Jouons au médecin ? Garçon, élève, cœur."},
        {"kr", "안녕하세요! 의사 놀이를 해요. 상처를 치료해요."},
        {"br", "Olá! Vamos brincar de médico? Ação, você."},
        {"pl", "Cześć! Zażółć gęślą jaźń. Źdźbło, łóżko."},
        {"tw", "你好！我們來當醫生吧。傷口，繃帶。"},
    };
    for (auto [lang, text] : cases)
        EXPECT_TRUE(fonts().covers(std::string(text) + "\nline two\r\n", lang)) << lang;
}

TEST(Fonts, CoverageFailsForGlyphsTheFaceLacks) {
    ASSERT_TRUE(fonts().complete());
    const std::pair<const char*, const char*> cases[] = {
        {"en", "你好"},              // ideographs in the Latin face
        {"pl", "Lekarz 医生"},       // one ideograph is enough
        {"jp", "Zażółć gęślą jaźń"}, // the CJK collection has no Polish letters
        {"en", "\xC3"},              // truncated sequence
        {"en", "\xC0\xAF"},          // overlong '/'
        {"en", "\xED\xA0\x80"},      // surrogate
    };
    for (auto [lang, text] : cases)
        EXPECT_FALSE(fonts().covers(text, lang)) << lang << ": " << text;
    EXPECT_TRUE(fonts().covers("", "en"));
    EXPECT_TRUE(fonts().covers(" \n\t", "jp"));
}

// The same ideograph has different forms per language: the faces must really differ.
TEST(Fonts, JapaneseAndChineseFacesDrawDifferentForms) {
    ASSERT_TRUE(fonts().complete());
    auto jp = fonts().render("直", "jp", 64, {0, 0, 0, 1});
    auto cn = fonts().render("直", "cn", 64, {0, 0, 0, 1});
    ASSERT_TRUE(jp && cn && jp->surface() && cn->surface());
    ASSERT_EQ(jp->size(), cn->size());
    int differing = 0;
    for (int y = 0; y < jp->height(); ++y)
        for (int x = 0; x < jp->width(); ++x)
            if (std::abs(rendertest::pixelAt(jp->surface(), x, y).a -
                         rendertest::pixelAt(cn->surface(), x, y).a) > 128)
                ++differing;
    EXPECT_GT(differing, 20);
}

TEST(Text, MeasureMatchesRenderedSize) {
    ASSERT_TRUE(fonts().complete());
    const std::pair<const char*, const char*> cases[] = {
        {"en", "Play"},       {"en", "Two\nlines here"}, {"ru", "Настройки\r\nЗвук"},
        {"pl", "a\n\nb"},     {"jp", "設定\nおと"},      {"kr", "소리"},
        {"en", "trailing\n"},
    };
    for (auto [lang, text] : cases) {
        SCOPED_TRACE(text);
        const PixelSize m = fonts().measure(text, lang, 30);
        auto img = fonts().render(text, lang, 30, Color::white());
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->size(), m);
        ASSERT_NE(img->surface(), nullptr);
        EXPECT_EQ(img->surface()->w, m.width);
        EXPECT_EQ(img->surface()->h, m.height);
        const int lines = 1 + static_cast<int>(std::count(text, text + std::strlen(text), '\n'));
        EXPECT_GE(m.height, lines * fonts().lineHeight(lang, 30) - 2) << "one line per line break";
        EXPECT_LT(m.height, (lines + 1) * fonts().lineHeight(lang, 30));
    }
    EXPECT_LT(fonts().measure("Play", "en", 20).width, fonts().measure("Play", "en", 40).width);
    const PixelSize empty = fonts().measure("", "en", 30);
    EXPECT_EQ(empty.width, 0);
    auto img = fonts().render("", "en", 30, Color::white());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->surface(), nullptr);
}

TEST(Text, PixelsKeepTheTextColourUpToTheEdges) {
    ASSERT_TRUE(fonts().complete());
    auto img = fonts().render("Hi", "en", 40, {1, 0, 0, 1});
    ASSERT_TRUE(img && img->surface());
    int opaque = 0, edge = 0;
    for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x) {
            SDL_Color p = rendertest::pixelAt(img->surface(), x, y);
            if (p.a == 0) continue;
            EXPECT_EQ(p.r, 255);
            EXPECT_EQ(p.g, 0);
            (p.a == 255 ? opaque : edge)++;
        }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(edge, 0) << "anti-aliased edges expected";
}

TEST(Text, LinesAreAligned) {
    ASSERT_TRUE(fonts().complete());
    const int size = 40;
    const int skip = fonts().lineHeight("en", size);
    struct {
        TextAlign align;
        float expectedCentre; // of the short second line, as a fraction of the width
    } cases[] = {{TextAlign::Left, 0.f}, {TextAlign::Center, 0.5f}, {TextAlign::Right, 1.f}};
    for (auto c : cases) {
        auto img = fonts().render("WWWWWW\nl", "en", size, {0, 0, 0, 1}, c.align);
        ASSERT_TRUE(img && img->surface());
        int minX = img->width(), maxX = -1;
        for (int y = skip; y < img->height(); ++y)
            for (int x = 0; x < img->width(); ++x)
                if (rendertest::pixelAt(img->surface(), x, y).a > 64)
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
        ASSERT_GE(maxX, 0);
        const float centre = 0.5f * static_cast<float>(minX + maxX) / static_cast<float>(img->width());
        EXPECT_NEAR(centre, c.expectedCentre, 0.12f) << static_cast<int>(c.align);
    }
}

TEST(Text, ImagesAreCachedByTextFaceSizeColourAndAlignment) {
    ASSERT_TRUE(fonts().complete());
    fonts().clearCache();
    auto a = fonts().render("Level 1", "en", 24, Color::white());
    EXPECT_EQ(fonts().render("Level 1", "de", 24, Color::white()), a) << "same face, same image";
    EXPECT_NE(fonts().render("Level 1", "en", 25, Color::white()), a);
    EXPECT_NE(fonts().render("Level 1", "en", 24, {1, 1, 1, 0.5f}), a);
    EXPECT_NE(fonts().render("Level 1", "en", 24, Color::white(), TextAlign::Left), a);
    EXPECT_NE(fonts().render("Level 1", "jp", 24, Color::white()), a);
    EXPECT_NE(fonts().render("Level 2", "en", 24, Color::white()), a);
    EXPECT_EQ(fonts().cacheSize(), 6u);

    // A counter label makes a new text every time: the cache stays bounded.
    for (int i = 0; i < 1000; ++i)
        fonts().render(std::to_string(i), "en", 24, Color::white());
    EXPECT_LT(fonts().cacheSize(), 1000u);
    EXPECT_NE(fonts().render("Level 1", "en", 24, Color::white()), a) << "old entries were dropped";
    EXPECT_EQ(fonts().render("999", "en", 24, Color::white()),
              fonts().render("999", "en", 24, Color::white()));
}

TEST(Text, MissingFontFilesAreReportedByName) {
    rendertest::QuietLog quiet;
    log::Capture cap;
    FontSet none(FontPaths{{"/nonexistent/latin.ttf"}, {"/nonexistent/cjk.ttc"}});
    EXPECT_FALSE(none.complete());
    EXPECT_FALSE(none.has(FontFace::Latin));
    EXPECT_EQ(cap.count(LogLevel::Error), 5) << "one line per missing face";
    EXPECT_TRUE(cap.contains("/nonexistent/latin.ttf", LogLevel::Error));
    EXPECT_TRUE(cap.contains("/nonexistent/cjk.ttc", LogLevel::Error));
    EXPECT_FALSE(none.covers("abc", "en"));
    EXPECT_EQ(none.render("abc", "en", 20, Color::white()), nullptr);
    EXPECT_EQ(none.measure("abc", "kr", 20), PixelSize{});
}

TEST(Text, LaterCandidateIsUsedWhenTheFirstIsAbsent) {
    ASSERT_TRUE(fonts().complete());
    rendertest::QuietLog quiet;
    FontSet set(FontPaths{{"/nonexistent/latin.ttf", fonts().file(FontFace::Latin)}, {}});
    EXPECT_TRUE(set.has(FontFace::Latin));
    EXPECT_EQ(set.file(FontFace::Latin), fonts().file(FontFace::Latin));
    EXPECT_TRUE(set.covers("Cześć", "pl"));
}

} // namespace
