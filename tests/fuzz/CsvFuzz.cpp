// The table reader on arbitrary text: it must not crash, and its shape must follow the text.
#include "data/CSVReader.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(bytes), size);
    data::CSVReader reader = data::CSVReader::fromText(text);
    if (!reader.data()) std::abort();
    const data::Table& table = *reader.data();
    // One row per line, and no cell keeps a carriage return from the text.
    if (table.size() != static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1)
        std::abort();
    for (const data::Row& row : table) {
        if (row.empty()) std::abort();
        for (const std::string& cell : row)
            if (cell.find('\r') != std::string::npos) std::abort();
    }
    return 0;
}
