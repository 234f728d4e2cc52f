#include "AudioTestSupport.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
using audiotest::WavFormat;
using eng::AudioMode;
using eng::AudioSystem;

class Clips : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        setenv("SDL_AUDIODRIVER", "dummy", 1); // never a real device from tests
        // The length is frames over rate: 4000 / 8000 = 0.5 s.
        assets.write("snd/u8_8k_mono.wav", audiotest::makeWav({8000, 1, 8, 4000, false}));
        // The extra chunk stands before the samples, so a reader that expects "data" right after
        // "fmt " would fail here.
        assets.write("snd/s16_22k_stereo_list.wav", audiotest::makeWav({22050, 2, 16, 11025, true}));
        assets.write("snd/f32_48k_mono.wav", audiotest::makeWav({48000, 1, 32, 72000, false}));
        // A valid header with no samples must still load, as a clip of length 0.
        assets.write("snd/empty.wav", audiotest::makeWav({44100, 1, 16, 0, false}));
        assets.copyFixture("tone_mono_44k_0.75s.ogg", "snd/ogg_mono.ogg");
        assets.copyFixture("noise_stereo_22k_3.5s.ogg", "snd/ogg_stereo.ogg");
        // Both extensions present: the OGG is the one meant.
        assets.copyFixture("tone_mono_44k_0.75s.ogg", "snd/both.ogg");
        // This WAV lasts 0.5 s and the OGG 0.75 s, so the length tells which one was loaded.
        assets.write("snd/both.wav", audiotest::makeWav({22050, 1, 16, 11025, false}));
    }
    // Sets the resource root when the fixture is built and restores it when the fixture goes.
    audiotest::TempAssets assets;
};

TEST_F(Clips, LengthInSecondsInEveryMode) {
    struct Case {
        const char* path;
        float seconds;
    };
    const Case cases[] = {
        {"snd/u8_8k_mono", 0.5f}, {"snd/s16_22k_stereo_list", 0.5f}, {"snd/f32_48k_mono", 1.5f},
        {"snd/empty", 0.0f},      {"snd/ogg_mono", 0.75f},           {"snd/ogg_stereo", 3.5f},
        {"snd/both", 0.75f},
    };
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "mixer");
        AudioSystem sys;
        if (headless)
            sys.initHeadless();
        else
            ASSERT_EQ(sys.init(), AudioMode::Mixer);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            auto clip = sys.clip(c.path);
            ASSERT_NE(clip, nullptr);
            // Music-sized files stream and are never decoded whole.
            EXPECT_EQ(clip->chunk() != nullptr, !headless && !clip->streams());
            // Decoding resamples to the mixer's rate, which may round by a frame or so.
            EXPECT_NEAR(clip->length(), c.seconds, 0.002f);
        }
    }
}

TEST_F(Clips, StoreCachesHitsAndMisses) {
    assets.write("snd/damaged.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
    assets.write("snd/damaged_ogg.ogg", "OggS but nothing after it");
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "mixer");
        AudioSystem sys;
        if (headless)
            sys.initHeadless();
        else
            ASSERT_EQ(sys.init(), AudioMode::Mixer);

        auto a = sys.clip("snd/ogg_mono");
        EXPECT_EQ(sys.clip("snd/ogg_mono"), a); // one clip shared by every user

        // No file, two damaged files and a path that leaves the assets folder: all end as null
        // with one error.
        for (const char* bad : {"snd/nothing_here", "snd/damaged", "snd/damaged_ogg", "../outside"}) {
            SCOPED_TRACE(bad);
            eng::log::Capture cap;
            EXPECT_EQ(sys.clip(bad), nullptr);
            EXPECT_EQ(cap.count(eng::LogLevel::Error), 1);
            cap.clear();
            EXPECT_EQ(sys.clip(bad), nullptr);
            EXPECT_EQ(cap.count(eng::LogLevel::Error), 0) << "a miss is cached, so it is reported once";
        }
        // One clip, still held by a, plus the four cached misses.
        EXPECT_EQ(sys.clips().size(), 5u);
    }
}

// Loading a clip reads its length only; samples are decoded when first asked for, and a clip
// no holder keeps is freed with them (the next lookup loads it afresh).
TEST_F(Clips, DecodedOnFirstUseAndKeptOnlyWhileHeld) {
    AudioSystem sys;
    ASSERT_EQ(sys.init(), AudioMode::Mixer);
    auto clip = sys.clip("snd/s16_22k_stereo_list");
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->decoded());
    ASSERT_NE(clip->chunk(), nullptr);
    EXPECT_TRUE(clip->decoded());
    // A weak pointer watches the clip without keeping it alive.
    std::weak_ptr<eng::AudioClip> old = clip;
    clip.reset();
    EXPECT_TRUE(old.expired()) << "the store kept a clip nobody holds";
    auto again = sys.clip("snd/s16_22k_stereo_list");
    ASSERT_NE(again, nullptr);
    // An undecoded clip shows that this is a fresh load, not the earlier object.
    EXPECT_FALSE(again->decoded());
}

// The inner scope destroys the system, and with it the open mixer, while the clip is still held.
TEST_F(Clips, AClipOutlivesTheSystemThatLoadedIt) {
    std::shared_ptr<eng::AudioClip> kept;
    {
        AudioSystem sys;
        ASSERT_EQ(sys.init(), AudioMode::Mixer);
        kept = sys.clip("snd/ogg_mono");
        ASSERT_NE(kept, nullptr);
    }
    EXPECT_NEAR(kept->length(), 0.75f, 0.002f);
    kept.reset(); // frees its chunk after the mixer closed
}

} // namespace
