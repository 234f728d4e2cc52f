// The level list reader on arbitrary text, through the XML reader: malformed or unreadable content
// must come back as an error, never as a crash, and a read list must be consistent with its types.
#include "data/ContentError.h"
#include "data/LevelsInfo.h"
#include "platform/core/Log.h"
#include "platform/xml/Xml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    try {
        eng::xml::Document doc = eng::xml::Document::parse(text);
        data::LevelsInfo info(&doc);
        if (!info.levels()) std::abort();
        for (const data::LevelInfo& level : *info.levels()) {
            if (level.items().has_value() != (level.type() == data::LevelInfo::TYPE_ITEMS)) std::abort();
            if (level.tiles().has_value() != (level.type() == data::LevelInfo::TYPE_TILES)) std::abort();
        }
    } catch (const eng::xml::ParseError& e) {
        if (e.line() < 1 || e.column() < 1) std::abort();
    } catch (const data::ContentError& e) {
        if (e.problem().empty()) std::abort();
    }
    return 0;
}
