#include "EngineDisplayState.h"
#include "views/SlowMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
}

TEST(SlowViewMaths, CeilToGridMovesUpToTheNextGridPointAndKeepsPointsOnIt)
{
    const struct
    {
        double x, step, origin, expected;
    } cases[] = {
        {1.0, 0.5, 0.0, 1.0},
        {1.0 + 1e-9, 0.5, 0.0, 1.0}, // within 1e-7 steps counts as on the grid
        {1.1, 0.5, 0.0, 1.5},
        {-0.3, 1.0, 0.0, 0.0},
        {2.0, 1.0, 0.25, 2.25},
        {0.00015, 0.0, 0.0, 0.0002}, // the step floors at 0.0001
        {4.0e12 + 0.5, 4.0, 0.0, 4.0e12 + 4.0},
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ceilToGrid(c.x, c.step, c.origin), c.expected) << c.x << " on " << c.step;
}

TEST(SlowViewMaths, SpeedChoicesGiveTheirFactorsAndNames)
{
    const struct
    {
        int k;
        double factor;
        const char* name;
    } cases[] = {{-3, 0.25, "1/4x"},     {0, 0.25, "1/4x"}, {1, 1.0 / 3.0, "1/3x"}, {2, 0.5, "1/2x"},
                 {3, 2.0 / 3.0, "2/3x"}, {4, 1.0, "1x"},    {9, 1.0, "1x"}};

    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(slowSpeedFactor(c.k), c.factor) << c.k;
        EXPECT_EQ(slowSpeedName(c.k), c.name) << c.k;
    }
}

TEST(SlowViewMaths, WindowFollowsTheHostsBarForBarDivisionsAndClampsFreeTimes)
{
    const struct
    {
        bool sync;
        float division, freeMs;
        double bpm, barQn, expected;
    } cases[] = {
        {true, 9.0f, 0.0f, 120.0, 4.0, 1.0},     // 1/4
        {true, 11.0f, 0.0f, 120.0, 4.0, 2.0},    // 1/2
        {true, 12.0f, 0.0f, 120.0, 3.0, 3.0},    // 1 bar of 3/4
        {true, 13.0f, 0.0f, 120.0, 3.0, 6.0},    // 2 bars
        {true, 14.0f, 0.0f, 120.0, 3.0, 12.0},   // 4 bars
        {true, 22.0f, 0.0f, 120.0, 4.0, 16.0},   // beyond the list: 4 bars
        {true, -4.0f, 0.0f, 120.0, 4.0, 0.0625}, // below the list: 1/64
        {false, 0.0f, 500.0f, 120.0, 4.0, 1.0},
        {false, 0.0f, 2.0f, 120.0, 4.0, 0.02},     // 10 ms at least
        {false, 0.0f, 60000.0f, 120.0, 4.0, 32.0}, // 16 s at most
        {false, 0.0f, std::numeric_limits<float>::quiet_NaN(), 60.0, 4.0, 0.01},
    };

    for (const auto& c : cases)
        EXPECT_NEAR(slowWindowQn(c.sync, c.division, c.freeMs, c.bpm, c.barQn), c.expected, 1e-9)
            << c.sync << " " << c.division << " " << c.freeMs;
}

TEST(SlowViewMaths, BarsShownHoldFourWindowsWithinOneToThirtyTwoBars)
{
    const struct
    {
        double len, barQn;
        int expected;
    } cases[] = {{1.0, 4.0, 1},   {1.5, 4.0, 2}, {0.0625, 4.0, 1}, {16.0, 4.0, 16},
                 {64.0, 4.0, 32}, {3.0, 3.0, 4}, {0.75, 3.0, 1}};

    for (const auto& c : cases)
        EXPECT_EQ(slowBarsShown(c.len, c.barQn), c.expected) << c.len << " in bars of " << c.barQn;
}

TEST(SlowViewMaths, ViewPagesInBlocksOfTheBarsShownAlsoFarBeyondTheRangeOfInt)
{
    const struct
    {
        juce::int64 barIndex;
        int bars;
        double barQn, expected;
    } cases[] = {
        {5, 4, 4.0, 16.0},
        {3, 4, 4.0, 0.0},
        {-1, 1, 4.0, -4.0},
        {-5, 4, 4.0, -32.0},
        {3000000000000LL, 4, 4.0, 12000000000000.0},
        {3000000000001LL, 2, 3.0, 9000000000000.0},
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(slowViewStartQn(c.barIndex, c.bars, c.barQn), c.expected) << c.barIndex;
}

TEST(SlowViewMaths, PeriodsCountTheStretchedCopiesThatStartInsideTheView)
{
    // Half speed, 1/4 windows in one 4/4 bar: each window takes two beats of the output, so two fit.
    auto periods = slowPeriods(0.0, 4.0, 1.0, 2.0, 0.0);
    EXPECT_EQ(periods.segCount, 2);
    EXPECT_DOUBLE_EQ(periods.firstStart, 0.0);

    // At 1x every window of the view has its copy.
    periods = slowPeriods(8.0, 12.0, 1.0, 1.0, 0.0);
    EXPECT_EQ(periods.segCount, 4);
    EXPECT_DOUBLE_EQ(periods.first, 8.0);

    // Free time from an anchor: the first window is the one the view's start falls in.
    periods = slowPeriods(4.0, 8.0, 1.5, 1.5, 0.7);
    EXPECT_DOUBLE_EQ(periods.firstStart, 3.7);
    EXPECT_EQ(periods.segCount, 3);

    // A tiny window far into a song: period numbers beyond int, the count still capped.
    periods = slowPeriods(4.0e12, 4.0e12 + 4.0, 0.0001, 0.0004, 0.0);
    EXPECT_EQ(periods.segCount, 256);
    EXPECT_GT(periods.first, 1.0e16);
}

TEST(SlowViewMaths, BarViewLookupFindsRecordedCellsOnlyWithinTheLastThirtyTwoBars)
{
    // A point: the stretch from q to q.
    const struct
    {
        double q;
        juce::int64 barIndex;
        float phase;
        bool valid;
        int row, cell;
    } cases[] = {
        {41.0, 10, 0.5f, true, 10, 96},                // bar 10 at a quarter
        {40.0 + 4.0 * 0.505, 10, 0.5f, true, 10, 193}, // within 2.5 cells of the last write
        {40.0 + 4.0 * 0.51, 10, 0.5f, false, 0, 0},    // not written yet
        {45.0, 10, 0.5f, false, 0, 0},                 // the next bar
        {-84.0, 10, 0.5f, true, 11, 0},                // bar -21, 31 bars back
        {-88.0, 10, 0.5f, false, 0, 0},                // bar -22, 32 bars back
        {-2.0, -1, 0.9f, true, 31, 192},               // before the song start
        {notANumber, 10, 0.5f, false, 0, 0},
        {4.0 * 5000000000000.0 + 2.0, 5000000000000LL, 0.9f, true, static_cast<int>(5000000000000LL % 32), 192},
    };

    for (const auto& c : cases)
    {
        const auto stretch = slowBarViewStretch(c.q, c.q, 4.0, c.barIndex);
        const auto held = stretch.valid && slowBarViewHolds(stretch.firstAge, stretch.firstCell, c.phase);
        EXPECT_EQ(held, c.valid) << c.q;

        if (c.valid && held)
        {
            EXPECT_EQ(stretch.following, 0) << c.q;
            EXPECT_EQ(EngineDisplayState::rowForBar(c.barIndex - stretch.firstAge), c.row) << c.q;
            EXPECT_EQ(stretch.firstCell, c.cell) << c.q;
        }
    }
}

TEST(SlowViewMaths, AStretchOfTheBarViewStartsAtItsFirstCellAndCountsTheCellsAfterIt)
{
    const struct
    {
        double from, to, barQn;
        juce::int64 barIndex;
        bool valid;
        int firstAge, firstCell, following;
    } cases[] = {
        {39.99, 40.02, 4.0, 10, true, 1, 383, 2},  // over the line into bar 10: its last cell, then two of bar 10
        {7.5, 7.6, 3.0, 2, true, 0, 192, 12},      // a bar of three quarter notes: 128 cells each
        {44.0, 44.0, 4.0, 10, true, -1, 0, 0},     // the next bar's first cell
        {0.0, 42.0, 4.0, 10, true, 10, 0, 4032},   // ten bars and a half
        {0.0, 43.0, 4.0, 10, false, 0, 0, 0},      // more than 4096 cells
        {41.0, 40.0, 4.0, 10, false, 0, 0, 0},     // backwards
        {-200.0, -199.0, 4.0, 10, false, 0, 0, 0}, // 60 bars back
        {notANumber, 40.0, 4.0, 10, false, 0, 0, 0},
    };

    for (const auto& c : cases)
    {
        const auto stretch = slowBarViewStretch(c.from, c.to, c.barQn, c.barIndex);
        EXPECT_EQ(stretch.valid, c.valid) << c.from << " ... " << c.to;

        if (c.valid && stretch.valid)
        {
            EXPECT_EQ(stretch.firstAge, c.firstAge) << c.from;
            EXPECT_EQ(stretch.firstCell, c.firstCell) << c.from;
            EXPECT_EQ(stretch.following, c.following) << c.from;
        }
    }
}

TEST(SlowViewMaths, LanesShareTheHeightAndNeverGoNegative)
{
    auto layout = slowLayout({0.0f, 0.0f, 600.0f, 300.0f}, 1.0f);
    EXPECT_EQ(layout.labelsA, juce::Rectangle<float>(14.0f, 11.0f, 572.0f, 19.0f));
    EXPECT_FLOAT_EQ(layout.inputLane.getHeight(), 113.5f);
    EXPECT_FLOAT_EQ(layout.labelsB.getY(), 11.0f + 19.0f + 113.5f + 13.0f);
    EXPECT_FLOAT_EQ(layout.outputLane.getHeight(), 113.5f);
    EXPECT_FLOAT_EQ(layout.outputLane.getBottom(), 289.0f);

    // A short screen: the input lane keeps its 44 s first, the rest shrinks to nothing.
    layout = slowLayout({0.0f, 0.0f, 100.0f, 70.0f}, 1.0f);
    EXPECT_FLOAT_EQ(layout.inputLane.getHeight(), 29.0f);
    EXPECT_FLOAT_EQ(layout.labelsB.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ(layout.outputLane.getHeight(), 0.0f);
    EXPECT_GE(layout.outputLane.getWidth(), 0.0f);
}

TEST(SlowViewMaths, LaneTextsNameTheBarsAndTheSpeed)
{
    EXPECT_EQ(slowBarViewText(1), "1 BAR VIEW");
    EXPECT_EQ(slowBarViewText(16), "16 BAR VIEW");
    EXPECT_EQ(slowOutputLabelText(2, 1), "1/2x  -  1 BAR VIEW");
    EXPECT_EQ(slowOutputLabelText(7, 32), "1x  -  32 BAR VIEW");
}
