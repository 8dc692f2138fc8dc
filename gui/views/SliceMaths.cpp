/*
 * Turns tempo, window and slice settings into lengths in seconds, and those into shares of the
 * view and cell positions. Each function replaces non-finite times and tempos and applies lower
 * limits before dividing, so the divisors stay above zero. The window picks a span in bars, the
 * span scales lengths and ages, and cellSpan followed by cellBounds lays out the cells within a
 * block.
 */
#include "SliceMaths.h"

#include <algorithm>
#include <cmath>

namespace SliceMaths
{
namespace
{
double finiteOr(double value, double fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

double usableBpm(double hostBpm) noexcept
{
    return std::max(finiteOr(hostBpm, 120.0), 1.0);
}

double sliceSeconds(bool loopSync, double divisionQuarterNotes, double loopFreeTimeMs, double hostBpm,
                    double windowSeconds) noexcept
{
    const auto length = loopSync ? finiteOr(divisionQuarterNotes, 0.0625) * 60.0 / usableBpm(hostBpm)
                                 : juce::jlimit(0.01, 16.0, finiteOr(loopFreeTimeMs, 0.0) * 0.001);

    // The floor is applied before the window limit, and since that limit is at least 0.01 s the
    // result cannot drop below 0.0005 s. A division of 0.0625 quarter notes at 120 bpm gives
    // 0.03125 s.
    if (!(length >= 0.0005))
        return 0.0005;

    return std::min(std::max(finiteOr(windowSeconds, 0.01), 0.01), length);
}

int viewSpanBars(double windowSeconds, double hostBpm) noexcept
{
    const auto bar = 240.0 / usableBpm(hostBpm);
    const auto ratio = std::max(finiteOr(windowSeconds, 0.01), 0.01) / std::max(bar, 0.01);

    int bars = 1;

    // The small tolerance keeps a window of exactly one bar at one bar despite rounding. At 120
    // bpm a bar lasts 2 s, so a 5 s window has a ratio of 2.5: bars goes to 2, then to 4, and
    // stops.
    if (ratio > 1.000000001)
    {
        while (bars < 16)
        {
            bars *= 2;

            if (!(ratio > bars + 1e-9))
                break;
        }
    }

    return bars;
}

double viewSpanSeconds(int bars, double hostBpm) noexcept
{
    return std::max(bars * 240.0 / usableBpm(hostBpm), 0.01);
}

double spanFraction(double seconds, double spanSeconds) noexcept
{
    const auto share = finiteOr(seconds, 0.0) / std::max(finiteOr(spanSeconds, 0.01), 0.01);
    return juce::jlimit(0.00025, 1.0, finiteOr(share, 1.0));
}

int slicesPerWindow(double windowSeconds, double sliceSeconds) noexcept
{
    const auto window = std::max(finiteOr(windowSeconds, 0.01), 0.01);
    const auto slice = std::max(finiteOr(sliceSeconds, 0.0005), 0.0005);
    // The 1e-9 stops a rounding error just above a whole number from adding a cell. A 1 s window
    // with 0.3 s slices gives 4, the last one cut short by cellSpan.
    const auto count = std::ceil(window / slice - 1e-9);
    return static_cast<int>(juce::jlimit(1.0, static_cast<double>(maxCellsPerBlock), count));
}

float ageFraction(double ageSeconds, double spanSeconds) noexcept
{
    const auto share = finiteOr(ageSeconds, 0.0) / std::max(finiteOr(spanSeconds, 0.01), 0.01);
    return static_cast<float>(juce::jlimit(0.0, 1.0, share));
}

float blockLeft(float areaX, float areaWidth, float blockWidth, float ageShare) noexcept
{
    return areaX + areaWidth - blockWidth - areaWidth * ageShare;
}

bool cellSpan(float blockX, float blockWidth, float sliceWidth, int index, CellSpan& cell) noexcept
{
    const auto right = blockX + blockWidth;
    const auto x = blockX + static_cast<float>(index) * sliceWidth;

    if (x >= right - 0.05f)
        return false;

    const auto width = std::min(sliceWidth, right - x);

    if (width <= 0.05f)
        return false;

    cell = {x, width};
    return true;
}

juce::Rectangle<float> cellBounds(CellSpan cell, float top, float height, float s) noexcept
{
    // The 1.2 s limit takes over once a cell is wider than 16 s.
    const auto inset = std::min(cell.width * 0.075f, 1.2f * s);
    return {cell.x + inset, top + s, std::max(0.0f, cell.width - 2.0f * inset), std::max(0.0f, height - 2.0f * s)};
}

juce::String outputHeaderText(const juce::String& divisionBoxText, const char* suffix, const char* emptyText)
{
    if (divisionBoxText.isEmpty())
        return emptyText;

    return divisionBoxText.toUpperCase() + suffix;
}
} // namespace SliceMaths
