#include "EngineTestSupport.h"
#include "views/TapeMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST(TapeViewMaths, ExponentRunsFromShapeZeroToShapeHundredAndClampsOutside)
{
    const struct
    {
        float shape, expected;
    } cases[] = {
        {0.0f, 0.52f},   {100.0f, 4.67f}, {50.0f, std::pow(0.5f, 1.12f) * 4.15f + 0.52f},
        {-20.0f, 0.52f}, {250.0f, 4.67f}, {std::numeric_limits<float>::quiet_NaN(), 0.52f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR(tapeCurveExponent(c.shape), c.expected, 1e-5f) << c.shape;
}

TEST(TapeViewMaths, StartRisesFromStandstillAndStopFallsFromFullSpeed)
{
    for (const auto shape : {0.0f, 50.0f, 100.0f})
    {
        const auto e = tapeCurveExponent(shape);
        EXPECT_FLOAT_EQ(tapeCurveHeight(0.0f, e, true), 0.0f);
        EXPECT_FLOAT_EQ(tapeCurveHeight(1.0f, e, true), 1.0f);
        EXPECT_FLOAT_EQ(tapeCurveHeight(0.0f, e, false), 1.0f);
        EXPECT_FLOAT_EQ(tapeCurveHeight(1.0f, e, false), 0.0f);
        EXPECT_FLOAT_EQ(tapeCurveHeight(-1.0f, e, false), 1.0f) << "fractions clamp to the window";

        for (float x = 0.0f; x < 1.0f; x += 0.125f)
        {
            EXPECT_LE(tapeCurveHeight(x + 0.125f, e, false), tapeCurveHeight(x, e, false));
            EXPECT_GE(tapeCurveHeight(x + 0.125f, e, true), tapeCurveHeight(x, e, true));
        }
    }
}

// The engine's Stop speed, measured: a triggered Stop run over frame-coded input, whose output tells the read
// head's position on every step, so its speed is the step between two outputs.
namespace
{
struct MeasuredStop
{
    std::vector<float> out;
    int windowSteps = 0;
    int pressFrame = 0;

    float speedAt(float x) const
    {
        const auto n = pressFrame + static_cast<int>(x * static_cast<float>(windowSteps - 1));
        return out[static_cast<size_t>(n + 1)] - out[static_cast<size_t>(n)];
    }
};

MeasuredStop runEngineStop(float shape)
{
    EngineRig rig;
    rig.params.mode = 2;
    rig.params.triggerMode = 1;
    rig.params.sync = 0;
    rig.params.freeTimeMs = 250.0f;
    rig.params.shape = shape;
    rig.params.tapeDirection = 0.0f;
    rig.prepare(48000.0, 500);
    rig.runFor(3000, 500);
    rig.params.trigger = 1;
    rig.runFor(12000, 500);
    return {rig.outLeft, 12000, 3000};
}
} // namespace

TEST(TapeViewMaths, DrawnStopCurveTakesTheDirectionOfTheEnginesStopSpeedForEveryShape)
{
    const float shapes[] = {0.0f, 50.0f, 100.0f};
    const float fractions[] = {0.25f, 0.5f, 0.75f};
    float previousDrawn[3] = {-1.0f, -1.0f, -1.0f};
    float previousEngine[3] = {-1.0f, -1.0f, -1.0f};

    for (const auto shape : shapes)
    {
        const auto engine = runEngineStop(shape);
        const auto e = tapeCurveExponent(shape);

        for (int i = 0; i < 3; ++i)
        {
            const auto x = fractions[i];
            const auto drawn = tapeCurveHeight(x, e, false);
            const auto heard = engine.speedAt(x);

            // Both bend to the same side of a straight fall from full speed to standstill ...
            EXPECT_EQ(drawn > 1.0f - x, heard > 1.0f - x)
                << "shape " << shape << " at " << x << ": drawn " << drawn << ", engine " << heard;
            // ... and a higher Shape holds speed longer in both.
            EXPECT_GT(drawn, previousDrawn[i]) << "shape " << shape << " at " << x;
            EXPECT_GT(heard, previousEngine[i]) << "shape " << shape << " at " << x;
            previousDrawn[i] = drawn;
            previousEngine[i] = heard;
        }
    }
}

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
