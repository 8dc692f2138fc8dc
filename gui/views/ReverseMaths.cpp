/*
 * Small sums for the Reverse view: window floor, slot choice, bar count with its label, and an
 * easing curve.
 */
#include "ReverseMaths.h"

#include <algorithm>
#include <cmath>

double flooredReverseWindow(double windowSeconds) noexcept
{
    return std::isfinite(windowSeconds) ? std::max(windowSeconds, 0.01) : 0.01;
}

int chooseReverseSlot(const ReverseSnapshot* slots, int numSlots) noexcept
{
    int leftmost = 0;

    for (int i = 0; i < numSlots; ++i)
    {
        if (!slots[i].active)
            return i;

        if (slots[i].position < slots[leftmost].position)
            leftmost = i;
    }

    return leftmost;
}

int reverseBarCount(double windowSeconds, double hostBpm) noexcept
{
    const auto bpm = std::isfinite(hostBpm) ? std::max(hostBpm, 1.0) : 120.0;
    const auto ratio = windowSeconds / std::max(240.0 / bpm, 0.001);
    int bars = 1;

    // A 3 s window at 120 BPM is 1.5 bars of 2 s and gives 2; 20 bars stop at 16. A NaN ratio
    // compares false and leaves 1.
    while (ratio > bars && bars < 16)
        bars *= 2;

    return bars;
}

juce::String reverseBarText(int bars)
{
    return juce::String(bars) + (bars == 1 ? " BAR" : " BARS");
}

float reverseEase(float e) noexcept
{
    return (3.0f - 2.0f * e) * e * e;
}
