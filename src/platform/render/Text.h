#pragma once
// Text in five font faces: one friendly Latin/Cyrillic face, and the Japanese, Korean, simplified
// and traditional Chinese faces of a CJK collection (the same ideograph has different forms in
// each). The library has no fallback between fonts, so the game chooses the face (by its
// language) and coverage can be checked.
#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class FontFace { Latin, Japanese, Korean, SimplifiedChinese, TraditionalChinese };
constexpr int kFontFaceCount = 5;

/// The face of every text that names none of its own (Latin until the game sets one); the game
/// sets it when its language changes.
void setTextFace(FontFace face);
FontFace textFace();

enum class TextAlign { Left, Center, Right };

/// Rendered text: a picture of the lines with its pixel size, uploaded on first draw.
class TextImage {
  public:
    TextImage(SurfacePtr surface, PixelSize size) : surface_(std::move(surface)), size_(size) {}
    TextImage(const TextImage&) = delete;
    TextImage& operator=(const TextImage&) = delete;

    /// Width in pixels.
    int width() const { return size_.width; }
    /// Height in pixels.
    int height() const { return size_.height; }
    /// Size in pixels.
    PixelSize size() const { return size_; }
    /// The pixels (non-premultiplied ARGB); null for text without visible width.
    const SDL_Surface* surface() const { return surface_.get(); }
    /// The GPU copy for `device`, made now if missing (used by Renderer).
    SDL_Texture* acquire(const detail::DevicePtr& device) const;

  private:
    SurfacePtr surface_;
    PixelSize size_;
    mutable detail::GpuCopy gpu_;
    mutable bool failed_ = false; // the upload failed: not tried again
};

/// Where to look for the font files, in order of preference.
struct FontPaths {
    std::vector<std::filesystem::path> latin;
    std::vector<std::filesystem::path> cjk; // a collection with JP, KR, SC and TC faces
    /// The game's assets/fonts folder first (phone builds ship the files there), then the
    /// files of Debian's fonts-sil-andika and fonts-noto-cjk.
    static FontPaths standard();
};

class FontSet {
  public:
    /// A text longer than this, or whose picture would be larger than kMaxSide on a side, is not
    /// drawn (one error line for each).
    static constexpr std::size_t kMaxTextBytes = 4096;
    static constexpr int kMaxSide = 8192;

    /// Finds the faces in the first existing candidate files (each is opened when first used;
    /// the CJK collection is searched when one of its faces is first asked about); logs one
    /// error line per face that cannot be found, naming the files tried.
    explicit FontSet(const FontPaths& paths = FontPaths::standard());
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    /// True when all five faces were found.
    bool complete() const;
    /// True when `face` was found.
    bool has(FontFace face) const;
    /// Family name of the face as the font file gives it ("" when absent).
    std::string familyName(FontFace face) const;
    /// File the face was loaded from (empty when absent).
    const std::filesystem::path& file(FontFace face) const;

    /// True when `face` has a glyph for every code point of `utf8` (line breaks
    /// and spaces excepted); false for invalid UTF-8 or a missing face.
    bool covers(std::string_view utf8, FontFace face) const;

    /// Distance between baselines of consecutive lines at `sizePx`.
    int lineHeight(FontFace face, int sizePx);
    /// Size of the text as render() would make it; lines split at '\n'.
    PixelSize measure(std::string_view utf8, FontFace face, int sizePx);
    /// Renders the text, one line per '\n', at `sizePx` (the em size in pixels) in `color`.
    /// Cached by text, face, size, colour and alignment. Null only when the face is missing.
    std::shared_ptr<const TextImage> render(std::string_view utf8, FontFace face, int sizePx, Color color,
                                            TextAlign align = TextAlign::Center);

    /// Drops every cached image (holders keep theirs).
    void clearCache();
    /// Number of cached images.
    std::size_t cacheSize() const;
    /// Number of faces open at some size now (a face opens when first used; few sizes stay open).
    std::size_t openFonts() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
