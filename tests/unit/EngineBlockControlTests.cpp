#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Continuous Slow at 1/2x, synced to one bar of 4/4 at 120 bpm and 48 kHz (96000 samples), with
// the host playing from bar 0. Input frame n (= host sample n) carries the value n + 1.
struct SlowOnTheGrid : ::testing::Test
{
    EngineRig rig;
    SteadyHost host;

    void SetUp() override
    {
        rig.params.mode = 0;
        rig.params.rate = 2; // 1/2x
        rig.params.timeDivision = 12;
        rig.params.smooth = 0;
        rig.prepare(48000.0, 480);
    }

    void runUntil(juce::int64 sample)
    {
        rig.runFor(sample - host.position, 480, [this](int n) { return host.next(n); });
    }

    // Output at sample t while the period that began at periodStart plays at half speed.
    float slowed(juce::int64 t, juce::int64 periodStart) const
    {
        return static_cast<float>(static_cast<double>(periodStart) + static_cast<double>(t - periodStart) * 0.5 + 1.0);
    }
};
} // namespace

TEST_F(SlowOnTheGrid, LengthChangeWaitsForTheNextDivisionEdge)
{
    runUntil(24000);              // a quarter into the bar
    rig.params.timeDivision = 11; // 1/2: 48000 samples
    runUntil(24480);
    EXPECT_EQ(rig.probe.effectLength(), 96000);
    EXPECT_EQ(rig.probe.pendingEffectLength(), 48000);

    runUntil(96000);
    EXPECT_EQ(rig.probe.effectLength(), 48000);

    for (juce::int64 t : {30000, 47999})
        EXPECT_NEAR(rig.outLeft[static_cast<size_t>(t)], slowed(t, 0), 0.01) << t;

    // The new period began on the half-bar edge (after its short restart crossfade).
    for (juce::int64 t : {48100, 60001, 95999})
        EXPECT_NEAR(rig.outLeft[static_cast<size_t>(t)], slowed(t, 48000), 0.01) << t;
}

TEST_F(SlowOnTheGrid, DeferredLengthChangeIsCancelledWhenTheSettingReturnsBeforeTheEdge)
{
    runUntil(24000);
    rig.params.timeDivision = 11;
    runUntil(36000);
    rig.params.timeDivision = 12; // back to the running length before the half-bar edge
    runUntil(96000);

    EXPECT_EQ(rig.probe.effectLength(), 96000);
    EXPECT_EQ(rig.probe.pendingEffectLength(), 0);

    // No stale restart at the half-bar: the bar's period plays on to its end.
    for (juce::int64 t : {48000, 48100, 70000, 95999})
        EXPECT_NEAR(rig.outLeft[static_cast<size_t>(t)], slowed(t, 0), 0.01) << t;
}

TEST_F(SlowOnTheGrid, EnteringMidBarReadsTheHistoryFromTheBarStart)
{
    rig.params.mode = 1; // Reverse first
    rig.prepare(48000.0, 480);
    runUntil(96000 * 2 + 48000); // quarter note 10: half a bar in, phase offset 48000

    rig.params.mode = 0;
    const auto written = rig.probe.historyWriteCount();
    rig.run(1, host.next(1));
    EXPECT_TRUE(rig.probe.slowHistoryActive());
    EXPECT_EQ(rig.probe.slowHistoryReadPosition(), static_cast<double>(written - 24000) + 0.5);

    // As if it had played at half speed since the bar started at 192000: sample 240000 + j
    // plays host sample 192000 + (48000 + j) / 2.
    runUntil(96000 * 3);
    for (juce::int64 t : {240100, 250001, 287999})
        EXPECT_NEAR(rig.outLeft[static_cast<size_t>(t)], slowed(t, 192000), 0.01) << t;
}

TEST(EngineBlockControl, ResetRequestIsTakenOnceAndKeepsTheGate)
{
    EngineRig rig;
    rig.params.mode = 1;
    rig.params.sync = 0;
    rig.params.freeTimeMs = msForSamples(1000, 44100.0);
    rig.prepare(44100.0, 256);
    rig.runFor(3000, 256);
    ASSERT_TRUE(rig.probe.loopReady());
    ASSERT_EQ(rig.probe.effectGateSmoother().getCurrentValue(), 1.0f);

    // A block without samples returns before taking the request.
    rig.resetRequest = true;
    rig.run(0);
    EXPECT_TRUE(rig.resetRequest.load());

    rig.run(1);
    EXPECT_FALSE(rig.resetRequest.load());
    EXPECT_FALSE(rig.probe.loopReady()) << "the engine started over";
    EXPECT_EQ(rig.probe.effectGateSmoother().getCurrentValue(), 1.0f) << "the gate kept its level";

    // Triggered play with Engage off: the gate stays closed across the reset, so the output stays dry.
    rig.params.triggerMode = 1;
    rig.runFor(3000, 256);
    ASSERT_EQ(rig.probe.effectGateSmoother().getCurrentValue(), 0.0f);
    rig.resetRequest = true;
    const auto start = rig.outLeft.size();
    rig.runFor(512, 256);
    EXPECT_FALSE(rig.resetRequest.load());

    for (auto i = start; i < rig.outLeft.size(); ++i)
        ASSERT_EQ(rig.outLeft[i], rig.inLeft[i]);
}

TEST(EngineBlockControl, HostStartRestartsWithoutAnInstantStart)
{
    EngineRig rig;
    SteadyHost host;
    rig.params.mode = 1;
    rig.params.timeDivision = 9; // 1/4: 24000 samples, short enough for a loop from the history
    rig.prepare(48000.0, 512);
    rig.runFor(96000, 512, [&](int n) { return host.next(n); });
    ASSERT_TRUE(rig.probe.loopReady());

    host.playing = false;
    rig.runFor(2048, 512, [&](int n) { return host.next(n); });
    ASSERT_TRUE(rig.probe.loopReady());

    host.playing = true;
    rig.run(512, host.next(512));
    EXPECT_EQ(rig.probe.historyWriteCount(), 512);
    EXPECT_FALSE(rig.probe.loopReady()) << "no loop from an emptied history";
    EXPECT_EQ(rig.probe.effectGateSmoother().getTargetValue(), 1.0f) << "Reverse waits for its first capture";
}

TEST(EngineBlockControl, ModeChangeWhilePlayingStartsFromTheHistoryAtTheGridPhase)
{
    EngineRig rig;
    SteadyHost host;
    rig.params.mode = 4; // Repeat over the whole window
    rig.params.timeDivision = 9;
    rig.params.stutterRateDivision = 9;
    rig.params.smooth = 0;
    rig.prepare(48000.0, 500);
    rig.runFor(24000 * 3 + 6000, 500, [&](int n) { return host.next(n); });

    rig.params.mode = 1; // Reverse, a quarter into the division
    rig.run(500, host.next(500));
    EXPECT_TRUE(rig.probe.loopReady());
    EXPECT_EQ(rig.probe.loopLength(), 24000);

    // The loop is the last whole division (host samples 48000..71999), played backwards with the
    // head where the grid is: sample 78000 + j plays 71999 - (6000 + j).
    rig.runFor(24000 * 4 - host.position, 500, [&](int n) { return host.next(n); });

    for (juce::int64 t : {79000, 90000})
        EXPECT_EQ(rig.outLeft[static_cast<size_t>(t)], static_cast<float>(71999 - (t - 72000) + 1)) << t;
}

TEST(EngineBlockControl, ModeChangesThatRestartAndThoseThatCrossfade)
{
    struct Case
    {
        const char* name;
        float fromMode, toMode;
        bool triggered;
        bool fullReset;
    };
    const Case cases[] = {{"Reverse to Repeat crossfades", 1, 4, false, false},
                          {"Repeat to Slow crossfades", 4, 0, false, false},
                          {"to Stutter restarts", 1, 3, false, true},
                          {"to continuous Stop while synced restarts", 1, 2, false, true},
                          {"to triggered Stop crossfades", 1, 2, true, false}};

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.params.mode = c.fromMode;
        rig.params.timeDivision = 3; // 1/16 at 120 bpm: 6000 samples
        rig.params.stutterRateDivision = 3;
        rig.params.smooth = 0;
        rig.params.triggerMode = c.triggered ? 1.0f : 0.0f;
        rig.params.trigger = 1;
        rig.prepare(48000.0, 512);
        rig.runFor(15000, 500);
        ASSERT_TRUE(rig.probe.loopReady()) << c.name;
        const auto lastWet = rig.probe.lastWetLeft();

        rig.params.mode = c.toMode;
        rig.run(1);

        // Either way the new source starts from the last output: 2 ms at smooth 0.
        EXPECT_EQ(rig.probe.loopReady(), !c.fullReset) << c.name;
        EXPECT_EQ(rig.probe.crossfadeLength(), 96) << c.name;
        EXPECT_EQ(rig.probe.crossfadeRemaining(), 95) << c.name;
        EXPECT_NE(lastWet, 0.0f);
    }
}

TEST(EngineBlockControl, LengthChangeOutsideSlowDropsTheLoopUntilTheNextCapture)
{
    EngineRig rig;
    rig.params.mode = 1;
    rig.params.sync = 0;
    rig.params.freeTimeMs = msForSamples(1000, 44100.0);
    rig.params.smooth = 0;
    rig.prepare(44100.0, 100);
    rig.runFor(2500, 100);
    ASSERT_TRUE(rig.probe.loopReady());

    rig.params.freeTimeMs = msForSamples(1500, 44100.0);
    rig.runFor(1500, 100); // the new capture: samples 2500 .. 3999
    EXPECT_EQ(rig.probe.effectLength(), 1500);

    // Silent once the 2 ms crossfade from the last output has run.
    for (size_t t = 2500 + 88; t < 4000; ++t)
        ASSERT_EQ(rig.outLeft[t], 0.0f) << t;

    rig.runFor(1500, 100);
    EXPECT_TRUE(rig.probe.loopReady());
    EXPECT_EQ(rig.outLeft[4000 + 700], static_cast<float>(3999 - 700 + 1));
}

TEST(EngineBlockControl, NonFiniteParametersReadAsTheirDefaults)
{
    constexpr auto quietNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    for (const auto bad : {quietNaN, infinity, -infinity})
    {
        EngineRig clean, broken;
        broken.params = {bad, bad, bad, bad, bad, bad, bad, bad, bad, bad, bad, bad, bad, bad, bad, bad, bad, bad};
        SteadyHost hostA, hostB;
        clean.prepare(48000.0, 300);
        broken.prepare(48000.0, 300);
        clean.runFor(150000, 300, [&](int n) { return hostA.next(n); });
        broken.runFor(150000, 300, [&](int n) { return hostB.next(n); });
        ASSERT_EQ(clean.outLeft, broken.outLeft) << bad;
        ASSERT_EQ(clean.outRight, broken.outRight) << bad;
    }
}

TEST(EngineBlockControl, OutOfRangeParametersAreClampedToTheirLists)
{
    EngineRig rig;
    rig.params.mode = 1.0e9f;
    rig.params.timeDivision = -1.0e9f;
    rig.params.rate = 77.0f;
    rig.prepare(48000.0, 256);
    rig.run(256);
    EXPECT_EQ(rig.probe.lastMode(), 5);
    EXPECT_EQ(rig.probe.effectLength(), 1500) << "1/64 at 120 bpm";
    EXPECT_TRUE(rig.probe.warpActive());
}
