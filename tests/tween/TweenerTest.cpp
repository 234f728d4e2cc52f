/*
 * Drives the tween scheduler with hand-picked time steps and checks which callbacks run, in what
 * order and with what progress. A test fills a TweenSpec, hands it to add() and calls update();
 * the scheduler then calls apply with the eased progress and, at the end, onComplete. Where order
 * matters, Journal turns those calls into strings in one list, so a whole run can be compared at
 * once. The later tests call back into the scheduler from inside a callback, so tweens are added
 * or cancelled while a pass is running.
 */
#include "platform/tween/Tweener.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
using eng::Ease;
using eng::Tweener;
using eng::TweenSpec;

// A tween that records every progress it receives and its completion in a shared journal.
struct Journal {
    std::vector<std::string> events;
    // The callbacks keep a pointer to this journal, so it must stay in place as long as updates
    // can reach them; the name is copied, because the argument is often a temporary.
    // std::to_string prints six decimals, which is why expected entries read like a=1.000000.
    TweenSpec spec(const std::string& name, std::uint64_t owner, float duration, float delay = 0,
                   Ease e = Ease::Linear) {
        TweenSpec s;
        s.owner = owner;
        s.duration = duration;
        s.delay = delay;
        s.ease = e;
        s.apply = [this, name](float p) { events.push_back(name + "=" + std::to_string(p)); };
        s.onComplete = [this, name] { events.push_back(name + " done"); };
        return s;
    }
};

TEST(Tweener, FadeWithDelayHoldsItsValueThenReachesTheEndExactly) {
    Tweener tw;
    float alpha = 1.0f;
    int completions = 0;
    TweenSpec s;
    s.owner = 1;
    s.duration = 1.0f;
    s.delay = 0.5f;
    // With p = 1 this gives exactly 0, so the exact comparison further down holds only if the last
    // progress is 1 itself and not a value close to it.
    s.apply = [&](float p) { alpha = 1.0f + (0.0f - 1.0f) * p; };
    s.onComplete = [&] { ++completions; };
    auto id = tw.add(std::move(s));

    tw.update(0.25f);
    tw.update(0.25f); // delay just over: progress 0, still opaque
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    tw.update(0.5f);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    EXPECT_TRUE(tw.isActive(id));
    tw.update(0.75f); // overshoots the end: clamped to the final value
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tw.isActive(id));
    EXPECT_EQ(tw.size(), 0u);
    tw.update(1.0f);
    EXPECT_EQ(completions, 1);
}

TEST(Tweener, NoApplyDuringTheDelay) {
    Tweener tw;
    Journal j;
    tw.add(j.spec("a", 1, 1.0f, 0.5f));
    tw.update(0.2f);
    tw.update(0.2f);
    EXPECT_TRUE(j.events.empty());
}

TEST(Tweener, SameUpdateCompletionsFollowAddingOrderAfterTheirFinalApply) {
    Tweener tw;
    Journal j;
    // Added in an order unrelated to their lengths; all end in the same update.
    tw.add(j.spec("c", 1, 0.3f));
    // An elastic curve swings around its target, so this tween checks that the final apply still
    // gets 1.
    tw.add(j.spec("a", 2, 0.1f, 0, Ease::ElasticOut));
    tw.add(j.spec("b", 3, 0.0f, 0.2f));
    tw.update(1.0f);
    // A tween's last apply and its completion stay together: c gets both before a is applied.
    EXPECT_EQ(j.events, (std::vector<std::string>{"c=1.000000", "c done", "a=1.000000", "a done",
                                                  "b=1.000000", "b done"}));
}

TEST(Tweener, CancelEndsWithoutCompletion) {
    struct Case {
        const char* name;
        bool byOwner;
    };
    for (const Case& c : {Case{"by id", false}, Case{"by owner", true}}) {
        SCOPED_TRACE(c.name);
        Tweener tw;
        Journal j;
        auto a1 = tw.add(j.spec("a1", 7, 1.0f));
        auto a2 = tw.add(j.spec("a2", 7, 1.0f));
        tw.add(j.spec("b", 8, 1.0f));
        tw.update(0.5f);
        // Drops the half-way progress entries, so the comparison below sees just what happens
        // after the cancel.
        j.events.clear();
        if (c.byOwner) {
            EXPECT_EQ(tw.cancelOwner(7), 2);
            EXPECT_FALSE(tw.hasOwner(7));
        } else {
            EXPECT_TRUE(tw.cancel(a1));
            EXPECT_TRUE(tw.cancel(a2));
            EXPECT_FALSE(tw.cancel(a2)); // second cancel of the same tween
        }
        EXPECT_TRUE(tw.hasOwner(8));
        tw.update(1.0f);
        EXPECT_EQ(j.events, (std::vector<std::string>{"b=1.000000", "b done"}));
        EXPECT_FALSE(tw.cancel(a1));
        EXPECT_FALSE(tw.cancel(12345));
        EXPECT_EQ(tw.cancelOwner(7), 0);
    }
}

TEST(Tweener, NonPositiveDeltaHoldsEveryTween) {
    // NaN needs its own case because ordered comparisons with it are false: a guard written as dt
    // <= 0 would let it through.
    for (float dt : {0.0f, -0.1f, std::nanf("")}) {
        SCOPED_TRACE(dt);
        Tweener tw;
        Journal j;
        tw.add(j.spec("run", 1, 1.0f));
        tw.add(j.spec("instant", 2, 0.0f)); // would complete at the first real update
        for (int i = 0; i < 10; ++i)
            tw.update(dt);
        EXPECT_TRUE(j.events.empty());
        EXPECT_EQ(tw.size(), 2u);
        tw.update(0.25f);
        // Progress 0.25 after one real step of 0.25 s shows that the ten held updates left no time
        // behind.
        EXPECT_EQ(j.events, (std::vector<std::string>{"run=0.250000", "instant=1.000000", "instant done"}));
    }
}

TEST(Tweener, ZeroDurationCompletesAtTheFirstUpdateAfterItsDelay) {
    Tweener tw;
    Journal j;
    tw.add(j.spec("z", 1, 0.0f, 0.5f));
    tw.update(0.3f);
    EXPECT_TRUE(j.events.empty());
    tw.update(0.3f);
    EXPECT_EQ(j.events, (std::vector<std::string>{"z=1.000000", "z done"}));
}

TEST(Tweener, CompletionChainsANewTweenForTheSameOwnerStartingNextUpdate) {
    Tweener tw;
    Journal j;
    TweenSpec first = j.spec("first", 5, 0.5f);
    first.onComplete = [&] {
        j.events.push_back("first done");
        // Runs while update() is still in its pass, so the new tween must be stored without being
        // advanced: the 0.5 s left of the 1 s step would otherwise finish it at once.
        tw.add(j.spec("second", 5, 0.5f));
    };
    tw.add(std::move(first));
    tw.update(1.0f); // leftover time does not carry into the new tween
    EXPECT_EQ(j.events, (std::vector<std::string>{"first=1.000000", "first done"}));
    EXPECT_TRUE(tw.hasOwner(5));
    tw.update(0.25f);
    tw.update(0.25f);
    EXPECT_EQ(j.events, (std::vector<std::string>{"first=1.000000", "first done", "second=0.500000",
                                                  "second=1.000000", "second done"}));
    EXPECT_EQ(tw.size(), 0u);
}

TEST(Tweener, CompletionThatCancelsItsOwnOwner) {
    Tweener tw;
    Journal j;
    TweenSpec first = j.spec("first", 5, 0.1f);
    first.onComplete = [&] {
        j.events.push_back("first done");
        tw.add(j.spec("added", 5, 0.1f)); // added and cancelled in the same callback
        // Counts the sibling and the added tween; first has already ended and is not counted.
        EXPECT_EQ(tw.cancelOwner(5), 2);
    };
    tw.add(std::move(first));
    tw.add(j.spec("sibling", 5, 0.1f)); // also due in this update, but behind the canceller
    tw.add(j.spec("other", 6, 0.1f));
    tw.update(0.2f);
    EXPECT_EQ(j.events,
              (std::vector<std::string>{"first=1.000000", "first done", "other=1.000000", "other done"}));
    EXPECT_EQ(tw.size(), 0u);
    tw.update(0.2f);
    EXPECT_EQ(j.events.size(), 4u);
}

TEST(Tweener, ApplyCallbackMayCancelALaterTweenInTheSamePass) {
    Tweener tw;
    Journal j;
    eng::TweenId victim = 0;
    TweenSpec killer = j.spec("killer", 1, 1.0f);
    // The id is captured by reference because it is known only after the killer has been added,
    // and the killer must be added first to be applied before its victim.
    killer.apply = [&](float) { tw.cancel(victim); };
    tw.add(std::move(killer));
    victim = tw.add(j.spec("victim", 2, 1.0f));
    tw.update(0.5f);
    EXPECT_TRUE(j.events.empty());
    EXPECT_FALSE(tw.isActive(victim));
    EXPECT_EQ(tw.size(), 1u);
}

TEST(Tweener, UpdateFromInsideACallbackIsRefused) {
    eng::log::setEcho(false);
    eng::log::Capture cap;
    Tweener tw;
    int applies = 0;
    TweenSpec s;
    s.duration = 1.0f;
    s.apply = [&](float) {
        ++applies;
        // If this nested call ran, it would apply the same tween again and raise the count above
        // 1; instead it logs one error and changes nothing.
        tw.update(0.5f);
    };
    tw.add(std::move(s));
    tw.update(0.25f);
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(cap.count(eng::LogLevel::Error), 1);
}

} // namespace
