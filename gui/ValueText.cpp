#include "ValueText.h"

#include <cmath>

namespace ValueText
{
juce::String format(Kind kind, double value)
{
    switch (kind)
    {
    case Kind::time:
        if (value >= 1000.0)
            return juce::String(value / 1000.0, 2) + " s";
        return juce::String(juce::roundToInt(value)) + " ms";

    case Kind::decibels:
        return juce::String(value >= 0.0 ? "+" : "") + juce::String(value, 1) + " dB";

    case Kind::hertz:
        return juce::String(value, 2) + " Hz";

    case Kind::percent:
        break;
    }

    return juce::String(juce::roundToInt(value)) + "%";
}

std::optional<double> parse(const juce::String& text, Kind kind, double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum > maximum)
        return std::nullopt;

    const auto trimmed = text.trim();
    const auto inSeconds = kind == Kind::time && trimmed.containsIgnoreCase("s") && !trimmed.containsIgnoreCase("ms");

    auto value = trimmed.retainCharacters("0123456789.-").getDoubleValue();

    if (inSeconds)
        value *= 1000.0;

    // A run of digits too long for a double reads as infinity: it clamps to the top like any other large
    // number. Nothing else can come out non-finite, but a NaN must never reach a parameter.
    if (std::isnan(value))
        return std::nullopt;

    return juce::jlimit(minimum, maximum, value);
}
} // namespace ValueText
