/*
 * Checks the arithmetic behind the reverse view: which slot a new block takes, how many bars span
 * a window at a tempo, and how the drop-in eases.
 */
#include "views/ReverseMaths.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>

TEST(ReverseViewMaths, NewBlockTakesTheFirstFreeSlotElseTheLeftmost)
{
    std::array<ReverseSnapshot, 5> slots{};
    EXPECT_EQ(chooseReverseSlot(slots.data(), 5), 0);

    for (auto& slot : slots)
        slot.active = true;
    slots[3].active = false;
    EXPECT_EQ(chooseReverseSlot(slots.data(), 5), 3);

    // With a slot free, positions play no part, so slot 3 is filled again before the leftmost rule
    // can decide.
    slots[3].active = true;
    const float positions[] = {0.4f, -0.1f, 0.2f, -0.1f, 0.9f};
    for (size_t i = 0; i < 5; ++i)
        slots[i].position = positions[i];
    EXPECT_EQ(chooseReverseSlot(slots.data(), 5), 1) << "the first of two leftmost blocks gives way";
}

TEST(ReverseViewMaths, BarCountIsThePowerOfTwoOfBarsThatHoldsTheWindow)
{
    // In four-beat bars, 2.1 s at 120 is 1.05 bars and rounds up to 2; 16 s at 300 is 20 bars, yet
    // the count stays at 16.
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
    // A straight line would pass the three checks above; only this one demands a slow start.
    EXPECT_LT(reverseEase(0.25f), 0.25f);
}
