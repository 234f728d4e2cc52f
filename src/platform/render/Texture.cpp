#include "platform/render/Texture.h"

#include "platform/core/Log.h"
#include "platform/core/Number.h"
#include "platform/core/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace eng {
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string text;
    if (limit == 0) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        text.resize(limit);
        in.read(text.data(), static_cast<std::streamsize>(limit));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Skips the prolog (declaration, comments, doctype, processing instructions) and returns the
// attribute text of the root <svg> element, or nothing when the root is something else.
std::optional<std::string_view> rootSvgAttributes(std::string_view t) {
    std::size_t i = 0;
    if (t.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < t.size()) {
        while (i < t.size() && isSpace(t[i]))
            ++i;
        if (t.substr(i, 4) == "<!--") {
            std::size_t e = t.find("-->", i + 4);
            if (e == std::string_view::npos) return std::nullopt;
            i = e + 3;
        } else if (t.substr(i, 2) == "<?") {
            std::size_t e = t.find("?>", i + 2);
            if (e == std::string_view::npos) return std::nullopt;
            i = e + 2;
        } else if (t.substr(i, 2) == "<!") {
            // DOCTYPE, possibly with an internal subset in brackets.
            int depth = 0;
            std::size_t j = i + 2;
            for (; j < t.size(); ++j) {
                if (t[j] == '[')
                    ++depth;
                else if (t[j] == ']')
                    --depth;
                else if (t[j] == '>' && depth <= 0)
                    break;
            }
            if (j >= t.size()) return std::nullopt;
            i = j + 1;
        } else {
            break;
        }
    }
    if (t.substr(i, 4) != "<svg" || i + 4 >= t.size() ||
        !(isSpace(t[i + 4]) || t[i + 4] == '>' || t[i + 4] == '/'))
        return std::nullopt;
    std::size_t start = i + 4;
    char quote = 0;
    for (std::size_t j = start; j < t.size(); ++j) {
        char c = t[j];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return t.substr(start, j - start);
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> attribute(std::string_view attrs, std::string_view name) {
    std::size_t i = 0;
    while (i < attrs.size()) {
        while (i < attrs.size() && (isSpace(attrs[i]) || attrs[i] == '/'))
            ++i;
        std::size_t nameStart = i;
        while (i < attrs.size() && !isSpace(attrs[i]) && attrs[i] != '=')
            ++i;
        std::string_view n = attrs.substr(nameStart, i - nameStart);
        while (i < attrs.size() && isSpace(attrs[i]))
            ++i;
        if (i >= attrs.size() || attrs[i] != '=') {
            if (n.empty()) return std::nullopt;
            continue; // attribute without value
        }
        ++i;
        while (i < attrs.size() && isSpace(attrs[i]))
            ++i;
        if (i >= attrs.size() || (attrs[i] != '"' && attrs[i] != '\'')) return std::nullopt;
        char q = attrs[i++];
        std::size_t valueStart = i;
        std::size_t end = attrs.find(q, i);
        if (end == std::string_view::npos) return std::nullopt;
        if (n == name) return attrs.substr(valueStart, end - valueStart);
        i = end + 1;
    }
    return std::nullopt;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A length in pixels at 96 dpi, as the rasteriser reads it; 0 when it does not give an
// absolute length (percentages), nothing when only the rasteriser could tell (em, ex, junk).
std::optional<float> lengthPx(std::string_view text) {
    text = trim(text);
    float v = 0;
    auto [ptr, ec] = eng::fromChars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc()) return std::nullopt;
    std::string_view unit =
        trim(std::string_view(ptr, static_cast<std::size_t>(text.data() + text.size() - ptr)));
    constexpr float dpi = 96.f;
    if (unit.empty() || unit == "px") return v;
    if (unit == "pt") return v / 72.f * dpi;
    if (unit == "pc") return v / 6.f * dpi;
    if (unit == "mm") return v / 25.4f * dpi;
    if (unit == "cm") return v / 2.54f * dpi;
    if (unit == "in") return v * dpi;
    if (unit == "%") return 0.f;
    return std::nullopt;
}

std::optional<std::array<float, 4>> viewBox(std::string_view text) {
    std::array<float, 4> box{};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (float& f : box) {
        while (p < end && (isSpace(*p) || *p == ','))
            ++p;
        auto [next, ec] = eng::fromChars(p, end, f);
        if (ec != std::errc()) return std::nullopt;
        p = next;
    }
    return box;
}

std::optional<PixelSize> pngHeaderSize(const std::string& head) {
    static constexpr unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (head.size() < 24 ||
        !std::equal(sig, sig + 8, head.begin(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }) ||
        head.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 8) | static_cast<unsigned char>(head[at + k]);
        return v;
    };
    std::uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 1u << 24 || h > 1u << 24) return std::nullopt;
    return PixelSize{static_cast<int>(w), static_cast<int>(h)};
}

} // namespace

std::optional<PixelSize> svgDocumentSize(std::string_view svgText) {
    auto attrs = rootSvgAttributes(svgText);
    if (!attrs) return std::nullopt;
    float w = 0, h = 0;
    if (auto a = attribute(*attrs, "width")) {
        auto v = lengthPx(*a);
        if (!v) return std::nullopt;
        w = *v;
    }
    if (auto a = attribute(*attrs, "height")) {
        auto v = lengthPx(*a);
        if (!v) return std::nullopt;
        h = *v;
    }
    if (!(w > 0) || !(h > 0)) {
        // Missing or relative sizes fall back to the viewBox; without one the drawing's own
        // bounds decide, which only rasterising tells.
        auto vbText = attribute(*attrs, "viewBox");
        auto vb = vbText ? viewBox(*vbText) : std::nullopt;
        if (!vb) return std::nullopt;
        if (!(w > 0)) w = (*vb)[2];
        if (!(h > 0)) h = (*vb)[3];
        if (!(w > 0) || !(h > 0)) return std::nullopt;
    }
    if (w > 1e6f || h > 1e6f) return std::nullopt;
    return PixelSize{static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

Texture::Texture(std::string path, fs::path file, PixelSize size, bool vector)
    : path_(std::move(path)), file_(std::move(file)), size_(size), vector_(vector) {}

std::shared_ptr<Texture> Texture::open(std::string path, const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    bool vector = ext == ".svg";
    std::optional<PixelSize> size;
    if (vector)
        size = svgDocumentSize(readFile(file, 64 * 1024));
    else
        size = pngHeaderSize(readFile(file, 24));
    if (!size) {
        // Sizes only the decoder can tell: decode once.
        SurfacePtr s(IMG_Load(file.string().c_str()));
        if (!s) {
            log::error("Picture \"" + path + "\" cannot be read: " + IMG_GetError());
            return nullptr;
        }
        size = PixelSize{s->w, s->h};
    }
    return std::shared_ptr<Texture>(new Texture(std::move(path), file, *size, vector));
}

void Texture::setRasterScale(float scale) {
    if (!(scale > 0.f) || scale == scale_) return;
    scale_ = scale;
    if (vector_) gpu_.reset();
}

SurfacePtr Texture::rasterize(float scale) const {
    SurfacePtr s;
    if (vector_) {
        std::string text = readFile(file_, 0);
        if (!(scale > 0.f)) scale = 1.f;
        int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(size_.width) * scale)));
        int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(size_.height) * scale)));
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        if (rw) {
            s.reset(IMG_LoadSizedSVG_RW(rw, w, h));
            SDL_RWclose(rw);
        }
    } else {
        s.reset(IMG_Load(file_.string().c_str()));
    }
    if (!s) log::error("Picture \"" + path_ + "\" cannot be decoded: " + IMG_GetError());
    return s;
}

SDL_Texture* Texture::acquire(const detail::DevicePtr& device) const {
    if (!device) return nullptr;
    if (SDL_Texture* t = gpu_.get(*device)) return t;
    if (failed_) return nullptr;
    float scale = vector_ ? scale_ : 1.f;
    if (vector_) {
        // Stay within the renderer's largest texture; a smaller copy only loses sharpness.
        if (device->maxTextureWidth > 0)
            scale = std::min(scale,
                             static_cast<float>(device->maxTextureWidth) / static_cast<float>(size_.width));
        if (device->maxTextureHeight > 0)
            scale = std::min(scale,
                             static_cast<float>(device->maxTextureHeight) / static_cast<float>(size_.height));
    }
    SurfacePtr s = rasterize(scale);
    if (!s) {
        failed_ = true;
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(device->sdl, s.get());
    if (!t) {
        log::error("Picture \"" + path_ + "\" cannot be uploaded: " + SDL_GetError());
        failed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    gpu_.set(device, t);
    return t;
}

std::shared_ptr<Texture> TextureStore::get(std::string_view path) {
    std::string key(path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto file = resources::find(path, ResourceKind::Picture);
    if (!file && !resources::isSafePath(path)) return nullptr; // refused and logged: not cached
    std::shared_ptr<Texture> tex = file ? Texture::open(key, *file) : nullptr;
    if (tex) tex->setRasterScale(scale_);
    cache_.emplace(std::move(key), tex);
    return tex;
}

void TextureStore::setRasterScale(float scale) {
    if (!(scale > 0.f) || !std::isfinite(scale)) {
        log::error("Raster scale must be positive, ignored: " + std::to_string(scale));
        return;
    }
    scale_ = scale;
    for (auto& [path, tex] : cache_)
        if (tex) tex->setRasterScale(scale);
}

} // namespace eng
