#include "EngineDisplayState.h"
#include "helpers/DisplayEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Envelope = EngineDisplayState::Envelope;
constexpr int scopeSize = EngineDisplayState::scopeSize;
constexpr int cells = EngineDisplayState::barViewCells;
constexpr int rows = EngineDisplayState::barViewRows;

// 49 KB of atomics: keep it off the test's stack.
std::unique_ptr<EngineDisplayState> makeState(double sampleRate)
{
    auto state = std::make_unique<EngineDisplayState>();
    state->prepare(sampleRate);
    return state;
}

TransportSnapshot playingAt(double ppq, double quarterNotesPerBar = 4.0, double bpm = 120.0)
{
    TransportSnapshot snapshot;
    snapshot.bpm = bpm;
    snapshot.ppqPosition = ppq;
    snapshot.quarterNotesPerBar = quarterNotesPerBar;
    snapshot.hasInfo = true;
    snapshot.ppqValid = true;
    snapshot.isPlaying = true;
    return snapshot;
}

int countWrittenCells(const EngineDisplayState& state)
{
    int written = 0;
    for (int row = 0; row < rows; ++row)
        for (int cell = 0; cell < cells; ++cell)
            if (EngineDisplayState::holdsInput(state.getBarViewCell(row, cell)))
                ++written;
    return written;
}

// Distinct, non-zero, in range: shows which sample a slot came from.
float rampCoded(int n)
{
    return static_cast<float>(1 + n % 997) / 1000.0f;
}

// The lowest and highest of input(n) for n = first ... last.
Envelope envelopeOf(const std::function<float(int)>& input, int first, int last)
{
    Envelope e{input(first), input(first)};
    for (int n = first + 1; n <= last; ++n)
    {
        e.low = std::min(e.low, input(n));
        e.high = std::max(e.high, input(n));
    }
    return e;
}

Envelope rampCodedSteps(int first, int last)
{
    return envelopeOf(rampCoded, first, last);
}

bool sameBits(Envelope a, Envelope b)
{
    return std::memcmp(&a.low, &b.low, sizeof(float)) == 0 && std::memcmp(&a.high, &b.high, sizeof(float)) == 0;
}
} // namespace

TEST(EngineDisplayState, ConstructedWithTheDocumentedRestingValues)
{
    EngineDisplayState state;

    EXPECT_EQ(state.getScopeDecimation(), 128);
    EXPECT_EQ(state.getBarViewDecimation(), 64);
    EXPECT_EQ(state.getScopeWriteIndex(), 0);
    EXPECT_EQ(state.getPlayheadPosition(), 0.0f);
    EXPECT_EQ(state.getWarpSpeed(), 1.0f);
    EXPECT_EQ(state.getWarpReserveMs(), 0.0f);
    EXPECT_EQ(state.getHostBpm(), 120.0f);
    EXPECT_FALSE(state.getHostIsPlaying());
    EXPECT_EQ(state.getBarPhase(), 0.0f);
    EXPECT_EQ(state.getQuarterNotesPerBar(), 4.0f);
    EXPECT_EQ(state.getBarIndex(), 0);
    for (int i = 0; i < scopeSize; ++i)
        EXPECT_EQ(state.getScopeStep(i), Envelope{});
    EXPECT_EQ(countWrittenCells(state), 0);
    EXPECT_EQ(state.getBarViewCell(0, 0), flatEnvelope(EngineDisplayState::emptyCell));
    EXPECT_EQ(state.getRecordCount(), 0);
}

TEST(EngineDisplayState, DecimationFollowsTheSampleRate)
{
    struct Case
    {
        double sampleRate;
        int scope;   // max(1, round(rate / 180))
        int barView; // max(1, round(rate / 750))
    };
    const Case cases[] = {
        {44100.0, 245, 59},
        {48000.0, 267, 64},
        {88200.0, 490, 118},
        {96000.0, 533, 128},
        {192000.0, 1067, 256},
        {22050.0, 123, 29}, // 122.5 rounds half away from zero
        {100.0, 1, 1},
        {1.5, 1, 1}, // a tiny rate still updates on every sample
        {0.0, 245, 59},
        {-48000.0, 245, 59},
        {1.0, 245, 59}, // unusable rates count as 44100
        {std::numeric_limits<double>::quiet_NaN(), 245, 59},
        {std::numeric_limits<double>::infinity(), 245, 59},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sampleRate);
        auto state = makeState(c.sampleRate);
        EXPECT_EQ(state->getScopeDecimation(), c.scope);
        EXPECT_EQ(state->getBarViewDecimation(), c.barView);

        // Every scope-th sample completes a step: the ring holds the steps of samples 1 ... scope, scope + 1 ...
        // 2 * scope and 2 * scope + 1 ... 3 * scope, each their lowest and highest.
        for (int n = 1; n <= 3 * c.scope; ++n)
        {
            state->pushScopeSample(rampCoded(n));
            EXPECT_EQ(state->getScopeWriteIndex(), n / c.scope) << "after sample " << n;
        }
        EXPECT_EQ(state->getScopeStep(scopeSize - 1), rampCodedSteps(2 * c.scope + 1, 3 * c.scope));
        EXPECT_EQ(state->getScopeStep(scopeSize - 2), rampCodedSteps(c.scope + 1, 2 * c.scope));
        EXPECT_EQ(state->getScopeStep(scopeSize - 3), rampCodedSteps(1, c.scope));
        EXPECT_EQ(state->getScopeStep(scopeSize - 4), Envelope{});
    }
}

TEST(EngineDisplayState, AbsurdSampleRateGivesABoundedDecimation)
{
    auto state = makeState(1.0e300);

    EXPECT_GE(state->getScopeDecimation(), 1);
    EXPECT_GE(state->getBarViewDecimation(), 1);
    state->pushScopeSample(0.5f);
    EXPECT_EQ(state->getScopeWriteIndex(), 0);
}

TEST(EngineDisplayState, ScopeRingWrapsAndReadsOldestFirst)
{
    auto state = makeState(180.0); // one scope value per sample
    ASSERT_EQ(state->getScopeDecimation(), 1);

    const int pushed = scopeSize + 10;
    for (int n = 0; n < pushed; ++n)
        state->pushScopeSample(rampCoded(n));

    EXPECT_EQ(state->getScopeWriteIndex(), 10);

    struct Case
    {
        int index;
        int sample; // which pushed sample the index shows
    };
    const Case cases[] = {
        {0, 10}, // the oldest surviving value
        {1, 11},
        {scopeSize - 1, pushed - 1}, // the newest
        {-5, 10},                    // below the range: oldest
        {1000, pushed - 1},          // above the range: newest
        {std::numeric_limits<int>::min(), 10},
        {std::numeric_limits<int>::max(), pushed - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(state->getScopeStep(c.index), flatEnvelope(rampCoded(c.sample))) << "index " << c.index;
}

TEST(EngineDisplayState, StepsAreClampedAndNotANumberIsLeftOut)
{
    // Steps of three samples (a scope and a bar-view decimation of 3 at 540 Hz). Infinity is beyond full scale.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float samples[3];
        Envelope stored;
    };
    const Case cases[] = {
        {{0.25f, -0.5f, 0.125f}, {-0.5f, 0.25f}},
        {{1.5f, 0.5f, -3.0f}, {-1.0f, 1.0f}},
        {{nan, 0.25f, nan}, {0.25f, 0.25f}},
        {{nan, nan, nan}, {0.0f, 0.0f}}, // nothing but NaN: silence
        {{inf, 0.5f, 0.5f}, {0.5f, 1.0f}},
        {{-inf, -inf, -inf}, {-1.0f, -1.0f}},
        {{0.0f, -0.0f, 0.0f}, {0.0f, 0.0f}},
        {{-0.0f, 0.0f, -0.0f}, {0.0f, 0.0f}}, // zero has no sign, whatever the order
    };

    auto state = makeState(540.0);
    ASSERT_EQ(state->getScopeDecimation(), 3);
    ASSERT_EQ(state->getBarViewDecimation(), 1);
    auto record = makeState(2250.0);
    ASSERT_EQ(record->getBarViewDecimation(), 3);
    const TransportSnapshot stopped;

    for (const auto& c : cases)
    {
        for (const auto sample : c.samples)
        {
            state->pushScopeSample(sample);
            record->pushBarViewSample(sample, stopped, 0, 0);
        }

        SCOPED_TRACE(testing::Message() << c.samples[0] << ", " << c.samples[1] << ", " << c.samples[2]);
        EXPECT_TRUE(sameBits(state->getScopeStep(scopeSize - 1), c.stored));
        EXPECT_TRUE(sameBits(record->getRecordStep(record->getRecordCount() - 1), c.stored));
    }
}

TEST(EngineDisplayState, StepsKeepTheLowestAndHighestOfEverySample)
{
    // A steady 220 Hz tone at 0.5, 48 kHz: a scope step (267 samples) holds more than one cycle (218 samples), a
    // record step (64 samples) under a third of one. Each holds exactly the lowest and highest of its samples,
    // where one sample per step would trace a slow wave.
    const auto tone = [](int n)
    { return 0.5f * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * 220.0 * n / 48000.0)); };
    auto state = makeState(48000.0);
    const TransportSnapshot stopped;
    constexpr int steps = 2 * scopeSize;

    for (int n = 0; n < steps * 267; ++n)
    {
        state->pushScopeSample(tone(n));
        state->pushBarViewSample(tone(n), stopped, 0, n + 1);
    }

    for (int i = 0; i < scopeSize; ++i)
    {
        const auto first = (steps - scopeSize + i) * 267;
        const auto step = state->getScopeStep(i);
        ASSERT_EQ(step, envelopeOf(tone, first, first + 266)) << i;
        ASSERT_LT(step.low, -0.499f) << i;
        ASSERT_GT(step.high, 0.499f) << i;
    }

    const auto count = state->getRecordCount();
    ASSERT_EQ(count, steps * 267 / 64);

    for (auto k = count - 3000; k < count; ++k)
    {
        const auto first = static_cast<int>(k) * 64;
        ASSERT_EQ(state->getRecordStep(k), envelopeOf(tone, first, first + 63)) << k;
    }
}

TEST(EngineDisplayState, SkippedSamplesAreFoldedIntoTheirStep)
{
    // A steady span counts the samples between kept steps and hands over their lowest and highest input.
    auto state = makeState(48000.0); // scope steps of 267 samples, bar-view steps of 64
    const TransportSnapshot stopped;
    const auto push = [&](int samples, float value)
    {
        for (int n = 0; n < samples; ++n)
        {
            state->pushScopeSample(value);
            state->pushBarViewSample(value, stopped, 0, 0);
        }
    };

    push(10, 0.1f);
    ASSERT_EQ(state->samplesBeforeNextKeptValue(), 53);
    state->skipSamples(50, -0.7f, 0.3f);
    state->skipSamples(0, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    push(4, 0.1f);

    ASSERT_EQ(state->getRecordCount(), 1);
    EXPECT_EQ(state->getRecordStep(0), (Envelope{-0.7f, 0.3f}));

    // The scope's step goes on across the bar view's: its next 203 samples make it whole.
    push(203, 0.2f);
    ASSERT_EQ(state->getScopeWriteIndex(), 1);
    EXPECT_EQ(state->getScopeStep(scopeSize - 1), (Envelope{-0.7f, 0.3f}));
    EXPECT_EQ(state->getRecordStep(state->getRecordCount() - 1), flatEnvelope(0.2f));
}

TEST(EngineDisplayState, BarViewPlacesEachUpdateByBarAndPhase)
{
    // 48 kHz at 120 bpm: 2 quarter notes per second, so 24000 samples are one quarter note.
    struct Case
    {
        const char* name;
        TransportSnapshot snapshot;
        int offset;
        juce::int64 historyWriteCount;
        juce::int64 bar;
        int row;
        float phase;
        int cell;
        float quarterNotesPerBar;
    };
    auto withoutPosition = [](TransportSnapshot s)
    {
        s.ppqValid = false;
        return s;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();

    const Case cases[] = {
        {"middle of bar 2", playingAt(10.0), 0, 0, 2, 2, 0.5f, 192, 4.0f},
        {"just before zero", playingAt(-0.5), 0, 0, -1, 31, 0.875f, 336, 4.0f},
        {"bar -33 wraps to row 31", playingAt(-129.0), 0, 0, -33, 31, 0.75f, 288, 4.0f},
        {"bar 32 reuses row 0", playingAt(130.0), 0, 0, 32, 0, 0.5f, 192, 4.0f},
        {"6/8 bar of 3 quarter notes", playingAt(7.5, 3.0), 0, 0, 2, 2, 0.5f, 192, 3.0f},
        {"offset in the block adds time", playingAt(0.0), 24000, 0, 0, 0, 0.25f, 96, 4.0f},
        {"negative offset counts as 0", playingAt(1.0), -500, 0, 0, 0, 0.25f, 96, 4.0f},
        {"bar shorter than 0.25 counts as 0.25", playingAt(1.0, 0.1), 0, 0, 4, 4, 0.0f, 0, 0.25f},
        {"zero tempo counts as 120", playingAt(0.0, 4.0, 0.0), 24000, 0, 0, 0, 0.25f, 96, 4.0f},
        {"NaN tempo counts as 120", playingAt(0.0, 4.0, nan), 24000, 0, 0, 0, 0.25f, 96, 4.0f},
        {"faster tempo moves further", playingAt(0.0, 4.0, 240.0), 24000, 0, 0, 0, 0.5f, 192, 4.0f},
        // Without a host position the recorded samples stand in: 48000 frames before this one = 2 quarter notes.
        {"no position uses the history count", withoutPosition(playingAt(99.0)), 7, 48001, 0, 0, 0.5f, 192, 4.0f},
        {"NaN position uses the history count", playingAt(nan), 7, 48001, 0, 0, 0.5f, 192, 4.0f},
        {"empty history counts as 0", withoutPosition(playingAt(99.0)), 0, 0, 0, 0, 0.0f, 0, 4.0f},
        {"negative history count counts as 0", withoutPosition(playingAt(99.0)), 0,
         std::numeric_limits<juce::int64>::min(), 0, 0, 0.0f, 0, 4.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto state = makeState(48000.0);
        state->writeBarView({-0.5f, 0.25f}, c.snapshot, c.offset, c.historyWriteCount);

        EXPECT_EQ(state->getBarIndex(), c.bar);
        EXPECT_FLOAT_EQ(state->getBarPhase(), c.phase);
        EXPECT_EQ(state->getQuarterNotesPerBar(), c.quarterNotesPerBar);
        EXPECT_EQ(EngineDisplayState::rowForBar(c.bar), c.row);
        EXPECT_EQ(state->getBarViewCell(c.row, c.cell), (Envelope{-0.5f, 0.25f}));
        EXPECT_EQ(countWrittenCells(*state), 1);
    }
}

TEST(EngineDisplayState, BarViewStoresClampedStepsAndNotANumberAsSilence)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Envelope step;
        Envelope stored;
    };
    const Case cases[] = {
        {{0.3f, 0.3f}, {0.3f, 0.3f}}, {{-0.2f, 2.0f}, {-0.2f, 1.0f}}, {{-2.0f, -2.0f}, {-1.0f, -1.0f}},
        {{nan, nan}, {0.0f, 0.0f}},   {{-inf, inf}, {-1.0f, 1.0f}},   {{0.5f, nan}, {0.0f, 0.0f}},
    };

    auto state = makeState(48000.0);
    int cell = 0;
    for (const auto& c : cases)
    {
        // One cell per case, aimed at the cell's middle: a quarter note is 96 cells of a 4/4 bar.
        state->writeBarView(c.step, playingAt((cell + 0.5) / 96.0), 0, 0);
        EXPECT_EQ(state->getBarViewCell(0, cell), c.stored) << "step " << c.step.low << ", " << c.step.high;
        EXPECT_FLOAT_EQ(state->getBarPhase(), (static_cast<float>(cell) + 0.5f) / 384.0f)
            << "a silenced value still updates";
        ++cell;
    }
}

TEST(EngineDisplayState, StoppedHostLeavesTheBarViewAlone)
{
    auto state = makeState(48000.0);
    state->writeBarView(flatEnvelope(0.5f), playingAt(10.0), 0, 0);

    auto stopped = playingAt(13.0);
    stopped.isPlaying = false;
    for (int i = 0; i < 1000; ++i)
        state->pushBarViewSample(0.9f, stopped, i, 0);
    state->pushScopeSample(0.5f);

    EXPECT_EQ(state->getBarIndex(), 2);
    EXPECT_FLOAT_EQ(state->getBarPhase(), 0.5f);
    EXPECT_EQ(state->getBarViewCell(2, 192), flatEnvelope(0.5f));
    EXPECT_EQ(state->getBarViewCell(3, 96), flatEnvelope(EngineDisplayState::emptyCell));
    EXPECT_EQ(countWrittenCells(*state), 1);
    EXPECT_EQ(state->getRecordCount(), 1000 / 64) << "the input record goes on";
}

TEST(EngineDisplayState, EachCellSpansTheStepsThatLandInItDuringItsBar)
{
    // A host playing in 4/4 at 48 kHz, in blocks of 512 with the position of each block's first
    // sample. Steps end on every 64th sample (the 64th, 128th, ...); sample n lies
    // start + n * bpm / (60 * 48000) quarter notes in. The start sits a fraction of a cell past
    // the bar line so that no step ends exactly on a cell boundary.
    // A cell takes the envelope of the first step that ends in it and widens by each step after it that ends there.
    // Where a step passes over a cell (375 steps for 384 cells), that cell takes the envelope of the step that
    // passed over it: a bar that played through holds input in every cell.
    struct Case
    {
        double bpm;
        bool stepsOverCells;
    };
    const Case cases[] = {
        {240.0, false}, // 750 steps for 384 cells
        {60.0, false},  // 3000 steps: most cells hold several
        {480.0, true},  // 375 steps: some cells are passed over
    };
    const double start = 0.123456789 * 4.0 / cells;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bpm);
        auto state = makeState(48000.0);
        ASSERT_EQ(state->getBarViewDecimation(), 64);

        const auto quarterNoteAt = [&](int n) { return start + n * c.bpm / (60.0 * 48000.0); };
        const int total = static_cast<int>(4.0 * 60.0 * 48000.0 / c.bpm) - 64; // stays inside bar 0
        std::vector<Envelope> expected(cells, flatEnvelope(EngineDisplayState::emptyCell));
        int lastCell = -1, skipped = 0;

        for (int blockStart = 0; blockStart < total; blockStart += 512)
        {
            const auto snapshot = playingAt(quarterNoteAt(blockStart), 4.0, c.bpm);
            for (int offset = 0; offset < 512 && blockStart + offset < total; ++offset)
            {
                const int n = blockStart + offset;
                if ((n + 1) % 64 == 0)
                {
                    const auto step = rampCodedSteps(n - 63, n);
                    const auto cell = static_cast<int>(std::floor(quarterNoteAt(n) / 4.0 * cells));
                    auto& held = expected[static_cast<size_t>(cell)];
                    for (int passed = lastCell + 1; passed < cell; ++passed, ++skipped)
                        expected[static_cast<size_t>(passed)] = step;
                    held = cell != lastCell ? step
                                            : Envelope{std::min(held.low, step.low), std::max(held.high, step.high)};
                    lastCell = cell;
                }
                state->pushBarViewSample(rampCoded(n), snapshot, offset, n + 1);
            }
        }

        for (int cell = 0; cell < cells; ++cell)
            EXPECT_EQ(state->getBarViewCell(0, cell), expected[static_cast<size_t>(cell)]) << "cell " << cell;
        EXPECT_EQ(countWrittenCells(*state), cells);
        EXPECT_EQ(skipped > 0, c.stepsOverCells);
        EXPECT_EQ(state->getBarIndex(), 0);
    }
}

TEST(EngineDisplayState, ANewBarClearsOnlyItsOwnRow)
{
    auto state = makeState(48000.0);

    state->writeBarView(flatEnvelope(0.1f), playingAt(0.0), 0, 0); // bar 0, cell 0
    state->writeBarView(flatEnvelope(0.2f), playingAt(2.0), 0, 0); // bar 0, cell 192
    state->writeBarView(flatEnvelope(0.3f), playingAt(5.0), 0, 0); // bar 1, cell 96: row 0 stays
    EXPECT_EQ(state->getBarViewCell(0, 0), flatEnvelope(0.1f));
    EXPECT_EQ(state->getBarViewCell(0, 192), flatEnvelope(0.2f));
    EXPECT_EQ(state->getBarViewCell(1, 96), flatEnvelope(0.3f));

    state->writeBarView(flatEnvelope(0.4f), playingAt(130.0), 0, 0); // bar 32 starts in row 0: its old bar goes
    EXPECT_EQ(state->getBarViewCell(0, 0), flatEnvelope(EngineDisplayState::emptyCell));
    EXPECT_EQ(state->getBarViewCell(0, 192), flatEnvelope(0.4f));
    EXPECT_EQ(state->getBarViewCell(1, 96), flatEnvelope(0.3f));

    state->writeBarView(flatEnvelope(0.5f), playingAt(5.0), 0,
                        0); // back to bar 1 (a host loop): a new pass of that bar
    EXPECT_EQ(state->getBarViewCell(1, 96), flatEnvelope(0.5f));
    EXPECT_EQ(state->getBarViewCell(0, 192), flatEnvelope(0.4f));
    EXPECT_EQ(countWrittenCells(*state), 2);
}

TEST(EngineDisplayState, ClearingOnRestartEmptiesTheBarViewAndForgetsTheLastCell)
{
    auto state = makeState(48000.0);
    for (int n = 0; n < 400; ++n)
        state->writeBarView(flatEnvelope(0.25f), playingAt(n * 0.1, 3.0), 0, 0); // bars 0 to 13 of 3/4
    state->writeBarView(flatEnvelope(0.75f), playingAt(2.0), 0, 0);
    ASSERT_GT(countWrittenCells(*state), 0);

    state->clearBarView();

    EXPECT_EQ(countWrittenCells(*state), 0);
    EXPECT_EQ(state->getBarPhase(), 0.0f);
    EXPECT_EQ(state->getQuarterNotesPerBar(), 4.0f);
    EXPECT_EQ(state->getBarIndex(), 0);

    // The restarted transport lands on the very bar and cell written last: a clear that kept its
    // note of the row and cell it was filling would skip this write.
    state->writeBarView(flatEnvelope(-0.75f), playingAt(2.0), 0, 0);
    EXPECT_EQ(state->getBarViewCell(0, 192), flatEnvelope(-0.75f));
    EXPECT_EQ(countWrittenCells(*state), 1);
}

TEST(EngineDisplayState, ClearingTheBarViewLeavesTheScope)
{
    auto state = makeState(180.0);
    state->pushScopeSample(0.5f);
    state->pushScopeSample(-0.5f);

    state->clearBarView();

    EXPECT_EQ(state->getScopeWriteIndex(), 2);
    EXPECT_EQ(state->getScopeStep(scopeSize - 2), flatEnvelope(0.5f));
    EXPECT_EQ(state->getScopeStep(scopeSize - 1), flatEnvelope(-0.5f));
}

TEST(EngineDisplayState, PrepareRestartsScopeCountersStepsBarViewAndWarp)
{
    auto state = makeState(48000.0);
    for (int n = 0; n < 267 * 5 + 200; ++n) // five steps, and a scope step of 200 samples under way
        state->pushScopeSample(0.5f);
    for (int n = 0; n < 50; ++n) // a bar-view count of 50 under way
        state->pushBarViewSample(0.5f, playingAt(1.0), n, 0);
    state->writeBarView(flatEnvelope(0.5f), playingAt(10.0), 0, 0);
    state->setWarpSpeed(1.3f);
    state->setWarpReserveMs(420.0f);
    state->setHostBpm(96.0);
    state->setHostIsPlaying(true);

    state->prepare(48000.0);

    EXPECT_EQ(state->getScopeWriteIndex(), 0);
    for (int i = 0; i < scopeSize; ++i)
        ASSERT_EQ(state->getScopeStep(i), Envelope{}) << i;
    EXPECT_EQ(countWrittenCells(*state), 0);
    EXPECT_EQ(state->getBarIndex(), 0);
    EXPECT_EQ(state->getBarPhase(), 0.0f);
    EXPECT_EQ(state->getWarpSpeed(), 1.0f);
    EXPECT_EQ(state->getWarpReserveMs(), 0.0f);
    EXPECT_EQ(state->getRecordCount(), 0);
    EXPECT_EQ(state->getRecordStep(0), Envelope{});
    // The host's tempo and playing flag belong to the next block, not to prepare.
    EXPECT_EQ(state->getHostBpm(), 96.0f);
    EXPECT_TRUE(state->getHostIsPlaying());

    // Both counts start from zero again: full decimations pass before the next steps, which hold nothing of the
    // steps that were under way.
    for (int n = 0; n < 266; ++n)
        state->pushScopeSample(-0.25f);
    EXPECT_EQ(state->getScopeWriteIndex(), 0);
    state->pushScopeSample(-0.25f);
    EXPECT_EQ(state->getScopeWriteIndex(), 1);
    EXPECT_EQ(state->getScopeStep(scopeSize - 1), flatEnvelope(-0.25f));

    for (int n = 0; n < 63; ++n)
        state->pushBarViewSample(-0.25f, playingAt(1.0), n, 0);
    EXPECT_EQ(countWrittenCells(*state), 0);
    state->pushBarViewSample(-0.25f, playingAt(1.0), 63, 0);
    EXPECT_EQ(countWrittenCells(*state), 1);
    EXPECT_EQ(state->getRecordStep(0), flatEnvelope(-0.25f));
}

TEST(EngineDisplayState, UnusablePositionsOrBarLengthsSkipTheUpdate)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        TransportSnapshot snapshot;
        int offset;
        juce::int64 historyWriteCount;
    };
    auto withoutPosition = [](TransportSnapshot s)
    {
        s.ppqValid = false;
        return s;
    };
    const Case cases[] = {
        {"NaN bar length", playingAt(10.0, nan), 0, 0},
        {"infinite bar length", playingAt(10.0, inf), 0, 0},
        {"bar beyond int64", playingAt(1.0e300), 0, 0},
        {"bar below int64", playingAt(-1.0e300), 0, 0},
        {"bar just past int64", playingAt(4.0 * 9223372036854775808.0), 0, 0},
        {"huge tempo overflows the position", playingAt(0.0, 4.0, 1.0e308), std::numeric_limits<int>::max(), 0},
        {"huge tempo without a position", withoutPosition(playingAt(0.0, 4.0, 1.0e308)), 0,
         std::numeric_limits<juce::int64>::max()},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto state = makeState(48000.0);
        state->writeBarView(flatEnvelope(0.5f), playingAt(10.0, 3.0), 0, 0); // bar 3 of 3/4, phase 1/3, cell 128

        state->writeBarView(flatEnvelope(0.9f), c.snapshot, c.offset, c.historyWriteCount);

        EXPECT_EQ(state->getBarIndex(), 3);
        EXPECT_FLOAT_EQ(state->getBarPhase(), 1.0f / 3.0f);
        EXPECT_EQ(state->getQuarterNotesPerBar(), 3.0f);
        EXPECT_EQ(state->getBarViewCell(3, 128), flatEnvelope(0.5f));
        EXPECT_EQ(countWrittenCells(*state), 1);
    }
}

TEST(EngineDisplayState, LastBarsOfInt64StillMapToARow)
{
    // The largest bar numbers a double can reach below 2^63 are usable and stay in range.
    auto state = makeState(48000.0);
    const double bar = 9223372036854774784.0; // the largest double below 2^63
    state->writeBarView(flatEnvelope(0.5f), playingAt(bar * 4.0), 0, 0);

    EXPECT_EQ(state->getBarIndex(), static_cast<juce::int64>(bar));
    EXPECT_EQ(countWrittenCells(*state), 1);
    EXPECT_EQ(state->getBarViewCell(EngineDisplayState::rowForBar(state->getBarIndex()), 0), flatEnvelope(0.5f));
}

TEST(EngineDisplayState, PlayheadIsKeptInsideTheLoop)
{
    struct Case
    {
        float input;
        float stored;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.75f, 0.75f},
        {1.0f, 1.0f},
        {1.5f, 1.0f},
        {-0.25f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 0.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
    };

    EngineDisplayState state;
    for (const auto& c : cases)
    {
        state.setPlayheadPosition(0.5f);
        state.setPlayheadPosition(c.input);
        EXPECT_EQ(state.getPlayheadPosition(), c.stored) << "input " << c.input;
    }
}

TEST(EngineDisplayState, HostTempoBeyondFloatRangeIsSaturated)
{
    EngineDisplayState state;

    state.setHostBpm(96.5);
    EXPECT_EQ(state.getHostBpm(), 96.5f);

    state.setHostBpm(1.0e300);
    EXPECT_EQ(state.getHostBpm(), std::numeric_limits<float>::max());
}

TEST(EngineDisplayState, InputRecordKeepsEachBarViewStepsLowestAndHighestWhetherOrNotAHostPlays)
{
    struct Case
    {
        double sampleRate;
        int decimation;
        bool playing;
    };
    const Case cases[] = {{48000.0, 64, true}, {48000.0, 64, false}, {44100.0, 59, false}, {750.0, 1, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << (c.playing ? " playing" : " stopped"));
        auto state = makeState(c.sampleRate);
        ASSERT_EQ(state->getBarViewDecimation(), c.decimation);
        EXPECT_DOUBLE_EQ(state->getRecordRate(), c.sampleRate / c.decimation);

        auto snapshot = playingAt(0.0);
        snapshot.isPlaying = c.playing;
        const int values = 1000;

        for (int n = 0; n < values * c.decimation + c.decimation / 2; ++n)
            state->pushBarViewSample(rampCoded(n), snapshot, 0, n + 1);

        ASSERT_EQ(state->getRecordCount(), values);

        // Step k holds the lowest and highest of its samples, k * decimation ... (k + 1) * decimation - 1.
        for (int k = 0; k < values; k += 37)
            EXPECT_EQ(state->getRecordStep(k), rampCodedSteps(k * c.decimation, (k + 1) * c.decimation - 1)) << k;
    }
}

TEST(EngineDisplayState, InputRecordClampsItsValuesAndKeepsTheLastRecordSizeOfThem)
{
    auto state = makeState(750.0); // one step per sample
    const TransportSnapshot stopped;
    const juce::int64 total = EngineDisplayState::recordSize + 500;

    for (juce::int64 n = 0; n < total; ++n)
        state->pushBarViewSample(n == total - 3   ? std::numeric_limits<float>::quiet_NaN()
                                 : n == total - 2 ? 7.0f
                                                  : rampCoded(static_cast<int>(n)),
                                 stopped, 0, n + 1);

    EXPECT_EQ(state->getRecordCount(), total);
    EXPECT_EQ(state->getRecordStep(total - 1), flatEnvelope(rampCoded(static_cast<int>(total - 1))));
    EXPECT_EQ(state->getRecordStep(total - 2), flatEnvelope(1.0f));
    EXPECT_EQ(state->getRecordStep(total - 3), flatEnvelope(0.0f));
    EXPECT_EQ(state->getRecordStep(total - EngineDisplayState::recordSize),
              flatEnvelope(rampCoded(static_cast<int>(total - EngineDisplayState::recordSize))));
    // The step recordSize before the newest shares its slot with the newest: it is gone.
    EXPECT_EQ(state->getRecordStep(total - 1 - EngineDisplayState::recordSize),
              flatEnvelope(rampCoded(static_cast<int>(total - 1))));
}

TEST(EngineDisplayState, TransportStartingMidBarLeavesTheBarsStartEmpty)
{
    // A host that starts (or jumps) to the middle of bar 3: the bar view is cleared and filled from there on.
    auto state = makeState(48000.0);
    const TransportSnapshot stopped;
    for (int n = 0; n < 48000; ++n)
        state->pushBarViewSample(0.25f, stopped, 0, n + 1);

    state->clearBarView();

    for (int n = 0; n < 24000; ++n) // the third beat of bar 3, from its start
        state->pushBarViewSample(0.5f, playingAt(14.0 + n / 24000.0), 0, n + 1);

    const auto row = EngineDisplayState::rowForBar(3);
    for (int cell = 0; cell < 2 * cells / 4; ++cell)
        ASSERT_EQ(state->getBarViewCell(row, cell), flatEnvelope(EngineDisplayState::emptyCell)) << cell;
    for (int cell = 2 * cells / 4; cell < 3 * cells / 4; ++cell)
        ASSERT_EQ(state->getBarViewCell(row, cell), flatEnvelope(0.5f)) << cell;
    for (int r = 0; r < rows; ++r)
        EXPECT_TRUE(r == row || state->getBarViewCell(r, 0) == flatEnvelope(EngineDisplayState::emptyCell)) << r;
}
