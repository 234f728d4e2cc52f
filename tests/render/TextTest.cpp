/*
 * Checks how FontSet picks faces, judges glyph coverage, measures, draws, caches and refuses text,
 * reading pixels straight from each label's surface so that no renderer is needed. Many tests go
 * through one shared set, so cached images, open fonts and remembered refusals carry over from
 * test to test. Tests that count open fonts or the errors for missing files therefore build a set
 * of their own, and the cache test empties the shared one first. Log captures turn error lines
 * into something that can be counted.
 */
#include "platform/render/Text.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <cstring>

using namespace eng;

namespace {

// One font set for the whole program: opening the CJK collection is the slow part.
FontSet& fonts() {
    // Built at the first call, inside a running test, and not during static initialisation. What
    // one test leaves in it is still there for the next.
    static FontSet set;
    return set;
}

TEST(Fonts, CollectionFacesAreChosenByName) {
    // An ASSERT and not a skip: a machine without the fonts fails here, before later checks can
    // give confusing results.
    ASSERT_TRUE(fonts().complete()) << "fonts-sil-andika and fonts-noto-cjk must be installed";
    // The family name is the check because the wrong member of the collection would still draw
    // many of the same ideographs, only in another region's forms.
    const std::pair<FontFace, const char*> cases[] = {{FontFace::Japanese, "Noto Sans CJK JP"},
                                                      {FontFace::Korean, "Noto Sans CJK KR"},
                                                      {FontFace::SimplifiedChinese, "Noto Sans CJK SC"},
                                                      {FontFace::TraditionalChinese, "Noto Sans CJK TC"}};
    for (auto [face, family] : cases)
        EXPECT_EQ(fonts().familyName(face), family);
    // The Latin family is only required to have some name, so this test does not pin which one is
    // used.
    EXPECT_FALSE(fonts().familyName(FontFace::Latin).empty());
}

TEST(Fonts, SampleSentencesAreCoveredByTheirScriptsFace) {
    ASSERT_TRUE(fonts().complete());
    const std::pair<FontFace, const char*> cases[] = {
        {FontFace::Latin, "Привет! Давай лечить зверят. Ёжик, щётка."},
        {FontFace::Latin, "Hello! Let's help the doctor, 100%."},
        {FontFace::Latin, "Ciao! Perché non giochiamo? Più così."},
        {FontFace::Latin, "¡Hola! ¿Jugamos al médico? Niño, corazón."},
        {FontFace::Latin, "Olá! Vamos brincar de médico? Coração, lições."},
        {FontFace::Japanese, "こんにちは！お医者さんごっこをしよう。ケガを治そう"},
        {FontFace::SimplifiedChinese, "你好！我们来当医生吧。伤口，绷带。"},
        {FontFace::Latin, "Hallo! Spielen wir Ärztin? Größe, Übung."},
        {FontFace::Latin, "Bonjour ! Jouons au médecin ? Garçon, élève, cœur."},
        {FontFace::Korean, "안녕하세요! 의사 놀이를 해요. 상처를 치료해요."},
        {FontFace::Latin, "Olá! Vamos brincar de médico? Ação, você."},
        {FontFace::Latin, "Cześć! Zażółć gęślą jaźń. Źdźbło, łóżko."},
        {FontFace::TraditionalChinese, "你好！我們來當醫生吧。傷口，繃帶。"},
    };
    // The added tail shows that \n and \r need no glyph. It also asks the CJK faces for plain
    // Latin letters, since a text must be covered whole by one face.
    for (auto [face, text] : cases)
        EXPECT_TRUE(fonts().covers(std::string(text) + "\nline two\r\n", face)) << text;
}

TEST(Fonts, CoverageFailsForGlyphsTheFaceLacks) {
    ASSERT_TRUE(fonts().complete());
    // The last three entries are malformed UTF-8, which must count as not covered. Decoded
    // leniently, C0 AF gives 0x2F, a slash the Latin face is expected to have, so the answer would
    // wrongly be true. ED A0 80 gives U+D800, and a lone C3 promises a second byte that never
    // comes.
    const std::pair<FontFace, const char*> cases[] = {
        {FontFace::Latin, "你好"},                 // ideographs in the Latin face
        {FontFace::Latin, "Lekarz 医生"},          // one ideograph is enough
        {FontFace::Japanese, "Zażółć gęślą jaźń"}, // the CJK collection has no Polish letters
        {FontFace::Latin, "\xC3"},                 // truncated sequence
        {FontFace::Latin, "\xC0\xAF"},             // overlong '/'
        {FontFace::Latin, "\xED\xA0\x80"},         // surrogate
    };
    for (auto [face, text] : cases)
        EXPECT_FALSE(fonts().covers(text, face)) << static_cast<int>(face) << ": " << text;
    // A text without any visible character lacks nothing, so it is covered.
    EXPECT_TRUE(fonts().covers("", FontFace::Latin));
    EXPECT_TRUE(fonts().covers(" \n\t", FontFace::Japanese));
}

// The same ideograph has different forms per language: the faces must really differ.
TEST(Fonts, JapaneseAndChineseFacesDrawDifferentForms) {
    ASSERT_TRUE(fonts().complete());
    auto jp = fonts().render("直", FontFace::Japanese, 64, {0, 0, 0, 1});
    auto cn = fonts().render("直", FontFace::SimplifiedChinese, 64, {0, 0, 0, 1});
    ASSERT_TRUE(jp && cn && jp->surface() && cn->surface());
    // The loop below reads both surfaces at the same coordinates but takes its limits from the
    // first, so the sizes must be equal.
    ASSERT_EQ(jp->size(), cn->size());
    // Only alpha differences above 128 count, so slightly different edge smoothing is not mistaken
    // for a different glyph form.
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
    const std::pair<FontFace, const char*> cases[] = {
        {FontFace::Latin, "Play"},
        {FontFace::Latin, "Two\nlines here"},
        {FontFace::Latin, "Настройки\r\nЗвук"},
        {FontFace::Latin, "a\n\nb"},
        {FontFace::Japanese, "設定\nおと"},
        {FontFace::Korean, "소리"},
        {FontFace::Latin, "trailing\n"},
    };
    for (auto [face, text] : cases) {
        SCOPED_TRACE(text);
        // Layout relies on measuring without drawing, so the measured size must equal both the
        // label's size and its surface to the pixel.
        const PixelSize m = fonts().measure(text, face, 30);
        auto img = fonts().render(text, face, 30, Color::white());
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->size(), m);
        ASSERT_NE(img->surface(), nullptr);
        EXPECT_EQ(img->surface()->w, m.width);
        EXPECT_EQ(img->surface()->h, m.height);
        // Only \n is counted, so \r\n is one break. "a\n\nb" gives 3 lines, and "trailing\n" gives
        // 2 because the empty last line still takes up height.
        const int lines = 1 + static_cast<int>(std::count(text, text + std::strlen(text), '\n'));
        // Together the two bounds pin the line count: for 2 lines the height lies between 2 line
        // heights less 2 pixels and just under 3 line heights.
        EXPECT_GE(m.height, lines * fonts().lineHeight(face, 30) - 2) << "one line per line break";
        EXPECT_LT(m.height, (lines + 1) * fonts().lineHeight(face, 30));
    }
    EXPECT_LT(fonts().measure("Play", FontFace::Latin, 20).width,
              fonts().measure("Play", FontFace::Latin, 40).width);
    // Empty text still yields a label, but one without a surface. A null label means the text
    // could not be drawn, so callers have to tell the two apart.
    const PixelSize empty = fonts().measure("", FontFace::Latin, 30);
    EXPECT_EQ(empty.width, 0);
    auto img = fonts().render("", FontFace::Latin, 30, Color::white());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->surface(), nullptr);
}

TEST(Text, PixelsKeepTheTextColourUpToTheEdges) {
    ASSERT_TRUE(fonts().complete());
    auto img = fonts().render("Hi", FontFace::Latin, 40, {1, 0, 0, 1});
    ASSERT_TRUE(img && img->surface());
    int opaque = 0, edge = 0;
    for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x) {
            SDL_Color p = rendertest::pixelAt(img->surface(), x, y);
            // Fully transparent pixels show no colour, so what they store does not matter here.
            if (p.a == 0) continue;
            // Edge pixels must hold the full text colour and express coverage through alpha alone.
            // A colour already darkened towards the edge would leave a dark fringe once blended.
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
    // Rows from one line height downwards hold just the short second line, which keeps the wide
    // first line out of the extent measured below.
    const int skip = fonts().lineHeight(FontFace::Latin, size);
    struct {
        TextAlign align;
        float expectedCentre; // of the short second line, as a fraction of the width
    } cases[] = {{TextAlign::Left, 0.f}, {TextAlign::Center, 0.5f}, {TextAlign::Right, 1.f}};
    for (auto c : cases) {
        auto img = fonts().render("WWWWWW\nl", FontFace::Latin, size, {0, 0, 0, 1}, c.align);
        ASSERT_TRUE(img && img->surface());
        // The extent starts inverted, so maxX stays -1 when no ink is found, and the assertion
        // after the loops catches that.
        int minX = img->width(), maxX = -1;
        for (int y = skip; y < img->height(); ++y)
            for (int x = 0; x < img->width(); ++x)
                if (rendertest::pixelAt(img->surface(), x, y).a > 64)
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
        ASSERT_GE(maxX, 0);
        // With an image 200 wide and ink from 97 to 103, this gives 0.5. The tolerance is needed
        // because the letter has a width of its own: flush left, its centre still lies a little
        // above 0.
        const float centre = 0.5f * static_cast<float>(minX + maxX) / static_cast<float>(img->width());
        EXPECT_NEAR(centre, c.expectedCentre, 0.12f) << static_cast<int>(c.align);
    }
}

TEST(Text, ImagesAreCachedByTextFaceSizeColourAndAlignment) {
    ASSERT_TRUE(fonts().complete());
    // The count of six below holds only if the cache starts empty.
    fonts().clearCache();
    // Keeping this pointer for the whole test keeps the image alive after eviction, so a new image
    // cannot reappear at the same address and pass for the old one.
    auto a = fonts().render("Level 1", FontFace::Latin, 24, Color::white());
    EXPECT_EQ(fonts().render("Level 1", FontFace::Latin, 24, Color::white()), a) << "same face, same image";
    EXPECT_NE(fonts().render("Level 1", FontFace::Latin, 25, Color::white()), a);
    EXPECT_NE(fonts().render("Level 1", FontFace::Latin, 24, {1, 1, 1, 0.5f}), a);
    // This gives a new image because the default alignment, used for the first label, is not Left.
    EXPECT_NE(fonts().render("Level 1", FontFace::Latin, 24, Color::white(), TextAlign::Left), a);
    EXPECT_NE(fonts().render("Level 1", FontFace::Japanese, 24, Color::white()), a);
    EXPECT_NE(fonts().render("Level 2", FontFace::Latin, 24, Color::white()), a);
    // Six distinct keys: the first label, then one change each of size, alpha, alignment, face and
    // text. The repeated request adds none.
    EXPECT_EQ(fonts().cacheSize(), 6u);

    // A counter label makes a new text every time: the cache stays bounded.
    for (int i = 0; i < 1000; ++i)
        fonts().render(std::to_string(i), FontFace::Latin, 24, Color::white());
    // More than 1000 different labels have been asked for by now, so a smaller count shows that
    // entries were evicted.
    EXPECT_LT(fonts().cacheSize(), 1000u);
    EXPECT_NE(fonts().render("Level 1", FontFace::Latin, 24, Color::white()), a)
        << "old entries were dropped";
    EXPECT_EQ(fonts().render("999", FontFace::Latin, 24, Color::white()),
              fonts().render("999", FontFace::Latin, 24, Color::white()));
}

// A text beyond the budget (too many bytes, or a picture too large) is not drawn: one error line
// for it however often it is asked for, quickly, and other texts still draw.
TEST(Text, ATextBeyondTheBudgetIsRefusedOnce) {
    ASSERT_TRUE(fonts().complete());
    // At 3000 bytes it passes the byte limit of 4096, yet it exceeds 8192 pixels as soon as a W is
    // wider than about 2.7 pixels.
    const std::string longLine(3000, 'W'); // within the bytes, too wide at this size
    struct Case {
        const char* what;
        std::string text;
        int size;
        // Part of the expected message. The limits are written out as numbers, so changing a
        // budget means changing these texts too.
        const char* why;
    } cases[] = {{"ten megabytes", std::string(10u << 20, 'a'), 24, "bytes, more than 4096"},
                 {"a line too wide", longLine, 60, "pixels, more than 8192 on a side"},
                 {"too many lines", std::string(2000, '\n') + "x", 40, "pixels, more than 8192 on a side"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log::Capture cap;
        const auto t0 = std::chrono::steady_clock::now();
        // Thirty requests stand for thirty frames asking for the same label. A single error line
        // after them shows that the refusal is remembered.
        for (int frame = 0; frame < 30; ++frame)
            EXPECT_EQ(fonts().render(c.text, FontFace::Latin, c.size, Color::white()), nullptr);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 20.0);
        // Must stop the test on failure, because back() on an empty list of lines is undefined.
        ASSERT_EQ(cap.count(LogLevel::Error), 1);
        EXPECT_NE(cap.lines().back().text.find(c.why), std::string::npos) << cap.lines().back().text;
    }
    EXPECT_NE(fonts().render("Level 1", FontFace::Latin, 24, Color::white()), nullptr);
}

TEST(Fonts, FacesOpenWhenFirstUsedAndFewSizesStayOpen) {
    ASSERT_TRUE(fonts().complete());
    // A fresh set, since the shared one may already have fonts open and would spoil the counts.
    FontSet set;
    ASSERT_TRUE(set.complete());
    EXPECT_EQ(set.openFonts(), 0u) << "finding the faces leaves none open";
    const PixelSize latin = set.measure("Level 1", FontFace::Latin, 24);
    EXPECT_EQ(set.openFonts(), 1u) << "only the face in use";
    // Asking about coverage names no size but still has to open the face, hence the second open
    // font.
    EXPECT_TRUE(set.covers("こんにちは", FontFace::Japanese));
    EXPECT_EQ(set.openFonts(), 2u);

    // Zooming asks for many sizes: the set stays small, and a size closed and opened again
    // measures and draws as before.
    const auto first = set.render("Level 1", FontFace::Latin, 24, Color::white());
    // Fifty sizes pass through, 24 among them, followed by 35 larger ones. With at most 8 fonts
    // open, sizes must be closed along the way.
    for (int px = 10; px < 60; ++px)
        set.measure("Level 1", FontFace::Latin, px);
    EXPECT_LE(set.openFonts(), 8u);
    EXPECT_EQ(set.measure("Level 1", FontFace::Latin, 24), latin);
    // Without this, the next render could return the cached image and the comparison would prove
    // nothing. The first image survives through the pointer held here.
    set.clearCache();
    const auto again = set.render("Level 1", FontFace::Latin, 24, Color::white());
    ASSERT_TRUE(first && again && first->surface() && again->surface());
    ASSERT_EQ(again->size(), first->size());
    const SDL_Surface& a = *first->surface();
    const SDL_Surface& b = *again->surface();
    // Compared row by row because each surface has its own pitch, and padding after the 4 bytes
    // per pixel may differ.
    for (int y = 0; y < a.h; ++y)
        ASSERT_EQ(std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                              static_cast<const Uint8*>(b.pixels) + y * b.pitch,
                              static_cast<std::size_t>(a.w) * 4),
                  0)
            << "row " << y;
}

TEST(Text, MissingFontFilesAreReportedByName) {
    rendertest::QuietLog quiet;
    log::Capture cap;
    FontSet none(FontPaths{{"/nonexistent/latin.ttf"}, {"/nonexistent/cjk.ttc"}});
    EXPECT_FALSE(none.complete());
    EXPECT_FALSE(none.has(FontFace::Latin));
    // Five lines for two files: one for Latin and one for each of the four CJK faces.
    EXPECT_EQ(cap.count(LogLevel::Error), 5) << "one line per missing face";
    EXPECT_TRUE(cap.contains("/nonexistent/latin.ttf", LogLevel::Error));
    EXPECT_TRUE(cap.contains("/nonexistent/cjk.ttc", LogLevel::Error));
    EXPECT_FALSE(none.covers("abc", FontFace::Latin));
    // With no face available, drawing yields null and measuring yields a zero size.
    EXPECT_EQ(none.render("abc", FontFace::Latin, 20, Color::white()), nullptr);
    EXPECT_EQ(none.measure("abc", FontFace::Korean, 20), PixelSize{});
}

// A Latin start must not pay for searching the CJK collection: it is searched at the first
// question about one of its faces, once.
TEST(Text, TheCjkCollectionIsSearchedOnlyWhenOneOfItsFacesIsAskedFor) {
    ASSERT_TRUE(fonts().complete());
    rendertest::QuietLog quiet;
    log::Capture cap;
    // A working Latin path is paired with a CJK path that cannot open, so searching the collection
    // too early would show up as logged errors.
    FontSet set(FontPaths{{fonts().file(FontFace::Latin)}, {"/nonexistent/cjk.ttc"}});
    ASSERT_NE(set.render("Level 1", FontFace::Latin, 24, Color::white()), nullptr);
    EXPECT_TRUE(set.has(FontFace::Latin));
    EXPECT_EQ(cap.count(LogLevel::Error), 0) << "the Latin text looked for the CJK faces";
    // Asking about one CJK face searches for all four, which is why four errors follow a single
    // question.
    EXPECT_FALSE(set.has(FontFace::Korean));
    EXPECT_EQ(cap.count(LogLevel::Error), 4) << "one line per missing CJK face";
    EXPECT_FALSE(set.complete());
    EXPECT_EQ(set.measure("abc", FontFace::Japanese, 20), PixelSize{});
    EXPECT_TRUE(set.familyName(FontFace::SimplifiedChinese).empty());
    EXPECT_EQ(cap.count(LogLevel::Error), 4) << "searched once";
}

TEST(Text, LaterCandidateIsUsedWhenTheFirstIsAbsent) {
    ASSERT_TRUE(fonts().complete());
    rendertest::QuietLog quiet;
    // Candidates are tried in order, and an absent one does not end the search. The CJK list is
    // empty because this test asks only about Latin.
    FontSet set(FontPaths{{"/nonexistent/latin.ttf", fonts().file(FontFace::Latin)}, {}});
    EXPECT_TRUE(set.has(FontFace::Latin));
    EXPECT_EQ(set.file(FontFace::Latin), fonts().file(FontFace::Latin));
    EXPECT_TRUE(set.covers("Cześć", FontFace::Latin));
}

} // namespace
