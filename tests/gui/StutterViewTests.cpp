// The Stutter view on the real panel: a synthetic clock, the input and the engine's passes fed by hand, region
// probes of what it draws.
#include "SliceViewDriver.h"
#include "helpers/AllocationGuard.h"

#include <gtest/gtest.h>

using namespace SliceViewTest;

namespace
{
constexpr int stutterMode = 3;

// At scale 1 the test's view area puts the output section at x 58 ... 622; a window of 0.5 s in a one-bar span
// (2 s at 120 bpm) makes blocks a quarter of that wide.
struct OutputGeometry
{
    juce::Rectangle<float> bp;
    float blockWidth;

    juce::Rectangle<float> block(double ageSeconds, double spanSeconds = 2.0) const
    {
        const auto x = bp.getRight() - blockWidth - bp.getWidth() * static_cast<float>(ageSeconds / spanSeconds);
        return {x, bp.getY(), blockWidth, bp.getHeight()};
    }
};

OutputGeometry geometryOf(Driver& d, float windowShare = 0.25f)
{
    const auto bp = outputArea(d.viewArea(), d.panel().scaled(1.0f));
    return {bp, bp.getWidth() * windowShare};
}

// The inside of a rectangle, a few pixels clear of its edges.
juce::Rectangle<float> inner(juce::Rectangle<float> r)
{
    return r.reduced(4.0f, 4.0f);
}
} // namespace

TEST(StutterView, ContinuousPlayAddsOneBlockPerWindowAtTheRightEdgeThatSlidesLeft)
{
    Driver d(stutterMode);
    d.setPlaying(true);
    const auto geometry = geometryOf(d);

    d.tick();     // the run starts: empty history
    d.run(0.375); // one tick short of the engine's next window edge
    EXPECT_EQ(accentPixels(d.renderView(d.viewArea()), geometry.bp), 0);

    d.run(0.0625);
    auto image = d.renderView(d.viewArea());
    const auto newest = geometry.block(0.0);
    EXPECT_GT(accentPixels(image, inner(newest)), inner(newest).getWidth() * inner(newest).getHeight() * 0.5f);
    EXPECT_EQ(accentPixels(image, geometry.bp.withRight(newest.getX() - 4.0f)), 0);

    d.run(0.5); // the first block is now one window old and sits one block width further left
    image = d.renderView(d.viewArea());
    const auto older = geometry.block(0.5);
    EXPECT_GT(accentPixels(image, inner(older)), inner(older).getWidth() * inner(older).getHeight() * 0.5f);
    EXPECT_EQ(accentPixels(image, geometry.bp.withRight(older.getX() - 4.0f)), 0);
    EXPECT_EQ(HalvorineGUITestAccess::stutterView(d.panel()).core().activeSnapshotCount(), 2);
}

TEST(StutterView, EachBlockHoldsOneCellPerSliceOfTheWindow)
{
    Driver d(stutterMode);
    d.setPlaying(true);
    d.run(0.5); // the start tick and seven more: one fresh block of four 125 ms slices in a 500 ms window
    const auto geometry = geometryOf(d);
    const auto image = d.renderView(d.viewArea());
    GuiTest::writePng(image, GuiTest::outputFolder().getChildFile("stutter-view-cells.png"));
    const auto block = geometry.block(0.0);
    const auto cellWidth = block.getWidth() / 4.0f;
    const auto y = juce::roundToInt(block.getY() + block.getHeight() * 0.25f);

    // Inside each cell the fill leans to the accent.
    for (int i = 0; i < 4; ++i)
    {
        const auto centre = juce::roundToInt(block.getX() + cellWidth * (static_cast<float>(i) + 0.5f));
        EXPECT_GT(accentLean(image.getPixelAt(centre, y)), 12) << "cell " << i;
    }

    // Each cell strokes the captured (silent) slice as a near-white line across its middle: four separate runs.
    const auto middle = static_cast<int>(block.getCentreY());
    int runs = 0;
    bool inRun = false;

    for (auto x = juce::roundToInt(block.getX()) + 3; x < juce::roundToInt(block.getRight()); ++x)
    {
        const auto bright = image.getPixelAt(x, middle).getRed() > 150;
        runs += (bright && !inRun) ? 1 : 0;
        inRun = bright;
    }

    EXPECT_EQ(runs, 4);
}

TEST(StutterView, StoppingTheHostFadesTheBlocksAndClearsTheOutput)
{
    Driver d(stutterMode);
    d.setPlaying(true);
    d.run(1.5);
    const auto geometry = geometryOf(d);
    const auto before = accentInk(d.renderView(d.viewArea()), geometry.bp.toNearestInt());
    ASSERT_GT(before, 0);

    d.setPlaying(false);
    d.run(0.25);
    const auto fading = accentInk(d.renderView(d.viewArea()), geometry.bp.toNearestInt());
    EXPECT_LT(fading, before);
    EXPECT_GT(fading, 0);

    d.run(2.0);
    EXPECT_EQ(accentPixels(d.renderView(d.viewArea()), geometry.bp), 0);
    EXPECT_EQ(HalvorineGUITestAccess::stutterView(d.panel()).core().activeSnapshotCount(), 0);
}

TEST(StutterView, TriggeredPlayShowsABlockAtThePressWithTheCaptureFlashAndFadesOnRelease)
{
    Driver d(stutterMode);
    d.setTriggered(true);
    d.setPlaying(true);
    d.sineScope();
    const auto geometry = geometryOf(d);
    const auto s = d.panel().scaled(1.0f);
    const auto q = captureArea(d.viewArea(), s).toNearestInt(); // the slice box stands where its slice lies

    d.run(1.0);
    EXPECT_EQ(accentPixels(d.renderView(d.viewArea()), geometry.bp), 0); // Engage not held: nothing runs

    d.setEngage(true);
    d.tick();
    auto image = d.renderView(d.viewArea());
    EXPECT_GT(accentPixels(image, inner(geometry.block(0.0))), 0);
    const auto flashed = accentInk(image, q);

    d.run(1.0);
    const auto settled = accentInk(d.renderView(d.viewArea()), q);
    EXPECT_GT(flashed, settled); // the flash brightens the slice box and carries the captured wave

    d.setEngage(false);
    d.run(2.0);
    EXPECT_EQ(accentPixels(d.renderView(d.viewArea()), geometry.bp), 0);

    d.setPlaying(false); // a press while the host is stopped shows nothing
    d.setEngage(true);
    d.run(0.5);
    EXPECT_EQ(accentPixels(d.renderView(d.viewArea()), geometry.bp), 0);
}

TEST(StutterView, ChangingTheWindowOrSliceEmptiesTheHistory)
{
    const struct
    {
        const char* id;
        float value;
    } changes[] = {{ParameterIDs::freeTimeMs, 750.0f}, {ParameterIDs::loopFreeTimeMs, 250.0f}};

    for (const auto& change : changes)
    {
        Driver d(stutterMode);
        d.setPlaying(true);
        d.run(1.0625);
        ASSERT_EQ(HalvorineGUITestAccess::stutterView(d.panel()).core().activeSnapshotCount(), 2) << change.id;

        d.fixture.setParameter(change.id, change.value);
        d.tick();
        EXPECT_EQ(HalvorineGUITestAccess::stutterView(d.panel()).core().activeSnapshotCount(), 0) << change.id;
    }
}

TEST(StutterView, PowerOffDimsBoxesBlocksAndCellsButNotTheGrid)
{
    Driver d(stutterMode);
    d.setPlaying(true);
    d.sineScope();
    d.run(1.5);
    const auto geometry = geometryOf(d);
    const auto on = accentInk(d.renderView(d.viewArea()), geometry.bp.toNearestInt());

    d.fixture.setParameter(ParameterIDs::power, 0.0f); // the display draws no view now; the painter still can
    const auto off = accentInk(d.renderView(d.viewArea()), geometry.bp.toNearestInt());

    ASSERT_GT(on, 0);
    EXPECT_GT(off, 0);
    EXPECT_LT(static_cast<double>(off) / static_cast<double>(on), 0.5);
    EXPECT_GT(static_cast<double>(off) / static_cast<double>(on), 0.15);
}

TEST(StutterView, NothingIsDrawnOutsideTheViewAtAnyScale)
{
    const struct
    {
        int width, height;
    } sizes[] = {{450, 330}, {900, 660}, {1800, 1320}};

    for (const auto& size : sizes)
    {
        for (const auto power : {1.0f, 0.0f})
        {
            Driver d(stutterMode, size.width, size.height);
            d.setPlaying(true);
            d.sineScope();
            d.setWindowAndSliceMs(1800.0f, 40.0f); // many cells, the oldest leaving at the left edge
            d.run(3.0);
            d.fixture.setParameter(ParameterIDs::power, power);
            const auto image = d.renderView(d.viewArea(), false);
            EXPECT_GT(accentPixels(image, d.viewArea()), 0);
            EXPECT_EQ(inkOutside(image, d.viewArea()), 0) << size.width << "x" << size.height << " power " << power;
        }
    }
}

TEST(StutterView, SliceHeaderNamesTheDivisionBoxEvenWhenTheSliceIsFree)
{
    Driver d(stutterMode);
    d.fixture.setParameter(ParameterIDs::stutterRateDivision, 7.0f);
    d.tick();
    const auto in = SliceCore::readPaintInputs(HalvorineGUITestAccess::viewContext(d.panel(), stutterMode));
    EXPECT_EQ(SliceMaths::outputHeaderText(in.divisionBoxText, SliceStyle::stutter.sliceSuffix,
                                           SliceStyle::stutter.emptySliceText),
              "1/8D SLICE");
    EXPECT_DOUBLE_EQ(in.sliceSeconds, 0.125); // the free slice, not the division
}

TEST(StutterView, TicksOfTheViewAllocateNothing)
{
    Driver d(stutterMode);
    d.setPlaying(true);
    d.sineScope();
    d.setWindowAndSliceMs(10.0f, 10.0f);
    auto now = d.clock.now();
    auto& view = HalvorineGUITestAccess::stutterView(d.panel());

    ScopedAllocationCount count;
    for (int i = 0; i < 200; ++i)
    {
        d.engine.advance(10);
        view.advance(HalvorineGUITestAccess::viewContext(d.panel()), now += 50.0);
    }

    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_GT(HalvorineGUITestAccess::stutterView(d.panel()).core().activeSnapshotCount(), 0);
}
