// The preference store on an arbitrary prefs.json. Opening must never crash and says at most one
// error line; a file it refuses is kept aside byte for byte, and the store starts from defaults;
// a file it takes gives back its strings (a value that is not a string reads as ""). Whatever was
// read must then survive a flush and a reopen unchanged: the same keys with the same values, read
// without any error.
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Stops the run with the broken rule named, so that a crash file explains itself.
void require(bool ok, const char* rule) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", rule);
    std::abort();
}

fs::path g_folder;

// Keys the file names, plus a few the game uses, whatever the file holds.
std::set<std::string> keysOf(const std::string& text) {
    std::set<std::string> keys = {"score", "CurLvl", "isSound", "soundVolume", "version", ""};
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return keys;
    for (const char* section : {"int", "float", "string"}) {
        auto it = j.find(section);
        if (it == j.end() || !it->is_object()) continue;
        for (auto& [k, v] : it->items())
            keys.insert(k);
    }
    return keys;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One key's state as text: present or not, and its value read as each type.
std::string state(const eng::Prefs& p, const std::string& k) {
    const float f = p.getFloat(k, -1.5f);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return std::string(p.hasKey(k) ? "1|" : "0|") + std::to_string(p.getInt(k, -7)) + "|" +
           std::to_string(bits) + "|" + p.getString(k, "<none>");
}

void cleanup() {
    std::error_code ec;
    fs::remove_all(g_folder, ec);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::setEcho(false);
    // Every run syncs files to disk: a memory-backed folder keeps the fuzzer fast.
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    g_folder = base / ("doctor-fuzz-prefs-" + std::to_string(::getpid()));
    std::atexit(cleanup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::error_code ec;
    fs::remove_all(g_folder, ec);
    fs::create_directories(g_folder);
    {
        std::ofstream out(g_folder / "prefs.json", std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    eng::log::Capture capture;
    eng::Prefs first;
    first.open(g_folder);
    const int errors = capture.count(eng::LogLevel::Error);
    require(errors <= 1, "a file is reported once");
    const std::set<std::string> keys = keysOf(text);
    bool refused = false;
    for (const auto& entry : fs::directory_iterator(g_folder))
        refused = refused || entry.path().filename().string().rfind("prefs.json.damaged-", 0) == 0;
    require(!refused || errors == 1, "a refused file is reported");

    if (refused) {
        // Refused: the damaged file is kept aside unchanged, and nothing of it was read.
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(g_folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("prefs.json.damaged-", 0) == 0) {
                ++aside;
                require(readAll(entry.path()) == text, "the damaged file is kept byte for byte");
            } else {
                require(false, "only the damaged copy remains in the folder");
            }
        }
        require(aside == 1, "one damaged copy");
        for (const std::string& k : keys)
            require(!first.hasKey(k), "nothing of a refused file is read");
    } else {
        // Taken: the string section is read last, so its strings are what the store holds.
        auto j = nlohmann::json::parse(text, nullptr, false);
        require(!j.is_discarded() && j.is_object(), "only a JSON object is taken");
        for (auto& [k, v] : j["string"].items())
            require(first.getString(k, "<none>") == (v.is_string() ? v.get<std::string>() : std::string()),
                    "a taken file gives back its strings");
    }

    require(first.flush(), "the flush succeeds");
    capture.clear();
    eng::Prefs second;
    second.open(g_folder);
    require(capture.count(eng::LogLevel::Error) == 0, "a flushed file reopens without error");
    for (const std::string& k : keys)
        require(state(first, k) == state(second, k), "values survive a flush and a reopen");
    return 0;
}
