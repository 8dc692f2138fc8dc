// The read-outs' texts: how values are shown and how typed text becomes a value.
#include "ValueText.h"

#include <gtest/gtest.h>

#include <cmath>

using ValueText::Kind;

TEST(PanelValueText, FormatsEachKind)
{
    const struct
    {
        Kind kind;
        double value;
        const char* text;
    } cases[] = {
        {Kind::time, 999.4, "999 ms"},       {Kind::time, 999.5, "1000 ms"},     {Kind::time, 1000.0, "1.00 s"},
        {Kind::time, 10.0, "10 ms"},         {Kind::time, 16000.0, "16.00 s"},   {Kind::time, 1234.5, "1.23 s"},
        {Kind::time, 500.4, "500 ms"},       {Kind::time, 2.5, "2 ms"},          {Kind::decibels, 0.0, "+0.0 dB"},
        {Kind::decibels, -18.0, "-18.0 dB"}, {Kind::decibels, 12.0, "+12.0 dB"}, {Kind::decibels, -3.26, "-3.3 dB"},
        {Kind::hertz, 0.01, "0.01 Hz"},      {Kind::hertz, 2.0, "2.00 Hz"},      {Kind::percent, 50.0, "50%"},
        {Kind::percent, 0.5, "0%"},          {Kind::percent, 1.5, "2%"},         {Kind::percent, 100.0, "100%"},
    };

    for (const auto& c : cases)
        EXPECT_EQ(ValueText::format(c.kind, c.value), juce::String(c.text)) << c.value;
}

TEST(PanelValueText, ParsesTypedTextIntoTheRange)
{
    const struct
    {
        const char* text;
        Kind kind;
        double minimum, maximum;
        double expected;
    } cases[] = {
        // Seconds are recognised for times only, by an "s" without "ms".
        {"2 s", Kind::time, 10, 16000, 2000},
        {"2S", Kind::time, 10, 16000, 2000},
        {"2 sec", Kind::time, 10, 16000, 2000},
        {" 1.5s ", Kind::time, 10, 16000, 1500},
        {"2 ms", Kind::time, 10, 16000, 10},
        {"250 MS", Kind::time, 10, 16000, 250},
        {"2", Kind::time, 10, 16000, 10},
        {"20000", Kind::time, 10, 16000, 16000},
        {"500.4", Kind::time, 10, 16000, 500.4},
        {"2 s", Kind::percent, 0, 100, 2},
        // Units and signs.
        {"-3.25", Kind::decibels, -18, 12, -3.25},
        {"-3.25 dB", Kind::decibels, -18, 12, -3.25},
        {"+6", Kind::decibels, -18, 12, 6},
        {"-40", Kind::decibels, -18, 12, -18},
        {"0.5 Hz", Kind::hertz, 0.01, 2, 0.5},
        {"75%", Kind::percent, 0, 100, 75},
        {"150 %", Kind::percent, 0, 100, 100},
        // An exponent joined to its mantissa is one: the number is read whole, then clamped.
        {"1e999", Kind::percent, 0, 100, 100},
        {"1e2", Kind::decibels, -18, 12, 12},
        {"1e9", Kind::time, 10, 16000, 16000},
        {"2.5e1", Kind::percent, 0, 100, 25},
        {"5.E1", Kind::percent, 0, 100, 50},
        {"-1E-1 dB", Kind::decibels, -18, 12, -0.1},
        {"1e+1", Kind::percent, 0, 100, 10},
        {"5e-1 s", Kind::time, 10, 16000, 500},
        {"1e-999", Kind::percent, 0, 100, 0},
        {"1e99999999999999999999", Kind::percent, 0, 100, 100},
        // An "e" that joins no mantissa to digits is a letter like any other.
        {"e5", Kind::percent, 0, 100, 5},
        {"5e", Kind::percent, 0, 100, 5},
        {"5e-", Kind::percent, 0, 100, 5},
        {"5 e3", Kind::percent, 0, 100, 53},
        {"1.2.3", Kind::percent, 0, 100, 1.2},
        {"-0", Kind::percent, 0, 100, 0},
        {"000042.50", Kind::percent, 0, 100, 42.5},
        {"0.000000000000000000000000123e25", Kind::percent, 0, 100, 1.23},
        {"123456789012345678901234567890e-28", Kind::percent, 0, 100, 12.3456789012345678},
    };

    for (const auto& c : cases)
    {
        const auto value = ValueText::parse(c.text, c.kind, c.minimum, c.maximum);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_NEAR(*value, c.expected, 1e-9) << "\"" << c.text << "\"";
    }
}

// A decimal comma was dropped ("2,5" read as 25, then clamped) and a typeset minus sign (U+2212) with it,
// so "−6" read as +6.
TEST(PanelValueText, ReadsADecimalCommaAndATypesetMinusSign)
{
    const struct
    {
        const char* text; // UTF-8
        Kind kind;
        double minimum, maximum;
        double expected;
    } cases[] = {
        // A decimal comma.
        {"2,5", Kind::decibels, -18, 12, 2.5},
        {"-0,5 dB", Kind::decibels, -18, 12, -0.5},
        {"12,5 %", Kind::percent, 0, 100, 12.5},
        {"0,5", Kind::percent, 0, 100, 0.5},
        {"1,5 s", Kind::time, 10, 16000, 1500},
        {"0,25 Hz", Kind::hertz, 0.01, 2, 0.25},
        {",5", Kind::percent, 0, 100, 0.5},
        {"0,500", Kind::percent, 0, 100, 0.5},  // a group never starts with 0
        {"1,5000", Kind::percent, 0, 100, 1.5}, // nor has four digits
        {"1000,5 ms", Kind::time, 10, 16000, 1000.5},
        {"2,5e1", Kind::percent, 0, 100, 25},
        {"1,2,3", Kind::percent, 0, 100, 1.2},
        {"5,", Kind::percent, 0, 100, 5},
        // A comma that groups thousands.
        {"1,000 ms", Kind::time, 10, 16000, 1000},
        {"12,000", Kind::time, 10, 16000, 12000},
        {"12,500", Kind::decibels, -18, 12, 12}, // +12 dB read either way
        {"12,500", Kind::hertz, 0.01, 2, 2},
        {"1,000,000", Kind::time, 10, 16000, 16000},
        {"1,234.5", Kind::time, 10, 16000, 1234.5},
        {"-1,000", Kind::decibels, -18, 12, -18},
        // Signs; "\342\210\222" is U+2212 in UTF-8.
        {"\342\210\2226", Kind::decibels, -18, 12, -6},
        {"\342\210\2226 dB", Kind::decibels, -18, 12, -6},
        {"\342\210\2220,5 dB", Kind::decibels, -18, 12, -0.5},
        {"\342\210\2221e1", Kind::decibels, -18, 12, -10},
        {"+6 dB", Kind::decibels, -18, 12, 6},
        {"+0,5", Kind::decibels, -18, 12, 0.5},
        {"+1,5 s", Kind::time, 10, 16000, 1500},
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8(c.text);
        const auto value = ValueText::parse(text, c.kind, c.minimum, c.maximum);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_NEAR(*value, c.expected, 1e-9) << "\"" << c.text << "\"";
    }
}

// A comma after one to three digits and before three reads as thousands or as a decimal point. Where the two
// readings write different values, the text is as unclear as one without a number: nothing is written.
TEST(PanelValueText, ACommaThatReadsTwoWaysWritesNothingWhenTheValuesDiffer)
{
    const struct
    {
        const char* text;
        Kind kind;
        double minimum, maximum;
    } cases[] = {
        {"1,500", Kind::time, 10, 16000},       // 1500 ms or 1.5 ms (10 ms)
        {"1,500", Kind::percent, 0, 100},       // 100 % or 1.5 %
        {"1,500", Kind::decibels, -18, 12},     // +12 dB or 1.5 dB
        {"-1,500 dB", Kind::decibels, -18, 12}, // -18 dB or -1.5 dB
        {"12,500", Kind::time, 10, 16000},      // 12.5 s or 12.5 ms
        {"12,500", Kind::percent, 0, 100},      // 100 % or 12.5 %
        {"1,500 s", Kind::time, 10, 16000},     // 16 s or 1.5 s
        {"250,125 ms", Kind::time, 10, 16000},  // 16 s or 250.125 ms
        {"1,500e-3", Kind::percent, 0, 100},    // 1.5 % or 0.0015 %
    };

    for (const auto& c : cases)
        EXPECT_FALSE(ValueText::parse(c.text, c.kind, c.minimum, c.maximum).has_value()) << "\"" << c.text << "\"";
}

TEST(PanelValueText, TextWithoutANumberGivesNothing)
{
    for (const auto* text : {"abc", "", "   ", "-", ".", "-.", "--5", "nan", "NaN", "inf", "-inf", "e", "dB", "%", ",",
                             ",-5", "\342\210\222"})
        for (const auto kind : {Kind::time, Kind::decibels, Kind::hertz, Kind::percent})
            EXPECT_FALSE(ValueText::parse(juce::String::fromUTF8(text), kind, -18, 16000).has_value())
                << "\"" << text << "\"";
}

TEST(PanelValueText, OverlongNumbersClampAndUnusableRangesGiveNothing)
{
    // Far more digits than a double holds reads as infinity: it clamps to the top like any large number.
    const auto huge = juce::String::repeatedString("9", 400);
    EXPECT_EQ(ValueText::parse(huge, Kind::percent, 0, 100), 100.0);
    EXPECT_EQ(ValueText::parse("-" + huge, Kind::decibels, -18, 12), -18.0);
    EXPECT_EQ(ValueText::parse("0." + juce::String::repeatedString("0", 4999) + "1e5000", Kind::percent, 0, 100), 1.0);

    EXPECT_FALSE(ValueText::parse("5", Kind::percent, 10, 0).has_value());
    EXPECT_FALSE(ValueText::parse("5", Kind::percent, std::nan(""), 100).has_value());
    EXPECT_FALSE(ValueText::parse("5", Kind::percent, 0, INFINITY).has_value());
}

// What the panel shows parses back to within the shown precision.
TEST(PanelValueText, ShownTextsReadBack)
{
    for (const double ms : {10.0, 123.0, 999.0, 1000.0, 2500.0, 16000.0})
        EXPECT_NEAR(*ValueText::parse(ValueText::format(Kind::time, ms), Kind::time, 10, 16000), ms, 5.0) << ms;

    for (const double db : {-18.0, -3.2, 0.0, 6.5, 12.0})
        EXPECT_NEAR(*ValueText::parse(ValueText::format(Kind::decibels, db), Kind::decibels, -18, 12), db, 0.05);

    for (const double hz : {0.01, 0.18, 2.0})
        EXPECT_NEAR(*ValueText::parse(ValueText::format(Kind::hertz, hz), Kind::hertz, 0.01, 2), hz, 0.005);
}
