/*
 * Checks how the engine turns a host's play head into a TransportSnapshot, and when a jump in
 * position restarts it. The fixture tests write the state of the previous block through the probe
 * and then call readTransport directly. That call also keeps state of its own, namely the last
 * good tempo and bar length and an anchor pairing a sample position with a quarter-note position,
 * so the order of reads within a test matters. The restart tests run whole blocks instead and
 * recognise a restart by the history's write count starting again.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr auto quietNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

// Each test gets a fresh engine at 48 kHz, prepared for blocks of 512.
struct TransportFixture : ::testing::Test
{
    EngineRig rig;

    void SetUp() override { rig.prepare(48000.0, 512); }

    // What the previous block left behind for readTransport.
    void previousBlock(bool playing, std::optional<juce::int64> time, int blockSize)
    {
        // An absent time is stored as 0 with its valid flag off, so a missing position stays
        // distinct from a real position of 0.
        rig.probe.prevTransportPlaying() = playing;
        rig.probe.prevTimeValid() = time.has_value();
        rig.probe.prevTimeInSamples() = time.value_or(0);
        rig.probe.lastBlockSize() = blockSize;
    }

    TransportSnapshot read(const OptionalPosition& position) { return rig.probe.readTransport(position); }

    // Holds for 48 kHz alone, as 2880000 is 48000 samples times 60 seconds. At 120 bpm, 48000
    // samples are 2 quarter notes.
    static double quarterNotesAt(juce::int64 samples, double bpm)
    {
        return static_cast<double>(samples) * bpm / 2880000.0;
    }
};
} // namespace

TEST_F(TransportFixture, MissingPlayHeadGivesDefaultsAndTheLastHostTempo)
{
    auto s = read({});
    EXPECT_EQ(s.bpm, 120.0);
    EXPECT_EQ(s.quarterNotesPerBar, 4.0);
    EXPECT_FALSE(s.hasInfo || s.bpmValid || s.ppqValid || s.timeValid || s.timeSignatureValid || s.isPlaying);
    EXPECT_EQ(s.ppqPosition, 0.0);
    EXPECT_EQ(s.timeInSamples, 0);

    // Read for its side effect: it leaves 96 bpm and a 3/4 bar behind as the values that later
    // reads fall back on.
    read(makePosition(false, {}, {}, 96.0, std::pair<int, int>{3, 4}));

    // A tempo of 1 bpm is refused along with zero, negative and non-finite ones. Each refusal
    // clears bpmValid yet still reports 96, so bpm stays usable without looking at the flag.
    for (const auto bad : {0.0, 1.0, -60.0, quietNaN, infinity})
    {
        s = read(makePosition(false, {}, {}, bad));
        EXPECT_EQ(s.bpm, 96.0) << bad;
        EXPECT_FALSE(s.bpmValid) << bad;
        EXPECT_EQ(s.quarterNotesPerBar, 3.0);
        EXPECT_FALSE(s.timeSignatureValid);
    }

    s = read({});
    EXPECT_EQ(s.bpm, 96.0);
    EXPECT_EQ(s.quarterNotesPerBar, 3.0);
    EXPECT_FALSE(s.hasInfo);
}

// The bar length is numerator * 4 / denominator, so 6/8 gives 3 and 7/8 gives 3.5.
TEST_F(TransportFixture, TimeSignaturesShorterThanASixteenthOrWithBadPartsAreIgnored)
{
    struct Case
    {
        int numerator, denominator;
        bool accepted;
        double expected;
    };
    // The order of rows matters, since a refused signature must leave the previous accepted length
    // in place: 1/32 still expects the 0.25 of 1/16, and 3/-4 the 3.5 of 7/8. The last row's
    // length is beyond the range of int, so its expected value is worked out in double.
    const Case cases[] = {{1, 16, true, 0.25}, {1, 32, false, 0.25}, {6, 8, true, 3.0},
                          {0, 4, false, 3.0},  {4, 0, false, 3.0},   {-3, 4, false, 3.0},
                          {7, 8, true, 3.5},   {3, -4, false, 3.5},  {INT32_MAX, 1, true, 4.0 * INT32_MAX}};

    for (const auto& c : cases)
    {
        const auto s = read(makePosition(false, {}, {}, 120.0, std::pair<int, int>{c.numerator, c.denominator}));
        EXPECT_EQ(s.timeSignatureValid, c.accepted) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(s.quarterNotesPerBar, c.expected) << c.numerator << "/" << c.denominator;
    }
}

TEST_F(TransportFixture, SampleOnlyHostContinuesFromTheAnchorUntilAJump)
{
    // First block: nothing before it, so the position is placed from zero.
    previousBlock(false, {}, 512);
    // 48000 samples at 120 bpm place the anchor at 2 quarter notes.
    auto s = read(makePosition(true, 48000, {}, 120.0));
    EXPECT_TRUE(s.ppqValid && s.ppqDerived && s.timeValid);
    EXPECT_DOUBLE_EQ(s.ppqPosition, quarterNotesAt(48000, 120.0));

    // The tempo halves: contiguous blocks continue from the anchor at the new tempo...
    struct Step
    {
        juce::int64 time;
        bool continues;
    };
    // Each time is judged against the previous time plus 512. The second is 1024 late, which is
    // still accepted; the third is 1025 late and counts as a jump; the fourth is 300 early and
    // continues.
    const Step steps[] = {{48512, true},
                          {49024 + 1024, true},
                          {49024 + 1024 + 512 + 1025, false},
                          {49024 + 1024 + 512 + 1025 + 212, true}};
    auto anchorTime = juce::int64{48000};
    auto anchorPpq = s.ppqPosition;
    auto previousTime = juce::int64{48000};

    for (const auto& step : steps)
    {
        previousBlock(true, previousTime, 512);
        s = read(makePosition(true, step.time, {}, 60.0));
        // Continuing adds just the new distance at the new tempo: the first step expects 2 + 512 *
        // 60 / 2880000, about 2.0107. Placing it from zero at 60 bpm would give about 1.0107, so
        // the tempo change must not rescale what was already played.
        const auto expected =
            step.continues ? anchorPpq + quarterNotesAt(step.time - anchorTime, 60.0) : quarterNotesAt(step.time, 60.0);
        EXPECT_DOUBLE_EQ(s.ppqPosition, expected) << step.time;
        EXPECT_TRUE(s.ppqDerived);
        // The result becomes the next anchor, after a jump as well, so later steps build on the
        // newly placed position.
        anchorTime = previousTime = step.time;
        anchorPpq = s.ppqPosition;
    }

    // ...but a stopped host is always placed from zero.
    previousBlock(true, previousTime, 512);
    s = read(makePosition(false, previousTime + 512, {}, 60.0));
    EXPECT_DOUBLE_EQ(s.ppqPosition, quarterNotesAt(previousTime + 512, 60.0));
}

TEST_F(TransportFixture, HostQuarterNotesAreTakenAsGivenAndAnchorSamplePositions)
{
    previousBlock(true, {}, 512);
    auto s = read(makePosition(true, {}, 17.25, 90.0));
    EXPECT_TRUE(s.ppqValid);
    EXPECT_FALSE(s.ppqDerived);
    EXPECT_EQ(s.ppqPosition, 17.25);
    // Quarter notes without a sample position have nothing to be paired with, so no anchor is set.
    EXPECT_FALSE(rig.probe.ppqAnchorValid());

    s = read(makePosition(true, 1000, 3.0, 90.0));
    EXPECT_TRUE(rig.probe.ppqAnchorValid());
    EXPECT_EQ(rig.probe.ppqAnchorSample(), 1000);
    EXPECT_EQ(rig.probe.ppqAnchorPosition(), 3.0);

    // A sample position that continues contiguously is then derived from that anchor.
    previousBlock(true, 1000, 512);
    // The NaN counts as no quarter-note position, which leaves the anchor to supply it: 512
    // samples at 90 bpm add 0.016 to 3.0.
    s = read(makePosition(true, 1512, quietNaN, 90.0));
    EXPECT_TRUE(s.ppqDerived);
    EXPECT_DOUBLE_EQ(s.ppqPosition, 3.0 + quarterNotesAt(512, 90.0));
}

TEST_F(TransportFixture, WithoutPositionsThePlayingHostAdvancesByThePreviousBlock)
{
    // No known position yet: stays invalid.
    previousBlock(true, {}, 480);
    auto s = read(makePosition(true, {}, {}, 120.0));
    EXPECT_FALSE(s.ppqValid);

    read(makePosition(true, {}, 8.0, 120.0));

    // Each derived position is the base of the next: 480 samples at 120 bpm are 0.02 quarter
    // notes, giving 8.02, 8.04 and 8.06. The engine was prepared for 512, so the advance follows
    // the previous block's actual size.
    for (int block = 1; block <= 3; ++block)
    {
        previousBlock(true, {}, 480);
        s = read(makePosition(true, {}, {}, 120.0));
        EXPECT_TRUE(s.ppqValid && s.ppqDerived);
        EXPECT_DOUBLE_EQ(s.ppqPosition, 8.0 + block * quarterNotesAt(480, 120.0));
    }

    // Stopped, or stopped before: no extrapolation.
    previousBlock(true, {}, 480);
    EXPECT_FALSE(read(makePosition(false, {}, {}, 120.0)).ppqValid);
    previousBlock(false, {}, 480);
    EXPECT_FALSE(read(makePosition(true, {}, {}, 120.0)).ppqValid);
}

TEST_F(TransportFixture, NonFinitePositionsAreIgnored)
{
    previousBlock(false, {}, 512);
    // Bad numbers do not make the whole position count as missing: hasInfo stays true while the
    // tempo falls back to the default.
    auto s = read(makePosition(true, {}, quietNaN, quietNaN, std::pair<int, int>{4, 4}));
    EXPECT_TRUE(s.hasInfo);
    EXPECT_FALSE(s.ppqValid);
    EXPECT_EQ(s.bpm, 120.0);

    s = read(makePosition(true, {}, infinity, infinity));
    EXPECT_FALSE(s.ppqValid);

    // Extreme sample positions are taken, and the positions derived from them stay finite.
    for (const auto time : {std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min()})
    {
        // The next expected position is 512, and the smallest int64 lies further from it than an
        // int64 can express, so this pair takes the distance calculation to its limits.
        previousBlock(true, 0, 512);
        s = read(makePosition(true, time, {}, 120.0));
        EXPECT_TRUE(s.timeValid);
        EXPECT_TRUE(std::isfinite(s.ppqPosition));
    }
}

// Restarts seen through the whole engine: a restart empties the history.
namespace
{
// One jump, tried against an engine that has already played four contiguous blocks.
struct RestartCase
{
    const char* name;
    juce::int64 offset; // where the next block starts relative to the expected position
    bool restarts;
};

class TransportRestartTest : public ::testing::TestWithParam<RestartCase>
{
};
} // namespace

TEST_P(TransportRestartTest, SamplePositionJumpsBeyondTheThresholdRestart)
{
    const auto& c = GetParam();
    EngineRig rig;
    rig.prepare(48000.0, 512);

    juce::int64 time = 96000;

    for (int block = 0; block < 4; ++block, time += 512)
        rig.run(512, makePosition(true, time, {}, 120.0));

    // After the four blocks the expected position is 98048. A restart leaves just the new block's
    // 512 in the count; otherwise the block is added to what was there.
    const auto before = rig.probe.historyWriteCount();
    rig.run(512, makePosition(true, time + c.offset, {}, 120.0));
    EXPECT_EQ(rig.probe.historyWriteCount(), c.restarts ? 512 : before + 512) << c.name;
}

// 1024 and 1025 sit on either side of the threshold of two blocks. Going back, -1024 is still
// tolerated and -1536 is not, while -97536 lands on sample 512.
INSTANTIATE_TEST_SUITE_P(Blocks512, TransportRestartTest,
                         ::testing::Values(RestartCase{"contiguous", 0, false},
                                           RestartCase{"repeats the previous position", -512, false},
                                           RestartCase{"two blocks back", -1024, false},
                                           RestartCase{"three blocks back", -1536, true},
                                           RestartCase{"forward by the threshold", 1024, false},
                                           RestartCase{"forward past the threshold", 1025, true},
                                           RestartCase{"loop back to the start", -97536, true}));

TEST(TransportRestart, QuarterNoteOnlyHostRestartsWhenOffByMoreThanFourBlocks)
{
    // 120 bpm, 48 kHz, blocks of 480: 0.02 quarter notes per block, threshold max(0.02, 0.08).
    for (const auto& [offset, restarts] : {std::pair{0.0, false}, std::pair{0.05, false}, std::pair{-0.07, false},
                                           std::pair{0.1, true}, std::pair{-0.1, true}})
    {
        // A new engine for each offset keeps one case's restart out of the next.
        EngineRig rig;
        rig.prepare(48000.0, 480);
        double ppq = 4.0;

        for (int block = 0; block < 3; ++block, ppq += 0.02)
            rig.run(480, makePosition(true, {}, ppq, 120.0));

        const auto before = rig.probe.historyWriteCount();
        // After three blocks the expected position is 4.06. The offsets stay clear of 0.08 itself,
        // because repeated additions of 0.02 are not exact in floating point.
        rig.run(480, makePosition(true, {}, ppq + offset, 120.0));
        EXPECT_EQ(rig.probe.historyWriteCount(), restarts ? 480 : before + 480) << offset;
    }
}

TEST(TransportRestart, StartingToPlayRestartsButStoppedOrMissingHostsDoNot)
{
    EngineRig rig;
    rig.prepare(44100.0, 256);

    rig.run(256, makePosition(false, 0, 0.0));
    rig.run(256, makePosition(false, 999999, 77.0)); // a stopped host may locate freely
    rig.run(256);                                    // no play head
    // Three blocks of 256 with nothing dropped, despite the leap to 999999 and the missing play
    // head.
    EXPECT_EQ(rig.probe.historyWriteCount(), 768);

    rig.run(256, makePosition(true, 5000, {}));
    EXPECT_EQ(rig.probe.historyWriteCount(), 256);

    rig.run(256); // the play head goes missing: no position, no restart
    // 5512 is exactly where playback from 5000 would be two blocks later, so the restart comes
    // from the gap in playing and not from a jump. Without it the count would be 768.
    rig.run(256, makePosition(true, 5512, {}));
    EXPECT_EQ(rig.probe.historyWriteCount(), 256) << "a host that comes back playing starts again";
}
