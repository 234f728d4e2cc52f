#pragma once
// Test helpers: a temporary assets folder with generated WAV files and the shipped OGG fixtures.
#include "platform/core/Resources.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace audiotest {

struct WavFormat {
    int rate = 22050;
    int channels = 1;
    int bits = 16;               // 8 (unsigned), 16 (signed) or 32 (float)
    int frames = 11025;          // samples per channel
    bool listChunkFirst = false; // a metadata chunk between "fmt " and "data", as editors write
};

inline void put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

/// A RIFF/WAVE file of silence in the given format.
inline std::string makeWav(const WavFormat& f) {
    const std::uint32_t block = static_cast<std::uint32_t>(f.channels * f.bits / 8);
    const std::uint32_t dataBytes = block * static_cast<std::uint32_t>(f.frames);
    std::string body = "WAVE";
    body += "fmt ";
    put32(body, 16);
    put16(body, f.bits == 32 ? 3 : 1);
    put16(body, static_cast<std::uint32_t>(f.channels));
    put32(body, static_cast<std::uint32_t>(f.rate));
    put32(body, static_cast<std::uint32_t>(f.rate) * block);
    put16(body, block);
    put16(body, static_cast<std::uint32_t>(f.bits));
    if (f.listChunkFirst) {
        body += "LIST";
        put32(body, 12);
        body += "INFOISFT";
        put32(body, 0);
    }
    body += "data";
    put32(body, dataBytes);
    body.append(dataBytes, f.bits == 8 ? static_cast<char>(0x80) : '\0');
    std::string out = "RIFF";
    put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

/// A throw-away assets folder set as the resource root while it lives.
class TempAssets {
  public:
    TempAssets() : old_(eng::resources::root()) {
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("audio-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir_ / "snd");
        eng::resources::setRoot(dir_);
    }
    ~TempAssets() {
        eng::resources::setRoot(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    /// Writes `bytes` to the assets-relative file `rel` (with extension).
    void write(const std::string& rel, const std::string& bytes) const {
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }
    /// Copies a fixture shipped beside the tests into the folder.
    void copyFixture(const std::string& name, const std::string& rel) const {
        std::filesystem::copy_file(std::filesystem::path(__FILE__).parent_path() / "data" / name, dir_ / rel,
                                   std::filesystem::copy_options::overwrite_existing);
    }

  private:
    std::filesystem::path old_;
    std::filesystem::path dir_;
};

} // namespace audiotest
