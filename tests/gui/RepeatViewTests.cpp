// The Repeat view on the real panel: what differs from the Stutter view (the captured slice, where it is marked)
// and that the two histories never touch.
#include "SliceViewDriver.h"

#include <gtest/gtest.h>

using namespace SliceViewTest;

namespace
{
constexpr int stutterMode = 3;
constexpr int repeatMode = 4;
} // namespace

TEST(RepeatView, MarksTheSliceAtTheStartOfTheWindowAndFillsTheBlocksWithIt)
{
    Driver d(repeatMode);
    d.setPlaying(true);
    d.setWindowAndSliceMs(1000.0f, 250.0f); // half the one-bar span, a quarter of the window
    d.run(1.0);

    const auto s = d.panel().scaled(1.0f);
    const auto q = captureArea(d.viewArea(), s);
    const auto windowLeft = q.getRight() - q.getWidth() * 0.5f;
    const auto sliceWidth = q.getWidth() * 0.125f;
    const auto image = d.renderView(d.viewArea());
    GuiTest::writePng(image, GuiTest::outputFolder().getChildFile("repeat-view-slice.png"));
    const auto y = q.getY() + q.getHeight() * 0.25f;

    // The slice box's fill sits at the window's left end; the rest of the window only has the faint window box.
    const auto atSlice =
        accentInk(image, juce::Rectangle<float>(windowLeft + 4.0f, y, sliceWidth - 8.0f, 20.0f).toNearestInt());
    const auto inWindow = accentInk(
        image, juce::Rectangle<float>(q.getRight() - sliceWidth + 4.0f, y, sliceWidth - 8.0f, 20.0f).toNearestInt());
    EXPECT_GT(atSlice, 4 * inWindow);

    const auto bp = outputArea(d.viewArea(), s);
    const auto block = bp.withLeft(bp.getRight() - bp.getWidth() * 0.5f).reduced(4.0f);
    EXPECT_GT(accentPixels(image, block), block.getWidth() * block.getHeight() * 0.5f);
}

TEST(RepeatView, CapturesTheOldestSliceOfTheNewestWindow)
{
    Driver d(repeatMode);
    d.setPlaying(true);
    d.setWindowAndSliceMs(1000.0f, 250.0f);
    d.fillScope([](int i) { return static_cast<float>(i) / 384.0f; }); // each value tells its place
    d.run(1.0625);

    const auto& core = HalvorineGUITestAccess::repeatView(d.panel()).core();
    ASSERT_TRUE(core.isLatestValid());
    // 192 values a second. The input repeats every 384 samples from sample 0; the engine's window edges lie every
    // 192 samples, the newest at 960: its window is samples 768 ... 959 and its slice their first 48.
    for (const auto* values : {&core.latestWave().low, &core.latestWave().high})
    {
        EXPECT_FLOAT_EQ(values->front(), 0.0f);
        EXPECT_NEAR(values->back(), 47.0f / 384.0f, 1.0e-6f);
    }
}

TEST(RepeatView, StutterAndRepeatHistoriesAreIndependentAndEmptiedWhenTheirModeIsLeft)
{
    Driver d(repeatMode);
    d.setPlaying(true);
    d.run(1.0625);
    EXPECT_EQ(HalvorineGUITestAccess::repeatView(d.panel()).core().activeSnapshotCount(), 2);
    EXPECT_EQ(HalvorineGUITestAccess::stutterView(d.panel()).core().activeSnapshotCount(),
              0); // untouched while Repeat is shown

    d.fixture.setParameter(ParameterIDs::mode, static_cast<float>(stutterMode));
    d.tick();
    EXPECT_EQ(HalvorineGUITestAccess::repeatView(d.panel()).core().activeSnapshotCount(), 0);
    EXPECT_FLOAT_EQ(HalvorineGUITestAccess::repeatView(d.panel()).core().getVisibility(), 0.0f);

    d.run(0.5);
    EXPECT_EQ(HalvorineGUITestAccess::stutterView(d.panel()).core().activeSnapshotCount(), 1);
    EXPECT_EQ(HalvorineGUITestAccess::repeatView(d.panel()).core().activeSnapshotCount(), 0);

    d.fixture.setParameter(ParameterIDs::mode, static_cast<float>(repeatMode));
    d.tick();
    EXPECT_EQ(HalvorineGUITestAccess::stutterView(d.panel()).core().activeSnapshotCount(), 0);
}

TEST(RepeatView, LoopHeaderNamesTheDivisionOrFallsBack)
{
    Driver d(repeatMode);
    d.fixture.setParameter(ParameterIDs::stutterRateDivision, 7.0f);
    d.tick();
    auto in = SliceCore::readPaintInputs(HalvorineGUITestAccess::viewContext(d.panel(), repeatMode));
    EXPECT_EQ(SliceMaths::outputHeaderText(in.divisionBoxText, SliceStyle::repeat.sliceSuffix,
                                           SliceStyle::repeat.emptySliceText),
              "1/8D LOOP");
    EXPECT_EQ(SliceMaths::outputHeaderText({}, SliceStyle::repeat.sliceSuffix, SliceStyle::repeat.emptySliceText),
              "LOOP LENGTH");
}

TEST(RepeatView, NothingIsDrawnOutsideTheViewAtAnyScale)
{
    const struct
    {
        int width, height;
    } sizes[] = {{450, 330}, {900, 660}, {1800, 1320}};

    for (const auto& size : sizes)
    {
        Driver d(repeatMode, size.width, size.height);
        d.setPlaying(true);
        d.sineScope();
        d.setWindowAndSliceMs(700.0f, 30.0f);
        d.run(3.0);
        const auto image = d.renderView(d.viewArea(), false);
        EXPECT_GT(accentPixels(image, d.viewArea()), 0);
        EXPECT_EQ(inkOutside(image, d.viewArea()), 0) << size.width << "x" << size.height;
    }
}
