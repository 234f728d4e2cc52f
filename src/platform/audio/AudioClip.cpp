/*
 * Turns a sound's path into a clip whose length is known from the file's headers alone, and leaves
 * decoding until the samples are asked for. ClipStore hands out clips by path and goes to
 * AudioClip::load when it holds no live one; load finds the file, measures it as Ogg Vorbis or WAV
 * and returns null on failure. Short sounds are then decoded whole through chunk(), streamed ones
 * opened through openStream(). A clip made with decoding on needs the mixer open before it is
 * loaded.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

namespace eng {
namespace {

// Builds the value from the highest byte down, so 44 AC 00 00 (hex) gives 44100. The caller must
// make sure that at + 4 bytes exist. The unsigned char cast matters where char is signed: a byte
// such as AC would otherwise extend its sign over the higher bits.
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
        // A page header has 27 fixed bytes; the last of them counts the segment sizes that follow,
        // and their sum is the body's length.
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
        // Pages of other streams in the file are passed over, and so is granule -1, which marks a
        // page on which no packet ends.
        if (pageSerial == serial && granule >= 0) lastGranule = granule;
        pos = bodyStart + body;
    }
    if (rate <= 0 || lastGranule < 0) return std::nullopt;
    // For example, a last granule of 441000 at 44100 Hz gives 10 seconds.
    return static_cast<double>(lastGranule) / rate;
}

// Length of a RIFF/WAVE file from its "fmt " and "data" chunks, without reading the samples.
// `b` holds the file's start, `fileSize` its whole length.
std::optional<double> wavLength(const std::string& b, std::uintmax_t fileSize) {
    if (b.size() < 12 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
    std::size_t pos = 12;
    std::uint32_t rate = 0, block = 0;
    while (pos + 8 <= b.size()) {
        const std::uint32_t size = le32(b, pos + 4);
        const std::size_t body = pos + 8;
        if (b.compare(pos, 4, "fmt ") == 0) {
            if (size < 16 || body + 16 > b.size()) return std::nullopt;
            rate = le32(b, body + 4);
            block = static_cast<std::uint32_t>(static_cast<unsigned char>(b[body + 12]) |
                                               (static_cast<unsigned char>(b[body + 13]) << 8));
        } else if (b.compare(pos, 4, "data") == 0) {
            // The format must come before the samples; the test also keeps the division below from
            // dividing by zero.
            if (rate == 0 || block == 0) return std::nullopt;
            // A data chunk longer than the file (cut short) plays what is there.
            const std::uintmax_t have = std::min<std::uintmax_t>(size, fileSize - body);
            // Whole frames only: 176400 bytes in blocks of 4 are 44100 frames, 1 second at 44100
            // Hz.
            return static_cast<double>(have / block) / rate;
        }
        // Chunks are padded to an even length that their size leaves out, so one of 5 bytes takes
        // 6.
        pos = body + size + (size & 1);
    }
    return std::nullopt;
}

// The file's first `limit` bytes (all of it with 0).
std::optional<std::string> readFile(const std::filesystem::path& file, std::size_t limit = 0) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    if (limit == 0) return resources::readWholeFile(file);
    std::string head(limit, '\0');
    in.read(head.data(), static_cast<std::streamsize>(limit));
    // A file shorter than the limit yields just the bytes it has.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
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
    }
    // A WAV's length is in its header; an Ogg stream's in its last page.
    std::error_code ec;
    // If the size can't be read, no bytes are read either, and the clip fails below with the same
    // error as a damaged file.
    const std::uintmax_t size = std::filesystem::file_size(*file, ec);
    auto bytes = ec ? std::nullopt : readFile(*file, 64 * 1024);
    std::optional<double> length;
    if (bytes && bytes->compare(0, 4, "OggS") == 0) {
        // The last page may lie far beyond the first 64 KB, so an Ogg file is read again in full.
        bytes = readFile(*file);
        if (bytes) length = oggVorbisLength(*bytes);
    } else if (bytes && bytes->compare(0, 4, "RIFF") == 0) {
        length = wavLength(*bytes, size);
    }
    if (!length) {
        log::error("Sound \"" + name + "\" could not be read (not a Vorbis or WAV file, or damaged)");
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(new AudioClip(name, *file, size, static_cast<float>(*length), decode));
}

Mix_Chunk* AudioClip::chunk() const {
    // Decodes on the first call and keeps the result. A failure is remembered too, so it is logged
    // once and later calls return null at once.
    if (chunk_ || failed_ || !decode_ || streams()) return chunk_;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels)) {
        log::error("Sound \"" + path_ + "\" not decoded: the mixer is not open");
        failed_ = true;
        return nullptr;
    }
    // The final 1 makes the mixer close the file handle, whether or not decoding succeeds.
    chunk_ = Mix_LoadWAV_RW(SDL_RWFromFile(file_.string().c_str(), "rb"), 1);
    if (!chunk_) {
        log::error("Sound \"" + path_ + "\" could not be decoded: " + Mix_GetError());
        failed_ = true;
    }
    return chunk_;
}

// Each call opens a new stream that the clip does not keep, so the caller has to free it.
Mix_Music* AudioClip::openStream() const {
    if (!decode_) return nullptr;
    Mix_Music* music = Mix_LoadMUS(file_.string().c_str());
    if (!music) log::error("Sound \"" + path_ + "\" cannot be streamed: " + Mix_GetError());
    return music;
}

std::shared_ptr<AudioClip> ClipStore::get(std::string_view path) {
    const std::string key(path);
    Entry& e = clips_[key];
    if (e.missing) return nullptr;
    // The store does not keep a clip alive: once its last user lets go, the next request loads it
    // again.
    if (auto held = e.clip.lock()) return held;
    auto clip = AudioClip::load(path, decode_);
    e.clip = clip;
    // A failed load is marked, so later requests return null without searching or logging again
    // until reset().
    e.missing = clip == nullptr;
    return clip;
}

void ClipStore::reset(bool decode) {
    // Also drops the failure marks, so those paths are tried again. Clips still in use stay valid
    // with their old decode setting.
    clips_.clear();
    decode_ = decode;
}

} // namespace eng
