#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

namespace eng {
namespace {

std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

std::uint64_t le64(const std::string& b, std::size_t at) {
    return static_cast<std::uint64_t>(le32(b, at)) | (static_cast<std::uint64_t>(le32(b, at + 4)) << 32);
}

// Length of an Ogg Vorbis stream without decoding it: the granule position of the stream's
// last page counts its samples, the identification header gives the rate.
std::optional<double> oggVorbisLength(const std::string& b) {
    std::size_t pos = 0;
    std::uint32_t serial = 0;
    double rate = 0;
    std::int64_t lastGranule = -1;
    bool first = true;
    while (pos < b.size()) {
        if (pos + 27 > b.size() || b.compare(pos, 4, "OggS") != 0) return std::nullopt;
        const std::size_t segments = static_cast<unsigned char>(b[pos + 26]);
        const std::size_t bodyStart = pos + 27 + segments;
        if (bodyStart > b.size()) return std::nullopt;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += static_cast<unsigned char>(b[pos + 27 + i]);
        if (bodyStart + body > b.size()) return std::nullopt;
        const std::uint32_t pageSerial = le32(b, pos + 14);
        const auto granule = static_cast<std::int64_t>(le64(b, pos + 6));
        if (first) {
            // Packet type 1 "vorbis", version (4 bytes), channels (1), rate (4).
            if (body < 16 || b.compare(bodyStart, 7,
                                       "\x01"
                                       "vorbis") != 0)
                return std::nullopt;
            serial = pageSerial;
            rate = le32(b, bodyStart + 12);
            first = false;
        }
        if (pageSerial == serial && granule >= 0) lastGranule = granule;
        pos = bodyStart + body;
    }
    if (rate <= 0 || lastGranule < 0) return std::nullopt;
    return static_cast<double>(lastGranule) / rate;
}

std::optional<double> wavLength(const std::string& b) {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(b.data(), static_cast<int>(b.size()));
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return std::nullopt;
    SDL_FreeWAV(buf);
    const int frame = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (frame <= 0 || spec.freq <= 0) return std::nullopt;
    return static_cast<double>(len / static_cast<Uint32>(frame)) / spec.freq;
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

AudioClip::~AudioClip() {
    if (chunk_) Mix_FreeChunk(chunk_);
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view path, bool decode) {
    const std::string name(path);
    auto file = resources::find(path, ResourceKind::Sound);
    if (!file) {
        if (resources::isSafePath(path))
            log::error("Sound \"" + name + "\" not found"); // else find() said why
        return nullptr;
    }
    if (decode) {
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&freq, &format, &channels)) {
            log::error("Sound \"" + name + "\" not decoded: the mixer is not open");
            return nullptr;
        }
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(file->string().c_str(), "rb"), 1);
        if (!chunk) {
            log::error("Sound \"" + name + "\" could not be decoded: " + Mix_GetError());
            return nullptr;
        }
        const Uint32 frame = static_cast<Uint32>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
        const double length = static_cast<double>(chunk->alen / frame) / freq;
        return std::shared_ptr<AudioClip>(new AudioClip(name, static_cast<float>(length), chunk));
    }
    auto bytes = readFile(*file);
    std::optional<double> length;
    if (bytes && bytes->compare(0, 4, "OggS") == 0)
        length = oggVorbisLength(*bytes);
    else if (bytes && bytes->compare(0, 4, "RIFF") == 0)
        length = wavLength(*bytes);
    if (!length) {
        log::error("Sound \"" + name + "\" could not be read (not a Vorbis or WAV file, or damaged)");
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(new AudioClip(name, static_cast<float>(*length), nullptr));
}

std::shared_ptr<AudioClip> ClipStore::get(std::string_view path) {
    const std::string key(path);
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    auto clip = AudioClip::load(path, decode_);
    clips_.emplace(key, clip);
    return clip;
}

void ClipStore::reset(bool decode) {
    clips_.clear();
    decode_ = decode;
}

} // namespace eng
