#include "views/SliceCore.h"

#include "EngineDisplayState.h"
#include "helpers/AllocationGuard.h"
#include "helpers/FakeLoopEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int stutterMode = 3;
constexpr int repeatMode = 4;
constexpr double tickMs = 62.5; // a power-of-two step in seconds keeps window sums exact
constexpr double rate = 192.0;  // one recorded value per sample, twelve per tick

// A slice view driven by hand: a synthetic clock in 62.5 ms ticks, and an engine that feeds the display its input
// (value i / 384 at sample i) and its passes: a 0.5 s window with 0.125 s slices, in a 2 s span.
struct SliceDriver
{
    explicit SliceDriver(const SliceStyle& style) : core(std::make_unique<SliceCore>(style)), engine(display, rate)
    {
        in.mode = style.mode;
        in.windowSeconds = 0.5;
        in.sliceSeconds = 0.125;
        in.spanSeconds = 2.0;
        in.playing = true;
        engine.input = [](juce::int64 i) { return static_cast<float>(i % 384) / 384.0f; };
        engine.setLoop(96, 24,
                       style.sliceAtWindowStart ? FakeLoopEngine::Slice::first : FakeLoopEngine::Slice::last);
        core->advance(in, nowMs, display); // the first call only starts the clock
    }

    void tick(int count = 1, double stepMs = tickMs)
    {
        for (int i = 0; i < count; ++i)
        {
            engine.advance(static_cast<int>(std::lround(std::max(stepMs, 0.0) * rate / 1000.0)));
            nowMs += stepMs;
            core->advance(in, nowMs, display);
        }
    }

    // Ticks until the given number of seconds has passed.
    void run(double seconds) { tick(static_cast<int>(std::lround(seconds * 1000.0 / tickMs))); }

    double oldestAge() const
    {
        double age = -1.0;
        for (int i = 0; i < SliceMaths::historySize; ++i)
            if (core->snapshot(i).active)
                age = std::max(age, core->snapshot(i).age);
        return age;
    }

    double newestAge() const
    {
        double age = 1.0e9;
        for (int i = 0; i < SliceMaths::historySize; ++i)
            if (core->snapshot(i).active)
                age = std::min(age, core->snapshot(i).age);
        return age;
    }

    // Seconds since the newest window edge: the age the newest block must have.
    double sinceEdge() const { return static_cast<double>(engine.now() % 96) / rate; }

    std::unique_ptr<SliceCore> core;
    EngineDisplayState display;
    FakeLoopEngine engine;
    SliceTickInputs in;
    double nowMs = 1000.0;
};
} // namespace

TEST(SliceCore, ContinuousPlayStoresOneBlockPerPassAsOldAsThePass)
{
    SliceDriver d(SliceStyle::stutter);
    d.run(0.3125); // 60 samples: the first window edge is at 96
    EXPECT_TRUE(d.core->isRunning());
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);

    d.run(0.1875); // to the edge: one block, as old as the pass
    ASSERT_EQ(d.core->activeSnapshotCount(), 1);
    EXPECT_NEAR(d.newestAge(), d.sinceEdge(), 1.0e-9);
    EXPECT_FLOAT_EQ(d.core->getCaptureFlash(), 1.0f);
    EXPECT_TRUE(d.core->isLatestValid());

    d.run(1.5); // three edges more
    EXPECT_EQ(d.core->activeSnapshotCount(), 4);
    EXPECT_NEAR(d.newestAge(), d.sinceEdge(), 1.0e-9);
    EXPECT_NEAR(d.oldestAge(), d.sinceEdge() + 1.5, 1.0e-9);
    EXPECT_FLOAT_EQ(d.core->getVisibility(), 1.0f);

    d.run(5.0); // a block lives one span: never more than four
    EXPECT_EQ(d.core->activeSnapshotCount(), 4);
    EXPECT_LT(d.oldestAge(), 2.0);

    // Flashes fade: the capture flash over 0.22 s, each snapshot's over 0.3 s.
    d.run(0.25);
    EXPECT_LT(d.core->getCaptureFlash(), 1.0f);
}

TEST(SliceCore, StoppingTheHostFreezesTheBlocksFadesThemAndThenEmptiesTheHistory)
{
    SliceDriver d(SliceStyle::stutter);
    d.run(1.5);
    ASSERT_EQ(d.core->activeSnapshotCount(), 3);
    const auto age = d.oldestAge();

    d.in.playing = false;
    d.tick();
    EXPECT_FALSE(d.core->isRunning());
    EXPECT_NEAR(d.core->getVisibility(), 1.0f - 0.0625f / 0.34f, 1.0e-5f);
    EXPECT_EQ(d.oldestAge(), age); // blocks stay where they are
    EXPECT_EQ(d.core->activeSnapshotCount(), 3);

    d.run(2.0); // visibility 0.816^n falls to 0.005 after 26 ticks; the passes meanwhile are not shown
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);
    EXPECT_FALSE(d.core->isLatestValid());

    d.in.playing = true; // playing again: the first block at the next pass
    d.tick();
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);
    d.run(0.5);
    EXPECT_EQ(d.core->activeSnapshotCount(), 1);
    EXPECT_NEAR(d.newestAge(), d.sinceEdge(), 1.0e-9);
}

TEST(SliceCore, TriggeredPlayShowsThePressAndRepeatsThatSliceWhileEngageIsHeld)
{
    SliceDriver d(SliceStyle::stutter);
    d.in.triggered = true;
    d.engine.setTriggered(true);
    d.run(1.0);
    EXPECT_EQ(d.core->activeSnapshotCount(), 0); // not held: nothing runs

    d.in.held = true;
    d.engine.setHeld(true);
    d.tick();
    ASSERT_EQ(d.core->activeSnapshotCount(), 1); // the press: a block at the right edge at once
    EXPECT_FLOAT_EQ(d.core->getCaptureFlash(), 1.0f);
    EXPECT_FLOAT_EQ(d.core->getVisibility(), 1.0f);
    const auto pressed = d.core->latestWave();

    d.run(1.0); // the input moves on; the engine loops the pressed slice
    EXPECT_EQ(d.core->activeSnapshotCount(), 3);
    EXPECT_LT(d.core->getCaptureFlash(), 0.01f);

    for (int s = 0; s < SliceMaths::historySize; ++s)
    {
        if (!d.core->snapshot(s).active)
            continue;

        for (int i = 0; i < SliceMaths::wavePoints; i += 37)
        {
            EXPECT_FLOAT_EQ(d.core->snapshot(s).wave.low[static_cast<size_t>(i)], pressed.low[static_cast<size_t>(i)]);
            EXPECT_FLOAT_EQ(d.core->snapshot(s).wave.high[static_cast<size_t>(i)],
                            pressed.high[static_cast<size_t>(i)]);
        }
    }

    d.in.held = false; // release: the blocks fade and the history empties
    d.engine.setHeld(false);
    d.run(2.0);
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);

    d.in.playing = false; // a press while the host is stopped shows nothing
    d.in.held = true;
    d.engine.setHeld(true);
    d.run(0.5);
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);
    EXPECT_FLOAT_EQ(d.core->getCaptureFlash(), 0.0f);
}

TEST(SliceCore, LeavingOrEnteringTheModeOrChangingALengthEmptiesTheHistory)
{
    const struct
    {
        const char* change;
        void (*apply)(SliceTickInputs&);
        bool empties;
    } cases[] = {
        {"other mode", [](SliceTickInputs& in) { in.mode = 0; }, true},
        {"window +1 ms", [](SliceTickInputs& in) { in.windowSeconds += 0.001; }, true},
        {"slice +1 ms", [](SliceTickInputs& in) { in.sliceSeconds += 0.001; }, true},
        {"window +0.4 ms", [](SliceTickInputs& in) { in.windowSeconds += 0.0004; }, false},
        {"span doubled", [](SliceTickInputs& in) { in.spanSeconds *= 2.0; }, false},
    };

    for (const auto& c : cases)
    {
        SliceDriver d(SliceStyle::repeat);
        d.run(1.0);
        ASSERT_EQ(d.core->activeSnapshotCount(), 2) << c.change;

        c.apply(d.in);
        d.tick();
        EXPECT_EQ(d.core->activeSnapshotCount() == 0, c.empties) << c.change;
    }

    // Back in the mode after another: empty, and the first block at the first pass after the return.
    SliceDriver d(SliceStyle::stutter);
    d.run(1.0);
    d.in.mode = repeatMode;
    d.run(0.5);
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);
    EXPECT_FLOAT_EQ(d.core->getVisibility(), 0.0f);
    d.in.mode = stutterMode;
    d.tick();
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);
    d.run(0.5);
    EXPECT_EQ(d.core->activeSnapshotCount(), 1);
}

TEST(SliceCore, ANewSnapshotTakesTheFirstFreeSlotElseOverwritesTheOldest)
{
    auto core = std::make_unique<SliceCore>(SliceStyle::stutter);

    for (int i = 0; i < SliceMaths::historySize; ++i)
        core->storeSnapshot(i == 10 ? 100.0 : static_cast<double>(i));

    EXPECT_EQ(core->activeSnapshotCount(), 64);
    core->storeSnapshot(-3.0); // negative ages count as 0
    EXPECT_DOUBLE_EQ(core->snapshot(10).age, 0.0);
    EXPECT_DOUBLE_EQ(core->snapshot(63).age, 63.0);

    core->storeSnapshot(0.5); // now 63 is the oldest
    EXPECT_DOUBLE_EQ(core->snapshot(63).age, 0.5);

    core->resetHistory();
    EXPECT_EQ(core->activeSnapshotCount(), 0);
    core->storeSnapshot(1.0);
    EXPECT_TRUE(core->snapshot(0).active);
    EXPECT_FLOAT_EQ(core->snapshot(0).flash, 1.0f);
}

TEST(SliceCore, AStalledPanelTakesTheNewestPassesAndABackwardClockStepMovesNothing)
{
    SliceDriver d(SliceStyle::stutter);
    d.engine.setLoop(2, 2, FakeLoopEngine::Slice::last); // a pass every 2 samples: 96 in a second
    d.tick();
    ASSERT_EQ(d.core->activeSnapshotCount(), 6);

    d.tick(1, 1000.0); // the panel stalls for a second: the log's newest passes, never more than the history
    EXPECT_EQ(d.core->activeSnapshotCount(), SliceMaths::historySize);
    EXPECT_NEAR(d.newestAge(), 0.0, 1.0e-9);
    const auto age = d.oldestAge();

    d.tick(1, -5'000.0); // backwards: no time passes
    EXPECT_EQ(d.oldestAge(), age);
}

TEST(SliceCore, ABlockHoldsTheSliceItsPassLoops)
{
    // Input value i / 384 at sample i: a capture's ends show which input it took, from the slice's first sample to
    // its last. Window 96, slice 24.
    for (const auto* style : {&SliceStyle::stutter, &SliceStyle::repeat})
    {
        SliceDriver d(*style);
        // 132 samples: the pass at 96 loops the last slice of samples 0 ... 95 (Stutter), or the first of the window
        // that began there, all in by now (Repeat).
        d.run(0.6875);
        ASSERT_TRUE(d.core->isLatestValid());
        const auto first = style->sliceAtWindowStart ? 96 : 72;
        for (const auto* values : {&d.core->latestWave().low, &d.core->latestWave().high})
        {
            EXPECT_NEAR(values->front(), static_cast<float>(first) / 384.0f, 1.0e-6f) << style->outputLabel;
            EXPECT_NEAR(values->back(), static_cast<float>(first + 23) / 384.0f, 1.0e-6f) << style->outputLabel;
        }
        EXPECT_EQ(d.core->latestLoopPass().windowStart, style->sliceAtWindowStart ? 96 : 0);
        EXPECT_EQ(d.core->latestRecordedPoints(), SliceMaths::wavePoints);
    }
}

TEST(SliceCore, ARepeatSliceHeardLiveEntersWithItsWindowAndGrowsUntilItIsIn)
{
    // Window 96, slice 24, twelve samples a tick: the pass at 96 is the window that begins there, and its slice
    // (samples 96 ... 119) is recorded over the next two ticks.
    SliceDriver d(SliceStyle::repeat);
    d.run(0.5);
    ASSERT_EQ(d.core->activeSnapshotCount(), 1);
    EXPECT_NEAR(d.newestAge(), 0.0, 1.0e-9);
    EXPECT_EQ(d.core->latestRecordedPoints(), 0);
    EXPECT_FLOAT_EQ(d.core->getCaptureFlash(), 0.0f); // lit once the slice is in

    d.tick(); // samples up to 107: 11 of the slice's 23 steps
    const auto partial = d.core->latestWave();
    const auto points = d.core->latestRecordedPoints();
    EXPECT_EQ(points, 11 * 383 / 23 + 1);
    EXPECT_FLOAT_EQ(d.core->getCaptureFlash(), 0.0f);

    d.tick(); // up to 119: all in, and the block and the box light up as the repeats begin
    const auto& wave = d.core->latestWave();
    EXPECT_EQ(d.core->latestRecordedPoints(), SliceMaths::wavePoints);
    EXPECT_FLOAT_EQ(d.core->getCaptureFlash(), 1.0f);
    EXPECT_NEAR(wave.low.front(), 96.0f / 384.0f, 1.0e-6f);
    EXPECT_NEAR(wave.high.back(), 119.0f / 384.0f, 1.0e-6f);

    // The part that was in already is the slice as it stays; the block holds what the box holds.
    for (int i = 0; i < points; ++i)
        ASSERT_NEAR(partial.high[static_cast<size_t>(i)], wave.high[static_cast<size_t>(i)], 1.0e-6f) << i;

    for (int i = 0; i < SliceMaths::historySize; ++i)
    {
        const auto& shot = d.core->snapshot(i);
        if (shot.active)
        {
            EXPECT_EQ(shot.recordedPoints, SliceMaths::wavePoints);
            EXPECT_FLOAT_EQ(shot.flash, 1.0f);
            EXPECT_EQ(shot.wave.high, wave.high);
        }
    }
}

TEST(SliceCore, ARepeatWindowLeftBeforeItsSliceWasInLeavesNoBlock)
{
    // The window at 192 is live; the engine begins another window (a jump, a change) some samples later. Before its
    // slice of 24 was in, the engine never repeated that window and its block goes; after, both stay.
    const struct
    {
        int after;
        int blocksAdded;
    } cases[] = {{16, 0}, {30, 1}}; // 16: past the eighth of a window that any pass may stand in within

    for (const auto& c : cases)
    {
        SliceDriver d(SliceStyle::repeat);
        d.run(1.0);
        const auto blocks = d.core->activeSnapshotCount();
        d.engine.advance(c.after);

        LoopPassLog::Pass pass;
        pass.start = pass.windowStart = 192 + c.after;
        pass.windowLength = 96;
        pass.sliceLength = 24;
        d.display.getLoopPasses().add(pass);
        d.tick();

        EXPECT_EQ(d.core->activeSnapshotCount(), blocks + c.blocksAdded) << c.after;
        EXPECT_EQ(d.core->latestLoopPass().windowStart, 192 + c.after) << c.after;
    }
}

TEST(SliceCore, AViewOpenedMidWindowShowsTheWindowUnderWayAtItsAgeUnlit)
{
    // Windows of 96 samples; a view that first looks at `openedAt` (the editor opened) takes the pass under way at
    // its next tick. Its capture is past: it lights nothing, unless a slice heard live comes in while it is shown.
    const struct
    {
        const char* name;
        const SliceStyle* style;
        int slice;
        int openedAt;
        int recordedAtFirst; // of the slice's 384 points
    } cases[] = {
        {"Stutter", &SliceStyle::stutter, 24, 144, SliceMaths::wavePoints},
        {"Repeat, its slice in", &SliceStyle::repeat, 24, 144, SliceMaths::wavePoints},
        {"Repeat, its slice still being recorded", &SliceStyle::repeat, 48, 108, 23 * 383 / 47 + 1},
    };

    for (const auto& c : cases)
    {
        SliceDriver d(*c.style);
        d.in.sliceSeconds = c.slice / rate;
        d.engine.setLoop(96, c.slice,
                         c.style->sliceAtWindowStart ? FakeLoopEngine::Slice::first : FakeLoopEngine::Slice::last);
        d.run(c.openedAt / rate);

        d.core = std::make_unique<SliceCore>(*c.style);
        d.core->advance(d.in, d.nowMs, d.display);
        EXPECT_EQ(d.core->activeSnapshotCount(), 0) << c.name;

        d.tick();
        ASSERT_EQ(d.core->activeSnapshotCount(), 1) << c.name;
        // As old as its pass, counted back from the record's newest value: the last sample that reached it.
        EXPECT_NEAR(d.newestAge(), d.sinceEdge() - 1.0 / rate, 1.0e-9) << c.name;
        EXPECT_EQ(d.core->latestLoopPass().windowStart, c.style->sliceAtWindowStart ? 96 : 0) << c.name;
        EXPECT_EQ(d.core->latestRecordedPoints(), c.recordedAtFirst) << c.name;
        EXPECT_FLOAT_EQ(d.core->getCaptureFlash(), 0.0f) << c.name;
        EXPECT_FLOAT_EQ(d.core->snapshot(0).flash, 0.0f) << c.name;

        // Then on as ever: a slice heard live lights as it comes in, and the next window's block enters lit.
        d.tick(2);
        EXPECT_EQ(d.core->latestRecordedPoints(), SliceMaths::wavePoints) << c.name;
        EXPECT_EQ(d.core->snapshot(0).flash > 0.5f, c.recordedAtFirst < SliceMaths::wavePoints) << c.name;

        d.run(0.5);
        EXPECT_EQ(d.core->activeSnapshotCount(), 2) << c.name;
        EXPECT_NEAR(d.newestAge(), d.sinceEdge(), 1.0e-9) << c.name;
    }
}

TEST(SliceCore, TicksAllocateNothing)
{
    SliceDriver d(SliceStyle::repeat);
    d.in.windowSeconds = 0.01;

    ScopedAllocationCount count;
    d.run(3.0);
    d.in.playing = false;
    d.run(1.0);
    d.in.mode = 0;
    d.run(0.2);
    EXPECT_EQ(count.allocations(), 0u);
}
