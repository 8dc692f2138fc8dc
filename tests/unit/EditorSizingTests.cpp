/*
 * Checks the arithmetic that turns a display's usable area into editor sizes, with literal
 * rectangles in place of real displays. Default sizes and limits keep a width to height ratio of
 * 1.25, while a stored size may have another. The limits computed for a display are what a stored
 * size is then clamped to, so those two steps are tested as a chain. The tests share one constant
 * plug-in description and no changing state.
 */
#include "EditorSizing.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using EditorSizing::SizeLimits;

const PluginInfo info = makePluginInfo();
const juce::Rectangle<int> fullHd{0, 0, 1920, 1040};
const juce::Rectangle<int> smallDisplay{0, 0, 1280, 680};
} // namespace

TEST(EditorSizing, DefaultSizePerDisplaySize)
{
    struct Case
    {
        juce::Rectangle<int> userArea;
        int preset;
        int width, height;
    };

    // Where no limit applies, 100 % is 78 % of the area's height, and the width is 1.25 times
    // that: 1040 gives 811 by 1014. Presets 0 to 4 scale this from 50 % to 150 % in steps of 25,
    // so preset 0 gives 406 by 507. The 332 on the small display shows that a scaled-down default
    // may be narrower than the smallest width of 500.
    const Case cases[] = {
        {fullHd, 0, 507, 406},
        {fullHd, 1, 761, 608},
        {fullHd, 2, 1014, 811},
        {fullHd, 3, 1268, 1014},
        {fullHd, 4, 1300, 1040}, // 150 % does not fit: fitted to the height
        {fullHd, 7, 1014, 811},
        {fullHd, -1, 1014, 811}, // unknown display sizes count as 100 %
        {smallDisplay, 0, 332, 265},
        {smallDisplay, 2, 663, 530},
        {smallDisplay, 4, 850, 680},
        {{0, 0, 1920, 1080}, 2, 1053, 842},
        {{0, 0, 3840, 2100}, 2, 1500, 1200}, // capped at the largest width
        {{0, 0, 400, 300}, 2, 375, 300},     // narrower than the smallest width: fitted to the height
    };

    for (const auto& c : cases)
    {
        const auto size = EditorSizing::computeDefaultSize(c.userArea, info, c.preset);
        EXPECT_EQ(size, juce::Rectangle<int>(c.width, c.height))
            << c.userArea.toString() << " preset " << c.preset << " gave " << size.toString();
    }
}

TEST(EditorSizing, DefaultSizesKeepTheAspectRatio)
{
    for (const auto& area : {fullHd, smallDisplay, juce::Rectangle<int>(0, 0, 1366, 728)})
        for (int preset = 0; preset <= 4; ++preset)
        {
            const auto size = EditorSizing::computeDefaultSize(area, info, preset);
            // Rounding both sides to whole pixels shifts the ratio a little: 332 by 265 gives
            // 1.2528.
            EXPECT_NEAR(size.getWidth() / static_cast<double>(size.getHeight()), 1.25, 0.004)
                << area.toString() << " preset " << preset;
            EXPECT_LE(size.getWidth(), area.getWidth());
            EXPECT_LE(size.getHeight(), area.getHeight());
        }
}

TEST(EditorSizing, LimitsFollowTheDisplayWidth)
{
    struct Case
    {
        int displayWidth;
        SizeLimits expected;
    };

    // The largest width is the display's, capped at 1500, and heights are widths divided by 1.25:
    // 1366 / 1.25 = 1092.8, rounded to 1093. At width 1 the height rounds from 0.8 to 1, so no
    // side becomes zero.
    const Case cases[] = {
        {1920, {500, 400, 1500, 1200}},
        {1366, {500, 400, 1366, 1093}},
        {480, {480, 384, 480, 384}}, // a display narrower than the smallest width
        {1, {1, 1, 1, 1}},
    };

    for (const auto& c : cases)
    {
        // The area is just 300 high, less than most of the expected heights, which shows that the
        // display's height plays no part here.
        const auto limits = EditorSizing::computeSizeLimits({0, 0, c.displayWidth, 300}, info);
        EXPECT_EQ(limits, c.expected) << c.displayWidth << " gave " << limits.minWidth << " " << limits.minHeight << " "
                                      << limits.maxWidth << " " << limits.maxHeight;
    }
}

TEST(EditorSizing, StoredSizeIsClampedEachSideByItself)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto wide = EditorSizing::computeSizeLimits({0, 0, 1920, 1040}, info);
    const auto narrow = EditorSizing::computeSizeLimits({0, 0, 1366, 728}, info);

    struct Case
    {
        SizeLimits limits;
        float width, height;
        int expectedWidth, expectedHeight;
    };

    // The huge finite values must be clamped while still floats, since converting a float outside
    // the range of int is undefined behaviour.
    const Case cases[] = {
        {wide, 1200.0f, 960.0f, 1200, 960},   // reopens exactly
        {wide, 1013.6f, 810.5f, 1014, 810},   // nearest, ties to even
        {wide, 2000.0f, 1600.0f, 1500, 1200}, // beyond the largest size
        {narrow, 2000.0f, 1600.0f, 1366, 1093},
        {wide, 480.0f, 384.0f, 500, 400},   // below the smallest size
        {wide, 1400.0f, 500.0f, 1400, 500}, // another ratio keeps it
        {wide, nan, -inf, 500, 400},        // never trusted: non-finite reads as the smallest size
        {wide, 3.0e38f, -3.0e38f, 1500, 400},
    };

    for (const auto& c : cases)
    {
        const auto size = EditorSizing::clampStoredSize(c.width, c.height, c.limits);
        EXPECT_EQ(size, juce::Point<int>(c.expectedWidth, c.expectedHeight)) << c.width << " x " << c.height;
    }
}

TEST(EditorSizing, MenuBarHeightAndStorableSizes)
{
    // The bar takes 7.5 % of the editor's height, rounded: 811 * 0.075 = 60.8 gives 61.
    EXPECT_EQ(EditorSizing::menuBarHeight(811, info), 61);
    EXPECT_EQ(EditorSizing::menuBarHeight(400, info), 30);
    EXPECT_EQ(EditorSizing::menuBarHeight(1200, info), 90);

    struct Case
    {
        int width, height;
        bool storable;
    };

    // Both sides must reach the smallest size, 500 by 400, but there is no upper bound: 2000 by
    // 1600 may be stored and is clamped when read back.
    const Case cases[] = {{500, 400, true},  {499, 400, false},  {500, 399, false}, {480, 384, false},
                          {332, 265, false}, {1500, 1200, true}, {2000, 1600, true}};

    for (const auto& c : cases)
        EXPECT_EQ(EditorSizing::isStorableSize(c.width, c.height, info), c.storable) << c.width << " x " << c.height;
}

TEST(EditorSizing, UserAreaPrefersTheWindowsDisplayThenTheMainOne)
{
    // The three areas differ, so each result shows which one was chosen. This one starts at x =
    // 1920, and its offset must survive.
    const juce::Rectangle<int> holding{1920, 0, 1280, 1000};
    const juce::Rectangle<int> main{0, 0, 1920, 1040};
    const juce::Rectangle<int> all{0, 0, 3200, 1040};

    EXPECT_EQ(EditorSizing::chooseUserArea(&holding, &main, all), holding);
    EXPECT_EQ(EditorSizing::chooseUserArea(nullptr, &main, all), main); // no place on screen yet
    EXPECT_EQ(EditorSizing::chooseUserArea(nullptr, nullptr, all), all);
}
