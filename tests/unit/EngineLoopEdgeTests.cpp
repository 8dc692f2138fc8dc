// The loop edges as they play at the default Smooth: a loop or slice of any length the panel offers, down to 1/32
// (and the shortest free time), stays within the click audits' step while it repeats.
#include "EngineTestSupport.h"
#include "helpers/ClickMeasure.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
using namespace clickmeasure;

struct EdgeCase
{
    const char* name;
    float mode;
    bool slice;     // the length is the slice's (Stutter, Repeat) rather than the window's
    float division; // a tempo division, or -1 for the free time below
    float freeTimeMs;
};

// Plays a mode at one length for 3 s at the given tempo, the sine from the audits; answers the largest step of the
// last 1.5 s (loops running) and the input's.
Measured playLoops(const EdgeCase& c, double bpm)
{
    EngineRig rig;
    rig.params.mode = c.mode;
    rig.params.mix = 100.0f;

    if (c.slice)
    {
        rig.params.timeDivision = 9.0f; // a 1/4 window, so that the slices are shorter than it
        rig.params.loopSync = c.division >= 0.0f ? 1.0f : 0.0f;
        rig.params.stutterRateDivision = std::max(0.0f, c.division);
        rig.params.loopFreeTimeMs = c.freeTimeMs;
    }
    else
    {
        rig.params.sync = c.division >= 0.0f ? 1.0f : 0.0f;
        rig.params.timeDivision = std::max(0.0f, c.division);
        rig.params.freeTimeMs = c.freeTimeMs;
    }

    rig.input = [](juce::int64 frame, int) { return inputSample(Signal::sine, frame); };
    rig.prepare(sampleRate, blockSize);
    SteadyHost host;
    host.bpm = bpm;
    rig.runFor(144000, blockSize, [&host](int n) { return host.next(n); });
    return measure(Recording{std::move(rig.inLeft), std::move(rig.outLeft), std::move(rig.outRight)}, 72000);
}

class LoopEdges : public testing::TestWithParam<EdgeCase>
{
};

TEST_P(LoopEdges, StayWithinTheStepOfTheInput)
{
    const auto m = playLoops(GetParam(), 120.0);
    EXPECT_LE(m.outputStep, allowedStep(m)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryLength, LoopEdges,
    testing::Values(EdgeCase{"Slow_1_32", 0, false, 1, 0}, EdgeCase{"Slow_1_16", 0, false, 3, 0},
                    EdgeCase{"Slow_1_8", 0, false, 6, 0}, EdgeCase{"Slow_10ms", 0, false, -1, 10},
                    EdgeCase{"Reverse_1_32", 1, false, 1, 0}, EdgeCase{"Reverse_1_16", 1, false, 3, 0},
                    EdgeCase{"Reverse_1_8", 1, false, 6, 0}, EdgeCase{"Reverse_10ms", 1, false, -1, 10},
                    EdgeCase{"Stop_1_32", 2, false, 1, 0}, EdgeCase{"Stop_1_16", 2, false, 3, 0},
                    EdgeCase{"Stop_10ms", 2, false, -1, 10}, EdgeCase{"Stutter_1_32", 3, true, 1, 0},
                    EdgeCase{"Stutter_1_16T", 3, true, 2, 0}, EdgeCase{"Stutter_1_8", 3, true, 6, 0},
                    EdgeCase{"Stutter_10ms", 3, true, -1, 10}, EdgeCase{"Repeat_1_32", 4, true, 1, 0},
                    EdgeCase{"Repeat_1_16T", 4, true, 2, 0}, EdgeCase{"Repeat_1_8", 4, true, 6, 0},
                    EdgeCase{"Repeat_10ms", 4, true, -1, 10}),
    [](const testing::TestParamInfo<EdgeCase>& param) { return std::string(param.param.name); });

// Below a quarter of a loop the edge fade is cut short: a 1/64 slice at ever faster tempos finds the shortest loop
// whose edges still hold.
TEST(LoopEdgeLimit, ShortestLoopTheEdgeFadesHoldIsBelowAnyFreeTime)
{
    int shortestHeld = 0;

    for (double bpm = 240.0; bpm <= 1500.0; bpm += 40.0)
    {
        const auto samples = static_cast<int>(std::round(0.0625 * 60.0 / bpm * sampleRate));
        const auto m = playLoops(EdgeCase{"Stutter_1_64", 3, true, 0, 0}, bpm);
        const auto held = m.outputStep <= allowedStep(m);
        std::printf("1/64 slice at %.0f bpm: %d samples, edge fade %d, step %.4f of %.4f %s\n", bpm, samples,
                    samples / 4, m.outputStep, allowedStep(m), held ? "ok" : "beyond");

        if (!held)
            break;

        shortestHeld = samples;
    }

    std::printf("shortest loop whose edges hold: %d samples\n", shortestHeld);
    EXPECT_LT(shortestHeld, static_cast<int>(0.010 * sampleRate)); // 10 ms, the shortest free time
}
} // namespace
