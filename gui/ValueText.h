#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The texts of the panel's value read-outs, shown and typed. Pure: no component is needed.
namespace ValueText
{
// How a value reads: times in ms (seconds from 1000 ms on), the output in dB, the drift rate in Hz,
// everything else in percent.
enum class Kind
{
    time,
    decibels,
    hertz,
    percent
};

// 999.4 gives "999 ms", 1000 gives "1.00 s", 0 dB gives "+0.0 dB", 0.01 Hz "0.01 Hz", 50 "50%".
// Integers round halves to even.
juce::String format(Kind kind, double value);

// Reads a typed text for a control whose values lie in [minimum, maximum]. Times accept seconds
// ("2 s", "2S", "2 sec"). Every character but digits, '.', '-' and an exponent joined to its mantissa
// ("1e9", "2.5E-3") is dropped and the leading number read; the result is clamped to the range. Nothing
// (std::nullopt) when the text holds no number ("abc", "", "NaN", "-", ".") or the range is not usable.
std::optional<double> parse(const juce::String& text, Kind kind, double minimum, double maximum);
} // namespace ValueText
