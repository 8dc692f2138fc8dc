#include "PictureKey.h"

#include "EngineDisplayState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

PictureKey& PictureKey::addBits(juce::uint64 bits) noexcept
{
    // One multiply and shift per value: a tick may fold in tens of thousands of them.
    hash = (hash ^ bits) * 0x9e3779b97f4a7c15ull;
    hash ^= hash >> 29;
    return *this;
}

PictureKey& PictureKey::add(double value) noexcept
{
    // Every NaN alike, and -0 as 0: they draw the same.
    const auto v = std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value + 0.0;
    juce::uint64 bits = 0;
    std::memcpy(&bits, &v, sizeof(bits));
    return addBits(bits);
}

PictureKey& PictureKey::add(juce::int64 value) noexcept
{
    return addBits(static_cast<juce::uint64>(value));
}

PictureKey& PictureKey::addPair(float low, float high) noexcept
{
    juce::uint32 a = 0, b = 0;
    std::memcpy(&a, &low, sizeof(a));
    std::memcpy(&b, &high, sizeof(b));
    return addBits((static_cast<juce::uint64>(a) << 32) | b);
}

PictureKey& PictureKey::addLevel(float level) noexcept
{
    // A step of 1/4096 moves a colour channel by less than a tenth of a level.
    return add(std::isfinite(level) ? static_cast<juce::int64>(std::lround(static_cast<double>(level) * 4096.0))
                                    : juce::int64{-1});
}

PictureKey& PictureKey::addValues(const float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        add(values[i]);

    return *this;
}

PictureKey& PictureKey::addRecordTail(const EngineDisplayState& display, double seconds) noexcept
{
    const auto rate = display.getRecordRate();
    const auto newest = display.getRecordCount() - 1;
    const auto wanted = std::isfinite(seconds * rate) ? std::max(0.0, std::ceil(seconds * rate)) + 2.0 : 0.0;
    const auto held =
        std::min({static_cast<double>(newest + 1), wanted, static_cast<double>(EngineDisplayState::recordSize)});
    const auto count = static_cast<juce::int64>(held);

    // How much is held decides where the drawn line begins, until the record reaches past the span.
    add(rate).add(count);

    for (juce::int64 i = 0; i < count; ++i)
    {
        const auto step = display.getRecordStep(newest - i);
        addPair(step.low, step.high);
    }

    return *this;
}

PictureKey& PictureKey::addScope(const EngineDisplayState& display) noexcept
{
    for (int i = 0; i < EngineDisplayState::scopeSize; ++i)
    {
        const auto step = display.getScopeStep(i);
        addPair(step.low, step.high);
    }

    return *this;
}

PictureKey& PictureKey::addBarView(const EngineDisplayState& display) noexcept
{
    for (int row = 0; row < EngineDisplayState::barViewRows; ++row)
        for (int cell = 0; cell < EngineDisplayState::barViewCells; ++cell)
        {
            const auto value = display.getBarViewCell(row, cell);
            addPair(value.low, value.high);
        }

    return *this;
}
