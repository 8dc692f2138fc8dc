// Types arbitrary text into each of the panel's value read-outs (units, separators, signs, exponents,
// huge and tiny numbers, other scripts): the read-out either writes a finite value inside its
// parameter's range or writes nothing, and what it shows afterwards reads back as that same value.
// Text without a digit writes nothing; a text that is just a number writes that number, clamped, unless its
// comma reads two ways that write different values.
#include "FuzzSupport.h"

#include "ValueText.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
struct ReadOut
{
    const char* parameterId;
    ValueText::Kind kind;
};

// The eight read-outs of the panel and how each reads its text.
constexpr ReadOut readOuts[] = {
    {ParameterIDs::freeTimeMs, ValueText::Kind::time}, {ParameterIDs::loopFreeTimeMs, ValueText::Kind::time},
    {ParameterIDs::shape, ValueText::Kind::percent},   {ParameterIDs::warpDepth, ValueText::Kind::percent},
    {ParameterIDs::warpRate, ValueText::Kind::hertz},  {ParameterIDs::smooth, ValueText::Kind::percent},
    {ParameterIDs::mix, ValueText::Kind::percent},     {ParameterIDs::output, ValueText::Kind::decibels},
};

// The step of the shown text: whole ms below a second, hundredths of a second above; whole percent;
// tenths of a dB; hundredths of a Hz.
double shownResolution(ValueText::Kind kind, float value)
{
    switch (kind)
    {
    case ValueText::Kind::time:
        return value >= 1000.0f ? 10.0 : 1.0;
    case ValueText::Kind::decibels:
        return 0.1;
    case ValueText::Kind::hertz:
        return 0.01;
    case ValueText::Kind::percent:
        return 1.0;
    }

    return 1.0;
}

bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// What a text that is nothing but a number reads as: a sign ('-', U+2212 or '+'), digits with one '.' or ','
// among them (a comma with a digit after it), an exponent ("-2.5", "1e9", ".5E-3", "+0,5"), read by the C
// library with the comma as a point. A comma that could group thousands (one to three digits before it, the
// first not 0, exactly three after) also reads as thousands: "1,500" is 1.5 or 1500.
struct PlainNumber
{
    double value;
    std::optional<double> asThousands;
    bool zeroGroup; // the three digits after that comma are 000
};

std::optional<PlainNumber> plainNumberOf(const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    const auto skipDigits = [&p]
    {
        int count = 0;
        for (; isDigit(*p); ++p)
            ++count;
        return count;
    };

    if (*p == '-' || *p == '+' || *p == 0x2212)
        ++p;

    const auto leading = p;
    const auto integerDigits = skipDigits();
    auto mantissaDigits = integerDigits;
    auto separator = juce::juce_wchar(0);
    int fractionDigits = 0;

    if (*p == '.' || *p == ',')
    {
        separator = *p;
        ++p;
        fractionDigits = skipDigits();
        mantissaDigits += fractionDigits;
    }

    // A comma is a decimal comma only with a digit after it.
    if (mantissaDigits == 0 || (separator == ',' && fractionDigits == 0))
        return std::nullopt;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '-' || *p == '+')
            ++p;

        if (skipDigits() == 0)
            return std::nullopt;
    }

    if (!p.isEmpty())
        return std::nullopt;

    // The characters as the text decodes them, in the C library's form: a digit may arrive in an overlong byte
    // form that the C library would not read as one, while a read-out sees the character.
    std::string ascii, grouped;
    for (auto c = trimmed.getCharPointer(); !c.isEmpty(); ++c)
    {
        const auto character = *c == 0x2212 ? juce::juce_wchar('-') : *c;
        ascii += character == ',' ? '.' : static_cast<char>(character);

        if (character != ',')
            grouped += static_cast<char>(character);
    }

    PlainNumber number{std::strtod(ascii.c_str(), nullptr), std::nullopt, false};

    if (separator == ',' && integerDigits >= 1 && integerDigits <= 3 && *leading != '0' && fractionDigits == 3)
    {
        number.asThousands = std::strtod(grouped.c_str(), nullptr);
        const auto comma = juce::String(leading).indexOfChar(',');
        number.zeroGroup = juce::String(leading).substring(comma + 1, comma + 4) == "000";
    }

    return number;
}

void typeInto(const ReadOut& readOut, const juce::String& text)
{
    auto& processor = Fuzz::session().processor;
    auto* parameter = processor.apvts.getParameter(readOut.parameterId);
    Fuzz::check(parameter != nullptr, "a read-out's parameter is missing");

    const auto& range = parameter->getNormalisableRange();
    const auto before = processor.getParameterValue(readOut.parameterId);
    const auto typed = ValueText::parse(text, readOut.kind, range.start, range.end);

    // Text without a digit holds no number, and nothing is written.
    if (!text.containsAnyOf("0123456789"))
        Fuzz::checkThat(!typed.has_value(), [&] { return "typed " + text.quoted() + " read as a number"; });

    // A text that is a number, in exponent form too, reads as that number, clamped. One that reads two ways
    // writes what both give, the thousands when its group is 000, and otherwise nothing.
    if (const auto plain = plainNumberOf(text))
    {
        const auto clamped = [&range](double v)
        { return juce::jlimit(static_cast<double>(range.start), static_cast<double>(range.end), v); };
        const auto near = [](double a, double b) { return std::abs(a - b) <= 1.0e-9 * juce::jmax(1.0, std::abs(b)); };
        std::optional<double> expected = clamped(plain->value);

        if (plain->asThousands.has_value() && (plain->zeroGroup || clamped(*plain->asThousands) != *expected))
            expected = plain->zeroGroup ? std::optional<double>(clamped(*plain->asThousands)) : std::nullopt;

        Fuzz::checkThat(typed.has_value() == expected.has_value() && (!typed.has_value() || near(*typed, *expected)),
                        [&]
                        {
                            return "typed " + text.quoted() + " did not read as " +
                                   (expected.has_value() ? juce::String(*expected) : juce::String("nothing"));
                        });
    }

    if (!typed.has_value())
    {
        Fuzz::check(processor.getParameterValue(readOut.parameterId) == before, "a refused text changed the value");
        return;
    }

    Fuzz::checkThat(std::isfinite(*typed) && *typed >= range.start && *typed <= range.end,
                    [&] { return "typed " + text.quoted() + " read as " + juce::String(*typed); });

    processor.setParameterFromGui(readOut.parameterId, static_cast<float>(*typed));
    const auto written = processor.getParameterValue(readOut.parameterId);
    Fuzz::checkThat(std::isfinite(written) && written >= range.start && written <= range.end,
                    [&] { return "typed " + text.quoted() + " wrote " + juce::String(written); });

    // The shown text of what was written reads back to it, within the shown rounding.
    const auto shown = ValueText::format(readOut.kind, static_cast<double>(written));
    const auto reread = ValueText::parse(shown, readOut.kind, range.start, range.end);
    Fuzz::checkThat(reread.has_value() && std::abs(*reread - static_cast<double>(written)) <=
                                              shownResolution(readOut.kind, written) * 0.5 + 1.0e-3,
                    [&] { return "the shown text " + shown.quoted() + " does not read back"; });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1024)
        return 0;

    const auto& readOut = readOuts[data[0] % std::size(readOuts)];
    typeInto(readOut, Fuzz::textFrom(data + 1, size - 1));
    Fuzz::checkParameters(Fuzz::session().processor);
    return 0;
}
