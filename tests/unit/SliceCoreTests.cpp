#include "views/SliceCore.h"

#include "EngineDisplayState.h"
#include "helpers/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int stutterMode = 3;
constexpr int repeatMode = 4;
constexpr double tickMs = 62.5; // a power-of-two step in seconds keeps window sums exact

// A slice view driven by hand: a synthetic clock in 50 ms ticks and a display state fed its input directly.
struct SliceDriver
{
    explicit SliceDriver(const SliceStyle& style) : core(std::make_unique<SliceCore>(style))
    {
        display.prepare(180.0); // one scope value and one recorded value per sample, 180 a second
        in.mode = style.mode;
        in.windowSeconds = 0.5;
        in.sliceSeconds = 0.125;
        in.spanSeconds = 2.0;
        in.playing = true;
        fillScope([](int i) { return static_cast<float>(i) / 384.0f; });
        core->advance(in, nowMs, display); // the first call only starts the clock
    }

    template <typename Fn> void fillScope(Fn valueAt)
    {
        const TransportSnapshot stopped;

        for (int i = 0; i < SliceMaths::wavePoints; ++i)
        {
            display.pushScopeSample(valueAt(i));
            display.pushBarViewSample(valueAt(i), stopped, 0, 0);
        }
    }

    void tick(int count = 1, double stepMs = tickMs)
    {
        for (int i = 0; i < count; ++i)
        {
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

    std::unique_ptr<SliceCore> core;
    EngineDisplayState display;
    SliceTickInputs in;
    double nowMs = 1000.0;
};
} // namespace

TEST(SliceCore, ContinuousPlayStoresOneSnapshotPerWindowThatAgesAcrossTheSpan)
{
    SliceDriver d(SliceStyle::stutter);

    d.tick(); // start: an empty history, the first capture one window later
    EXPECT_TRUE(d.core->isRunning());
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);

    d.run(0.375);
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);
    d.run(0.0625);
    ASSERT_EQ(d.core->activeSnapshotCount(), 1);
    EXPECT_FLOAT_EQ(d.core->getCaptureFlash(), 1.0f);
    EXPECT_TRUE(d.core->isLatestValid());

    d.run(1.5); // four windows: four blocks, the oldest 1.5 s old
    EXPECT_EQ(d.core->activeSnapshotCount(), 4);
    EXPECT_NEAR(d.oldestAge(), 1.5, 1.0e-6);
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

    d.run(2.0); // visibility 0.816^n falls to 0.005 after 26 ticks
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);
    EXPECT_FALSE(d.core->isLatestValid());

    d.in.playing = true; // playing again: the first block one window later
    d.run(0.4375);
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);
    d.run(0.0625);
    EXPECT_EQ(d.core->activeSnapshotCount(), 1);
}

TEST(SliceCore, TriggeredPlayCapturesAtThePressAndRepeatsThatSliceWhileEngageIsHeld)
{
    SliceDriver d(SliceStyle::stutter);
    d.in.triggered = true;
    d.run(1.0);
    EXPECT_EQ(d.core->activeSnapshotCount(), 0); // not held: nothing runs

    d.in.held = true;
    d.tick();
    ASSERT_EQ(d.core->activeSnapshotCount(), 1); // a block at the right edge at once
    EXPECT_FLOAT_EQ(d.core->getCaptureFlash(), 1.0f);
    EXPECT_FLOAT_EQ(d.core->getVisibility(), 1.0f);
    const auto pressed = d.core->latestWave();

    d.fillScope([](int i) { return -static_cast<float>(i) / 384.0f; }); // the input moves on
    d.run(1.0);
    EXPECT_EQ(d.core->activeSnapshotCount(), 3);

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
    d.run(2.0);
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);

    d.in.playing = false; // a press while the host is stopped shows nothing
    d.in.held = true;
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

    // Back in the mode after another: empty, and the first block one window after the return.
    SliceDriver d(SliceStyle::stutter);
    d.run(1.0);
    d.in.mode = repeatMode;
    d.run(0.5);
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);
    EXPECT_FLOAT_EQ(d.core->getVisibility(), 0.0f);
    d.in.mode = stutterMode;
    d.run(0.4375);
    EXPECT_EQ(d.core->activeSnapshotCount(), 0);
    d.run(0.0625);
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

TEST(SliceCore, ClockStepsAreClampedSoAPauseOrABackwardStepCannotFloodTheHistory)
{
    SliceDriver d(SliceStyle::stutter);
    d.in.windowSeconds = 0.01;
    d.in.sliceSeconds = 0.0005;
    d.tick(); // 62.5 ms: six windows
    ASSERT_EQ(d.core->activeSnapshotCount(), 6);

    d.tick(1, 60'000.0); // a minute's pause counts as 0.2 s: 20 windows more
    EXPECT_EQ(d.core->activeSnapshotCount(), 26);
    const auto age = d.oldestAge();
    EXPECT_NEAR(age, 0.2525, 1.0e-9); // the oldest of the first six, 0.0525 s old then

    d.tick(1, -5'000.0); // backwards: no time passes
    EXPECT_EQ(d.oldestAge(), age);
    EXPECT_EQ(d.core->activeSnapshotCount(), 26);
}

TEST(SliceCore, StutterCapturesTheLastSliceOfItsWindowAndRepeatTheFirst)
{
    // Input value i / 384 at 180 values a second (383 the newest): a capture's ends show which input it took.
    // Window 1 s, slice 0.25 s: 180 and 45 values.
    const struct
    {
        const SliceStyle* style;
        double endAgo;
        int first, last;
    } cases[] = {{&SliceStyle::stutter, 0.0, 383 - 45, 383},
                 {&SliceStyle::repeat, 0.0, 383 - 180, 383 - 135},
                 {&SliceStyle::stutter, 0.5, 383 - 90 - 45, 383 - 90}, // the window that ended half a second ago
                 {&SliceStyle::repeat, 0.5, 383 - 90 - 180, 383 - 90 - 135}};

    for (const auto& c : cases)
    {
        SliceDriver d(*c.style);
        d.in.windowSeconds = 1.0;
        d.in.sliceSeconds = 0.25;
        SliceWave out;
        d.core->captureSlice(d.in, d.display, c.endAgo, out);
        EXPECT_FLOAT_EQ(out.low.front(), static_cast<float>(c.first) / 384.0f) << c.style->outputLabel << c.endAgo;
        EXPECT_FLOAT_EQ(out.high.front(), static_cast<float>(c.first) / 384.0f) << c.style->outputLabel << c.endAgo;
        EXPECT_NEAR(out.low.back(), static_cast<float>(c.last) / 384.0f, 1.0e-6f) << c.style->outputLabel << c.endAgo;
        EXPECT_NEAR(out.high.back(), static_cast<float>(c.last) / 384.0f, 1.0e-6f) << c.style->outputLabel << c.endAgo;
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
