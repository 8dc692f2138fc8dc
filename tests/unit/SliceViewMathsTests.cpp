/*
 * Checks the SliceMaths functions that turn a window in seconds, a tempo and a slice setting into
 * drawing geometry. The tests go from large to small: bars in view, slice length, slices per
 * window, block position, cells and cell inset, with the header text last. They share only the NaN
 * constant.
 */
#include "views/SliceMaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
}

// A 4/4 bar lasts 240 / bpm seconds, so 60 s at 60 bpm needs 15 bars, rounded up to 16. The result
// stops there: 16 s at 300 bpm is 20 bars but still gives 16.
TEST(SliceViewMaths, ViewSpanIsTheSmallestPowerOfTwoOfFourFourBarsThatHoldsTheWindow)
{
    const struct
    {
        double window, bpm;
        int bars;
    } cases[] = {
        {0.5, 120.0, 1},        {2.0, 120.0, 1}, {2.0 + 1.0e-8, 120.0, 2}, {2.1, 120.0, 2},
        {4.0, 120.0, 2},        {8.0, 120.0, 4}, {16.0, 120.0, 8},         {16.0, 300.0, 16},
        {60.0, 60.0, 16},       {0.0, 120.0, 1}, {16.0, 0.0, 1}, // below 1 bpm counts as 1 bpm: a bar of 240 s
        {16.0, notANumber, 8},                                   // a tempo that is not a number reads as 120 bpm
        {notANumber, 120.0, 1},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(SliceMaths::viewSpanBars(c.window, c.bpm), c.bars) << c.window << " s at " << c.bpm;
        // Divides by usableBpm because the rows with a tempo of zero or NaN would have no finite
        // expected value.
        EXPECT_DOUBLE_EQ(SliceMaths::viewSpanSeconds(c.bars, c.bpm), c.bars * 240.0 / SliceMaths::usableBpm(c.bpm));
    }
}

// A quarter note lasts 60 / bpm seconds. The floor is 0.5 ms when synced and 10 ms in free time,
// where the ceiling is 16 s. The window then limits either one.
TEST(SliceViewMaths, SliceLengthFollowsDivisionOrFreeTimeAndNeverExceedsTheWindow)
{
    const struct
    {
        bool sync;
        double quarterNotes, freeMs, bpm, window, expected;
    } cases[] = {
        {true, 1.0, 0.0, 120.0, 2.0, 0.5},  // 1/4 at 120 bpm
        {true, 16.0, 0.0, 120.0, 2.0, 2.0}, // 4 bars cut to a one-bar window
        {true, 0.0625, 0.0, 120.0, 2.0, 0.03125},
        {true, 0.0625, 0.0, 1.0e6, 2.0, 0.0005}, // shorter than half a millisecond
        {false, 0.0, 125.0, 120.0, 2.0, 0.125},
        {false, 0.0, 0.0, 120.0, 2.0, 0.01}, // free time floored at 10 ms
        {false, 0.0, 99999.0, 120.0, 20.0, 16.0},
        {false, 0.0, 500.0, 120.0, 0.001, 0.01}, // window floored at 10 ms
        {false, 0.0, notANumber, 120.0, 2.0, 0.01},
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SliceMaths::sliceSeconds(c.sync, c.quarterNotes, c.freeMs, c.bpm, c.window), c.expected)
            << c.sync << " " << c.quarterNotes << " " << c.freeMs;
}

// 2.0 / 0.6 is 3.33 and gives 4. 1e300 / 1e-300 is infinite even as a double, so the cap has to
// come before the conversion to int. A NaN slice counts as 0.5 ms: 1.0 / 0.0005 is 2000.
TEST(SliceViewMaths, SlicesPerWindowRoundUpAndStayWithinTheCellCapWhateverTheLengths)
{
    const struct
    {
        double window, slice;
        int count;
    } cases[] = {
        {2.0, 0.5, 4},
        {2.0, 0.6, 4},
        {1.0, 1.0, 1},
        {2.0, 2.0 / 3.0, 3},
        {16.0, 0.01, 1600},
        {16.0, 0.0005, 2048},      // a tiny slice in a long window: capped
        {1.0e300, 1.0e-300, 2048}, // far beyond int: no overflow on the way
        {0.0, 1.0, 1},
        {notANumber, 0.01, 1},
        {1.0, notANumber, 2000},
    };

    for (const auto& c : cases)
        EXPECT_EQ(SliceMaths::slicesPerWindow(c.window, c.slice), c.count) << c.window << " / " << c.slice;
}

// A 100 px block in a 400 px lane travels from 300 to -100, so age 1 of 4 gives 300 - 0.25 * 400 =
// 200. The fraction is clamped to 0..1.
TEST(SliceViewMaths, BlocksEnterAtTheRightEdgeAndLeaveOneBlockWidthPastTheLeftEdge)
{
    const struct
    {
        double age, span;
        float left;
    } cases[] = {
        {0.0, 4.0, 300.0f},  {1.0, 4.0, 200.0f},  {4.0, 4.0, -100.0f},
        {9.0, 4.0, -100.0f}, {-1.0, 4.0, 300.0f}, {notANumber, 4.0, 300.0f},
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SliceMaths::blockLeft(0.0f, 400.0f, 100.0f, SliceMaths::ageFraction(c.age, c.span)), c.left)
            << c.age;
}

TEST(SliceViewMaths, CellsFillTheBlockAndTheLastIsCutAtItsEdgeUnlessTooThinToDraw)
{
    const struct
    {
        float blockWidth, sliceWidth;
        int cells;
        float lastWidth;
    } cases[] = {
        {100.0f, 25.0f, 4, 25.0f},                               // a quarter of the window: four cells
        {100.0f, 30.0f, 4, 10.0f},                               // does not divide: the last one cut
        {100.04f, 25.0f, 4, 25.0f},                              // a remainder of 0.05 px or less is not drawn
        {100.2f, 25.0f, 5, 0.2f},   {100.0f, 200.0f, 1, 100.0f}, // one slice wider than the block
    };

    for (const auto& c : cases)
    {
        // Both the count so far and the index of the next cell; cellSpan ends the loop by
        // returning false.
        int cells = 0;
        SliceMaths::CellSpan cell, last;

        while (SliceMaths::cellSpan(10.0f, c.blockWidth, c.sliceWidth, cells, cell))
        {
            EXPECT_FLOAT_EQ(cell.x, 10.0f + static_cast<float>(cells) * c.sliceWidth);
            last = cell;
            ++cells;
        }

        EXPECT_EQ(cells, c.cells) << c.blockWidth << " / " << c.sliceWidth;
        EXPECT_NEAR(last.width, c.lastWidth, 1.0e-3f);
    }
}

TEST(SliceViewMaths, CellInsetIsProportionalForThinCellsAndCappedForWideOnes)
{
    const struct
    {
        float width, s;
        juce::Rectangle<float> expected;
    } cases[] = {
        {20.0f, 1.0f, {11.2f, 51.0f, 17.6f, 98.0f}}, // inset capped at 1.2 s
        {4.0f, 1.0f, {10.3f, 51.0f, 3.4f, 98.0f}},   // 7.5 % of the width
        {20.0f, 2.0f, {11.5f, 52.0f, 17.0f, 96.0f}},
    };

    for (const auto& c : cases)
    {
        const auto r = SliceMaths::cellBounds({10.0f, c.width}, 50.0f, 100.0f, c.s);
        EXPECT_NEAR(r.getX(), c.expected.getX(), 1.0e-4f);
        EXPECT_NEAR(r.getY(), c.expected.getY(), 1.0e-4f);
        EXPECT_NEAR(r.getWidth(), c.expected.getWidth(), 1.0e-4f);
        EXPECT_NEAR(r.getHeight(), c.expected.getHeight(), 1.0e-4f);
    }

    EXPECT_TRUE(SliceMaths::cellBounds({0.0f, 1.0f}, 0.0f, 1.0f, 1.0f).isEmpty()); // never negative
}

// An empty division selects the whole fallback and drops the suffix, which brings its own leading
// space.
TEST(SliceViewMaths, OutputHeaderShowsTheDivisionInCapitalsOrTheFallback)
{
    EXPECT_EQ(SliceMaths::outputHeaderText("1/8D", " LOOP", "LOOP LENGTH"), "1/8D LOOP");
    EXPECT_EQ(SliceMaths::outputHeaderText("", " LOOP", "LOOP LENGTH"), "LOOP LENGTH");
    EXPECT_EQ(SliceMaths::outputHeaderText("1 Bar", " SLICE", "STUTTER SLICE"), "1 BAR SLICE");
    EXPECT_EQ(SliceMaths::outputHeaderText("", " SLICE", "STUTTER SLICE"), "STUTTER SLICE");
}
