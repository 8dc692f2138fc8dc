#include "ValueText.h"

#include <cmath>
#include <vector>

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

namespace
{
bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

bool isSign(juce::juce_wchar c)
{
    return c == '-' || c == '+';
}

// U+2212, the minus sign of typeset text.
constexpr juce::juce_wchar minusSign = 0x2212;

// The characters a number is read from: digits, '.', ',' and '-' (a minus sign becomes one), and an exponent
// ("e", "E-", "e+") only where it joins a mantissa to its digits, so the "e" of "sec" or of a word never
// becomes one.
juce::String numberCharactersOf(const juce::String& text)
{
    std::vector<juce::juce_wchar> characters;
    characters.reserve(static_cast<size_t>(text.length()) + 2);

    for (auto p = text.getCharPointer(); !p.isEmpty();)
        characters.push_back(p.getAndAdvance());

    const auto length = characters.size();
    characters.resize(length + 2, 0); // two zeros past the end, so every look-ahead below stays inside

    juce::String kept;

    for (size_t i = 0; i < length; ++i)
    {
        const auto c = characters[i] == minusSign ? juce::juce_wchar('-') : characters[i];

        if (isDigit(c) || c == '.' || c == ',' || c == '-')
        {
            kept += c;
            continue;
        }

        if (c != 'e' && c != 'E')
            continue;

        const auto previous = i > 0 ? characters[i - 1] : juce::juce_wchar(0);
        const auto followsMantissa = isDigit(previous) || (previous == '.' && i > 1 && isDigit(characters[i - 2]));

        if (!followsMantissa)
            continue;

        if (isDigit(characters[i + 1]))
        {
            kept += 'e';
        }
        else if (isSign(characters[i + 1]) && isDigit(characters[i + 2]))
        {
            kept += 'e';
            kept += characters[i + 1];
            ++i;
        }
    }

    return kept;
}

// The ways the number at the start of kept reads, each as digits, '.', '-' and exponent only.
struct Readings
{
    juce::String number;    // the only reading, or the thousands one when there are two
    juce::String asDecimal; // the reading with the comma as a decimal point, when the text reads both ways
    bool zeroGroup = false; // the three digits after that comma are 000
};

// How many digits start at index.
int digitRun(const juce::String& text, int index)
{
    int count = 0;

    while (isDigit(text[index + count]))
        ++count;

    return count;
}

// Gives the comma after the number's leading digits its meaning (see parse in the header). A comma without a
// digit after it, or one after the number's decimal point, ends the number as any other character would.
Readings readingsOf(const juce::String& kept)
{
    const auto start = kept[0] == '-' ? 1 : 0;
    const auto integerDigits = digitRun(kept, start);
    const auto comma = start + integerDigits;

    if (kept[comma] != ',')
        return {kept, {}, false};

    if (!isDigit(kept[comma + 1]))
        return {kept.substring(0, comma), {}, false};

    const auto asDecimal = kept.substring(0, comma) + "." + kept.substring(comma + 1);
    const auto canGroup = integerDigits >= 1 && integerDigits <= 3 && kept[start] != '0';

    // Past the groups of exactly three digits that each follow a comma.
    auto end = comma;

    while (kept[end] == ',' && digitRun(kept, end + 1) == 3)
        end += 4;

    if (!canGroup || end == comma)
        return {asDecimal, {}, false};

    const auto thousands = kept.substring(0, end).removeCharacters(",") + kept.substring(end);

    if (end > comma + 4 || kept[end] == '.')
        return {thousands, {}, false};

    return {thousands, asDecimal, kept.substring(comma + 1, comma + 4) == "000"};
}

// The number at the start of kept: [-] digits [. digits] [e [+-] digits], with a digit in the mantissa.
// Read through a short canonical form, so that neither a long run of digits nor a long exponent ever
// reaches the framework's reader, whose exponent is a plain int.
std::optional<double> leadingNumberOf(const juce::String& kept)
{
    auto p = kept.getCharPointer();
    const auto negative = *p == '-';

    if (negative)
        ++p;

    juce::String digits; // the mantissa's significant digits, at most maxDigits of them
    constexpr int maxDigits = 20;
    juce::int64 exponent = 0; // of the last digit kept
    bool anyDigit = false;

    const auto takeDigit = [&](juce::juce_wchar c, bool afterPoint)
    {
        anyDigit = true;

        if (digits.isEmpty() && c == '0')
        {
            if (afterPoint)
                --exponent;
            return;
        }

        if (digits.length() < maxDigits)
        {
            digits += c;
            if (afterPoint)
                --exponent;
        }
        else if (!afterPoint)
        {
            ++exponent;
        }
    };

    while (isDigit(*p))
        takeDigit(p.getAndAdvance(), false);

    if (*p == '.')
    {
        ++p;

        while (isDigit(*p))
            takeDigit(p.getAndAdvance(), true);
    }

    if (!anyDigit)
        return std::nullopt;

    if (*p == 'e' && (isDigit(p[1]) || (isSign(p[1]) && isDigit(p[2]))))
    {
        ++p;
        const auto negativeExponent = *p == '-';

        if (isSign(*p))
            ++p;

        juce::int64 written = 0;

        // Saturates: far beyond any exponent a double can carry, the result is 0 or infinite anyway.
        while (isDigit(*p))
            written = juce::jmin(juce::int64(100000), written * 10 + static_cast<int>(p.getAndAdvance() - '0'));

        exponent += negativeExponent ? -written : written;
    }

    if (digits.isEmpty())
        return negative ? -0.0 : 0.0;

    // digits × 10^exponent with at most 20 digits: past 10^330 it is infinite, below 10^-400 zero.
    const auto clampedExponent = juce::jlimit(juce::int64(-400), juce::int64(330), exponent);
    const auto canonical = (negative ? "-" : "") + digits + "e" + juce::String(clampedExponent);
    return canonical.getDoubleValue();
}
} // namespace

std::optional<double> parse(const juce::String& text, Kind kind, double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum > maximum)
        return std::nullopt;

    const auto trimmed = text.trim();
    const auto inSeconds = kind == Kind::time && trimmed.containsIgnoreCase("s") && !trimmed.containsIgnoreCase("ms");

    // A number too large for a double reads as infinity: it clamps to the top like any other large number.
    const auto valueOf = [&](const juce::String& reading) -> std::optional<double>
    {
        const auto value = leadingNumberOf(reading);

        if (!value.has_value() || std::isnan(*value))
            return std::nullopt;

        return juce::jlimit(minimum, maximum, inSeconds ? *value * 1000.0 : *value) + 0.0;
    };

    const auto readings = readingsOf(numberCharactersOf(trimmed));
    const auto value = valueOf(readings.number);

    // No number in the text: nothing to write.
    if (!value.has_value() || readings.asDecimal.isEmpty())
        return value;

    if (readings.zeroGroup || valueOf(readings.asDecimal) == value)
        return value;

    // Two readings that lead to different values: which one was meant cannot be told.
    return std::nullopt;
}
} // namespace ValueText
