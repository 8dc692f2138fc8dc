#include "ReverseMaths.h"

#include <cmath>

int reverseScopeCount(double windowSeconds, double barSpanSeconds) noexcept
{
    const auto ratio = std::max(windowSeconds, 0.01) / std::max(barSpanSeconds, 0.01);
    const auto frac = static_cast<float>(std::isfinite(ratio) ? juce::jlimit(0.002, 1.0, ratio) : 1.0);
    return juce::jlimit(2, 384, juce::roundToInt(frac * 384.0f));
}

int reverseScopeStart(int count, int lag) noexcept
{
    const auto base = std::max(384 - count, 0);
    // 64-bit: a lag of many windows must not overflow on its way to the clamp.
    const auto start = static_cast<juce::int64>(base) - static_cast<juce::int64>(std::max(lag, 0)) * count;
    return static_cast<int>(juce::jlimit<juce::int64>(0, base, start));
}

void resampleReverseWindow(const float* source, int count, float* wave) noexcept
{
    constexpr int size = ReverseSnapshot::waveSize;
    const auto n = juce::jlimit(2, 384, count);

    if (n <= size)
    {
        for (int i = 0; i < size; ++i)
        {
            const auto t = static_cast<float>(std::max(n - 1, 1)) * static_cast<float>(i) / 191.0f;
            auto k = static_cast<int>(std::floor(t));
            int k2;

            if (k < 0)
            {
                k = 0;
                k2 = std::min(n - 1, 1);
            }
            else
            {
                k = std::min(k, n - 1);
                k2 = std::min(k + 1, n - 1);
            }

            wave[i] = source[k] + (source[k2] - source[k]) * (t - static_cast<float>(k));
        }

        return;
    }

    for (int i = 0; i < size; ++i)
    {
        const auto lo = juce::jlimit(0, n - 1, static_cast<int>(std::floor(i * n / 192.0)));
        const auto hi = juce::jlimit(lo, n - 1, static_cast<int>(std::ceil((i + 1) * n / 192.0)) - 1);
        auto best = source[lo];

        for (int j = lo + 1; j <= hi; ++j)
            if (std::abs(source[j]) > std::abs(best))
                best = source[j];

        wave[i] = best;
    }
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
