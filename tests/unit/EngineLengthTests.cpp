/*
 * Pins down how the engine turns time into sample counts: window and slice lengths, buffer
 * capacities, the place where a reset starts the capture, and the lengths of loops and crossfades.
 * Tests set the rig's parameters, call prepare, and then reach engine internals through the probe,
 * often with a hand-made TransportSnapshot and no audio at all. Where audio does run on the rig's
 * default input, frame n carries n + 1, so a sample value names the frame it came from. Parameters
 * go in before prepare; a test that changes them afterwards has to write them into the engine
 * through the probe.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr auto quietNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

// Expected buffer size in frames: 24 seconds rounded up, but at least 4096. At 44.1 kHz that is
// 1058400; at 100 Hz the 2400 frames of 24 seconds are raised to 4096.
int capacityFor(double sampleRate)
{
    return std::max(4096, static_cast<int>(std::ceil(sampleRate * 24.0)));
}

// The transport flags and the position keep their defaults; the expected lengths are worked out
// from tempo and metre alone.
TransportSnapshot snapshotWith(double bpm, double quarterNotesPerBar)
{
    TransportSnapshot s;
    s.bpm = bpm;
    s.quarterNotesPerBar = quarterNotesPerBar;
    return s;
}

// One row drives both the window and the slice, so a single raw value serves two expectations. A
// raw 10, for instance, becomes a window of 16 but stays a slice of 10, because the floors differ.
struct LengthCase
{
    const char* name;
    double sampleRate;
    bool sync;
    float division;
    float freeTimeMs;
    double bpm, quarterNotesPerBar;
    int raw; // the rounded window in samples before floor and cap; -1 when beyond any cap
};

class EffectLengthTest : public ::testing::TestWithParam<LengthCase>
{
};
} // namespace

TEST_P(EffectLengthTest, WindowLengthInSamples)
{
    const auto& c = GetParam();
    EngineRig rig;
    rig.params.sync = c.sync ? 1.0f : 0.0f;
    rig.params.timeDivision = c.division;
    rig.params.freeTimeMs = c.freeTimeMs;
    rig.prepare(c.sampleRate);

    // The longest window is four frames short of the buffer: 1151996 at 48 kHz. Four bars at 30
    // bpm would need 1536000 samples and end there.
    const auto historyCap = capacityFor(c.sampleRate) - 4;
    const auto expected = c.raw < 0 ? historyCap : std::min(std::max(16, c.raw), historyCap);
    EXPECT_EQ(rig.probe.computeEffectLength(snapshotWith(c.bpm, c.quarterNotesPerBar)), expected) << c.name;

    // The slice is the same computation with its own parameters, a floor of 8 and the caller's cap.
    rig.params.loopSync = rig.params.sync;
    rig.params.stutterRateDivision = c.division;
    rig.params.loopFreeTimeMs = c.freeTimeMs;
    // The slice parameters were changed after prepare, so a sanitised copy is written straight
    // into the engine; otherwise the call below would not see them.
    rig.probe.params() = rig.params.sanitised();
    // Low enough that the longer rows hit it and the shorter ones don't: 24000 samples become
    // 5000, while 551 stay 551.
    const auto cap = 5000;
    const auto slice = rig.probe.computeSliceLength(snapshotWith(c.bpm, c.quarterNotesPerBar), cap);
    EXPECT_EQ(slice, c.raw < 0 ? cap : std::min(std::max(8, c.raw), cap)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EffectLengthTest,
    ::testing::Values(LengthCase{"10 ms at 48 kHz", 48000.0, false, 12, 10.0f, 120, 4, 480},
                      LengthCase{"1/64 at 300 bpm, 44.1 kHz", 44100.0, true, 0, 1000.0f, 300, 4, 551},
                      LengthCase{"shorter than 16 samples", 1000.0, false, 12, 10.0f, 120, 4, 10},
                      LengthCase{"4 bars at 30 bpm", 48000.0, true, 14, 1000.0f, 30, 4, 1536000},
                      LengthCase{"2 bars in 6/8", 48000.0, true, 13, 1000.0f, 120, 3, 144000},
                      LengthCase{"1/4 in 7/8", 48000.0, true, 9, 1000.0f, 120, 3.5, 24000},
                      LengthCase{"1/8D at 90 bpm", 44100.0, true, 7, 1000.0f, 90, 4, 22050},
                      LengthCase{"16 s free", 48000.0, false, 12, 16000.0f, 120, 4, 768000},
                      LengthCase{"unusable tempo counts as 120", 48000.0, true, 9, 1000.0f, 0.5, 4, 24000},
                      LengthCase{"huge bar ends at the cap", 48000.0, true, 14, 1000.0f, 120, 4.0 * INT32_MAX, -1},
                      LengthCase{"crawling tempo ends at the cap", 96000.0, true, 14, 1000.0f, 1.0000001, 4, -1},
                      LengthCase{"absurd bar ends at the cap", 44100.0, true, 12, 1000.0f, 120, 1.0e300, -1},
                      LengthCase{"non-finite bar counts as the cap", 44100.0, true, 13, 1000.0f, 120, infinity, -1}));

// The free time of 10 ms is 441 samples at 44.1 kHz. A smaller cap shortens it, a larger one
// leaves it alone, and a cap below 8, even a negative one, gives way to the floor.
TEST(EngineLength, SliceHasAFloorOf8AndNeverExceedsItsCap)
{
    EngineRig rig;
    rig.params.loopSync = 0.0f;
    rig.params.loopFreeTimeMs = 10.0f;
    rig.prepare(44100.0);

    EXPECT_EQ(rig.probe.computeSliceLength({}, 300), 300);
    EXPECT_EQ(rig.probe.computeSliceLength({}, 441), 441);
    EXPECT_EQ(rig.probe.computeSliceLength({}, 100000), 441);
    EXPECT_EQ(rig.probe.computeSliceLength({}, 4), 8);
    EXPECT_EQ(rig.probe.computeSliceLength({}, -50), 8);

    rig.prepare(500.0); // 10 ms is 5 samples here
    EXPECT_EQ(rig.probe.computeSliceLength({}, 1000), 8);
}

// With a capacity of 0 there is no room for a window above the floor, so asking for a length this
// early must still give a small positive number.
TEST(EngineLength, BeforeTheFirstPrepareTheWindowIsAtMost16)
{
    EngineDisplayState display;
    Engine engine(display);
    EngineProbe probe{engine};
    EXPECT_EQ(probe.historyCapacity(), 0);
    EXPECT_EQ(probe.computeEffectLength({}), 16);
}

namespace
{
// What prepare is asked for, followed by what the engine must report afterwards.
struct PrepareCase
{
    double requested;
    int blockSize;
    double expectedRate;
    int expectedCapacity;
    int expectedBlock;
};
} // namespace

// Zero, NaN and negative infinity fall back to 44.1 kHz, while a low but positive rate such as 100
// Hz is kept. Block sizes of 0 and -7 become 1.
TEST(EnginePrepare, SampleRatesBlockSizesAndCapacities)
{
    const PrepareCase cases[] = {{0.0, 512, 44100.0, 1058400, 512},    {quietNaN, 0, 44100.0, 1058400, 1},
                                 {-infinity, -7, 44100.0, 1058400, 1},      {8000.0, 64, 8000.0, 192000, 64},
                                 {100.0, 64, 100.0, 4096, 64},         {48000.0, 4096, 48000.0, 1152000, 4096},
                                 {192000.0, 32, 192000.0, 4608000, 32}};

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.prepare(c.requested, c.blockSize);
        EXPECT_EQ(rig.engine.getSampleRate(), c.expectedRate) << c.requested;
        EXPECT_EQ(rig.engine.getHistoryCapacity(), c.expectedCapacity) << c.requested;
        EXPECT_EQ(rig.probe.lastBlockSize(), c.expectedBlock) << c.requested;
        // The ring and the capture buffers share one capacity, so a whole history can be copied
        // into a capture without a further bounds rule.
        EXPECT_EQ(rig.probe.historyRing().getNumSamples(), c.expectedCapacity);

        for (auto& buffer : rig.probe.captureBuffers())
        {
            EXPECT_EQ(buffer.getNumChannels(), 2);
            EXPECT_EQ(buffer.getNumSamples(), c.expectedCapacity);
        }
    }
}

// The four are the history ring and the capture buffers. With 4-byte floats, 44.1 kHz gives 4 * 2
// * 1058400 * 4 = 33868800 bytes.
TEST(EnginePrepare, MemoryPerInstanceIsFourStereoBuffersOf24Seconds)
{
    for (const auto rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        EngineRig rig;
        rig.prepare(rate);
        const auto expected = size_t{4} * 2 * static_cast<size_t>(capacityFor(rate)) * sizeof(float);
        EXPECT_EQ(rig.engine.getBufferMemoryBytes(), expected) << rate;
        ::testing::Test::RecordProperty("bufferBytesAt" + std::to_string(static_cast<int>(rate)),
                                        std::to_string(rig.engine.getBufferMemoryBytes()));
    }
}

// 768 kHz is the bound, so both rates in the loop must end in the same state: 768000 * 24 =
// 18432000 frames of capacity and a 16 s window of 12288000 samples.
TEST(EnginePrepare, SampleRateAboveTheSupportedBoundIsClampedAndStillRuns)
{
    EngineRig rig;
    rig.params.mode = 1.0f;
    rig.params.sync = 0.0f;
    rig.params.freeTimeMs = 16000.0f;

    for (const auto rate : {768000.0, 1.0e12})
    {
        rig.prepare(rate, 4096);
        EXPECT_EQ(rig.engine.getSampleRate(), std::min(rate, 768000.0));
        EXPECT_EQ(rig.engine.getHistoryCapacity(), 18432000);
        EXPECT_EQ(rig.probe.effectLength(), 16000 * 768);

        rig.runFor(8192, 4096, [](int) { return OptionalPosition{makePosition(true, 0, 0.0, 1.0000001)}; });

        for (const auto v : rig.outLeft)
            ASSERT_TRUE(std::isfinite(v));
    }
}

// Constant 0.75 fills the ring and the captures first, so anything left over after a second
// prepare would be heard as a non-zero sample.
TEST(EnginePrepare, RePreparingLeavesNoStaleAudio)
{
    EngineRig rig;
    rig.params.mode = 1.0f; // Reverse plays whatever the capture buffers hold
    rig.params.sync = 0.0f;
    rig.params.freeTimeMs = 50.0f;
    rig.input = [](juce::int64, int) { return 0.75f; };
    rig.prepare(48000.0, 512);
    rig.runFor(48000, 512);
    ASSERT_TRUE(rig.probe.loopReady());

    // The first pass keeps the rate, so the buffer sizes don't change and clearing can't be a side
    // effect of a resize. The second pass shrinks them.
    for (const auto rate : {48000.0, 44100.0})
    {
        rig.prepare(rate, 512);
        EXPECT_EQ(rig.probe.historyWriteCount(), 0);
        EXPECT_EQ(rig.probe.historyValidCount(), 0);
        // Both flags must drop: a pending capture that survived could be promoted at the next
        // period edge and play old audio.
        EXPECT_FALSE(rig.probe.loopReady() || rig.probe.pendingReady());

        auto silent = [](const juce::AudioBuffer<float>& b)
        {
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    if (b.getSample(c, i) != 0.0f)
                        return false;
            return true;
        };

        EXPECT_TRUE(silent(rig.probe.historyRing())) << rate;

        for (auto& buffer : rig.probe.captureBuffers())
            EXPECT_TRUE(silent(buffer)) << rate;

        // Whatever the engine reads now, silence in gives silence out.
        rig.input = [](juce::int64, int) { return 0.0f; };
        // Runs append to the recorded output, so the 0.75 played earlier has to go before the
        // check for zeros.
        rig.outLeft.clear();
        rig.runFor(20000, 512);

        for (const auto v : rig.outLeft)
            ASSERT_EQ(v, 0.0f);

        // Dirties the buffers again for the next pass; 20000 frames hold several 50 ms windows at
        // either rate.
        rig.input = [](juce::int64, int) { return 0.75f; };
        rig.runFor(20000, 512);
    }
}

TEST(EngineReset, CaptureStartsSoThatItsPeriodEndsOnTheNextDivisionEdge)
{
    EngineRig rig;
    rig.params.timeDivision = 12; // one bar
    rig.prepare(48000.0);

    auto playingAt = [](double ppq, double quarterNotesPerBar = 4.0)
    {
        TransportSnapshot s;
        s.hasInfo = s.ppqValid = s.isPlaying = true;
        s.ppqPosition = ppq;
        s.bpm = 120.0;
        s.quarterNotesPerBar = quarterNotesPerBar;
        return s;
    };

    rig.probe.resetEngine(96000, playingAt(5.5), true);
    EXPECT_EQ(rig.probe.recordPosition(), 36000);
    EXPECT_FALSE(rig.probe.captureAligned());

    // Exactly on a bar line the capture starts at 0 and counts as aligned, since it will hold a
    // whole bar.
    rig.probe.resetEngine(96000, playingAt(8.0), true);
    EXPECT_EQ(rig.probe.recordPosition(), 0);
    EXPECT_TRUE(rig.probe.captureAligned());

    // The phase has to wrap upwards for negative positions; a plain remainder would give -0.5 and
    // a negative record position.
    rig.probe.resetEngine(96000, playingAt(-0.5), true); // half a beat before zero: 3.5 beats into the bar
    EXPECT_EQ(rig.probe.recordPosition(), 84000);

    // A stopped host, or a last argument of false as in the call further down, makes the reset
    // ignore the position and start at 0.
    auto stopped = playingAt(5.5);
    stopped.isPlaying = false;
    rig.probe.resetEngine(96000, stopped, true);
    EXPECT_EQ(rig.probe.recordPosition(), 0);

    rig.probe.resetEngine(96000, playingAt(5.5), false);
    EXPECT_EQ(rig.probe.recordPosition(), 0);
}

// The musical period here is vastly longer than the capped window, so a phase measured in samples
// can't be used directly: 1.0e9 quarters at about 1 bpm are some 2.9e15 samples, against a window
// of 1151996. The record position indexes a capture buffer and must stay from 0 up to, but not
// including, the window length.
TEST(EngineReset, OversizedBarKeepsTheCaptureInsidePeriod)
{
    EngineRig rig;
    rig.params.timeDivision = 14; // four bars of a huge metre
    rig.prepare(48000.0);

    TransportSnapshot s;
    s.hasInfo = s.ppqValid = s.isPlaying = true;
    s.bpm = 1.0000001;
    s.quarterNotesPerBar = 4.0 * INT32_MAX;

    for (const auto ppq : {1.0e9, 3.3e10, 1.0e300, -7.0e15})
    {
        s.ppqPosition = ppq;
        const auto length = rig.probe.computeEffectLength(s);
        ASSERT_EQ(length, rig.engine.getHistoryCapacity() - 4);
        rig.probe.resetEngine(length, s, true);
        EXPECT_GE(rig.probe.recordPosition(), 0) << ppq;
        EXPECT_LT(rig.probe.recordPosition(), length) << ppq;
    }
}

// The arguments are length, phase and whether the loop is synced. A synced request longer than the
// history is refused, while an unsynced one is shortened to what there is.
TEST(EngineReset, LoopFromHistoryIsTheLastWholeDivisionBeforeThePhase)
{
    EngineRig rig;
    rig.params.mode = 4;
    rig.prepare(48000.0);

    EXPECT_FALSE(rig.probe.startLoopFromHistory(12000, 0, true)) << "history empty";

    rig.runFor(30000, 500);
    const auto written = rig.probe.historyWriteCount();
    ASSERT_EQ(written, 30000);

    EXPECT_FALSE(rig.probe.startLoopFromHistory(96000, 0, true)) << "two seconds is more than one";

    ASSERT_TRUE(rig.probe.startLoopFromHistory(12000, 100, true));
    EXPECT_EQ(rig.probe.loopLength(), 12000);
    EXPECT_TRUE(rig.probe.loopReady());
    EXPECT_EQ(rig.probe.readPosition(), 100.0);
    EXPECT_EQ(rig.probe.stepCounter(), 100);

    // The copied frames end just before frame written - 100 (the rig's frame n holds n + 1).
    const auto& loop = rig.probe.captureBuffers()[static_cast<size_t>(rig.probe.playIndex())];
    // 30000 - 100 - 12000 = 17900, so the loop's first sample must be 17901. Starting the head at
    // 100 then continues as if the loop had begun 100 frames ago.
    const auto firstFrame = written - 100 - 12000;

    for (int j : {0, 1, 5999, 11999})
    {
        EXPECT_EQ(loop.getSample(0, j), static_cast<float>(firstFrame + j + 1)) << j;
        EXPECT_EQ(loop.getSample(1, j), -static_cast<float>(firstFrame + j + 1)) << j;
    }

    // Not enough history for the synced piece: the newest frames instead, head at the start.
    ASSERT_TRUE(rig.probe.startLoopFromHistory(25000, 10000, true));
    EXPECT_EQ(rig.probe.loopLength(), 25000);
    EXPECT_EQ(rig.probe.readPosition(), 0.0);
    EXPECT_EQ(loop.getSample(0, 24999), static_cast<float>(written));

    // Asks for 40000 of the 30000 recorded frames, so the copy begins at frame 0, whose value is
    // 1. The reference taken earlier still holds because the copy lands in the same capture
    // buffer.
    ASSERT_TRUE(rig.probe.startLoopFromHistory(40000, 0, false));
    EXPECT_EQ(rig.probe.loopLength(), 30000) << "only what the history holds";
    EXPECT_EQ(loop.getSample(0, 0), 1.0f);
}

// The last 100 of 4146 frames are 4046 to 4145. The ring ends after frame 4095, so the copy has to
// join 50 frames from its end to 50 from its start.
TEST(EngineReset, LoopFromHistoryUnwrapsTheRing)
{
    EngineRig rig;
    rig.prepare(100.0, 64); // a ring of 4096 frames
    rig.runFor(4096 + 50, 64);
    ASSERT_EQ(rig.probe.historyValidCount(), 4096);

    ASSERT_TRUE(rig.probe.startLoopFromHistory(100, 0, false));
    const auto& loop = rig.probe.captureBuffers()[static_cast<size_t>(rig.probe.playIndex())];

    for (int j = 0; j < 100; ++j)
        ASSERT_EQ(loop.getSample(0, j), static_cast<float>(4046 + j + 1)) << j;
}

// Sets a pending capture by hand and promotes it, four times in a row; each promotion depends on
// the loop the one before left playing.
TEST(EngineReset, PromotionCrossfadesOnlyFromAPlayingLoop)
{
    EngineRig rig;
    rig.params.smooth = 35.0f;
    rig.prepare(48000.0);

    rig.probe.pendingReady() = true;
    rig.probe.pendingLoopLength() = 48000;
    rig.probe.swapCaptureBuffers();
    EXPECT_TRUE(rig.probe.loopReady());
    EXPECT_EQ(rig.probe.crossfadeLength(), 0) << "first loop after silence";
    EXPECT_EQ(rig.probe.playIndex(), 1);
    EXPECT_EQ(rig.probe.pendingIndex(), 0);

    // 0.6 to 10 ms: 29 + round(451 * c) samples, c = 0.35 ^ 0.42.
    const auto c = std::pow(0.35f, 0.42f);
    rig.probe.pendingReady() = true;
    rig.probe.pendingLoopLength() = 48000;
    rig.probe.swapCaptureBuffers();
    // c is about 0.643, so the fade is 29 + 290 = 319 samples, well under a quarter of the
    // 48000-frame loop.
    EXPECT_EQ(rig.probe.crossfadeLength(), 29 + static_cast<int>(std::round(451.0f * c)));

    rig.probe.pendingReady() = true;
    rig.probe.pendingLoopLength() = 400;
    rig.probe.swapCaptureBuffers();
    EXPECT_EQ(rig.probe.crossfadeLength(), 100) << "a quarter of the new loop";

    rig.probe.pendingReady() = true;
    rig.probe.pendingLoopLength() = 8;
    rig.probe.swapCaptureBuffers();
    EXPECT_FALSE(rig.probe.loopReady()) << "8 frames never play";
    EXPECT_EQ(rig.probe.crossfadeLength(), 0);
}

// The first two arguments are the shortest and longest fade in seconds, the third blends between
// them. At 48 kHz they are 96 and 2160 samples, and 96 + 2064 * 0.643 rounds to 1424.
TEST(EngineReset, CrossfadeLengthsAndTheirCap)
{
    EngineRig rig;
    rig.prepare(48000.0);
    const auto c = std::pow(0.35f, 0.42f);

    rig.probe.loopLength() = 96000;
    rig.probe.startCrossfade(0.002, 0.045, c, 0.5f, -0.5f);
    EXPECT_EQ(rig.probe.crossfadeLength(), 1424);
    EXPECT_EQ(rig.probe.crossfadeRemaining(), 1424);

    // A quarter of 3 frames rounds down to 0, but a started fade keeps at least one sample.
    rig.probe.loopLength() = 3;
    rig.probe.startCrossfade(0.002, 0.045, c, 0.0f, 0.0f);
    EXPECT_EQ(rig.probe.crossfadeLength(), 1);

    rig.probe.loopLength() = 96000;
    rig.probe.startCrossfade(0.002, 0.045, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(rig.probe.crossfadeLength(), 96);
    rig.probe.startCrossfade(0.002, 0.045, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(rig.probe.crossfadeLength(), 2160);
}
