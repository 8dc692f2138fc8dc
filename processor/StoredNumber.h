#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <optional>

// A number read from stored state as the float it will become, or nothing when it is not a finite
// float: XML reads "nan" and "inf" as numbers, and a double beyond the float range is no better.
inline std::optional<float> finiteFloatFrom(const juce::var& stored)
{
    const auto value = static_cast<double>(stored);

    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;

    return static_cast<float>(value);
}
