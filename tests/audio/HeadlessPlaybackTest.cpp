/*
 * Tests AudioSource on a headless AudioSystem, where playback time moves only when sys.update() is
 * given seconds, so results do not depend on the machine's speed. The fixture opens the system and
 * loads a clip of half a second; the tests attach it to a source, play, pause or stop, feed in
 * time and read the state. The last test builds its own system, because it needs to play before
 * opening it and to destroy it before its source.
 */
#include "AudioTestSupport.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
using eng::AudioSource;
using eng::AudioSystem;

class Headless : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        // 11025 frames at 22050 Hz give 0.5 s.
        assets.write("snd/half.wav", audiotest::makeWav({22050, 1, 16, 11025, false}));
        sys.initHeadless();
        clip = sys.clip("snd/half");
        ASSERT_NE(clip, nullptr);
        // The times fed in by the tests are chosen around this length, so a wrong one ends the
        // test here.
        ASSERT_FLOAT_EQ(clip->length(), 0.5f);
    }
    // Members are destroyed in reverse order: the clip first, then the system, and the folder
    // last.
    audiotest::TempAssets assets;
    AudioSystem sys;
    std::shared_ptr<eng::AudioClip> clip;
};

TEST_F(Headless, PlaysUntilTheClipLengthHasElapsed) {
    AudioSource src(sys);
    src.setClip(clip);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_FLOAT_EQ(src.clipLength(), 0.5f);
    src.play();
    EXPECT_TRUE(src.isPlaying());
    sys.update(0.25f);
    sys.update(0.2f);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_FLOAT_EQ(src.time(), 0.45f);
    // 0.25 + 0.2 + 0.05 = 0.5: reaching the length is enough to end, it need not be passed.
    sys.update(0.05f);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_FALSE(src.isPaused());
}

TEST_F(Headless, LoopingKeepsPlayingAndWraps) {
    AudioSource src(sys);
    src.setClip(clip);
    src.setLoop(true);
    src.play();
    for (int i = 0; i < 7; ++i)
        sys.update(0.3f); // 2.1 s: four times round and a bit
    EXPECT_TRUE(src.isPlaying());
    // 2.1 s less four rounds of 0.5 s leaves 0.1 s; the tolerance takes up the rounding of
    // repeated additions.
    EXPECT_NEAR(src.time(), 0.1f, 1e-4f);
}

TEST_F(Headless, PauseHoldsThePositionAndUnpauseGoesOn) {
    AudioSource src(sys);
    src.setClip(clip);
    src.play();
    sys.update(0.3f);
    src.pause();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(src.isPaused());
    // Ten seconds pass, twenty times the clip length, and none of it may count.
    for (int i = 0; i < 10; ++i)
        sys.update(1.0f);
    EXPECT_TRUE(src.isPaused());
    EXPECT_FLOAT_EQ(src.time(), 0.3f);
    src.unpause();
    EXPECT_TRUE(src.isPlaying());
    // Goes on from 0.3 to 0.45 s, still inside the clip; the next 0.1 s passes the end.
    sys.update(0.15f);
    EXPECT_TRUE(src.isPlaying());
    sys.update(0.1f);
    EXPECT_FALSE(src.isPlaying());

    src.unpause(); // not paused: does not revive a finished sound
    EXPECT_FALSE(src.isPlaying());
    src.pause(); // not playing: nothing to pause
    EXPECT_FALSE(src.isPaused());
}

// play() rewinds even after a pause; unpause() is the call that goes on from the held position.
TEST_F(Headless, StopAndReplayStartFromTheBeginning) {
    struct Case {
        const char* name;
        // The step between the two plays; the lambdas capture nothing, so they convert to a plain
        // function pointer.
        void (*between)(AudioSource&);
        bool stops;
    };
    const Case cases[] = {
        {"stop then play", [](AudioSource& s) { s.stop(); }, true},
        {"pause then play", [](AudioSource& s) { s.pause(); }, false},
        {"play while playing", [](AudioSource&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource src(sys);
        src.setClip(clip);
        src.play();
        sys.update(0.4f);
        c.between(src);
        if (c.stops) {
            EXPECT_FALSE(src.isPlaying());
            sys.update(0.05f);
            EXPECT_FALSE(src.isPlaying()) << "a stopped source stays stopped";
        }
        src.play();
        EXPECT_TRUE(src.isPlaying());
        EXPECT_FLOAT_EQ(src.time(), 0.0f);
        sys.update(0.4f); // would have ended had the old position been kept
        EXPECT_TRUE(src.isPlaying());
    }
}

TEST_F(Headless, ChangingTheClipStopsThePlayback) {
    AudioSource src(sys);
    src.setClip(clip);
    src.play();
    // Setting the very same clip again counts as a change and stops the sound.
    src.setClip(clip);
    EXPECT_FALSE(src.isPlaying());
    src.setClip(nullptr);
    // Without a clip, play() does nothing and the length reads 0.
    src.play();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_FLOAT_EQ(src.clipLength(), 0.0f);
}

TEST_F(Headless, MissingClipNeverPlays) {
    // Must exist before the lookup, which is what logs the error.
    eng::log::Capture cap;
    AudioSource src(sys);
    src.setClip(sys.clip("snd/not_there"));
    EXPECT_EQ(src.clip(), nullptr);
    src.play();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(cap.contains("snd/not_there", eng::LogLevel::Error));
}

TEST_F(Headless, VolumeIsClampedToTheUnitRange) {
    struct Case {
        float set, expected;
    };
    AudioSource src(sys);
    EXPECT_FLOAT_EQ(src.volume(), 1.0f);
    // NaN compares false with both bounds, so an ordinary clamp would let it through; it has to
    // become 0.
    for (Case c : {Case{0.5f, 0.5f}, Case{-1.0f, 0.0f}, Case{2.0f, 1.0f}, Case{std::nanf(""), 0.0f}}) {
        SCOPED_TRACE(c.set);
        src.setVolume(c.set);
        EXPECT_FLOAT_EQ(src.volume(), c.expected);
    }
}

TEST_F(Headless, SettingsAreStoredForTheCaller) {
    AudioSource src(sys);
    EXPECT_TRUE(src.playOnAwake());
    EXPECT_FALSE(src.loop());
    // The source merely stores this flag; acting on it is left to the caller.
    src.setPlayOnAwake(false);
    EXPECT_FALSE(src.playOnAwake());
    EXPECT_FALSE(src.isPlaying()) << "the flag alone starts nothing";
}

TEST_F(Headless, LoopChangeTakesEffectAtTheNextPlay) {
    AudioSource src(sys);
    src.setClip(clip);
    src.play();
    src.setLoop(true);
    // The running playback was started without looping, so it ends at 0.5 s although the flag is
    // now set.
    sys.update(0.6f);
    EXPECT_FALSE(src.isPlaying());
    src.play();
    sys.update(0.6f);
    // Started with the flag set, 0.6 s wraps round instead of ending.
    EXPECT_TRUE(src.isPlaying());
}

TEST(HeadlessSystem, SourcesOfAClosedOrVanishedSystemStaySilent) {
    eng::log::setEcho(false);
    audiotest::TempAssets assets;
    assets.write("snd/a.wav", audiotest::makeWav({22050, 1, 16, 11025, false}));
    // On the heap, so that it can be destroyed while the source, declared later, still lives.
    auto sys = std::make_unique<AudioSystem>();
    AudioSource src(*sys);
    src.setClip(sys->clip("snd/a")); // a closed system still loads lengths
    ASSERT_NE(src.clip(), nullptr);
    src.play();
    EXPECT_FALSE(src.isPlaying()) << "no output opened yet";

    sys->initHeadless();
    src.play();
    EXPECT_TRUE(src.isPlaying());
    sys.reset(); // the system goes first
    // The source outlives its system and must answer without reaching into it.
    EXPECT_FALSE(src.isPlaying());
    src.play();
    EXPECT_FALSE(src.isPlaying());
}

} // namespace
