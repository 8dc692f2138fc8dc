#include "views/WarpMaths.h"

#include "PanelMaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

bool allEqual(const WarpMaths::SpeedHistory& history, float value)
{
    return std::all_of(history.begin(), history.end(), [value](float v) { return v == value; });
}
} // namespace

TEST(WarpViewMaths, SpeedHistoryStartsFlatOnEnteringWarpAdvancesOnlyInWarpAndIsLeftFlat)
{
    WarpMaths::SpeedHistory history{};
    int historyMode = -1;

    WarpMaths::advanceSpeedHistory(history, historyMode, 0, 1.3f);
    EXPECT_TRUE(allEqual(history, 0.0f)); // before Warp is shown nothing moves
    EXPECT_EQ(historyMode, 0);

    WarpMaths::advanceSpeedHistory(history, historyMode, 5, 1.2f);
    EXPECT_TRUE(std::all_of(history.begin(), history.end() - 1, [](float v) { return v == 1.0f; }));
    EXPECT_FLOAT_EQ(history.back(), 1.2f);

    WarpMaths::advanceSpeedHistory(history, historyMode, 5, 0.8f);
    EXPECT_FLOAT_EQ(history[126], 1.2f);
    EXPECT_FLOAT_EQ(history[127], 0.8f);
    EXPECT_FLOAT_EQ(history[125], 1.0f);

    const struct
    {
        float speed, stored;
    } clamps[] = {{2.0f, 1.5f}, {0.1f, 0.5f}, {notANumber, 1.0f}, {1.45f, 1.45f}};

    for (const auto& c : clamps)
    {
        WarpMaths::advanceSpeedHistory(history, historyMode, 5, c.speed);
        EXPECT_FLOAT_EQ(history.back(), c.stored);
    }

    EXPECT_FLOAT_EQ(history[122], 1.2f); // five ticks later the 1.2 sits five places back

    WarpMaths::advanceSpeedHistory(history, historyMode, 3, 1.4f);
    EXPECT_TRUE(allEqual(history, 1.0f));
    EXPECT_EQ(historyMode, 3);

    history[0] = 0.7f; // another mode's ticks leave the history alone
    WarpMaths::advanceSpeedHistory(history, historyMode, 3, 1.4f);
    EXPECT_FLOAT_EQ(history[0], 0.7f);
}

TEST(WarpViewMaths, ReadHeadLagsByTheReserveWithinItsLimits)
{
    const struct
    {
        float writeX, stripWidth, reserve, s, readX;
    } cases[] = {
        {396.0f, 400.0f, 0.0f, 1.0f, 396.0f},   // no reserve: on the write head
        {396.0f, 400.0f, -20.0f, 1.0f, 396.0f}, // negative counts as 0
        {396.0f, 400.0f, notANumber, 1.0f, 396.0f},
        {396.0f, 400.0f, 1065.0f, 1.0f, 196.0f}, // half the width
        {396.0f, 400.0f, 1959.6f, 1.0f, 28.0f},  // 92 % of the width
        {396.0f, 400.0f, 5000.0f, 1.0f, 28.0f},
        {46.0f, 50.0f, 5000.0f, 1.0f, 4.0f}, // never closer than 4 s to the left edge
        {92.0f, 100.0f, 5000.0f, 2.0f, 8.0f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR(WarpMaths::readHeadX(c.writeX, 0.0f, c.stripWidth, c.reserve, c.s), c.readX, 1.0e-3f)
            << c.reserve << " ms on " << c.stripWidth;
}

TEST(WarpViewMaths, HeadLabelsNeverCrossAHeadOrEachOtherAtAnyReserveAndSize)
{
    // The tape strip at the panel's smallest, default and largest scales (its width about 560 s), and every reserve
    // from none to beyond the strip, in 5 ms steps: the labels' boxes keep clear of both heads (their lines are
    // 1.35 s and 1.45 s wide) and of each other, and stay inside the strip.
    for (const auto s : {0.5f, 1.0f, 1.18f, 1.6818f, 2.0f})
    {
        const juce::Rectangle<float> strip(40.0f * s, 80.0f * s, 560.0f * s, 130.0f * s);
        const auto font = makeUiFont(6.7f * s, true);
        const auto readWidth = WarpMaths::headLabelWidth(font, "READ");
        const auto writeWidth = WarpMaths::headLabelWidth(font, "WRITE");
        const auto writeX = strip.getRight() - 4.0f * s;

        for (float reserve = 0.0f; reserve <= 2500.0f; reserve += 5.0f)
        {
            SCOPED_TRACE(testing::Message() << "scale " << s << ", reserve " << reserve << " ms");
            const auto readX = WarpMaths::readHeadX(writeX, strip.getX(), strip.getWidth(), reserve, s);
            const auto labels = WarpMaths::headLabels(readX, writeX, strip, readWidth, writeWidth, s);

            // The whole-pixel boxes the texts are drawn in.
            const auto read = WarpMaths::headLabelBox(labels.read).toFloat();
            const auto write = WarpMaths::headLabelBox(labels.write).toFloat();
            const auto crosses = [](juce::Rectangle<float> r, float x, float width)
            { return r.getRight() > x - width * 0.5f && r.getX() < x + width * 0.5f; };

            EXPECT_FALSE(read.intersects(write));
            for (const auto& box : {read, write})
            {
                EXPECT_FALSE(crosses(box, readX, 1.35f * s));
                EXPECT_FALSE(crosses(box, writeX, 1.45f * s));
                EXPECT_TRUE(strip.contains(box));
            }
        }
    }
}

TEST(WarpViewMaths, SpeedMapsAroundTheMiddleLineAndClampsToTheGraph)
{
    const struct
    {
        float speed, y;
    } cases[] = {
        {1.0f, 150.0f}, {1.5f, 105.0f},  {2.0f, 105.0f},       {0.5f, 195.0f},
        {0.0f, 195.0f}, {1.25f, 127.5f}, {notANumber, 150.0f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR(WarpMaths::speedY(c.speed, 100.0f, 100.0f), c.y, 1.0e-4f) << c.speed;
}

TEST(WarpViewMaths, TextsRoundTheReserveToWholeMillisecondsAndShowTwoDecimalsOfSpeed)
{
    const struct
    {
        float value;
        const char* reserve;
        const char* speed;
    } cases[] = {
        {0.0f, "0 ms RESERVE", "0.50x"},       {2.5f, "2 ms RESERVE", "1.50x"},
        {3.5f, "4 ms RESERVE", "1.50x"},       {-5.0f, "0 ms RESERVE", "0.50x"},
        {1.0f, "1 ms RESERVE", "1.00x"},       {1.456f, "1 ms RESERVE", "1.46x"},
        {1064.6f, "1065 ms RESERVE", "1.50x"}, {notANumber, "0 ms RESERVE", "1.00x"},
        {0.75f, "1 ms RESERVE", "0.75x"},      {3.0e30f, "1000000000 ms RESERVE", "1.50x"},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(WarpMaths::reserveText(c.value), c.reserve) << c.value;
        EXPECT_EQ(WarpMaths::speedText(c.value), c.speed) << c.value;
    }
}
