// The Repeat view on the real panel: what differs from the Stutter view (the captured slice, where it is marked)
// and that the two histories never touch.
#include "SliceViewDriver.h"
#include "views/LoopPassReader.h"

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
    d.run(1.9375);                          // the window that began a second ago is nearly whole

    const auto s = d.panel().scaled(1.0f);
    const auto q = captureArea(d.viewArea(), s);
    const auto& core = HalvorineGUITestAccess::repeatView(d.panel()).core();
    const auto age = secondsAgo(d.display(), core.latestLoopPass().windowStart);
    ASSERT_NEAR(age, 0.9375, 0.01);
    const auto windowLeft = q.getRight() - q.getWidth() * static_cast<float>(age / 2.0);
    const auto sliceWidth = q.getWidth() * 0.125f;
    const auto image = d.renderView(d.viewArea());
    GuiTest::writePng(image, GuiTest::outputFolder().getChildFile("repeat-view-slice.png"));
    const auto y = q.getY() + q.getHeight() * 0.25f;

    // The slice box's fill sits at the window's left end; the rest of the window only has the faint window box. (Its
    // capture flash was over long before: it lit as the slice came in, when the window was no wider than the slice.)
    const auto atSlice =
        accentInk(image, juce::Rectangle<float>(windowLeft + 4.0f, y, sliceWidth - 8.0f, 20.0f).toNearestInt());
    const auto inWindow = accentInk(
        image, juce::Rectangle<float>(q.getRight() - sliceWidth + 4.0f, y, sliceWidth - 8.0f, 20.0f).toNearestInt());
    EXPECT_GT(atSlice, 2 * inWindow);

    // The newest block, as old as its window.
    const auto bp = outputArea(d.viewArea(), s);
    const auto left =
        SliceMaths::blockLeft(bp.getX(), bp.getWidth(), bp.getWidth() * 0.5f, static_cast<float>(age / 2.0));
    const auto block = bp.withLeft(left).withWidth(bp.getWidth() * 0.5f).reduced(4.0f);
    EXPECT_GT(accentPixels(image, block), block.getWidth() * block.getHeight() * 0.5f);
}

TEST(RepeatView, CapturesTheOldestSliceOfTheNewestWindow)
{
    Driver d(repeatMode);
    d.setPlaying(true);
    d.setWindowAndSliceMs(1000.0f, 250.0f);
    d.fillScope([](int i) { return static_cast<float>(i) / 384.0f; }); // each value tells its place
    d.run(1.3125);

    const auto& core = HalvorineGUITestAccess::repeatView(d.panel()).core();
    ASSERT_TRUE(core.isLatestValid());
    // 192 values a second. The input repeats every 384 samples from sample 0; the engine's window edges lie every
    // 192 samples, the newest at 576 (the 384 samples of the filled scope, then a second): its slice is the window's
    // first 48 samples, 576 ... 623, recorded by now.
    ASSERT_EQ(core.latestRecordedPoints(), SliceMaths::wavePoints);
    for (const auto* values : {&core.latestWave().low, &core.latestWave().high})
    {
        EXPECT_NEAR(values->front(), 192.0f / 384.0f, 1.0e-6f);
        EXPECT_NEAR(values->back(), 239.0f / 384.0f, 1.0e-6f);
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
