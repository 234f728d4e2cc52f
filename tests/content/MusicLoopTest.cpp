// The music files as the game plays them: long enough not to tire in a session, and looping with
// no click, gap or jump in loudness where the end runs back into the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Pcm {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int> samples;
};

uint32_t le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Reads a RIFF WAVE file's format and 16-bit samples; an error names what is wrong.
std::string readWav(const fs::path& p, Pcm& out) {
    std::ifstream in(p, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0)
        return "not a WAV file";
    bool format = false;
    for (size_t at = 12; at + 8 <= s.size();) {
        const std::string id = s.substr(at, 4);
        const size_t size = le(s, at + 4, 4);
        const size_t body = at + 8;
        if (body + size > s.size()) return "chunk " + id + " runs past the end";
        if (id == "fmt " && size >= 16) {
            if (le(s, body, 2) != 1) return "not PCM";
            out.channels = static_cast<int>(le(s, body + 2, 2));
            out.rate = static_cast<int>(le(s, body + 4, 4));
            out.bits = static_cast<int>(le(s, body + 14, 2));
            format = true;
        } else if (id == "data") {
            if (!format || out.bits != 16) return "no 16-bit format before the data";
            for (size_t i = 0; i + 1 < size; i += 2)
                out.samples.push_back(static_cast<int16_t>(le(s, body + i, 2)));
            return "";
        }
        at = body + size + (size & 1);
    }
    return "no data chunk";
}

double rmsDb(const std::vector<int>& x, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i)
        sum += double(x[i]) * x[i];
    return 20 * std::log10(std::max(1e-9, std::sqrt(sum / count) / 32767));
}

int percentile95(std::vector<int> v) {
    std::nth_element(v.begin(), v.begin() + v.size() * 95 / 100, v.end());
    return v[v.size() * 95 / 100];
}

TEST(MusicLoop, EachTuneIsLongAndRunsFromItsEndIntoItsStartWithoutASeam) {
    for (const char* name : {"menu", "game"}) {
        SCOPED_TRACE(name);
        Pcm pcm;
        const std::string error =
            readWav(fs::path(GAME_ASSETS_DIR) / "snd/music" / (std::string(name) + ".wav"), pcm);
        ASSERT_EQ(error, "");
        ASSERT_EQ(pcm.channels, 1);
        ASSERT_EQ(pcm.rate, 22050);
        const std::vector<int>& x = pcm.samples;
        const size_t n = x.size();
        ASSERT_GT(n, size_t(pcm.rate) * 4);
        EXPECT_GE(double(n) / pcm.rate, 90.0);

        // Across the seam the wave moves like between any two neighbouring samples: the step and
        // the change of slope there stay within what 95 % of the tune's own samples do.
        std::vector<int> steps, bends;
        for (size_t i = 1; i < n; ++i)
            steps.push_back(std::abs(x[i] - x[i - 1]));
        for (size_t i = 2; i < n; ++i)
            bends.push_back(std::abs(x[i] - 2 * x[i - 1] + x[i - 2]));
        EXPECT_LE(std::abs(x[0] - x[n - 1]), percentile95(steps));
        EXPECT_LE(std::abs(x[0] - 2 * x[n - 1] + x[n - 2]), percentile95(bends));

        // No gap: the end still sounds (the reverb tail at least) up to its last sample.
        const size_t ms10 = pcm.rate / 100;
        EXPECT_GT(rmsDb(x, n - ms10, ms10), -60.0);
        // No jump in loudness: the last and the first two seconds sit at about the same level.
        const size_t s2 = size_t(pcm.rate) * 2;
        EXPECT_NEAR(rmsDb(x, n - s2, s2), rmsDb(x, 0, s2), 3.0);
    }
}

} // namespace
