#include "data/CSVReader.h"

#include "platform/core/Resources.h"

#include <string_view>

namespace data {

namespace {
// Every field between separators, empty ones included.
std::vector<std::string_view> splitAll(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(sep, start);
        if (end == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Replaces every `from` (two characters) by `to`, scanning left to right without overlaps.
std::string replaceAll(std::string_view text, std::string_view from, char to) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, from.size()) == from) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string cell(std::string_view raw) {
    // Cut at the first line feed, then at the first carriage return: CR LF rows lose their CR.
    raw = raw.substr(0, raw.find('\n'));
    raw = raw.substr(0, raw.find('\r'));
    return replaceAll(replaceAll(raw, "\\n", '\n'), "\\t", '\t');
}
} // namespace

CSVReader::CSVReader(const std::string& assetName) {
    // An empty name would make the resource store log a refusal; a missing table is silent.
    if (assetName.empty()) return;
    std::optional<std::string> text = eng::resources::loadText(assetName);
    if (!text) return;
    _text = std::move(*text);
    init();
}

CSVReader CSVReader::fromText(std::string text) {
    CSVReader reader;
    // A table saved with a byte-order mark would otherwise hide its first key behind it.
    text.erase(0, text.size() - eng::resources::withoutBom(text).size());
    reader._text = std::move(text);
    reader.init();
    return reader;
}

void CSVReader::init() {
    // Rows end at a line feed, a CR LF or a lone carriage return (a table saved with the old
    // line ends would otherwise be one long row).
    std::string text;
    text.reserve(_text.size());
    for (std::size_t i = 0; i < _text.size(); ++i) {
        if (_text[i] != '\r') {
            text += _text[i];
        } else if (i + 1 >= _text.size() || _text[i + 1] != '\n') {
            text += '\n';
        }
    }
    Table table;
    for (std::string_view line : splitAll(text, '\n')) {
        Row row;
        for (std::string_view raw : splitAll(line, '\t'))
            row.push_back(cell(raw));
        table.push_back(std::move(row));
    }
    _data = std::move(table);
}

} // namespace data
