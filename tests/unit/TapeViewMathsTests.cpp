/*
 * Checks the maths behind the tape view: time steps, curve exponent and height, easing and header
 * texts. Most tests run a table of inputs through one function. The exception is the drawn curve,
 * which is compared with the speed measured from a real engine run: runEngineTape records the
 * output and finds where a pass starts, and MeasuredTape turns neighbouring outputs into a speed.
 * A change to the engine's curve therefore has to be matched in the view's functions, or that
 * comparison fails.
 */
#include "EngineTestSupport.h"
#include "views/TapeMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The inputs are in milliseconds and the result in seconds: 5050 after 5000 gives 0.05. A gap of
// 1000 ms would be 1 s but is held to 0.2.
TEST(TapeViewMaths, StepSecondsStartAtZeroNeverRunBackwardsAndCapStalls)
{
    const struct
    {
        double now, last, expected;
    } cases[] = {
        {5000.0, 0.0, 0.0},     // first step
        {5000.0, -3.0, 0.0},    // no earlier time
        {5050.0, 5000.0, 0.05}, // one timer tick
        {4000.0, 5000.0, 0.0},  // clock went back
        {6000.0, 5000.0, 0.2},  // stalled for a second
        {std::numeric_limits<double>::quiet_NaN(), 5000.0, 0.0},
    };

    for (const auto& c : cases)
        EXPECT_NEAR(viewStepSeconds(c.now, c.last), c.expected, 1e-12) << c.now << " after " << c.last;
}

// The exponent is linear in shape, from 0.45 at 0 to 3.6 at 100, so 50 gives about 2.025. Shapes
// of -20 and 250 take the nearer end, and NaN takes the lower one.
TEST(TapeViewMaths, ExponentIsTheEnginesFromShapeZeroToShapeHundredAndClampsOutside)
{
    const struct
    {
        float shape, expected;
    } cases[] = {
        {0.0f, 0.45f},   {100.0f, 3.6f}, {50.0f, 0.5f * 3.1499999f + 0.45f},
        {-20.0f, 0.45f}, {250.0f, 3.6f}, {std::numeric_limits<float>::quiet_NaN(), 0.45f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR(tapeCurveExponent(c.shape), c.expected, 1e-5f) << c.shape;
}

// Shape bends the curve between its ends but must not move them, so the same two end heights are
// expected for all three shapes.
TEST(TapeViewMaths, StartRisesFromACrawlAndStopFallsFromFullSpeedToItsRest)
{
    const struct
    {
        bool tapeStart, triggered;
        float atStart, atEnd;
    } cases[] = {
        {false, false, 1.0f, 0.004f}, // the loop never quite halts
        {false, true, 1.0f, 0.0f},    // the tape from a press comes to a standstill
        {true, false, 0.025f, 1.0f},
        {true, true, 0.015f, 1.0f},
    };

    for (const auto& c : cases)
    {
        for (const auto shape : {0.0f, 50.0f, 100.0f})
        {
            SCOPED_TRACE(testing::Message()
                         << "start " << c.tapeStart << ", triggered " << c.triggered << ", shape " << shape);
            EXPECT_FLOAT_EQ(tapeCurveHeight(0.0f, shape, c.tapeStart, c.triggered), c.atStart);
            EXPECT_FLOAT_EQ(tapeCurveHeight(1.0f, shape, c.tapeStart, c.triggered), c.atEnd);
            EXPECT_FLOAT_EQ(tapeCurveHeight(-1.0f, shape, c.tapeStart, c.triggered), c.atStart)
                << "fractions clamp to the window";

            // 0.125 is exact in binary, so the eight steps add up without rounding and the last
            // comparison reaches exactly 1. Equal neighbours pass, as the curve may be flat in
            // places.
            for (float x = 0.0f; x < 1.0f; x += 0.125f)
            {
                const auto here = tapeCurveHeight(x, shape, c.tapeStart, c.triggered);
                const auto next = tapeCurveHeight(x + 0.125f, shape, c.tapeStart, c.triggered);
                EXPECT_TRUE(c.tapeStart ? next >= here : next <= here) << x;
            }
        }
    }
}

// The engine's tape speed, measured: frame-coded input, whose output tells the read head's position on every
// step, so the speed is the step between two outputs. Continuous Stop plays its first captured window with the
// curve from the moment the loop starts (the output jumps back to the window's first frame); triggered Stop runs
// the tape over the history from a press of Engage.
namespace
{
// Output of one engine run, with the index where the measured window begins and the window's
// length in samples.
struct MeasuredTape
{
    std::vector<float> out;
    int windowSteps = 0;
    int passStart = 0;

    // Takes x from 0 to 1 across the window. With 12000 steps, x = 0.5 gives offset 5999, and the
    // speed is output 6000 minus output 5999, both counted from passStart. At x = 1 it reads the
    // sample just after the window, so the output must be longer than passStart + windowSteps.
    float speedAt(float x) const
    {
        const auto n = passStart + static_cast<int>(x * static_cast<float>(windowSteps - 1));
        return out[static_cast<size_t>(n + 1)] - out[static_cast<size_t>(n)];
    }
};

// Sets up an engine for one combination and returns its output with the start of the pass to
// measure. Sync is off so that the window length comes from freeTimeMs.
MeasuredTape runEngineTape(float shape, bool tapeStart, bool triggered)
{
    constexpr int window = 12000; // 250 ms at 48 kHz
    EngineRig rig;
    rig.params.mode = 2;
    rig.params.triggerMode = triggered ? 1.0f : 0.0f;
    rig.params.sync = 0;
    rig.params.freeTimeMs = msForSamples(window, 48000.0);
    rig.params.shape = shape;
    rig.params.smooth = 0.0f; // the shortest edge fades
    rig.params.tapeDirection = tapeStart ? 1.0f : 0.0f;
    rig.prepare(48000.0, 500);

    if (triggered)
    {
        // Fills 3000 samples of history first. The trigger is then set between blocks, so the pass
        // starts at output index 3000; the extra 500 samples after the window leave room for the
        // last speed reading.
        rig.runFor(3000, 500);
        rig.params.trigger = 1;
        rig.runFor(window + 500, 500);
        return {rig.outLeft, window, 3000};
    }

    rig.runFor(3 * window, 500);
    int passStart = 1;
    // Looks for the first fall of 100 or more between neighbouring outputs, which is the jump back
    // to the window's first frame; smaller dips are passed over. If there is no such fall,
    // passStart ends at the output's size and the caller's length check fails.
    while (passStart < static_cast<int>(rig.outLeft.size()) &&
           rig.outLeft[static_cast<size_t>(passStart)] > rig.outLeft[static_cast<size_t>(passStart - 1)] - 100.0f)
        ++passStart;

    return {rig.outLeft, window, passStart};
}
} // namespace

TEST(TapeViewMaths, DrawnCurveIsTheSpeedTheEnginePlaysInEveryWayOfPlayingDirectionAndShape)
{
    for (const auto triggered : {false, true})
    {
        for (const auto tapeStart : {false, true})
        {
            for (const auto shape : {0.0f, 50.0f, 100.0f})
            {
                const auto engine = runEngineTape(shape, tapeStart, triggered);
                // Guards speedAt against reading past the end, and also catches a run in which no
                // loop start was found.
                ASSERT_LT(engine.passStart + engine.windowSteps, static_cast<int>(engine.out.size()));

                // The points keep away from both ends of the window, leaving the end heights to
                // the test above.
                for (const auto x : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
                    EXPECT_NEAR(tapeCurveHeight(x, shape, tapeStart, triggered), engine.speedAt(x), 0.01f)
                        << (triggered ? "triggered " : "continuous ") << (tapeStart ? "Start" : "Stop") << ", shape "
                        << shape << ", at " << x;
            }
        }
    }
}

// The step covers 1 - exp(-dt / tau) of the distance: 0.05 s at a tau of 0.1 s moves from 0 to
// about 0.39. The last two rows run for 100 time constants towards 3 and -3, so they arrive at the
// limits 1 and 0 instead.
TEST(TapeViewMaths, EasingMovesTowardTheTargetByTheExponentialStepAndStaysInRange)
{
    const struct
    {
        float value, target;
        double dt, tau;
        float expected;
    } cases[] = {
        {0.0f, 1.0f, 0.0, 0.1, 0.0f},
        {0.0f, 1.0f, 0.05, 0.1, static_cast<float>(1.0 - std::exp(-0.5))},
        {1.0f, 0.0f, 0.05, 0.26, static_cast<float>(std::exp(-0.05 / 0.26))},
        {0.0f, 1.0f, 0.05, 0.0, static_cast<float>(1.0 - std::exp(-5.0))}, // tau floors at 10 ms
        {0.5f, 3.0f, 10.0, 0.1, 1.0f},
        {0.5f, -3.0f, 10.0, 0.1, 0.0f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR(easeTowards(c.value, c.target, c.dt, c.tau), c.expected, 1e-6f) << c.value << " -> " << c.target;
}

// 50.5 and 51.5 tell the rounding rules apart: rounding halves up would give 51 and 52, while
// halves to even gives 50 and 52.
TEST(TapeViewMaths, HeaderTextsFollowTheDirectionAndRoundTheShapeHalvesToEven)
{
    EXPECT_EQ(tapeCurveTitle(false), "TAPE STOP CURVE");
    EXPECT_EQ(tapeCurveTitle(true), "TAPE START CURVE");

    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {100.0, "100% SHAPE"}, {0.0, "0% SHAPE"}, {50.5, "50% SHAPE"}, {51.5, "52% SHAPE"}, {33.4, "33% SHAPE"}};

    for (const auto& c : cases)
        EXPECT_EQ(tapeShapeText(c.value), c.text) << c.value;
}
