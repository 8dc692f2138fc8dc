#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Small numeric helpers shared by the whole engine. Everything here is branch-light and
// allocation-free: most of it runs per sample.
namespace EngineMath
{
// Highest sample rate the engine runs at. The history keeps 24 seconds, so at this rate each of
// the four recording buffers holds about 18.4 million frames per channel (147 MB); higher
// rates would push frame counts towards the int range and memory past what a plug-in may take.
inline constexpr double maxSampleRate = 768000.0;

// Runs per sample in every reader. A position at most one length outside the range (nearly always the
// case) is wrapped by one subtraction or addition, which gives exactly what fmod gives: the difference
// of two doubles within a factor of two of each other is exact.
inline double wrapPosition(double position, double length) noexcept
{
    if (!(length > 0.0))
        return 0.0;

    if (position >= 0.0)
    {
        if (position < length)
            return position;

        if (position - length < length)
            return position - length;
    }
    else if (position > -length) // -length itself goes to fmod, which keeps the sign of its zero
    {
        return position + length;
    }

    auto r = std::fmod(position, length);

    if (r < 0.0)
        r += length;

    return r;
}

// Same as index % length moved into [0, length), without the division for an index at most one length out.
inline int wrapIndex(int index, int length) noexcept
{
    if (length <= 0)
        return 0;

    if (index >= 0)
    {
        if (index < length)
            return index;

        if (index - length < length)
            return index - length;
    }
    else if (index >= -length)
    {
        return index + length;
    }

    auto r = index % length;

    if (r < 0)
        r += length;

    return r;
}

// Counters that a held Engage could run for hours stop at the top instead of overflowing.
inline void countUp(int& counter) noexcept
{
    if (counter < INT32_MAX)
        ++counter;
}

inline double validSampleRate(double rate) noexcept
{
    return (std::isfinite(rate) && rate > 1.0) ? rate : 44100.0;
}

inline float decibelsToGainFloor(float decibels) noexcept
{
    if (!std::isfinite(decibels))
        return 1.0f;

    if (decibels > -100.0f)
        return std::pow(10.0f, decibels * 0.05f);

    return 0.0f;
}

inline float clamp01(float x) noexcept
{
    if (!(x > 0.0f)) // also catches NaN
        return 0.0f;

    return x > 1.0f ? 1.0f : x;
}

inline float smoothstep01(float x) noexcept
{
    const auto a = clamp01(x);
    return (3.0f - 2.0f * a) * a * a;
}

// Playback factor of the "rate" choices "1/4x", "1/3x", "1/2x", "2/3x", "1x".
inline double rateToFactor(int index) noexcept
{
    if (index < 0)
        return 0.25;

    switch (std::min(index, 4))
    {
    case 0:
        return 0.25;
    case 1:
        return 1.0 / 3.0;
    case 2:
        return 0.5;
    case 3:
        return 2.0 / 3.0;
    default:
        return 1.0;
    }
}

// Length of a tempo division in quarter notes. The bar values follow the host's metre.
inline double divisionToBeats(int division, double quarterNotesPerBar) noexcept
{
    const auto q = std::max(quarterNotesPerBar, 0.25);

    switch (division)
    {
    case 0:
        return 0.0625;
    case 1:
        return 0.125;
    case 2:
        return 1.0 / 6.0;
    case 3:
        return 0.25;
    case 4:
        return 0.375;
    case 5:
        return 1.0 / 3.0;
    case 6:
        return 0.5;
    case 7:
        return 0.75;
    case 8:
        return 2.0 / 3.0;
    case 9:
        return 1.0;
    case 10:
        return 1.5;
    case 11:
        return 2.0;
    case 13:
        return 2.0 * q;
    case 14:
        return 4.0 * q;
    default:
        return q;
    }
}

// A choice parameter's index: rounded in single precision and clamped to the list. The clamp
// happens before the conversion, so no float value can overflow the int.
inline int choiceIndex(float value, int lastIndex) noexcept
{
    if (!std::isfinite(value))
        return 0;

    const auto clamped = std::clamp(std::round(value), 0.0f, static_cast<float>(lastIndex));
    return static_cast<int>(clamped);
}

inline bool isOn(float value) noexcept
{
    return value >= 0.5f;
}

// Rounds and converts to int, saturating at the given bounds. Used wherever a product of a
// sample rate and a time could leave the int range: the clamp is done in floating point.
inline int roundToIntClamped(double value, int lowest, int highest) noexcept
{
    if (std::isnan(value))
        return lowest;

    return static_cast<int>(std::clamp(std::round(value), static_cast<double>(lowest), static_cast<double>(highest)));
}

// a - b without signed overflow; saturates at the int64 range.
inline juce::int64 saturatingSubtract(juce::int64 a, juce::int64 b) noexcept
{
    constexpr auto maxValue = std::numeric_limits<juce::int64>::max();
    constexpr auto minValue = std::numeric_limits<juce::int64>::min();

    if (b > 0 && a < minValue + b)
        return minValue;

    if (b < 0 && a > maxValue + b)
        return maxValue;

    return a - b;
}

// |a - b| > threshold, exact for every pair of int64 values.
inline bool distanceExceeds(juce::int64 a, juce::int64 b, juce::int64 threshold) noexcept
{
    const auto difference = saturatingSubtract(a, b);

    if (difference == std::numeric_limits<juce::int64>::min())
        return true;

    return (difference < 0 ? -difference : difference) > threshold;
}

// std::round for the fade lengths worked out per sample, without the library call: below 2^23 a float's
// distance to its integer part is exact, so comparing it with one half gives the same answer.
inline float roundFloat(float x) noexcept
{
    if (x >= 0.0f && x < 8388608.0f)
    {
        const auto whole = static_cast<float>(static_cast<int>(x));
        return x - whole >= 0.5f ? whole + 1.0f : whole;
    }

    return std::round(x);
}

// Double-precision sine for the small arguments of the Warp oscillators (|x| below a few thousand),
// within two units in the last place of std::sin but several times cheaper: one reduction by pi/2 in
// two parts, then the classic minimax polynomials for sine and cosine on [-pi/4, pi/4].
inline double sineSmall(double x) noexcept
{
    if (!(std::abs(x) < 4096.0)) // also NaN and infinity
        return std::sin(x);

    constexpr double twoOverPi = 6.36619772367581382433e-01;
    constexpr double halfPiHigh = 1.57079632673412561417e+00; // first 33 bits of pi/2: k * halfPiHigh is exact
    constexpr double halfPiLow = 6.07710050650619224932e-11;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer

    const auto k = (x * twoOverPi + roundingShift) - roundingShift;
    const auto r = (x - k * halfPiHigh) - k * halfPiLow;
    const auto z = r * r;

    double value;

    if ((static_cast<int>(k) & 1) == 0)
    {
        // Pairs of terms in parallel (Estrin) rather than one long chain: shorter latency per sample.
        const auto z2 = z * z;
        const auto a = -1.66666666666666324348e-01 + z * 8.33333333332248946124e-03;
        const auto b = -1.98412698298579493134e-04 + z * 2.75573137070700676789e-06;
        const auto c = -2.50507602534068634195e-08 + z * 1.58969099521155010221e-10;
        value = r + r * z * (a + z2 * (b + z2 * c));
    }
    else
    {
        const auto z2 = z * z;
        const auto a = 4.16666666666666019037e-02 + z * -1.38888888888741095749e-03;
        const auto b = 2.48015872894767294178e-05 + z * -2.75573143513906633035e-07;
        const auto c = 2.08757232129817482790e-09 + z * -1.13596475577881948265e-11;
        const auto tail = z2 * (a + z2 * (b + z2 * c));
        const auto half = 0.5 * z;
        const auto w = 1.0 - half;
        value = w + (((1.0 - w) - half) + tail);
    }

    return (static_cast<int>(k) & 2) == 0 ? value : -value;
}

// Four-point Catmull-Rom cubic between p1 (t = 0) and p2 (t = 1), in single precision.
inline float catmullRom(float p0, float p1, float p2, float p3, float t) noexcept
{
    return (((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) + (1.5f * (p1 - p2) + 0.5f * (p3 - p0)) * t) * t +
            0.5f * (p2 - p0)) *
               t +
           p1;
}
} // namespace EngineMath
