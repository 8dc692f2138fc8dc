/*
 * Pins down the engine's small numeric helpers: wrapping, clamping, decibel and choice
 * conversions, overflow-proof sample distances, interpolation and quick replacements for library
 * functions. Tables pair inputs, many of them at an edge or out of range, with the result each
 * must give. The quick versions are instead compared with std::fmod, %, std::sin and std::round
 * over sets of values. Exact comparisons mark results that must not move by one bit of value, and
 * tolerances mark places where rounding is accepted.
 */
#include "EngineMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace EngineMath;

namespace
{
constexpr auto quietNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();
constexpr auto quietNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinityf = std::numeric_limits<float>::infinity();
} // namespace

TEST(EngineMath, WrapPositionAndIndexStayInsideTheirLength)
{
    struct Case
    {
        double x, length, expected;
    };
    // Negative positions wrap upwards, so -0.5 in 4 gives 3.5, and a zero or negative length gives
    // 0 instead of a division. A double holds 1e12 + 0.25 exactly, so the fraction has to survive
    // the wrap.
    const Case positions[] = {{5.5, 4.0, 1.5}, {-0.5, 4.0, 3.5}, {-4.0, 4.0, 0.0},
                              {3.0, 0.0, 0.0}, {3.0, -2.0, 0.0}, {1e12 + 0.25, 1.0, 0.25}};

    for (const auto& c : positions)
        EXPECT_DOUBLE_EQ(wrapPosition(c.x, c.length), c.expected) << c.x << " in " << c.length;

    struct IndexCase
    {
        int i, n, expected;
    };
    // INT32_MIN has no positive counterpart in an int, so it can't be negated on the way. Its
    // remainder by 7 is -2, and adding 7 gives 5.
    const IndexCase indices[] = {{7, 5, 2}, {-1, 5, 4}, {-5, 5, 0}, {3, 0, 0}, {3, -1, 0}, {INT32_MIN, 7, 5}};

    for (const auto& c : indices)
        EXPECT_EQ(wrapIndex(c.i, c.n), c.expected) << c.i << " in " << c.n;
}

TEST(EngineMath, SampleRateFallsBackTo44100)
{
    EXPECT_EQ(validSampleRate(48000.0), 48000.0);
    EXPECT_EQ(validSampleRate(1.5), 1.5);

    // The lower limit is exclusive: 1.0 is refused although 1.5 passes above.
    for (const auto bad : {0.0, 1.0, -48000.0, quietNaN, infinity, -infinity})
        EXPECT_EQ(validSampleRate(bad), 44100.0) << bad;
}

TEST(EngineMath, DecibelsToGainHasAFloorAtMinus100)
{
    EXPECT_EQ(decibelsToGainFloor(-100.0f), 0.0f);
    EXPECT_EQ(decibelsToGainFloor(-250.0f), 0.0f);
    // Just above the floor the gain is about 1.0e-5, so a tolerance of 1.0e-10 still tells it from
    // the 0 returned at -100.
    EXPECT_NEAR(decibelsToGainFloor(-99.99f), std::pow(10.0, -99.99 / 20.0), 1.0e-10);
    EXPECT_NEAR(decibelsToGainFloor(12.0f), 3.98107f, 1.0e-5f);
    EXPECT_NEAR(decibelsToGainFloor(-18.0f), 0.125893f, 1.0e-6f);
    EXPECT_EQ(decibelsToGainFloor(0.0f), 1.0f);
    // Non-finite input gives unity gain. That includes minus infinity, so the finite check has to
    // win over the floor comparison, which would return 0.
    EXPECT_EQ(decibelsToGainFloor(quietNaNf), 1.0f);
    EXPECT_EQ(decibelsToGainFloor(infinityf), 1.0f);
    EXPECT_EQ(decibelsToGainFloor(-infinityf), 1.0f);
}

TEST(EngineMath, Clamp01AndSmoothstepRejectNonFiniteValues)
{
    EXPECT_EQ(clamp01(0.25f), 0.25f);
    EXPECT_EQ(clamp01(7.0f), 1.0f);
    // Plus infinity counts as a large value and clamps to 1, while NaN and minus infinity end at 0
    // in the loop below.
    EXPECT_EQ(clamp01(infinityf), 1.0f);

    for (const auto bad : {-0.5f, quietNaNf, -infinityf})
    {
        EXPECT_EQ(clamp01(bad), 0.0f) << bad;
        EXPECT_EQ(smoothstep01(bad), 0.0f) << bad;
    }

    EXPECT_EQ(smoothstep01(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(smoothstep01(0.25f), 0.15625f); // (3 - 0.5) * 0.0625
    EXPECT_EQ(smoothstep01(1.0f), 1.0f);
    EXPECT_EQ(smoothstep01(3.0f), 1.0f);
}

TEST(EngineMath, RateChoicesGiveTheirPlaybackFactors)
{
    const double expected[] = {0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0};

    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(rateToFactor(i), expected[i]);

    // Indices outside the table take the nearest end.
    EXPECT_EQ(rateToFactor(-1), 0.25);
    EXPECT_EQ(rateToFactor(9), 1.0);
}

TEST(EngineMath, DivisionsInQuarterNotesFollowTheBarOnlyForBars)
{
    const double fractions[] = {0.0625, 0.125, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 1.5, 2.0};

    for (int i = 0; i < 12; ++i)
        for (const auto bar : {4.0, 3.0, 3.5})
            EXPECT_DOUBLE_EQ(divisionToBeats(i, bar), fractions[i]) << i;

    struct Case
    {
        int division;
        double quarterNotesPerBar, expected;
    };
    // Divisions 12, 13 and 14 are one, two and four bars, so 14 with 3.5 quarter notes gives 14.
    // The bar is held to at least 0.25, which makes two bars of 0.0 come out as 0.5. Indices
    // outside 0 to 14 give one bar.
    const Case bars[] = {{12, 4.0, 4.0}, {13, 3.0, 6.0}, {14, 3.5, 14.0}, {12, 0.1, 0.25},
                         {-1, 3.0, 3.0}, {15, 4.0, 4.0}, {13, 0.0, 0.5},  {14, 6.0 * 4.0 / 8.0, 12.0}};

    for (const auto& c : bars)
        EXPECT_DOUBLE_EQ(divisionToBeats(c.division, c.quarterNotesPerBar), c.expected) << c.division;
}

TEST(EngineMath, ChoiceIndexClampsBeforeConverting)
{
    EXPECT_EQ(choiceIndex(2.4f, 5), 2);
    EXPECT_EQ(choiceIndex(2.6f, 5), 3);
    EXPECT_EQ(choiceIndex(-3.0f, 5), 0);
    // The second argument is the highest index, not the count. 1.0e30 doesn't fit an int, and
    // converting it first would be undefined, so the clamp has to come before the cast. Infinity
    // is treated like NaN and gives 0, not the top index.
    EXPECT_EQ(choiceIndex(1.0e30f, 5), 5);
    EXPECT_EQ(choiceIndex(-1.0e30f, 14), 0);
    EXPECT_EQ(choiceIndex(quietNaNf, 5), 0);
    EXPECT_EQ(choiceIndex(infinityf, 14), 0);

    EXPECT_EQ(roundToIntClamped(1.0e300, 0, 1000), 1000);
    EXPECT_EQ(roundToIntClamped(-1.0e300, 16, 1000), 16);
    EXPECT_EQ(roundToIntClamped(quietNaN, 16, 1000), 16);
    EXPECT_EQ(roundToIntClamped(17.6, 0, 1000), 18);
}

TEST(EngineMath, SampleDistancesNeverOverflow)
{
    constexpr auto top = std::numeric_limits<juce::int64>::max();
    constexpr auto bottom = std::numeric_limits<juce::int64>::min();

    // A distance equal to the limit is still inside it: 1512 - 1000 is 512, and one sample more
    // exceeds it.
    EXPECT_FALSE(distanceExceeds(1000, 1512, 512));
    EXPECT_TRUE(distanceExceeds(1000, 1513, 512));
    // These differences don't fit in 64 bits, and a plain signed subtraction would be undefined.
    EXPECT_TRUE(distanceExceeds(top, bottom, 1024));
    EXPECT_TRUE(distanceExceeds(bottom, top, 1024));
    EXPECT_TRUE(distanceExceeds(bottom, 0, 1024));
    EXPECT_FALSE(distanceExceeds(top, top - 100, 256));
    EXPECT_EQ(saturatingSubtract(bottom, 1), bottom);
    EXPECT_EQ(saturatingSubtract(top, -1), top);
}

TEST(EngineMath, CubicPassesThroughItsTapsAndReproducesLines)
{
    EXPECT_EQ(catmullRom(9.0f, 2.0f, -4.0f, 7.0f, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(catmullRom(9.0f, 2.0f, -4.0f, 7.0f, 1.0f), -4.0f);

    // Evenly spaced taps lie on a line, so the result must too: t = 0.125 gives 11.125.
    for (const auto t : {0.125f, 0.5f, 0.75f})
        EXPECT_FLOAT_EQ(catmullRom(10.0f, 11.0f, 12.0f, 13.0f, t), 11.0f + t);
}

// The fast paths must give fmod's and %'s answer exactly, on both sides of every edge.
TEST(EngineMath, WrapFastPathsMatchTheDivisionExactly)
{
    // With a length of 1.0e-300, dividing 1.0e12 by it would overflow a double, which a wrap based
    // on the quotient couldn't survive.
    const double lengths[] = {1.0, 7.0, 0.3, 4800.0, 1.0e-300, 882.5};

    for (const auto length : lengths)
    {
        const double positions[] = {0.0,
                                    -0.0,
                                    length,
                                    -length,
                                    2.0 * length,
                                    -2.0 * length,
                                    length * 0.5,
                                    length * 1.999,
                                    length * -0.5,
                                    length * 3.25,
                                    std::nextafter(length, 0.0),
                                    std::nextafter(2.0 * length, 0.0),
                                    1.0e12,
                                    -1.0e12};

        for (const auto position : positions)
        {
            // fmod keeps the sign of the position, so a negative remainder is moved up by one
            // length: -3.5 in 7 becomes 3.5.
            auto expected = std::fmod(position, length);

            if (expected < 0.0)
                expected += length;

            const auto actual = wrapPosition(position, length);
            EXPECT_EQ(actual, expected) << position << " in " << length;
            // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign is compared separately. For a
            // position of -length the expected answer is -0.0.
            EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << position << " in " << length;
        }
    }

    for (const auto length : {1, 2, 7, 4096, std::numeric_limits<int>::max()})
        for (const auto index : {0, 1, -1, length - 1, length, -length, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max(), 12345, -12345})
        {
            // The same correction for integers: -12345 % 4096 is -57, which becomes 4039.
            auto expected = index % length;

            if (expected < 0)
                expected += length;

            EXPECT_EQ(wrapIndex(index, length), expected) << index << " in " << length;
        }
}

// The Warp oscillators' sine: the same value as the library's up to double rounding, over the whole
// range their arguments take and well beyond.
TEST(EngineMath, SmallSineAgreesWithTheLibraryToDoubleRounding)
{
    for (int i = -200000; i <= 200000; ++i)
    {
        const auto x = i * 5.0e-5 + i * 1.0e-9; // -10 ... 10, off any round grid
        ASSERT_NEAR(sineSmall(x), std::sin(x), 4.0e-16) << x;
    }

    const auto pi = juce::MathConstants<double>::pi;

    for (const auto x : {0.0, pi, -pi, 0.5 * pi, 1.5 * pi, 2.0 * pi, 1000.0, -4095.9})
        EXPECT_NEAR(sineSmall(x), std::sin(x), 1.0e-15) << x;

    EXPECT_EQ(sineSmall(1.0e6), std::sin(1.0e6)) << "large arguments go to the library";
    EXPECT_TRUE(std::isnan(sineSmall(std::numeric_limits<double>::quiet_NaN())));
}

TEST(EngineMath, FloatRoundingMatchesTheLibrary)
{
    // 0.49999997f is the float just below 0.5, and adding 0.5 to it in float gives 1.0, so
    // rounding by adding and truncating would fail here. 8388607.5f is the largest float that
    // still has a fraction.
    const float values[] = {0.0f,       -0.0f,  0.49999997f, 0.5f,  1.5f,  2.5f,   1.4999999f, 8388607.5f,
                            8388608.0f, 1.0e9f, -0.5f,       -2.5f, -7.3f, 673.2f, 1204.5f};

    for (const auto v : values)
        EXPECT_EQ(roundFloat(v), std::round(v)) << v;

    for (int i = 0; i < 100000; ++i)
    {
        const auto v = static_cast<float>(i) * 0.37f;
        ASSERT_EQ(roundFloat(v), std::round(v)) << v;
    }
}
