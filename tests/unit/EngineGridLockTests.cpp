#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HALVORINE_SLOW_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALVORINE_SLOW_BUILD 1
#endif

namespace
{
// Ten minutes of song; sanitizer builds run ten times slower, so they check the first minute.
#ifdef HALVORINE_SLOW_BUILD
constexpr double playSeconds = 60.0;
#else
constexpr double playSeconds = 600.0;
#endif

// The ramp code wraps here so that every frame number stays exact in a float.
constexpr juce::int64 codeWrap = juce::int64{1} << 20;

struct GridCase
{
    double sampleRate;
    double bpm;
    int division; // tempo division index
    double beats; // its length in quarter notes
};

class GridLockTest : public ::testing::TestWithParam<GridCase>
{
};

// Synced periods used to be rounded to whole samples, so the capture drifted off the beat by
// the rounding every period (about 5 ms per minute at 120 bpm, 44.1 kHz, 1/16).
TEST_P(GridLockTest, SyncedPeriodsDriftOffTheHostGrid)
{
    const auto c = GetParam();
    EngineDisplayState display;
    Engine engine{display};
    EngineProbe probe{engine};
    std::atomic<bool> resetRequest{false};

    EngineParameters params;
    params.mode = 1.0f; // Reverse: each completed period becomes the loop as it is
    params.sync = 1.0f;
    params.timeDivision = static_cast<float>(c.division);
    params.smooth = 0.0f;
    params.mix = 100.0f;

    constexpr int blockSize = 4096;
    engine.prepare(c.sampleRate, blockSize, params);

    const auto period = c.beats * 60.0 / c.bpm * c.sampleRate; // host grid spacing in samples
    const auto total = static_cast<juce::int64>(playSeconds * c.sampleRate);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::int64 frame = 0;
    juce::int64 lastLoopStart = -1;
    juce::int64 lastGridIndex = -1;
    int loopsSeen = 0;
    double worstEdgeError = 0.0;

    while (frame < total)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto code = static_cast<float>((frame + i) % codeWrap);
            buffer.setSample(0, i, code);
            buffer.setSample(1, i, code);
        }

        const auto ppq = static_cast<double>(frame) * c.bpm / (60.0 * c.sampleRate);
        const OptionalPosition position{makePosition(true, frame, ppq, c.bpm, std::pair<int, int>{4, 4})};
        engine.process(buffer, 2, 2, position, params, resetRequest);
        frame += blockSize;

        if (!probe.loopReady())
            continue;

        // The playing loop's first frame tells, through the ramp code, where its capture began.
        const auto length = probe.loopLength();
        const auto code =
            static_cast<juce::int64>(probe.captureBuffers()[static_cast<size_t>(probe.playIndex())].getSample(0, 0));
        const auto near = frame - static_cast<juce::int64>(1.5 * length);
        const auto start =
            code + codeWrap * static_cast<juce::int64>(std::llround(static_cast<double>(near - code) / codeWrap));

        if (start == lastLoopStart)
            continue;

        const auto gridIndex = static_cast<juce::int64>(std::llround(static_cast<double>(start) / period));
        const auto startError = std::abs(static_cast<double>(start) - static_cast<double>(gridIndex) * period);
        const auto endError =
            std::abs(static_cast<double>(start + length) - static_cast<double>(gridIndex + 1) * period);
        worstEdgeError = std::max({worstEdgeError, startError, endError});

        ASSERT_LE(startError, 1.0) << "loop from frame " << start << " at " << static_cast<double>(frame) / c.sampleRate
                                   << " s";
        ASSERT_LE(endError, 1.0) << "loop of " << length << " frames from " << start;

        if (lastGridIndex >= 0)
        {
            ASSERT_EQ(gridIndex, lastGridIndex + 1)
                << "a period was skipped at " << static_cast<double>(frame) / c.sampleRate << " s";
        }

        lastLoopStart = start;
        lastGridIndex = gridIndex;
        ++loopsSeen;
    }

    // Every period but the first couple is played.
    EXPECT_GE(loopsSeen, static_cast<int>(static_cast<double>(total) / period) - 3);
    EXPECT_LE(worstEdgeError, 1.0);
}

INSTANTIATE_TEST_SUITE_P(TenMinutes, GridLockTest,
                         ::testing::Values(GridCase{44100.0, 120.0, 3, 0.25},     // 1/16: 5512.5 samples
                                           GridCase{48000.0, 137.0, 5, 1.0 / 3.0} // 1/8T: 7007.3 samples
                                           ));

// The same carry lines a period up with the grid when the engine starts in the middle of one.
TEST(GridLockStart, ResetInsideADivisionEndsItsFirstPeriodOnTheNextEdge)
{
    EngineRig rig;
    rig.params.mode = 1.0f;
    rig.params.sync = 1.0f;
    rig.params.timeDivision = 3.0f; // 1/16 at 120 bpm, 44.1 kHz: 5512.5 samples
    rig.prepare(44100.0, 512);

    const auto period = 0.25 * 60.0 / 120.0 * 44100.0;
    SteadyHost host{44100.0, 120.0, 1234567, true};
    rig.runFor(512, 512, [&](int n) { return host.next(n); }); // the start: reset inside a division

    // The first published capture begins on the grid edge after the start, within one sample.
    rig.runFor(static_cast<juce::int64>(3 * period), 512, [&](int n) { return host.next(n); });
    ASSERT_TRUE(rig.probe.loopReady());
    const auto firstFrame =
        rig.probe.captureBuffers()[static_cast<size_t>(rig.probe.playIndex())].getSample(0, 0) - 1.0f;
    const auto hostFrame = 1234567.0 + firstFrame; // rig frames start with the host at 1234567
    const auto nearestEdge = std::round(hostFrame / period) * period;
    EXPECT_LE(std::abs(hostFrame - nearestEdge), 1.0);
}
} // namespace
