/*
 * Steps sprite animations with chosen frame times and checks which picture the renderer shows,
 * when playback ends and how often the completion callback runs. The fixture builds an animation
 * on an object with its own renderer; the first step() then runs the start-up, which may begin a
 * play from the scene's fields. After that the picture follows from the time played and the fps,
 * over either a frame range or a sequence of 1-based frame numbers. The last tests cover a sorting
 * component that writes its layer and order to the renderer once and waits for a request to do so
 * again.
 */
#include "UiFixture.h"
#include "ui/MAnimatedSprite.h"
#include "ui/MSortingLayer.h"

#include <memory>
#include <vector>

namespace {

class AnimationTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        start();
    }
    // An animation of n distinct (empty) pictures, not yet started.
    MAnimatedSprite* anim(int n) {
        eng::GameObject* o = driver->engine().createObject("Anim");
        o->addComponent<eng::SpriteRenderer>();
        auto* a = o->addComponent<MAnimatedSprite>();
        // The pictures are empty but separate objects, which matters because shown() tells frames
        // apart by pointer and not by content.
        for (int i = 1; i <= n; ++i)
            a->frames.push_back({"frame" + std::to_string(i), std::make_shared<const eng::Sprite>()});
        return a;
    }
    // Frame number whose picture the renderer shows (0 for none of them).
    static int shown(const MAnimatedSprite& a) {
        const auto& s = a.gameObject().getComponent<eng::SpriteRenderer>()->sprite().sprite;
        for (size_t i = 0; i < a.frames.size(); ++i)
            if (a.frames[i].sprite == s) return static_cast<int>(i) + 1;
        return 0;
    }
    void step(float dt) { driver->frames(1, dt); }
    // The callback refers to the caller's variable, so the variable must live as long as the
    // animation can still complete.
    MAnimatedSprite::Func counter(int& n) {
        return [&n](MAnimatedSprite&) { ++n; };
    }
};

TEST_F(AnimationTest, FrameComesFromTheTotalTimePlayed) {
    MAnimatedSprite* a = anim(6);
    a->firstFrame = 1;
    a->lastFrame = 4; // looping, 12 fps, started by its own start-up
    // The frame index is the whole part of t * 12, wrapped over the 4 frames. At t = 0.2 it is 2
    // (frame 3); at 0.35 it is 4, which wraps to 0 (frame 1); at 0.85 it is 10, which wraps to 2
    // (frame 3). Adding whole frames per step instead would drift with such uneven steps.
    struct Step {
        float dt;
        int frame;
    } steps[] = {{0.05f, 1}, {0.15f, 3}, {0.1f, 4}, {0.05f, 1}, {0.5f, 3}};
    float t = 0;
    for (const Step& s : steps) {
        step(s.dt);
        t += s.dt;
        EXPECT_EQ(a->currentFrame(), s.frame) << "t = " << t;
        EXPECT_EQ(shown(*a), s.frame) << "t = " << t;
    }
    EXPECT_TRUE(a->playing);
}

TEST_F(AnimationTest, OnceRangeEndsOnItsLastFrameAndCompletesOnce) {
    MAnimatedSprite* a = anim(5);
    // A step of no length runs the start-up without using up time, so the play() below begins on
    // an animation that has already started.
    step(0.f);
    int done = 0;
    a->play(1, 3, true, counter(done));
    EXPECT_EQ(shown(*a), 1);
    // At 12 fps the total times 0.01, 0.1 and 0.2 s give indexes 0, 1 and 2. At 0.3 s the index is
    // 3, past the three frames, so the play ends there and keeps showing frame 3.
    struct Step {
        float dt;
        int frame, completions;
        bool playing;
    } steps[] = {{0.01f, 1, 0, true}, {0.09f, 2, 0, true}, {0.1f, 3, 0, true},
                 {0.1f, 3, 1, false}, {0.1f, 3, 1, false}, {1.f, 3, 1, false}};
    for (const Step& s : steps) {
        step(s.dt);
        EXPECT_EQ(shown(*a), s.frame) << a->time;
        EXPECT_EQ(done, s.completions) << a->time;
        EXPECT_EQ(a->playing, s.playing) << a->time;
    }
}

TEST_F(AnimationTest, OnceSequenceEndsAtItsFirstChangeWhenItEndsOnItsFirstFrame) {
    MAnimatedSprite* a = anim(6);
    step(0.f);
    int done = 0;
    // The sequence returns to its first frame, so the end is recognised as soon as the index moves
    // on, and the middle entry, frame 5, is not shown.
    a->play({2, 5, 2}, true, counter(done));
    step(0.05f); // k = 0
    EXPECT_EQ(shown(*a), 2);
    EXPECT_EQ(done, 0);
    step(0.05f); // k = 1: frame 2 is also the last entry's frame
    EXPECT_EQ(shown(*a), 2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(a->playing);
    EXPECT_FALSE(a->sequence.has_value());
}

// A once-play that shows one picture throughout (a range n..n, one entry, or one entry repeated)
// ends after its frames' time and calls its completion once, also when it starts mid-way through
// the animation's time.
TEST_F(AnimationTest, OncePlayOfOneFrameEndsAfterItsTime) {
    struct Case {
        const char* name;
        int first, last;
        std::vector<int> seq; // used when not empty
        int frame;
        int stepsToEnd; // 0.05 s steps at 10 fps
    } cases[] = {
        {"range 3..3", 3, 3, {}, 3, 2},
        {"last frame only", 5, 5, {}, 5, 2},
        {"one entry", 0, 0, {4}, 4, 2},
        {"one entry twice", 0, 0, {2, 2}, 2, 4},
    };
    // At 10 fps, 0.13 s is already more than one frame. If the end were judged by the animation's
    // total time, a one-frame play begun there would stop at its first step instead of after its
    // own 0.1 s, which is two steps.
    for (float before : {0.f, 0.13f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", started at " + std::to_string(before) + " s");
            MAnimatedSprite* a = anim(5);
            a->fps = 10;
            step(0.f);
            a->time = before;
            int done = 0;
            if (c.seq.empty())
                a->play(c.first, c.last, true, counter(done));
            else
                a->play(c.seq, true, counter(done));
            for (int i = 1; i < c.stepsToEnd; ++i) {
                step(0.05f);
                EXPECT_TRUE(a->playing) << "step " << i;
                EXPECT_EQ(done, 0) << "step " << i;
            }
            step(0.05f);
            EXPECT_FALSE(a->playing);
            EXPECT_EQ(done, 1);
            EXPECT_EQ(shown(*a), c.frame);
            step(0.5f);
            EXPECT_EQ(done, 1);
            driver->engine().destroyImmediate(a->gameObject());
        }
    }
    // Set up by a scene: the start-up play ends too.
    MAnimatedSprite* a = anim(5);
    // No play() call here: the fields are set before the first step, so the start-up itself has to
    // begin the once-play.
    a->firstFrame = a->lastFrame = 2;
    a->once = true;
    step(0.f);
    EXPECT_TRUE(a->playing);
    step(0.1f); // 12 fps: one frame is 0.083 s
    EXPECT_FALSE(a->playing);
    EXPECT_EQ(shown(*a), 2);
}

TEST_F(AnimationTest, SequenceFollowsItsEntriesAndEndsOnABadOne) {
    struct Case {
        std::vector<int> seq;
        bool playOnce;
        std::vector<int> frames; // shown after each 0.1 s step at 10 fps
        bool playingAtEnd;
        int completions;
    } cases[] = {
        {{3, 1, 4}, false, {1, 4, 3, 1}, true, 0}, // loops: k = 1, 2, 3, 4
        {{2, 0, 3}, true, {2, 2}, false, 1},       // 0 ends it at k = 1
        {{1, 99}, true, {1, 1}, false, 1},         // beyond the frame count
        {{2, 0, 3}, false, {2, 2}, false, 0},      // ends too, but a looping play stored no callback
        {{3, 2, 1}, true, {2, 1, 1}, false, 1},    // once: ends after its last entry was shown
    };
    for (const Case& c : cases) {
        MAnimatedSprite* a = anim(5);
        a->fps = 10;
        step(0.f);
        int done = 0;
        a->play(c.seq, c.playOnce, counter(done));
        for (size_t i = 0; i < c.frames.size(); ++i) {
            step(0.1f);
            EXPECT_EQ(shown(*a), c.frames[i]) << c.seq[1] << " step " << i;
        }
        EXPECT_EQ(a->playing, c.playingAtEnd) << c.seq[1];
        // Ending a play also drops its sequence, so the two flags agree in every row. A bad entry
        // ends a looping sequence in the same way.
        EXPECT_EQ(a->sequence.has_value(), c.playingAtEnd) << c.seq[1];
        EXPECT_EQ(done, c.completions) << c.seq[1];
        driver->engine().destroyImmediate(a->gameObject());
    }
}

TEST_F(AnimationTest, BadFirstEntryPlaysNothing) {
    for (int first : {0, 6}) {
        MAnimatedSprite* a = anim(5);
        step(0.f);
        int done = 0;
        a->play({first, 2}, true, counter(done));
        step(0.5f);
        EXPECT_FALSE(a->playing) << first;
        // The sequence is stored before its first entry is found to be unusable. Nothing has
        // started, so nothing ends: the sequence stays, the picture stays on frame 1 and the
        // completion is not called.
        EXPECT_TRUE(a->sequence.has_value()) << first;
        EXPECT_EQ(shown(*a), 1) << first;
        EXPECT_EQ(done, 0) << first;
        driver->engine().destroyImmediate(a->gameObject());
    }
}

TEST_F(AnimationTest, LoopingPlayNeverStoresItsCompletion) {
    MAnimatedSprite* a = anim(5);
    step(0.f);
    int first = 0, looping = 0, earlier = 0;
    a->play(1, 3, false, counter(first));
    a->stop(true);
    EXPECT_EQ(first, 0);

    a->play(1, 3, true, counter(earlier));
    // This looping play leaves the callback of the once-play before it in place. The first
    // stop(true) therefore runs that earlier callback and uses it up, and the second stop and
    // completeOnce() find nothing to call.
    a->play(1, 3, false, counter(looping));
    a->stop(true);
    a->stop(true);
    a->completeOnce();
    EXPECT_EQ(looping, 0);
    EXPECT_EQ(earlier, 1); // the earlier once-play's callback, at most once
    EXPECT_FALSE(a->playing);
}

TEST_F(AnimationTest, GotoAndStopClampsToTheFrames) {
    MAnimatedSprite* a = anim(10);
    step(0.f);
    const std::pair<int, int> cases[] = {{0, 1}, {99, 10}, {5, 5}, {-3, 1}, {10, 10}};
    for (auto [asked, frame] : cases) {
        a->gotoAndStop(asked);
        EXPECT_EQ(a->currentFrame(), frame) << asked;
        EXPECT_EQ(shown(*a), frame) << asked;
    }
    a->reset();
    EXPECT_EQ(shown(*a), 1);
    EXPECT_FALSE(a->playing);
}

TEST_F(AnimationTest, PauseFreezesResumeReleases) {
    MAnimatedSprite* a = anim(4);
    a->firstFrame = 1;
    a->lastFrame = 4;
    step(0.05f);
    a->pause();
    step(0.2f);
    EXPECT_EQ(shown(*a), 1);
    // Time spent paused is not counted. The next step then reaches 0.25 s, index 3, frame 4; with
    // the paused 0.2 s included it would be 0.45 s, index 5, which wraps to frame 2.
    EXPECT_FLOAT_EQ(a->time, 0.05f);
    a->resume();
    step(0.2f); // 0.25 s at 12 fps
    EXPECT_EQ(shown(*a), 4);
}

TEST_F(AnimationTest, StartUpPlaysWhatTheSceneSet) {
    // A sequence wins over the range when both are set: the first row shows frame 4, not 1. A
    // range needs both ends, so 2 with -1 plays nothing and leaves the first picture.
    struct Case {
        std::vector<int> seq;
        int first, last;
        bool playing;
        int frameAtStart;
    } cases[] = {{{4, 2}, 1, 3, true, 4}, {{}, 2, 3, true, 2}, {{}, 2, -1, false, 1}, {{}, -1, -1, false, 1}};
    for (const Case& c : cases) {
        MAnimatedSprite* a = anim(5);
        a->framesSequence = c.seq;
        a->firstFrame = c.first;
        a->lastFrame = c.last;
        step(0.f);
        EXPECT_EQ(a->playing, c.playing) << c.first << " " << c.last;
        EXPECT_EQ(shown(*a), c.frameAtStart) << c.first << " " << c.last;
        EXPECT_EQ(a->sr, a->gameObject().getComponent<eng::SpriteRenderer>());
        driver->engine().destroyImmediate(a->gameObject());
    }
}

TEST_F(AnimationTest, DisposeDestroysTheObjectAtTheEndOfTheFrame) {
    MAnimatedSprite* a = anim(3);
    step(0.f);
    a->dispose();
    // The frames are released at once, but the object itself goes with the next frame, so
    // dispose() can be called while the object is still in use.
    EXPECT_TRUE(a->frames.empty());
    step(0.f);
    EXPECT_EQ(driver->engine().find("Anim"), nullptr);
}

class SortingLayerTest : public UiFixture {};

TEST_F(SortingLayerTest, AppliesOnceAndAgainAfterReSort) {
    start();
    eng::GameObject* o = driver->engine().createObject("Deco");
    auto* r = o->addComponent<eng::SpriteRenderer>();
    auto* sl = o->addComponent<MSortingLayer>();
    driver->frames(1);
    EXPECT_EQ(r->sortingLayerName(), "ui"); // the default layer id 3
    EXPECT_EQ(r->sortingOrder, 3);
    EXPECT_EQ(sl->layerNameByID, "ui");
    EXPECT_TRUE(sl->once);

    r->setSortingLayerName("main");
    r->sortingOrder = 0;
    // Changing the fields has no effect by itself, because the component has already applied its
    // values and set once. The renderer keeps the values written above until reSort().
    sl->layerID = 4;
    sl->orderInLayer = 9;
    driver->frames(2);
    EXPECT_EQ(r->sortingLayerName(), "main"); // other code's change stays
    EXPECT_EQ(r->sortingOrder, 0);

    sl->reSort();
    driver->frames(1);
    EXPECT_EQ(r->sortingLayerName(), "popup");
    EXPECT_EQ(r->sortingOrder, 9);
    EXPECT_EQ(sl->layerNameByID, "popup");
}

TEST_F(SortingLayerTest, WithoutARendererItStillSettles) {
    start();
    auto* sl = driver->engine().createObject("Empty")->addComponent<MSortingLayer>();
    driver->frames(1);
    // With no renderer to write to, the component still counts as done and does not wait for one.
    EXPECT_TRUE(sl->once);
    EXPECT_EQ(sl->layerNameByID, "");
}

} // namespace
