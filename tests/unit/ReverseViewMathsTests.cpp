#include "views/ReverseMaths.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>

TEST(ReverseViewMaths, ScopeCountIsTheWindowsShareOfTheBarSpan)
{
    const struct
    {
        double window, barSpan;
        int expected;
    } cases[] = {
        {0.5, 2.0, 96},
        {2.0, 2.0, 384},
        {16.0, 12.8, 384}, // a window longer than the span takes it all
        {0.001, 2.0, 2},
        {0.05, 32.0, 2},
        {1.0, 0.0, 384}, // the span floors at 10 ms
        {std::numeric_limits<double>::quiet_NaN(), 2.0, 384},
    };

    for (const auto& c : cases)
        EXPECT_EQ(reverseScopeCount(c.window, c.barSpan), c.expected) << c.window << " of " << c.barSpan;
}

TEST(ReverseViewMaths, ScopeStartStepsBackOneWindowPerLagAndStopsAtTheOldestValue)
{
    const struct
    {
        int count, lag, expected;
    } cases[] = {{96, 0, 288}, {96, 1, 192}, {96, 3, 0}, {96, 10, 0}, {384, 0, 0}, {2, -5, 382}, {96, INT_MAX, 0}};

    for (const auto& c : cases)
        EXPECT_EQ(reverseScopeStart(c.count, c.lag), c.expected) << c.count << " lag " << c.lag;
}

TEST(ReverseViewMaths, ShortWindowsStretchByInterpolationAndLongOnesKeepTheirPeaks)
{
    std::array<float, ReverseSnapshot::waveSize> wave{};

    // Two values stretch into a straight ramp.
    const float two[] = {0.0f, 1.0f};
    resampleReverseWindow(two, 2, wave.data());
    for (int i = 0; i < ReverseSnapshot::waveSize; ++i)
        ASSERT_NEAR(wave[static_cast<size_t>(i)], static_cast<float>(i) / 191.0f, 1e-6f) << i;

    // 192 values come through unchanged.
    std::array<float, 192> same{};
    for (int i = 0; i < 192; ++i)
        same[static_cast<size_t>(i)] = std::sin(0.1f * static_cast<float>(i));
    resampleReverseWindow(same.data(), 192, wave.data());
    for (int i = 0; i < 192; ++i)
        ASSERT_NEAR(wave[static_cast<size_t>(i)], same[static_cast<size_t>(i)], 1e-6f) << i;

    // 384 values: each pair gives its value of greatest magnitude, sign kept, the earlier one on a tie.
    std::array<float, 384> pairs{};
    for (int i = 0; i < 192; ++i)
    {
        pairs[static_cast<size_t>(2 * i)] = 0.5f;
        pairs[static_cast<size_t>(2 * i + 1)] = i % 2 == 0 ? -0.5f : -0.9f;
    }
    resampleReverseWindow(pairs.data(), 384, wave.data());
    for (int i = 0; i < 192; ++i)
        ASSERT_EQ(wave[static_cast<size_t>(i)], i % 2 == 0 ? 0.5f : -0.9f) << i;

    // 300 values: the groups cover every value, so a single spike survives wherever it lies.
    for (int spike = 0; spike < 300; spike += 37)
    {
        std::array<float, 300> flat{};
        flat[static_cast<size_t>(spike)] = -1.0f;
        resampleReverseWindow(flat.data(), 300, wave.data());
        int found = 0;
        for (const auto v : wave)
            found += v == -1.0f ? 1 : 0;
        EXPECT_GE(found, 1) << spike;
    }
}

TEST(ReverseViewMaths, NewBlockTakesTheFirstFreeSlotElseTheLeftmost)
{
    std::array<ReverseSnapshot, 5> slots{};
    EXPECT_EQ(chooseReverseSlot(slots.data(), 5), 0);

    for (auto& slot : slots)
        slot.active = true;
    slots[3].active = false;
    EXPECT_EQ(chooseReverseSlot(slots.data(), 5), 3);

    slots[3].active = true;
    const float positions[] = {0.4f, -0.1f, 0.2f, -0.1f, 0.9f};
    for (size_t i = 0; i < 5; ++i)
        slots[i].position = positions[i];
    EXPECT_EQ(chooseReverseSlot(slots.data(), 5), 1) << "the first of two leftmost blocks gives way";
}

TEST(ReverseViewMaths, BarCountIsThePowerOfTwoOfBarsThatHoldsTheWindow)
{
    const struct
    {
        double window, bpm;
        int bars;
        const char* text;
    } cases[] = {
        {0.5, 120.0, 1, "1 BAR"},   {2.0, 120.0, 1, "1 BAR"},     {2.1, 120.0, 2, "2 BARS"},
        {16.0, 120.0, 8, "8 BARS"}, {16.0, 300.0, 16, "16 BARS"}, {300.0, 0.0, 2, "2 BARS"}, // tempo floors at 1
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(reverseBarCount(c.window, c.bpm), c.bars) << c.window << " at " << c.bpm;
        EXPECT_EQ(reverseBarText(c.bars), c.text);
    }
}

TEST(ReverseViewMaths, DropInEasesFromTheInputLaneIntoTheTimeline)
{
    EXPECT_FLOAT_EQ(reverseEase(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(reverseEase(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(reverseEase(1.0f), 1.0f);
    EXPECT_LT(reverseEase(0.25f), 0.25f);
}
