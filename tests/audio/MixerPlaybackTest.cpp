// Playback through SDL_mixer on the dummy driver, which consumes audio in real time.
#include "AudioTestSupport.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;
using eng::AudioMode;
using eng::AudioSource;
using eng::AudioSystem;
using Clock = std::chrono::steady_clock;

// An open mixer with two clips, both small enough to be decoded and played on ordinary channels.
// The tests compare what the source reports with what SDL_mixer says about the same channel.
class Mixer : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        // Has to be set before init(), since SDL reads it when the audio is opened.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        assets.write("snd/short.wav", audiotest::makeWav({44100, 1, 16, 8820, false})); // 0.2 s
        assets.write("snd/long.wav", audiotest::makeWav({44100, 2, 16, 44100, false})); // 1 s
        ASSERT_EQ(sys.init(), AudioMode::Mixer);
        shortClip = sys.clip("snd/short");
        longClip = sys.clip("snd/long");
        ASSERT_NE(shortClip, nullptr);
        ASSERT_NE(longClip, nullptr);
    }

    // Runs frames of ~5 ms until the source stops; returns the seconds it took, or -1 on timeout.
    double waitForEnd(AudioSource& src, double timeout = 5.0) {
        const auto start = Clock::now();
        // A paused source does not count as playing, so the wait would return at once for one.
        while (src.isPlaying()) {
            if (std::chrono::duration<double>(Clock::now() - start).count() > timeout) return -1;
            std::this_thread::sleep_for(5ms);
            // The sleep is what lets the dummy driver consume audio; the update lets the system
            // follow it.
            sys.update(0.005f);
        }
        // One more update after the end, before callers check that the channel or the music was
        // given back.
        sys.update(0.005f);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Destruction runs backwards: the clips are released, the mixer closes, then the folder is
    // removed.
    audiotest::TempAssets assets;
    AudioSystem sys;
    std::shared_ptr<eng::AudioClip> shortClip, longClip;
};

TEST_F(Mixer, PlaysPausesAndReportsTheEnd) {
    EXPECT_EQ(sys.driver(), "dummy");
    AudioSource src(sys);
    src.setClip(shortClip);
    src.play();
    ASSERT_TRUE(src.isPlaying());
    // Kept so that SDL_mixer can be asked about the channel directly, also after the source has
    // let go of it.
    const int ch = src.channel();
    ASSERT_GE(ch, 0);

    src.pause();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(src.isPaused());
    EXPECT_EQ(Mix_Paused(ch), 1);
    // Paused for longer than the clip: a pause that did not hold would end it here.
    std::this_thread::sleep_for(400ms);
    sys.update(0.4f);
    EXPECT_TRUE(src.isPaused());
    // A pause keeps the channel reserved, so unpause can go on with it.
    EXPECT_EQ(src.channel(), ch);

    src.unpause();
    EXPECT_TRUE(src.isPlaying());
    const double took = waitForEnd(src);
    // Hardly any of the 0.2 s had played before the pause, so most of it must still follow. A
    // timeout gives -1 and fails this check as well as the next.
    EXPECT_GT(took, 0.1) << "ended too soon after unpause";
    EXPECT_GE(took, 0.0) << "never ended";
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.channel(), -1) << "the finished source gives its channel back";
}

TEST_F(Mixer, LoopingDoesNotEndAndStopHaltsTheChannel) {
    AudioSource src(sys);
    src.setClip(shortClip);
    src.setLoop(true);
    src.play();
    const int ch = src.channel();
    // The timeout is the wanted result here: 0.6 s is three times the clip length.
    EXPECT_EQ(waitForEnd(src, 0.6), -1) << "a looping 0.2 s clip ended";
    EXPECT_TRUE(src.isPlaying());
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    // The channel is silent right after stop(), with no update in between.
    EXPECT_EQ(Mix_Playing(ch), 0);
}

TEST_F(Mixer, VolumeAppliesAtOnceAndOnEveryPlay) {
    AudioSource loud(sys);
    loud.setClip(longClip);
    loud.setVolume(0.25f);
    loud.play();
    const int ch = loud.channel();
    // A volume of -1 only asks for the current value. The scale ends at 128, so 0.25 gives 32 and
    // 0.5 gives 64.
    EXPECT_EQ(Mix_Volume(ch, -1), 32);
    loud.setVolume(0.5f); // while playing
    EXPECT_EQ(Mix_Volume(ch, -1), 64);
    // Frees the channel, so that the next source can be given the same one.
    loud.stop();

    // The next source on the same channel must not inherit the old channel volume.
    AudioSource other(sys);
    other.setClip(longClip);
    other.play();
    // On another channel the volume check below would prove nothing.
    ASSERT_EQ(other.channel(), ch);
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);
}

TEST_F(Mixer, DestroyingASourceStopsItsChannel) {
    auto src = std::make_unique<AudioSource>(sys);
    src->setClip(longClip);
    // A looping clip cannot end by itself, so the silence after the reset comes from the
    // destructor.
    src->setLoop(true);
    src->play();
    const int ch = src->channel();
    ASSERT_EQ(Mix_Playing(ch), 1);
    src.reset();
    EXPECT_EQ(Mix_Playing(ch), 0);
    AudioSource next(sys);
    next.setClip(longClip);
    next.play();
    EXPECT_EQ(next.channel(), ch) << "the channel is free again";
}

TEST_F(Mixer, MoreSourcesThanChannelsAllPlay) {
    const int start = sys.channelCount();
    std::vector<std::unique_ptr<AudioSource>> sources;
    std::set<int> channels;
    // More than twice the channels at hand, for example 19 sources for 8 channels, so the system
    // has to add some as it goes.
    for (int i = 0; i < start * 2 + 3; ++i) {
        sources.push_back(std::make_unique<AudioSource>(sys));
        sources.back()->setClip(longClip);
        sources.back()->play();
        channels.insert(sources.back()->channel());
    }
    for (auto& s : sources)
        EXPECT_TRUE(s->isPlaying());
    // As many different channels as sources means none was shared or taken over. A single -1 would
    // pass as a distinct value, hence the check that follows.
    EXPECT_EQ(channels.size(), sources.size());
    EXPECT_EQ(channels.count(-1), 0u);
    EXPECT_GE(sys.channelCount(), static_cast<int>(sources.size()));
}

TEST_F(Mixer, ShutdownStopsSourcesWhichThenStaySilent) {
    AudioSource src(sys);
    src.setClip(longClip);
    src.play();
    // The source is still playing and stays alive; it must notice that the system closed under it.
    sys.shutdown();
    EXPECT_EQ(sys.mode(), AudioMode::Closed);
    EXPECT_FALSE(src.isPlaying());
    src.play();
    EXPECT_FALSE(src.isPlaying());
}

// Music-sized clips stream on the music channel: nothing is decoded whole, the end is reported
// as for a channel, and a second long clip while the first streams stays silent.
TEST_F(Mixer, LongClipsStreamAndAreNeverDecodedWhole) {
    // 1.5 s of 44.1 kHz stereo: just above the streaming size.
    assets.write("snd/music.wav", audiotest::makeWav({44100, 2, 16, 66150, false}));
    auto music = sys.clip("snd/music");
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->streams());
    EXPECT_FALSE(shortClip->streams());
    EXPECT_NEAR(music->length(), 1.5f, 0.001f);

    AudioSource src(sys);
    src.setClip(music);
    src.setVolume(0.5f);
    src.play();
    ASSERT_TRUE(src.isStreaming());
    EXPECT_EQ(sys.streaming(), &src);
    EXPECT_EQ(src.channel(), -1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    EXPECT_FALSE(music->decoded());

    src.pause();
    EXPECT_TRUE(src.isPaused());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    src.unpause();
    EXPECT_TRUE(src.isPlaying());

    // A second long clip while the first streams stays silent rather than being decoded whole
    // onto a channel (a scene's copy of the kept music does this as it wakes).
    assets.write("snd/music2.wav", audiotest::makeWav({44100, 2, 16, 66150, false}));
    auto otherMusic = sys.clip("snd/music2");
    ASSERT_NE(otherMusic, nullptr);
    for (const auto& clip : {music, otherMusic}) {
        AudioSource second(sys);
        second.setClip(clip);
        second.play();
        EXPECT_FALSE(second.isPlaying());
        EXPECT_FALSE(second.isStreaming());
        EXPECT_EQ(second.channel(), -1);
        EXPECT_FALSE(clip->decoded());
        EXPECT_EQ(clip->chunk(), nullptr);
    }
    EXPECT_EQ(sys.streaming(), &src);
    EXPECT_TRUE(src.isPlaying());

    const double took = waitForEnd(src);
    EXPECT_GT(took, 1.0) << "ended too soon";
    EXPECT_GE(took, 0.0) << "never ended";
    EXPECT_FALSE(src.isStreaming());
    EXPECT_EQ(sys.streaming(), nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    // Stopping gives the music channel back at once.
    src.setLoop(true);
    src.play();
    ASSERT_TRUE(src.isStreaming());
    src.stop();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(sys.streaming(), nullptr);
}

TEST(MixerOpen, FallsBackToTheDummyDriverWithOneInfoLine) {
    eng::log::setEcho(false);
    struct Case {
        const char* envDriver;
        int infoLines;
    };
    // A driver that exists opens without a word; an unknown one falls back to "dummy" with one
    // info line. Neither is an error, and both end in mixer mode.
    for (Case c : {Case{"dummy", 0}, Case{"no-such-driver", 1}}) {
        SCOPED_TRACE(c.envDriver);
        setenv("SDL_AUDIODRIVER", c.envDriver, 1);
        eng::log::Capture cap;
        AudioSystem sys;
        EXPECT_EQ(sys.init(), AudioMode::Mixer);
        EXPECT_EQ(sys.driver(), "dummy");
        EXPECT_EQ(cap.count(eng::LogLevel::Info), c.infoLines);
        EXPECT_EQ(cap.count(eng::LogLevel::Error), 0);
        if (c.infoLines) {
            EXPECT_TRUE(cap.contains("no output device"));
        }
    }
    // The environment belongs to the whole process, so the unknown driver name must not stay
    // behind for later tests.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(MixerOpen, OnlyOneSystemHoldsTheMixer) {
    eng::log::setEcho(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioSystem first;
    ASSERT_EQ(first.init(), AudioMode::Mixer);
    // Opened after the first init(), so it counts just what the second system logs.
    eng::log::Capture cap;
    AudioSystem second;
    // While the mixer is taken, the second system does not fail but runs headless and logs one
    // error.
    EXPECT_EQ(second.init(), AudioMode::Headless);
    EXPECT_EQ(cap.count(eng::LogLevel::Error), 1);
    first.shutdown();
    // Once the first lets go, a system already running headless can be opened again and gets the
    // mixer.
    EXPECT_EQ(second.init(), AudioMode::Mixer);
}

// A game that quits leaves the output to the process's end (closing it waits for the audio thread
// to play out two buffers): every sound stops and the samples go, but the device stays open, and
// the process still ends cleanly. Run in a child process, which keeps the mixer to its end.
TEST(MixerOpen, AQuittingGameLeavesTheOutputOpenButSilent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto quit = [](bool leave) {
        eng::log::setEcho(false);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audiotest::TempAssets assets;
        assets.write("snd/music.wav", audiotest::makeWav({44100, 2, 16, 66150, false}));
        assets.write("snd/short.wav", audiotest::makeWav({44100, 1, 16, 8820, false}));
        AudioSystem sys;
        if (sys.init() != AudioMode::Mixer) std::exit(3);
        AudioSource music(sys), sound(sys);
        music.setClip(sys.clip("snd/music"));
        sound.setClip(sys.clip("snd/short"));
        music.play();
        sound.play();
        if (!music.isStreaming() || sound.channel() < 0) std::exit(4);
        if (leave) sys.leaveOutputToTheProcessEnd();
        sys.shutdown();
        int freq = 0, channels = 0;
        Uint16 format = 0;
        const bool open = Mix_QuerySpec(&freq, &format, &channels) != 0;
        if (music.isPlaying() || sound.isPlaying()) std::exit(5);
        // The mixer's own state can only be asked while it is open.
        if (open && (Mix_Playing(-1) != 0 || Mix_PlayingMusic() != 0)) std::exit(7);
        std::exit(open == leave ? 0 : 6);
    };
#if GTEST_HAS_DEATH_TEST
    EXPECT_EXIT(quit(true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(quit(false), ::testing::ExitedWithCode(0), "");
#else
    (void)quit; // no processes to end in the browser build (its tests skip the mixer)
#endif
}

} // namespace
