/*
 * Checks the tape and Warp modes through a rig that records input and output and a probe that
 * reads engine state. In the tape curve test a sample's value gives its frame number, so the head
 * position can be read from the output and compared with a curve computed here. The Warp tests
 * feed a sine and watch the head, speed and reserve instead. Triggered tests press Engage, run,
 * release it and then expect the live input back once the gate's 1.5 ms have passed.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// Frame-coded input at 48 kHz: frame n carries n + 1 (left) and -(n + 1) (right).
namespace
{
constexpr double rate48 = 48000.0;
constexpr int gateRamp = 72; // 1.5 ms at 48 kHz

struct TapeCase
{
    // Percent from 0 to 100. The test scales it by 0.01 before using it in the curve.
    float shape;
    bool tapeStart;
};

class TapeTest : public ::testing::TestWithParam<TapeCase>
{
};

// Head positions of one tape run of lb steps from the tape curve, starting at frame `from`
// (the frame written at the press).
std::vector<double> tapeHead(double from, int lb, double shape, bool tapeStart)
{
    // Shape 0 gives an exponent of 0.45, 0.5 gives 2.025 and 1 gives 3.6.
    const auto exponent = 0.45 + 3.15 * shape;
    std::vector<double> heads;
    auto head = from;

    for (int n = 0; n < lb; ++n)
    {
        // Stored before the head moves, so entry n is the position heard on step n. The result has
        // lb + 1 entries, the last being the position after the final step.
        heads.push_back(head);
        // Dividing by lb - 1 brings the curve to exactly 1 on the last step, where a stop has
        // speed 0 and a start has full speed. lb must be at least 2.
        const auto curve = std::pow(static_cast<double>(n) / (lb - 1), exponent);
        // Never past the newest frame, which is the one written on this step.
        head = std::min(from + n, head + (tapeStart ? curve * 0.985 + 0.015 : std::max(0.0, 1.0 - curve)));
    }

    heads.push_back(head);
    return heads;
}
} // namespace

TEST_P(TapeTest, HeadFollowsTheCurveThenHoldsOrHandsBackToTheInput)
{
    const auto& c = GetParam();
    constexpr int lb = 12000; // a 250 ms window
    // Six blocks of 500, so the press falls on the first sample of a block.
    constexpr int press = 3000;

    EngineRig rig;
    rig.params.mode = 2;
    rig.params.triggerMode = 1;
    rig.params.sync = 0;
    rig.params.freeTimeMs = 250.0f;
    rig.params.shape = c.shape;
    rig.params.tapeDirection = c.tapeStart ? 1.0f : 0.0f;
    rig.prepare(rate48, 500);
    rig.runFor(press, 500);

    for (int t = 0; t < press; ++t)
        ASSERT_EQ(rig.outLeft[static_cast<size_t>(t)], rig.inLeft[static_cast<size_t>(t)]) << "dry before Engage";

    rig.params.trigger = 1;
    rig.runFor(2 * lb, 500);

    const auto heads = tapeHead(press, lb, c.shape * 0.01, c.tapeStart);
    // Frame k carries k + 1, hence the added 1 wherever a position is turned into a sample value.
    const auto held = heads[lb - 1] + 1.0;

    // The first 72 steps are left out because the gate is still opening and the output isn't the
    // tape alone yet.
    for (int n = gateRamp; n < 2 * lb; ++n)
    {
        double expected;

        if (n < lb)
            expected = heads[static_cast<size_t>(n)] + 1.0;
        else if (c.tapeStart && n < lb + gateRamp)
            continue; // at full speed the tape hands over to the live input as the gate closes
        else
            expected = c.tapeStart ? press + n + 1.0 : held;

        // Neighbouring frames differ by 1.0, so this tolerance is 0.02 of a frame in head
        // position.
        ASSERT_NEAR(rig.outLeft[static_cast<size_t>(press + n)], expected, 0.02) << "step " << n;
        ASSERT_NEAR(rig.outRight[static_cast<size_t>(press + n)], -expected, 0.02) << "step " << n;
    }

    // Over one window the head covers the integral of its speed curve.
    const auto exponent = 0.45 + 3.15 * c.shape * 0.01;
    // The integral of x to the power e over 0 to 1 is 1 / (e + 1). At shape 50, e is 2.025, so a
    // stop covers about 0.669 of the window and a start about 0.341.
    const auto covered = c.tapeStart ? 0.015 + 0.985 / (exponent + 1.0) : 1.0 - 1.0 / (exponent + 1.0);
    EXPECT_NEAR((heads[lb] - press) / lb, covered, 0.002);

    // Release: the gate closes within 1.5 ms and the tape stops.
    rig.params.trigger = 0;
    // Taken before the next run, so it is the index of the first sample after the release.
    const auto releasedAt = rig.outLeft.size();
    rig.runFor(1000, 500);

    for (auto t = releasedAt + gateRamp; t < rig.outLeft.size(); ++t)
        ASSERT_EQ(rig.outLeft[t], rig.inLeft[t]) << t;

    EXPECT_FALSE(rig.probe.tapeActive());
}

INSTANTIATE_TEST_SUITE_P(ShapesAndDirections, TapeTest,
                         ::testing::Values(TapeCase{0, false}, TapeCase{50, false}, TapeCase{100, false},
                                           TapeCase{0, true}, TapeCase{50, true}, TapeCase{100, true}));

TEST(EngineTape, OnlyTriggeredStopArmsTheTapeAndEachPressArmsItOnce)
{
    EngineRig rig;
    rig.params.mode = 2;
    rig.params.sync = 0;
    rig.params.freeTimeMs = 100.0f;
    rig.prepare(rate48, 256);
    rig.runFor(1024, 256);

    rig.params.trigger = 1; // continuous Stop: Engage does not arm the tape
    rig.runFor(1024, 256);
    EXPECT_FALSE(rig.probe.tapeActive() || rig.probe.tapeArmPending() || rig.probe.tapeEngageHeld());

    // Engage is let go and a block is run before the loop, so the first press there is a fresh
    // one.
    rig.params.trigger = 0;
    rig.params.triggerMode = 1;
    rig.runFor(256, 256);

    for (int press = 0; press < 2; ++press)
    {
        rig.params.trigger = 1;
        rig.run(256);
        EXPECT_TRUE(rig.probe.tapeActive()) << press;
        EXPECT_TRUE(rig.probe.tapeEngageHeld()) << press;
        EXPECT_EQ(rig.probe.stepCounter(), 256) << "the run started on the block's first sample";

        rig.run(256); // held: no second arming
        // The count goes on from 256. A second arming would have started it again.
        EXPECT_EQ(rig.probe.stepCounter(), 512);

        rig.params.trigger = 0;
        // 512 samples outlast the 72 of the closing gate, so the next press starts from an idle
        // tape.
        rig.runFor(512, 256);
        EXPECT_FALSE(rig.probe.tapeActive()) << press;
        EXPECT_FALSE(rig.probe.tapeEngageHeld()) << press;
    }

    // Leaving triggered play clears the tape at once.
    rig.params.trigger = 1;
    rig.run(256);
    ASSERT_TRUE(rig.probe.tapeActive());
    rig.params.triggerMode = 0;
    // A single sample is enough here: changing the trigger mode doesn't wait for the gate to
    // close.
    rig.run(1);
    EXPECT_FALSE(rig.probe.tapeActive() || rig.probe.tapeEngageHeld());
}

TEST(EngineTape, PowerOffClearsTheTape)
{
    EngineRig rig;
    rig.params.mode = 2;
    rig.params.triggerMode = 1;
    rig.prepare(rate48, 256);
    rig.runFor(512, 256);
    rig.params.trigger = 1;
    rig.run(256);
    ASSERT_TRUE(rig.probe.tapeActive());

    rig.params.power = 0;
    rig.run(256);
    EXPECT_FALSE(rig.probe.tapeActive() || rig.probe.tapeEngageHeld() || rig.probe.tapeArmPending());
}

namespace
{
struct WarpRig : EngineRig
{
    // Settings and input are in place before prepare is called at the end. A test that changes a
    // setting afterwards and needs it from the start must prepare again.
    WarpRig(float depth, float driftRate, bool triggered = false)
    {
        params.mode = 5;
        params.warpDepth = depth;
        params.warpRate = driftRate;
        params.triggerMode = triggered ? 1.0f : 0.0f;
        input = [](juce::int64 f, int) { return static_cast<float>(std::sin(0.001 * static_cast<double>(f))); };
        prepare(rate48, 64);
    }
};
} // namespace

TEST(EngineWarp, StartsAtRealTimeThenBuildsItsReserve)
{
    WarpRig rig(18, 0.18f);
    rig.run(1);
    EXPECT_TRUE(rig.probe.warpActive());
    EXPECT_EQ(rig.display.getWarpSpeed(), 1.0f);
    EXPECT_EQ(rig.display.getWarpReserveMs(), 0.0f);

    rig.runFor(24000, 64);
    // The reserve can grow only while the head reads slower than frames are written, which is why
    // the speed is below 1 at the same time.
    EXPECT_GT(rig.display.getWarpReserveMs(), 1.0f);
    EXPECT_LT(rig.display.getWarpSpeed(), 1.0f) << "still filling its reserve";
}

TEST(EngineWarp, SpeedStaysWithinItsBoundsAndDrifts)
{
    for (const auto& [depth, driftRate] : {std::pair{100.0f, 2.0f}, std::pair{100.0f, 0.01f}, std::pair{40.0f, 0.5f}})
    {
        WarpRig rig(depth, driftRate);
        auto lowest = 2.0, highest = 0.0;
        auto previous = 0.0;

        for (int i = 0; i < 3 * 48000; ++i)
        {
            // Blocks of one sample let the probe see the head after each step, so the difference
            // between two readings is the speed of that step.
            rig.run(1);
            const auto head = rig.probe.warpReadPosition();

            if (i > 0)
            {
                const auto speed = head - previous;
                // The 1e-9 allows for rounding when two positions of up to about 144000 are
                // subtracted.
                ASSERT_GE(speed, 0.55 - 1e-9) << i;
                ASSERT_LE(speed, 1.45 + 1e-9) << i;
                ASSERT_FLOAT_EQ(rig.display.getWarpSpeed(), static_cast<float>(speed)) << i;
                lowest = std::min(lowest, speed);
                highest = std::max(highest, speed);
            }

            previous = head;
            ASSERT_LE(head, static_cast<double>(rig.probe.historyWriteCount() - 1)) << "never past the newest frame";
        }

        EXPECT_GT(highest - lowest, 0.01) << depth << " " << driftRate;
    }
}

TEST(EngineWarp, AtDepthZeroTheReserveSettlesAtTwentyMilliseconds)
{
    WarpRig rig(0, 0.18f);
    rig.runFor(8 * 48000, 512);
    // 20 ms is 960 frames behind the newest one, and the tolerance is just under 10 frames.
    EXPECT_NEAR(rig.display.getWarpReserveMs(), 20.0f, 0.2f);
    EXPECT_NEAR(rig.display.getWarpSpeed(), 1.0f, 0.001f);
}

TEST(EngineWarp, TriggeredWarpRunsWhileEngagedAndReturnsToDry)
{
    WarpRig rig(60, 1.0f, true);
    rig.params.output = -6;
    // Prepared again because the output level was changed after the constructor had already
    // prepared the engine.
    rig.prepare(rate48, 64);
    rig.runFor(4800, 64);
    EXPECT_FALSE(rig.probe.warpActive());

    rig.params.trigger = 1;
    rig.run(64);
    EXPECT_TRUE(rig.probe.warpActive());
    rig.runFor(48000, 64);

    rig.params.trigger = 0;
    const auto releasedAt = rig.outLeft.size();
    rig.runFor(4800, 64);
    EXPECT_FALSE(rig.probe.warpActive());
    EXPECT_FALSE(rig.probe.warpArmed());
    EXPECT_EQ(rig.display.getWarpSpeed(), 1.0f);
    EXPECT_EQ(rig.display.getWarpReserveMs(), 0.0f);

    // -6 dB is a factor of about 0.501. The output level still applies to the dry signal, so the
    // input must be scaled by it before comparing.
    const auto gain = std::pow(10.0, -6.0 / 20.0);

    for (auto t = releasedAt + gateRamp; t < rig.outLeft.size(); ++t)
        ASSERT_NEAR(rig.outLeft[t], rig.inLeft[t] * gain, 1.0e-6) << t;
}

TEST(EngineWarp, LeavingWarpOrPowerOffStopsItAtOnce)
{
    for (const auto change : {0, 1})
    {
        WarpRig rig(30, 0.3f);
        rig.runFor(4800, 64);
        ASSERT_TRUE(rig.probe.warpActive());

        if (change == 0)
            rig.params.mode = 4;
        else
            rig.params.power = 0;

        // 64 samples are fewer than the 72 of the gate ramp, so Warp has to stop without waiting
        // for a fade.
        rig.run(64);
        EXPECT_FALSE(rig.probe.warpActive()) << change;
        EXPECT_EQ(rig.display.getWarpSpeed(), 1.0f);
        EXPECT_EQ(rig.display.getWarpReserveMs(), 0.0f);
    }
}

TEST(EngineWarp, EveryPrepareRestartsTheSameDrift)
{
    // The generator's first value after its seed, from its recurrence.
    const auto state = static_cast<juce::uint32>(0x6D2B79F5u * 1664525u + 1013904223u);
    // The upper 24 bits are divided by 2^24 - 1, which maps them onto -1 to 1 with both ends
    // included.
    const auto firstTarget = static_cast<float>(state >> 8) / 16777215.0f * 2.0f - 1.0f;

    WarpRig rig(80, 1.5f);
    std::vector<float> runs[2];

    // Both passes use the same rig, so the recordings match only if prepare restores the
    // generator, the engine's history and the rig's own recording.
    for (auto& run : runs)
    {
        rig.prepare(rate48, 64);
        rig.run(1);
        EXPECT_EQ(rig.probe.warpRandomTarget(), firstTarget);
        rig.runFor(96000, 64);
        run = rig.outLeft;
    }

    EXPECT_EQ(runs[0], runs[1]);

    // A reset keeps the generator running: the next Warp start drifts differently.
    rig.params.mode = 4;
    rig.run(64);
    rig.params.mode = 5;
    rig.run(1);
    EXPECT_NE(rig.probe.warpRandomTarget(), firstTarget);
}
