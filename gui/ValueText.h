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
// ("2 s", "2S", "2 sec"). The number is read from the digits, '.', ',', minus signs ('-', or U+2212 as text
// copied from a manual has it) and an exponent joined to its mantissa ("1e9", "2.5E-3"); every other
// character, a '+' too ("+6"), is dropped. The leading number is read and clamped to the range. Nothing
// (std::nullopt) when the text holds no number ("abc", "", "NaN", "-", ".") or the range is not usable.
//
// A comma is a decimal point ("2,5", "-0,5 dB", "12,5 %", "1,5 s") unless it could group thousands: it
// follows one to three digits, the first not 0, and exactly three digits follow it. Then:
// - more such groups ("1,000,000") or a decimal point after the group ("1,234.5") leave only the thousands;
// - otherwise the text reads two ways, "1,500" as 1500 or as 1.5, and a value is written only when the two
//   can be told apart: both give the same value once clamped to the range ("12,500" in Output is +12 dB
//   either way), or the three digits are 000, which nobody types after a decimal comma ("1,000 ms" is
//   1000 ms). Otherwise nothing is written: "1,500" in Free Time may mean 1500 ms or 1.5 ms (10 ms once
//   clamped), in Mix 1500 % (100 %) or 1.5 %, and "12,500" in Free Time 12.5 s or 12.5 ms. A reading outside
//   the range says nothing about which was meant: out-of-range values are typed on purpose ("20000" gives 16 s).
std::optional<double> parse(const juce::String& text, Kind kind, double minimum, double maximum);
} // namespace ValueText
