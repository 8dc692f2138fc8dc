/*
 * Checks the panel's number helpers against tables of worked cases, and its drawing helpers by
 * rendering into an in-memory image and reading pixels back. Each drawing runs in its own block,
 * so that the graphics context is gone before the image is read. The grid and scope tests allow
 * for antialiasing by comparing ink sums, column counts and rows instead of exact colours.
 */
#include "PanelMaths.h"

#include "EngineDisplayState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float brokenValue = std::numeric_limits<float>::quiet_NaN();

juce::Image blankImage(int width, int height)
{
    // Cleared to transparent, so any alpha found later was drawn by the test. The software image
    // type keeps the pixels in plain memory on every platform.
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

bool isBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

// Sum of alpha over a column's rows [y0, y1): how much ink a vertical line left there.
int columnInk(const juce::Image& image, int x, int y0, int y1)
{
    int sum = 0;
    for (int y = y0; y < y1; ++y)
        sum += image.getPixelAt(x, y).getAlpha();
    return sum;
}
} // namespace

TEST(PanelMaths, DivisionsMapToQuarterNotesInFourFourWithOutOfRangeIndicesClamped)
{
    // Index 9 is one quarter note, 12 a whole 4/4 bar and 14 four bars; 7 is a dotted length
    // (0.75) and 8 a triplet one (2/3). The limits of int catch arithmetic done on the index
    // before it is clamped.
    const struct
    {
        int division;
        double quarterNotes;
    } cases[] = {{std::numeric_limits<int>::min(), 0.0625},
                 {-1, 0.0625},
                 {0, 0.0625},
                 {1, 0.125},
                 {2, 1.0 / 6.0},
                 {3, 0.25},
                 {4, 0.375},
                 {5, 1.0 / 3.0},
                 {6, 0.5},
                 {7, 0.75},
                 {8, 2.0 / 3.0},
                 {9, 1.0},
                 {10, 1.5},
                 {11, 2.0},
                 {12, 4.0},
                 {13, 8.0},
                 {14, 16.0},
                 {15, 16.0},
                 {std::numeric_limits<int>::max(), 16.0}};

    for (const auto& c : cases)
        EXPECT_EQ(PanelMaths::divisionToQuarterNotes(c.division), c.quarterNotes) << "division " << c.division;
}

TEST(PanelMaths, WindowSecondsFollowTheTempoWhenSyncedAndTheClampedFreeTimeOtherwise)
{
    // Synced, the window is the division's quarter notes times 60 / bpm: division 14 at 120 bpm is
    // 16 * 0.5 = 8 s. The 10 to 16000 ms limits hold for the free time only, so a synced window
    // may be longer, as the 60 s row shows.
    const struct
    {
        float sync, division, freeMs;
        double bpm, seconds;
    } cases[] = {
        {1.0f, 9.0f, 1000.0f, 120.0, 0.5},            // 1/4 at 120
        {1.0f, 14.0f, 1000.0f, 120.0, 8.0},           // 4 bars: 16 quarter notes
        {0.5f, 12.0f, 1000.0f, 60.0, 4.0},            // a switch reads on from 0.5
        {1.0f, 8.6f, 1000.0f, 120.0, 0.5},            // the division rounds to nearest
        {1.0f, 40.0f, 1000.0f, 120.0, 8.0},           // and clamps
        {1.0f, -3.0f, 1000.0f, 120.0, 0.03125},       //
        {1.0f, brokenValue, 1000.0f, 120.0, 0.03125}, // a broken division reads as the first
        {1.0f, 9.0f, 1000.0f, 0.25, 60.0},            // tempo below 1 bpm counts as 1
        {1.0f, 9.0f, 1000.0f, std::nan(""), 0.5},     // a broken tempo as 120
        {0.49f, 9.0f, 250.0f, 120.0, 0.25},           // free
        {0.0f, 9.0f, 10.0f, 120.0, 0.01},             // the ends of the free range
        {0.0f, 9.0f, 16000.0f, 120.0, 16.0},          //
        {0.0f, 9.0f, 2.0f, 120.0, 0.01},              // clamped beyond them
        {0.0f, 9.0f, 90000.0f, 120.0, 16.0},          //
        {0.0f, 9.0f, brokenValue, 120.0, 0.01},       //
        {brokenValue, 9.0f, 500.0f, 120.0, 0.5},      // a broken switch reads off
    };

    for (const auto& c : cases)
        EXPECT_NEAR(PanelMaths::windowSeconds(c.sync, c.division, c.freeMs, c.bpm), c.seconds, 1e-6)
            << "sync " << c.sync << " division " << c.division << " free " << c.freeMs << " bpm " << c.bpm;
}

TEST(PanelMaths, BarSpanIsTheSmallestPowerOfTwoOfBarsThatHoldsTheWindowUpToSixteen)
{
    // A 4/4 bar lasts 240 / bpm seconds, 2 s at 120 bpm. A window of 4.01 s is just over two bars
    // and takes four, 8 s; a window of nothing still gets one bar. Where the cap applies the span
    // is shorter than the window: at 300 bpm, 16 bars of 0.8 s make 12.8 s.
    const struct
    {
        double window, bpm, span;
    } cases[] = {
        {0.5, 120.0, 2.0},   {2.0, 120.0, 2.0},   {2.1, 120.0, 4.0}, {4.0, 120.0, 4.0},
        {4.01, 120.0, 8.0},  {16.0, 120.0, 16.0}, {0.0, 120.0, 2.0}, {16.0, 300.0, 12.8}, // 20 bars capped at 16
        {100.0, 60.0, 64.0}, {1.0, 0.0, 240.0}, // tempo below 1 bpm counts as 1
    };

    for (const auto& c : cases)
        EXPECT_NEAR(PanelMaths::barSpanSeconds(c.window, c.bpm), c.span, 1e-9)
            << "window " << c.window << " bpm " << c.bpm;
}

TEST(PanelMaths, AlphaFractionsRoundToNearestByteWithHalvesToEven)
{
    // The fraction is limited to 0 to 1 and scaled by 255: 0.9 gives 229.5, which goes to the even
    // 230 (e6), 0.42 gives 107.1 and so 6b, 0.28 gives 71.4 and so 47.
    EXPECT_EQ(PanelMaths::rgbAlpha(0xeff5f7, 0.9f).getARGB(), 0xe6eff5f7u);
    EXPECT_EQ(PanelMaths::rgbAlpha(0x5b6b76, 0.42f).getARGB(), 0x6b5b6b76u);
    EXPECT_EQ(PanelMaths::rgbAlpha(0x68f1db, 0.28f).getARGB(), 0x4768f1dbu);
    EXPECT_EQ(PanelMaths::rgbAlpha(0xffeff5f7, -1.0f).getARGB(), 0x00eff5f7u); // the top byte of rgb is ignored
    EXPECT_EQ(PanelMaths::rgbAlpha(0x3acdeb, 3.0f).getARGB(), 0xff3acdebu);
}

TEST(PanelMaths, GridDrawsOneLinePerDivisionEdgeWithEveryFourthHeavierAndNothingForZeroDivisions)
{
    const juce::Rectangle<float> area(10.0f, 10.0f, 160.0f, 40.0f);

    auto grid = blankImage(180, 60);
    {
        juce::Graphics g(grid);
        PanelMaths::drawGrid(g, area, 8, 1.0f, 1.0f);
    }
    // Nine vertical lines at x = 10, 30, ... 170; rows 12 ... 25 stay clear of the centre line.
    int inkedColumns = 0;
    for (int x = 0; x < 180; ++x)
        inkedColumns += columnInk(grid, x, 12, 26) > 0 ? 1 : 0;
    // A line centred on a pixel boundary may ink the column on each side, so nine lines cover
    // between 9 and 18 columns.
    EXPECT_GE(inkedColumns, 9);
    EXPECT_LE(inkedColumns, 18);
    for (int i = 0; i <= 8; ++i)
    {
        const int x = 10 + 20 * i;
        const int ink = columnInk(grid, x - 1, 12, 26) + columnInk(grid, x, 12, 26);
        EXPECT_GT(ink, 0) << "line " << i;
        if (i % 4 != 0)
        {
            EXPECT_LT(ink, columnInk(grid, 9, 12, 26) + columnInk(grid, 10, 12, 26)) << "line " << i;
        }
    }
    EXPECT_EQ(columnInk(grid, 20, 12, 26), 0);
    EXPECT_GT(grid.getPixelAt(100, 30).getAlpha(), 0); // the centre line

    auto none = blankImage(180, 60);
    {
        juce::Graphics g(none);
        PanelMaths::drawGrid(g, area, 0, 1.0f, 1.0f);
    }
    EXPECT_TRUE(isBlank(none));
}

TEST(PanelMaths, EmptyAreasDrawNoPillAndNoCaption)
{
    auto image = blankImage(120, 40);
    {
        juce::Graphics g(image);
        PanelMaths::drawStatusPill(g, {10.0f, 10.0f, 0.0f, 20.0f}, "128.0 BPM", true, 1.0f);
        PanelMaths::drawStatusPill(g, {10.0f, 10.0f, 80.0f, 0.0f}, "128.0 BPM", true, 1.0f);
        PanelMaths::drawStatusPill(g, {10.0f, 10.0f, -5.0f, 20.0f}, "128.0 BPM", false, 1.0f);
        PanelMaths::drawCaption(g, {10.0f, 10.0f, 0.0f, 20.0f}, "PLAY MODE", 1.0f, true);
        PanelMaths::drawCaption(g, {10.0f, 10.0f, 80.0f, 0.0f}, "PLAY MODE", 1.0f, true);
    }
    EXPECT_TRUE(isBlank(image));
}

TEST(PanelMaths, PillOutlineIsTheAccentOnlyWhenHighlighted)
{
    for (const bool highlighted : {true, false})
    {
        auto image = blankImage(120, 40);
        {
            juce::Graphics g(image);
            // No text is drawn, so the pixel at the centre is the bare fill and can be compared
            // exactly.
            PanelMaths::drawStatusPill(g, {10.0f, 10.0f, 100.0f, 20.0f}, {}, highlighted, 1.0f);
        }
        // The top edge of the pill at its middle: the outline over the dark fill.
        const auto edge = image.getPixelAt(60, 10);
        const auto centre = image.getPixelAt(60, 20);
        EXPECT_EQ(centre.getARGB(), 0xff090d12u);
        if (highlighted)
            EXPECT_GT(edge.getBlue(), edge.getRed() + 40) << edge.toDisplayString(true);
        else
            EXPECT_LT(edge.getBlue(), edge.getRed() + 30) << edge.toDisplayString(true);
    }
}

TEST(PanelMaths, ScopeWaveFollowsTheInputAcrossTheAreaAndDrawsNothingInATinyArea)
{
    EngineDisplayState display;
    display.prepare(48000.0);
    const auto lineRow = [&](float value)
    {
        // Enough samples to fill the whole scope after decimation, so nothing pushed by an earlier
        // call remains in the picture.
        for (int i = 0; i < EngineDisplayState::scopeSize * display.getScopeDecimation(); ++i)
            display.pushScopeSample(value);

        auto image = blankImage(200, 100);
        {
            juce::Graphics g(image);
            PanelMaths::drawScopeWave(g, {0.0f, 0.0f, 200.0f, 100.0f}, juce::Colours::white, 2.0f, 1.0f, display);
        }
        int firstRow = -1, lastRow = -1;
        for (int y = 0; y < 100; ++y)
            if (image.getPixelAt(100, y).getAlpha() > 128)
            {
                firstRow = firstRow < 0 ? y : firstRow;
                lastRow = y;
            }
        // The middle of the inked rows, rounded down: a line over rows 49 and 50 gives 49. If
        // nothing was drawn both are still -1 and so is the result, which matches no expectation.
        return (firstRow + lastRow) / 2;
    };

    EXPECT_EQ(lineRow(0.0f), 49); // silence: a straight line through the centre
    // Full scale reaches 43 rows from the centre at 50, positive values upwards; one row is
    // allowed either way.
    EXPECT_NEAR(lineRow(1.0f), 50 - 43, 1);
    EXPECT_NEAR(lineRow(-1.0f), 50 + 43, 1);

    auto tiny = blankImage(40, 40);
    {
        juce::Graphics g(tiny);
        // One area is only 5 wide, the other only 10 high. Even silence draws a line in a larger
        // area, so a blank image must come from the size.
        PanelMaths::drawScopeWave(g, {0.0f, 0.0f, 5.0f, 30.0f}, juce::Colours::white, 2.0f, 1.0f, display);
        PanelMaths::drawScopeWave(g, {0.0f, 0.0f, 30.0f, 10.0f}, juce::Colours::white, 2.0f, 2.0f, display);
    }
    EXPECT_TRUE(isBlank(tiny));
}

TEST(PanelMaths, CaptionsAndValuesFadeWhenThePowerIsOff)
{
    const auto maxAlpha = [](bool powered, juce::uint32 channelProbe)
    {
        auto image = blankImage(200, 30);
        {
            juce::Graphics g(image);
            PanelMaths::drawLabelValue(g, {0.0f, 0.0f, 200.0f, 30.0f}, {}, "1.00x", 2.0f, powered);
            PanelMaths::drawCaption(g, {0.0f, 0.0f, 100.0f, 30.0f}, channelProbe ? "PLAY MODE" : "", 2.0f, powered);
        }
        // The highest alpha is taken because the antialiased edges of glyphs are fainter.
        // channelProbe picks the text and the half measured: with 0 the caption is empty and the
        // right half holds the value, otherwise the caption is read from the left half, clear of
        // the value.
        int best = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                if ((x < 100) == (channelProbe != 0))
                    best = juce::jmax(best, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
        return best;
    };

    // Expected alphas are the opacity times 255, as in 0.88 * 255 = 224.4, with 2 allowed either
    // way.
    EXPECT_NEAR(maxAlpha(true, 0), 224, 2); // the value, right-aligned: 0.88
    EXPECT_NEAR(maxAlpha(false, 0), 71, 2); // 0.28
    EXPECT_NEAR(maxAlpha(true, 1), 235, 2); // the caption, left-aligned: 0.92
    EXPECT_NEAR(maxAlpha(false, 1), 51, 2); // 0.2
}
