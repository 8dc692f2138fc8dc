/*
 * Checks what the loop modes play by feeding samples that carry their own frame number and
 * comparing the output with positions worked out separately. expectedLeft gives the value due at a
 * sample, or nothing where a fade blurs it, and LoopModeTest holds a five-period run against it.
 * Later tests repeat this on a synced host grid and then cover power, gate, gain, mix compensation
 * and non-finite input. ReaderFixture fills the capture buffers by hand so that the read functions
 * can be called directly through the probe. Repeated runFor calls append to the rig's recordings,
 * so sample indices count from the first run.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

// Frame-coded input (frame n carries n + 1 on the left, -(n + 1) on the right), host stopped,
// free timing: a window of L = 2000 samples at 44.1 kHz, "smooth" 0 (18-sample edge fades,
// 26-sample promotion crossfades) and a 66-sample effect gate.
namespace
{
constexpr int L = 2000;
constexpr double rate44 = 44100.0;

// Position of the continuous Stop head after j steps of one pass, from the tape curve.
double stopHeadAfter(int j, double shape, bool tapeStart)
{
    // Shape 0 to 1 moves the exponent from 0.45 to 3.6; the default of 50 percent gives 2.025.
    const auto exponent = 0.45 + 3.15 * shape;
    double position = 0.0;

    // Adds up the speeds of the steps already taken, so the head is at 0 for j = 0. A stop slows
    // from 1 to a floor of 0.004 frames per sample, which keeps the head moving; a start climbs
    // from 0.025 to 1.
    for (int i = 0; i < j; ++i)
    {
        const auto curve = std::pow(static_cast<double>(i) / (L - 1), exponent);
        position += tapeStart ? curve * 0.975 + 0.025 : std::max(1.0 - curve, 0.004);
    }

    return position;
}

// Rows fill these fields by position, so a row that needs a late field such as channels must
// repeat the defaults before it.
struct ModeCase
{
    const char* name;
    float mode;
    // An index into the factors in expectedLeft; 2 is half speed.
    float rate = 2;         // rate choice for Slow
    int slice = L;          // slice in samples for Stutter and Repeat
    float shape = 50;       // for continuous Stop
    bool tapeStart = false; // continuous Stop direction
    int channels = 2;
};

// What the left output must be at sample t, or nothing where fades and ramps blur it.
std::optional<double> expectedLeft(const ModeCase& c, int t)
{
    // Period number and offset inside it. Sample 4500 is offset 500 of period 2, and the period
    // being replayed then starts at 2000.
    const auto k = t / L;
    const auto j = t % L;
    const auto previous = (k - 1) * L; // first frame of the period that is playing
    // The edge fade takes 18 samples unless a quarter of the slice is shorter; with the slices in
    // the table it stays 18.
    const auto hSlice = std::min(18, c.slice / 4);

    switch (static_cast<int>(c.mode))
    {
    case 0: // Slow: each period replays its own beginning at the rate factor
    {
        const double factors[] = {0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0};
        // The opening gate blurs the first 66 samples of the run. Later periods need just the
        // 18-sample edge fade skipped, both with a little margin.
        if ((k == 0 && j < 70) || (k > 0 && j < 20))
            return std::nullopt;
        // Slow reads the period that is still being recorded, so it uses k * L and not the
        // previous period. At half speed sample 4500 gives 4000 + 250 + 1 = 4251. With factors up
        // to 1 the head can't overtake the recording.
        return k * L + j * factors[static_cast<int>(c.rate)] + 1.0;
    }
    case 1: // Reverse: the previous period backwards, silence before the first
        if (k == 0)
            return j < 70 ? std::nullopt : std::optional<double>(0.0);
        // The start of a period is blurred by the 26-sample promotion crossfade, its end by the
        // 18-sample edge fade.
        if (j < 30 || j > L - 20)
            return std::nullopt;
        // Sample 4500 is offset 500 of period 2, so it plays frame 2000 + 1499, whose value is
        // 3500.
        return previous + (L - 1 - j) + 1.0;
    case 2: // continuous Stop: the previous period once along the tape curve
    {
        if (k == 0)
            return std::nullopt;
        const auto head = stopHeadAfter(j, c.shape * 0.01, c.tapeStart);
        // Edge fades follow the head's place in the loop, not the elapsed time, so the margins are
        // tested on head. A tape start creeps at first and stays inside the fade far longer than
        // 20 samples. Period 1 needs the longer skip because the gate opens onto the first loop
        // there.
        if (j < (k == 1 ? 70 : 30) || head < 20 || head > L - 20)
            return std::nullopt;
        return previous + head + 1.0;
    }
    case 3: // Stutter: the last slice of the previous period, over and over
    {
        if (k == 0)
            return j < 70 ? std::nullopt : std::optional<double>(0.0);
        // A slice longer than the window is cut to it, which turns Stutter into a plain replay of
        // the previous period.
        const auto s = std::min(c.slice, L);
        const auto inSlice = j % s;
        // Each repeat of the slice has its own fades, so the samples around every slice boundary
        // are left out, not just those at the period's ends.
        if (j < 30 || inSlice <= hSlice || inSlice >= s - hSlice)
            return std::nullopt;
        // With a 500-sample slice, sample 4600 is 100 into its second repeat: 2000 + 1500 + 100 +
        // 1 = 3601.
        return previous + (L - s) + inSlice + 1.0;
    }
    default:              // Repeat
        if (c.slice >= L) // the previous period once, dry before the first
        {
            if (k == 0)
                return t + 1.0;
            if (j < (k == 1 ? 70 : 30) || j > L - 20) // the gate opens onto the first loop
                return std::nullopt;
            return previous + j + 1.0;
        }
        // Dry for one slice from each period start (reached as the gate closes over 1.5 ms from
        // the slice before), then that first slice looping.
        if (j < c.slice)
            return (k > 0 && j < 70) ? std::nullopt : std::optional<double>(t + 1.0);
        // The loop begins after the dry slice, so the offset is counted from there. For slice 500,
        // sample 5200 is offset 1200 and lies 200 into the slice, which gives 4000 + 200 + 1 =
        // 4201.
        const auto inSlice = (j - c.slice) % c.slice;
        // The extra 70 samples cover the gate opening again after the dry slice.
        if (j < c.slice + 70 || inSlice <= hSlice || inSlice >= c.slice - hSlice)
            return std::nullopt;
        return k * L + inSlice + 1.0;
    }
}

class LoopModeTest : public ::testing::TestWithParam<ModeCase>
{
};
} // namespace

// Runs one table row through a real engine and compares the samples whose value is known exactly.
TEST_P(LoopModeTest, PlaysTheFrameCodedInputAsTheModeDescribes)
{
    const auto& c = GetParam();
    EngineRig rig;
    rig.params.mode = c.mode;
    rig.params.sync = 0;
    // Converts sample counts to milliseconds so that the free times come out at exactly L and the
    // slice length; one sample off would shift the expected values.
    rig.params.freeTimeMs = msForSamples(L, rate44);
    rig.params.loopSync = 0;
    rig.params.loopFreeTimeMs = msForSamples(c.slice, rate44);
    rig.params.rate = c.rate;
    rig.params.shape = c.shape;
    rig.params.tapeDirection = c.tapeStart ? 1.0f : 0.0f;
    rig.params.smooth = 0;
    // Blocks of 173 don't divide 2000, so period edges fall inside blocks and not on their
    // borders.
    rig.prepare(rate44, 173, c.channels);
    rig.runFor(5 * L, 173);

    int checked = 0;

    for (int t = 0; t < 5 * L; ++t)
    {
        const auto expected = expectedLeft(c, t);

        if (!expected)
            continue;

        // Frame codes grow to 10000, where neighbouring floats are about 0.001 apart, so the
        // allowance grows with the value: about 0.021 at the end of the run, still far below one
        // frame.
        const auto tolerance = 1.0e-3 + std::abs(*expected) * 2.0e-6;
        ASSERT_NEAR(rig.outLeft[static_cast<size_t>(t)], *expected, tolerance) << c.name << " at " << t;

        if (c.channels == 2)
        {
            ASSERT_NEAR(rig.outRight[static_cast<size_t>(t)], -*expected, tolerance) << c.name << " at " << t;
        }

        ++checked;
    }

    // Guards against a mask in expectedLeft that hides nearly everything and lets the test pass
    // unchecked. A run has 10000 samples.
    EXPECT_GT(checked, 2000) << c.name;
}

// Slices of 600 and 450 don't divide the 2000-sample window, so the last repeat is cut off by the
// period edge; 500 fits exactly four times.
INSTANTIATE_TEST_SUITE_P(
    Modes, LoopModeTest,
    ::testing::Values(ModeCase{"Reverse", 1}, ModeCase{"Reverse mono", 1, 2, L, 50, false, 1},
                      ModeCase{"Stutter slice 500", 3, 2, 500}, ModeCase{"Stutter slice 600", 3, 2, 600},
                      ModeCase{"Stutter slice 450 mono", 3, 2, 450, 50, false, 1},
                      ModeCase{"Stutter slice longer than the window", 3, 2, 3000},
                      ModeCase{"Repeat whole window", 4, 2, L}, ModeCase{"Repeat slice 500", 4, 2, 500},
                      ModeCase{"Repeat slice 450 mono", 4, 2, 450, 50, false, 1}, ModeCase{"Slow 1/4x", 0, 0},
                      ModeCase{"Slow 1/3x", 0, 1}, ModeCase{"Slow 1/2x", 0, 2},
                      ModeCase{"Slow 2/3x mono", 0, 3, L, 50, false, 1}, ModeCase{"Slow 1x", 0, 4},
                      ModeCase{"Stop shape 0", 2, 2, L, 0}, ModeCase{"Stop shape 50", 2, 2, L, 50},
                      ModeCase{"Stop shape 100", 2, 2, L, 100}, ModeCase{"Stop start shape 50", 2, 2, L, 50, true},
                      ModeCase{"Stop start shape 100 mono", 2, 2, L, 100, true, 1}));

TEST(EngineLoopModes, EveryLoopStartsOnTheFirstSampleOfItsGridPeriod)
{
    // 120 bpm at 48 kHz, a synced 1/4 window (24000 samples); the host starts at quarter note 0.3
    // and hands over blocks of 517. Input carries host sample + 1.
    constexpr int P = 24000;
    struct Case
    {
        const char* name;
        float mode, sliceDivision;
    };
    // Division 3 is a slice of 6000 samples and division 9 one of 24000, as long as the window, so
    // Repeat replays the whole previous period here.
    const Case cases[] = {{"Reverse", 1, 9}, {"Stutter 1/16", 3, 3}, {"Repeat", 4, 9}, {"Stop", 2, 9}, {"Slow", 0, 9}};

    for (const auto& c : cases)
    {
        EngineRig rig;
        SteadyHost host;
        host.position = 7200;
        rig.input = [](juce::int64 frame, int) { return static_cast<float>(frame + 7200 + 1); };
        rig.params.mode = c.mode;
        rig.params.timeDivision = 9;
        rig.params.stutterRateDivision = c.sliceDivision;
        rig.params.smooth = 0;
        rig.prepare(48000.0, 517);
        // Runs up to host sample 120000, the end of period 4. Subtracting 7200 turns a host sample
        // into an index of the recorded output.
        rig.runFor(5 * P - 7200, 517, [&](int n) { return host.next(n); });

        auto out = [&](juce::int64 hostSample) { return rig.outLeft[static_cast<size_t>(hostSample - 7200)]; };

        // The run starts inside period 0, so period 1 is the first one captured whole and period 2
        // the first to play it.
        for (int k = 2; k < 5; ++k)
        {
            const auto start = k * P;
            const auto previous = (k - 1) * P;

            // Offsets at least 100 samples away from period edges and from the 6000-sample slice
            // edges, where fades would blur the value.
            for (int j : {100, 5000, 12100, 23900})
            {
                double expected;

                switch (static_cast<int>(c.mode))
                {
                case 0:
                    expected = start + j * 0.5;
                    break;
                case 1:
                    expected = previous + (P - 1 - j);
                    break;
                case 2:
                    if (j > 5000)
                        continue;
                    expected = previous + stopHeadAfter(j, 0.5, false) * 0.0; // placeholder, set below
                    {
                        // The head follows the tape curve over the 24000-sample pass.
                        double head = 0.0;
                        // Summed here because stopHeadAfter has the 2000-sample pass built into
                        // its curve, while this pass is P samples long. The exponent uses shape
                        // 0.5.
                        for (int i = 0; i < j; ++i)
                            head +=
                                std::max(1.0 - std::pow(static_cast<double>(i) / (P - 1), 0.45 + 3.15 * 0.5), 0.004);
                        expected = previous + head;
                    }
                    break;
                case 3:
                    // Offset 12100 is 100 into the third repeat, so it plays the frame 18100 into
                    // the previous period.
                    expected = previous + (P - 6000) + j % 6000;
                    break;
                default:
                    expected = previous + j;
                    break;
                }

                EXPECT_NEAR(out(start + j), expected + 1.0, 0.05) << c.name << " period " << k << " + " << j;
            }
        }
    }
}

// Output gain and mix are set to values that would alter the signal, so exact equality shows that
// neither is applied while power is off.
TEST(EngineOutput, PowerOffPassesTheInputUntouched)
{
    EngineRig rig;
    rig.params.mode = 1;
    rig.params.sync = 0;
    rig.params.freeTimeMs = msForSamples(L, rate44);
    rig.params.output = 12;
    rig.params.mix = 50;
    rig.params.power = 0;
    rig.prepare(rate44, 128);
    rig.runFor(3000, 128);

    for (size_t t = 0; t < rig.outLeft.size(); ++t)
        ASSERT_EQ(rig.outLeft[t], rig.inLeft[t]) << t;

    // Switched on, the output is processed; switched off again, it is the exact input 15 ms later.
    rig.params.power = 1;
    // Appends samples 3000 to 5999 to the recordings; 4500 is well past the power ramp.
    rig.runFor(3000, 128);
    EXPECT_NE(rig.outLeft[4500], rig.inLeft[4500]);

    rig.params.power = 0;
    rig.runFor(3000, 128);

    // 15 ms at 44.1 kHz are 661.5 samples, so from 662 after the switch the comparison can be
    // exact.
    for (size_t t = 6000 + 662; t < rig.outLeft.size(); ++t)
        ASSERT_EQ(rig.outLeft[t], rig.inLeft[t]) << t;

    EXPECT_NE(rig.outLeft[6300], rig.inLeft[6300]) << "power ramps over 15 ms";
}

// Both ways of silencing the wet signal must leave the dry one at full level, scaled by the output
// gain alone: -18 dB is a factor of about 0.126 and 12 dB about 3.98.
TEST(EngineOutput, MixZeroAndClosedGateGiveTheInputTimesTheOutputGain)
{
    struct Case
    {
        float mix;
        bool triggered; // Engage off: the gate stays closed
        float decibels;
    };
    const Case cases[] = {{0, false, -18}, {0, false, 12}, {0, false, 0}, {100, true, -18},
                          {100, true, 12}, {37, true, 12}, {0, true, -18}};

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.params.mode = 1;
        rig.params.sync = 0;
        // A window much shorter than the run, so loops are ready for most of it and any wet signal
        // leaking through would show.
        rig.params.freeTimeMs = msForSamples(500, rate44);
        rig.params.mix = c.mix;
        rig.params.triggerMode = c.triggered ? 1.0f : 0.0f;
        rig.params.output = c.decibels;
        rig.input = [](juce::int64 frame, int channel)
        { return static_cast<float>(std::sin(0.01 * static_cast<double>(frame) + channel)) * 0.8f; };
        rig.prepare(rate44, 256);
        rig.runFor(4000, 256);

        const auto gain = std::pow(10.0, c.decibels / 20.0);

        for (size_t t = 0; t < rig.outLeft.size(); ++t)
        {
            const auto expected = rig.inLeft[t] * gain;
            ASSERT_NEAR(rig.outLeft[t], expected, 1.0e-6 + std::abs(expected) * 2.0e-6) << c.mix << " " << t;
        }
    }
}

// Holds Engage long enough for the first loop to play, then releases it between two runs, so the
// ramp begins exactly at sample 2500.
TEST(EngineOutput, EngageReleaseReturnsToTheDryInputWithinTheGateRamp)
{
    EngineRig rig;
    rig.params.mode = 1;
    rig.params.sync = 0;
    rig.params.freeTimeMs = msForSamples(L, rate44);
    rig.params.triggerMode = 1;
    rig.params.trigger = 1;
    rig.params.output = -6;
    rig.prepare(rate44, 100);
    rig.runFor(2500, 100);
    // Sample 2400 is in the second period, where Reverse already plays the first one. The factor
    // is -6 dB, so a difference means more than a change of level.
    ASSERT_NE(rig.outLeft[2400], rig.inLeft[2400] * std::pow(10.0f, -0.3f)) << "wet while Engage is held";

    rig.params.trigger = 0;
    rig.runFor(1000, 100);
    const auto gain = std::pow(10.0, -6.0 / 20.0);

    // The gate closes over 1.5 ms, 66 samples at 44.1 kHz; from there on the output is dry input
    // times gain.
    for (size_t t = 2500 + 66; t < rig.outLeft.size(); ++t)
        ASSERT_NEAR(rig.outLeft[t], rig.inLeft[t] * gain, std::abs(rig.inLeft[t]) * 2.0e-6) << t;
}

// At an even mix, uncorrelated signals add up 3 dB lower than identical ones, so the make-up gain
// runs from 1 to the square root of 2, about 1.4142. Opposite signals would cancel and call for
// more, but the gain stops at that bound.
TEST(EngineOutput, MixCompensationFollowsTheCorrelationOfDryAndWet)
{
    struct Case
    {
        const char* name;
        std::function<float(juce::int64, int)> input;
        float low, high;
    };

    // Reverse plays the previous period backwards against the live input.
    const Case cases[] = {
        {"uncorrelated noise", [](juce::int64 f, int) { return juce::Random(f * 7919 + 1).nextFloat() - 0.5f; }, 1.3f,
         1.4142135f},
        {"identical constant", [](juce::int64, int) { return 0.5f; }, 1.0f, 1.01f},
        {"antiphase", [](juce::int64 f, int) { return (f / L) % 2 == 0 ? 0.5f : -0.5f; }, 1.4142135f, 1.4142135f}};

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.params.mode = 1;
        rig.params.sync = 0;
        rig.params.freeTimeMs = msForSamples(L, rate44);
        rig.params.mix = 50;
        rig.params.smooth = 0; // short edge fades, so wet follows dry between them
        rig.input = c.input;
        rig.prepare(rate44, 50);
        // Ends halfway through a period, where wet is at full level and clear of the edge fades
        // that would disturb the correlation. In the antiphase case the sign flips each period, so
        // the replayed one is the exact negative of the live input.
        rig.runFor(3 * L + L / 2, 50);

        const auto gain = rig.probe.mixCompensationGain();
        EXPECT_GE(gain, c.low) << c.name;
        EXPECT_LE(gain, c.high) << c.name;
    }
}

// A bad left sample becomes 0 and a bad right sample takes the left value after that repair, so a
// fault on one side doesn't silence a good other side.
TEST(EngineOutput, NonFiniteInputSamplesAreReplacedBeforeAnythingUsesThem)
{
    constexpr auto quietNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    EngineRig rig;
    rig.params.mode = 1;
    rig.params.sync = 0;
    rig.params.freeTimeMs = msForSamples(L, rate44);
    // With no wet signal in the output, the recorded samples show the repaired input directly.
    rig.params.mix = 0;
    rig.input = [](juce::int64 f, int channel)
    {
        if (f == 100)
            return quietNaN; // both sides: left becomes 0, right copies it
        if (f == 200)
            return channel == 0 ? infinity : 0.25f;
        if (f == 300)
            return channel == 0 ? 0.5f : -infinity; // right copies the left
        return 0.125f;
    };
    rig.prepare(rate44, 64);
    // Ten frames past the window, so the first capture has been promoted and can be inspected
    // below. It started at frame 0, which makes buffer index and input frame the same.
    rig.runFor(L + 10, 64); // the first capture now plays

    EXPECT_EQ(rig.outLeft[100], 0.0f);
    EXPECT_EQ(rig.outRight[100], 0.0f);
    EXPECT_EQ(rig.outLeft[200], 0.0f);
    EXPECT_EQ(rig.outRight[200], 0.25f);
    EXPECT_EQ(rig.outLeft[300], 0.5f);
    EXPECT_EQ(rig.outRight[300], 0.5f);

    // The capture holds the replaced values too.
    const auto& loop = rig.probe.captureBuffers()[static_cast<size_t>(rig.probe.playIndex())];
    EXPECT_EQ(loop.getSample(0, 100), 0.0f);
    EXPECT_EQ(loop.getSample(1, 100), 0.0f);
    EXPECT_EQ(loop.getSample(0, 200), 0.0f);
    EXPECT_EQ(loop.getSample(1, 300), 0.5f);
}

// Readers, straight on the buffers: frame i of capture buffer 0 holds i + 1 (right: -(i + 1)).
namespace
{
// Prepares a small engine and overwrites its capture buffers, so the reader tests know the value
// at every frame without running audio.
struct ReaderFixture : ::testing::Test
{
    EngineRig rig;
    int frames = 0;

    void SetUp() override
    {
        rig.prepare(100.0, 64); // small buffers: 4096 frames
        frames = rig.engine.getHistoryCapacity();

        // Filled in full, so a read outside the requested window returns a plausible but wrong
        // number and is noticed.
        for (auto& buffer : rig.probe.captureBuffers())
            for (int i = 0; i < frames; ++i)
            {
                buffer.setSample(0, i, static_cast<float>(i + 1));
                buffer.setSample(1, i, -static_cast<float>(i + 1));
            }
    }
};
} // namespace

TEST_F(ReaderFixture, WrappedReadsStayInsideTheirWindow)
{
    using EngineMath::catmullRom;
    struct Case
    {
        int buffer, channel;
        double position;
        int start, length;
        float expected;
    };
    // Positions count from the window's start: position 2 with start 100 reads frame 102, value
    // 103. Interpolation wraps as well, so 62.5 uses frames 61, 62, 63 and 0. A window running
    // past the buffer is cut: from frames - 10 just ten frames remain, and position 10 is back at
    // the first. NaN reads the window's start; a bad buffer index, a start outside the buffer or a
    // window of one frame gives 0.
    const Case cases[] = {
        {0, 0, 10.0, 0, 64, 11.0f},
        {0, 0, 10.5, 0, 64, 11.5f},
        {0, 1, 10.5, 0, 64, -11.5f},
        {0, 7, 10.0, 0, 64, -11.0f}, // channel clamped
        {0, 0, -1.0, 0, 64, 64.0f},
        {0, 0, 64.0, 0, 64, 1.0f},
        {0, 0, 62.5, 0, 64, catmullRom(62.0f, 63.0f, 64.0f, 1.0f, 0.5f)},
        {0, 0, 0.5, 0, 64, catmullRom(64.0f, 1.0f, 2.0f, 3.0f, 0.5f)},
        {0, 0, 2.0, 100, 64, 103.0f},
        {0, 0, 9.0, frames - 10, 64, static_cast<float>(frames)}, // window cut at the buffer end
        {0, 0, 10.0, frames - 10, 64, static_cast<float>(frames - 9)},
        {0, 0, std::numeric_limits<double>::quiet_NaN(), 5, 64, 6.0f},
        {3, 0, 1.0, 0, 64, 0.0f},
        {-1, 0, 1.0, 0, 64, 0.0f},
        {0, 0, 1.0, 0, 1, 0.0f},
        {0, 0, 1.0, frames, 64, 0.0f},
        {0, 0, 1.0, -1, 64, 0.0f},
        {0, 0, 1.0, frames - 1, 64, 0.0f}, // one frame is no window
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(rig.probe.readCaptureWrapped(c.buffer, c.channel, c.position, c.start, c.length), c.expected)
            << c.position << " start " << c.start << " length " << c.length << " buffer " << c.buffer;
}

TEST_F(ReaderFixture, ClampedReadsNeverPassTheRecordedFrames)
{
    using EngineMath::catmullRom;
    struct Case
    {
        int buffer;
        double position;
        int available;
        float expected;
    };
    // Unlike the wrapped reader, this one repeats the end frame: at 18.5 of 20 the fourth
    // interpolation point would be frame 20, so frame 19 is used twice. A claimed count above the
    // buffer size is cut to it, and a count of 0 gives silence.
    const Case cases[] = {{1, 5.0, 20, 6.0f},
                          {1, 30.0, 20, 20.0f},
                          {1, -5.0, 20, 1.0f},
                          {1, 0.5, 20, catmullRom(1.0f, 1.0f, 2.0f, 3.0f, 0.5f)},
                          {1, 18.5, 20, catmullRom(18.0f, 19.0f, 20.0f, 20.0f, 0.5f)},
                          {1, 1.0e9, 1 << 30, static_cast<float>(frames)},
                          {1, 3.0, 0, 0.0f},
                          {3, 3.0, 20, 0.0f}};

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(rig.probe.readCaptureClamped(c.buffer, 0, c.position, c.available), c.expected)
            << c.position << " of " << c.available;
}

TEST_F(ReaderFixture, EdgeFadesShapeBothEndsOfForwardAndReversedLoops)
{
    // 64-frame window, fade 8: smoothstep(4 / 8) = 0.5 four frames from either end.
    EXPECT_FLOAT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 0.0, 0, 64, false, 8), 0.0f);
    EXPECT_FLOAT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 4.0, 0, 64, false, 8), 5.0f * 0.5f);
    EXPECT_FLOAT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 60.0, 0, 64, false, 8), 61.0f * 0.5f);
    EXPECT_FLOAT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 30.0, 0, 64, false, 8), 31.0f);
    // Reversed, position 4 plays frame 63 - 4 = 59, value 60. The fade follows the position, so it
    // is half open here just as it is going forward.
    EXPECT_FLOAT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 4.0, 0, 64, true, 8), 60.0f * 0.5f);
    EXPECT_FLOAT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 60.0, 0, 64, true, 8), 4.0f * 0.5f);
    EXPECT_FLOAT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 68.0, 0, 64, false, 8), 5.0f * 0.5f) << "wraps first";
    EXPECT_FLOAT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 4.0, 0, 64, false, -1), 5.0f) << "negative: no fade";
    EXPECT_FLOAT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 4.0, 0, 64, false, 1), 5.0f) << "one frame: no fade";
    // A fade of 100 is cut to 16, a quarter of the window, so position 8 is its middle.
    EXPECT_FLOAT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 8.0, 0, 64, false, 100), 9.0f * 0.5f) << "at most a quarter";
    EXPECT_EQ(rig.probe.readLoopWithEdgeFade(0, 0, 0.0, 0, 1, false, 8), 0.0f);
}

// Sets up a playing loop of 64 frames by hand and reads it in several modes with the head at 2.
// The last argument turns edge fades off, so the values are exact.
TEST_F(ReaderFixture, SliceWindowsOfStutterAndRepeat)
{
    rig.probe.playIndex() = 2;
    rig.probe.loopLength() = 64;
    rig.probe.loopReady() = true;
    rig.probe.readPosition() = 2.0;

    struct Case
    {
        int mode, slice;
        float expected;
    };
    // Stutter's window is the end of the loop: for slice 16 it starts at frame 48, and head 2
    // reads frame 50, value 51. Repeat takes the start, so its result is the same for any slice
    // here. A slice of 4 is raised to 8 and one of 100 cut to the loop. The other modes ignore the
    // slice.
    const Case cases[] = {{3, 16, 64 - 16 + 2 + 1},
                          {3, 4, 64 - 8 + 2 + 1},
                          {3, 100, 3},
                          {4, 16, 3},
                          {4, 4, 3},
                          {1, 16, 64 - 2},
                          {0, 16, 3},
                          {2, 16, 3}};

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(rig.probe.readSlice(0, c.mode, c.slice, 0), c.expected) << c.mode << " slice " << c.slice;

    rig.probe.readPosition() = 19.0; // past a 16-frame slice: wraps inside it
    EXPECT_FLOAT_EQ(rig.probe.readSlice(0, 3, 16, 0), 64 - 16 + 3 + 1);

    rig.probe.loopLength() = 8;
    EXPECT_EQ(rig.probe.readSlice(0, 1, 16, 0), 0.0f) << "a loop of 8 frames never plays";
}

// History positions are absolute frame numbers since the start, not ring indices, so they keep
// their meaning after the ring has wrapped.
TEST_F(ReaderFixture, HistoryReadsAreLinearAndClampedToTheValidFrames)
{
    EXPECT_EQ(rig.probe.readHistory(0, 0.0), 0.0f) << "empty";

    rig.runFor(5000, 100); // a ring of 4096: frames 904 .. 4999 are valid
    ASSERT_EQ(rig.probe.historyValidCount(), frames);

    struct Case
    {
        int channel;
        double position;
        float expected;
    };
    // Position 4095.5 lies between the last and the first slot of the ring and must still
    // interpolate between neighbours in time. Overwritten frames read as the oldest valid one,
    // 904, and frames still to come as the newest, 4999; NaN counts as the newest.
    const Case cases[] = {{0, 1000.0, 1001.0f},    {0, 1000.25, 1001.25f},
                          {1, 1000.25, -1001.25f}, {0, 4095.5, 4096.5f},
                          {0, 10.0, 905.0f},       {0, 6000.0, 5000.0f},
                          {0, 4999.0, 5000.0f},    {9, 2000.0, -2001.0f},
                          {0, -1.0e300, 905.0f},   {0, std::numeric_limits<double>::quiet_NaN(), 5000.0f}};

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(rig.probe.readHistory(c.channel, c.position), c.expected) << c.position;
}

TEST(EnginePlayhead, EndOfBlockPlayheadFollowsTheModesHead)
{
    EngineRig rig;
    rig.prepare(48000.0);
    auto& display = rig.display;

    // The loop state is set by hand, so the display is tested without playing anything.
    rig.probe.loopReady() = true;
    rig.probe.loopLength() = 96000;

    // Stop shows how far its pass has run in time (the step count), not where its slowing head has got to.
    struct Case
    {
        int mode, slice;
        double readPosition;
        int step;
        float expected;
    };
    // Reverse counts down from 1, so 24000 of 96000 shows 0.75, while Slow shows 0.25. Stutter and
    // Repeat measure against the slice: 4500 of 6000 is 0.75, and a slice of 4 counts as 8, so 2
    // shows 0.25. An unknown mode shows 0.
    const Case cases[] = {{1, 6000, 0.0, 0, 1.0f},
                          {1, 6000, 24000.0, 0, 0.75f},
                          {0, 6000, 24000.0, 0, 0.25f},
                          {2, 6000, 32000.0, 48000, 0.5f},
                          {2, 6000, 64000.0, 95999, 95999.0f / 96000.0f},
                          {3, 6000, 4500.0, 0, 0.75f},
                          {4, 6000, 4500.0, 0, 0.75f},
                          {4, 4, 2.0, 0, 0.25f},
                          {5, 6000, 4500.0, 0, 0.0f}};

    for (const auto& c : cases)
    {
        rig.probe.readPosition() = c.readPosition;
        rig.probe.stepCounter() = c.step;
        rig.probe.updatePlayheadDisplay(c.mode, c.slice);
        EXPECT_FLOAT_EQ(display.getPlayheadPosition(), c.expected) << c.mode << " at " << c.readPosition;
    }

    rig.probe.loopReady() = false;
    rig.probe.updatePlayheadDisplay(1, 6000);
    EXPECT_EQ(display.getPlayheadPosition(), 0.0f);
}

TEST(EngineOutput, OverloudBurstDoesNotLeaveTheMixCompensationStuck)
{
    // A burst of finite but absurd samples overflows the energy followers; once it has passed
    // through the loops, identical dry and wet must be judged correlated again (gain 1, not 3 dB).
    EngineRig rig;
    rig.params.mode = 1;
    rig.params.sync = 0;
    rig.params.freeTimeMs = msForSamples(L, rate44);
    rig.params.mix = 50;
    rig.params.smooth = 0;
    // The square of 1.0e30 is beyond the range of a float. Ten such frames are enough to push a
    // running energy sum to infinity, from which decay alone doesn't bring it back.
    rig.input = [](juce::int64 f, int) { return f >= 100 && f < 110 ? 1.0e30f : 0.5f; };
    rig.prepare(rate44, 50);
    // The burst is recorded in the first period and played back near the end of the second, which
    // leaves two and a half undisturbed periods for the gain to settle.
    rig.runFor(4 * L + L / 2, 50);

    for (const auto v : rig.outLeft)
        ASSERT_TRUE(std::isfinite(v));

    EXPECT_NEAR(rig.probe.mixCompensationGain(), 1.0f, 0.01f);
}
