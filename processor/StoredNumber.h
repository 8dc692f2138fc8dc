#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <optional>

// The framework reads stored text through an int: an exponent or an integer with more significant
// digits than an int holds overflows it. Such text is refused here before the framework reads it.
namespace StoredText
{
// The significant digits of the run of digits at p, which moves past the run.
inline int significantDigits(juce::String::CharPointerType& p) noexcept
{
    while (*p == '0')
        ++p;

    int count = 0;

    for (; p.isDigit(); ++p)
        ++count;

    return count;
}

// Any exponent beyond six digits: far outside the float range either way.
inline bool hasOverlongExponent(const juce::String& text) noexcept
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c != 'e' && c != 'E')
            continue;

        if (*p == '-' || *p == '+')
            ++p;

        if (significantDigits(p) > 6)
            return true;
    }

    return false;
}
} // namespace StoredText

// A number read from stored state as the float it will become, or nothing when it is not a finite
// float: XML reads "nan" and "inf" as numbers, and a double beyond the float range is no better.
inline std::optional<float> finiteFloatFrom(const juce::var& stored)
{
    if (stored.isString() && StoredText::hasOverlongExponent(stored.toString()))
        return std::nullopt;

    const auto value = static_cast<double>(stored);

    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;

    return static_cast<float>(value);
}

// A stored switch, read as the framework reads one (text is on when it is "true", "yes" or an integer
// other than zero) without its int overflow.
inline bool flagFrom(const juce::var& stored)
{
    if (!stored.isString())
        return static_cast<bool>(stored);

    const auto text = stored.toString().trim();

    if (text.equalsIgnoreCase("true") || text.equalsIgnoreCase("yes"))
        return true;

    auto p = text.getCharPointer();

    if (*p == '-')
        ++p;

    return StoredText::significantDigits(p) > 0;
}
