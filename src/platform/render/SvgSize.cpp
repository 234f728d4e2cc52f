// The size an SVG document declares, read from its root element's attributes without an XML
// parser: enough to lay a picture out before (and without) rasterising it.
#include "platform/core/Number.h"
#include "platform/core/Whitespace.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {

namespace {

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
    // Beyond any limit: kept finite for the size check, which refuses it.
    w = std::min(w, 1e6f);
    h = std::min(h, 1e6f);
    return PixelSize{static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

} // namespace eng
