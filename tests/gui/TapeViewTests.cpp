// The Tape view on the real panel: the marker's runs and fades, the playing level the Slow view uses, and where
// the curve and the marker are drawn.
#include "ViewDisplayDriver.h"
#include "gui/GuiTestSupport.h"
#include "helpers/AllocationGuard.h"
#include "views/TapeMaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using GuiTest::PanelFixture;

// Drives the Tape view on a panel with a hand-moved clock, so fades can be checked against exact
// exponentials. A test sets parameters and writes transport and playhead into the processor's
// display state, then ticks the fixture, which moves the view on by 50 ms a tick. It then reads
// the view's fields or paints the view into an image and inspects the pixels. What is written to
// the display state reaches those fields on the next tick, so the write has to come first.
struct TapeRig
{
    // Declared before the fixture, so the test clock is in place before the panel is built and is
    // still there while the panel is destroyed.
    GuiTest::ScopedTestClock clock;
    PanelFixture fixture;

    explicit TapeRig(int width = 900, int height = 660) : fixture(width, height)
    {
        fixture.setParameter(ParameterIDs::mode, 2.0f);
        fixture.setParameter(ParameterIDs::sync, 0.0f);
        fixture.setParameter(ParameterIDs::freeTimeMs, 1000.0f);
    }

    EngineDisplayState& display() { return fixture.processor().displayState; }
    TapeView& view() { return HalvorineGUITestAccess::tapeView(fixture.panel()); }
};

// The view alone, painted into a transparent image larger than its area.
juce::Image paintView(TapeRig& rig, juce::Rectangle<float> area, juce::Rectangle<int> imageSize)
{
    // Cleared to transparent, so any pixel with alpha afterwards was drawn by the view.
    juce::Image image(juce::Image::ARGB, imageSize.getWidth(), imageSize.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    HalvorineGUITestAccess::paintView(rig.fixture.panel(), g, area, 2);
    return image;
}

// The plot the curve spans inside an area, at scale s.
juce::Rectangle<float> plotOf(juce::Rectangle<float> area, float s)
{
    // For the area 20, 20, 480 x 300 at scale 1, the insets leave x 42 to 478 and y 35 to 305. The
    // two strips move the top to 57, and the last inset gives a plot of x 57 to 463 and y 68 to
    // 294. These numbers have to follow the view's own layout, or the expected curve rows shift.
    auto r = area.reduced(22.0f * s, 15.0f * s);
    r.removeFromTop(std::min(17.0f * s, r.getHeight()));
    r.removeFromTop(std::min(5.0f * s, r.getHeight()));
    return r.reduced(15.0f * s, 11.0f * s);
}

// The row of the brightest opaque accent in a column: where the curve's 2.55 s stroke passes.
int curveRowAt(const juce::Image& image, int x, int y0, int y1)
{
    // A column without a matching pixel returns -1, which is far from any row in the plot, so a
    // missing curve fails the comparison. On equal scores the upper row wins.
    int best = -1, bestScore = 0;
    for (int y = y0; y <= y1; ++y)
    {
        const auto c = image.getPixelAt(x, y);
        const auto score = c.getAlpha() > 200 && GuiTest::isAccent(c) ? c.getGreen() + c.getAlpha() : 0;
        if (score > bestScore)
        {
            bestScore = score;
            best = y;
        }
    }
    return best;
}

int countNearWhite(const juce::Image& image, juce::Rectangle<int> area)
{
    return GuiTest::countPixels(
        image, area, [](juce::Colour c) { return c.getAlpha() > 150 && c.getRed() > 190 && c.getGreen() > 230; });
}
} // namespace

TEST(TapeView, TriggeredPlayFollowsTheEnginesTapeRunWhileEngageIsHeld)
{
    // The engine publishes its tape's share of the window since its press; the marker shows it while Engage is
    // held and the host plays.
    TapeRig rig;
    rig.fixture.setParameter(ParameterIDs::triggerMode, 1.0f);
    ViewDriver::setTransport(rig.display(), true);
    rig.fixture.tick(2);
    EXPECT_FALSE(rig.view().tapeRunning);
    EXPECT_EQ(rig.view().tapeMarkerVisibility, 0.0f);

    rig.fixture.setParameter(ParameterIDs::trigger, 1.0f);
    // Zero is part of the list because a run counts as running from its very start. The equality
    // is exact: progress is taken over unsmoothed, while visibility is what eases.
    for (const auto progress : {0.0f, 0.05f, 0.5f})
    {
        rig.display().setPlayheadPosition(progress);
        rig.fixture.tick();
        EXPECT_EQ(rig.view().tapeProgress, progress);
        EXPECT_TRUE(rig.view().tapeRunning);
    }

    // Nine more ticks are 0.45 s, about eight time constants, which leaves roughly exp(-8.2) =
    // 0.0003 of the fade.
    rig.fixture.tick(9);
    EXPECT_GT(rig.view().tapeMarkerVisibility, 0.99f) << "fades in with 55 ms";

    rig.display().setPlayheadPosition(1.0f);
    rig.fixture.tick();
    EXPECT_EQ(rig.view().tapeProgress, 1.0f) << "rests at the end while Engage is held";
    EXPECT_FALSE(rig.view().tapeRunning);

    // Release: the marker keeps its place and fades with 0.2 s.
    rig.fixture.setParameter(ParameterIDs::trigger, 0.0f);
    // The playhead drops to 0 after the release to show that the marker no longer follows it. Four
    // ticks are 0.2 s, one time constant, so visibility falls to about 0.37.
    rig.display().setPlayheadPosition(0.0f);
    rig.fixture.tick(4);
    EXPECT_EQ(rig.view().tapeProgress, 1.0f);
    EXPECT_NEAR(rig.view().tapeMarkerVisibility, std::exp(-0.2 / 0.2), 0.01);
}

TEST(TapeView, TriggeredWithTheHostStoppedShowsNoMarker)
{
    TapeRig rig;
    rig.fixture.setParameter(ParameterIDs::triggerMode, 1.0f);
    rig.fixture.tick(2);
    rig.fixture.setParameter(ParameterIDs::trigger, 1.0f);
    // A playhead is published although the host is not playing; progress staying at 0 shows that
    // it is ignored. Ten ticks would be ample for the 55 ms fade to show.
    rig.display().setPlayheadPosition(0.4f);
    rig.fixture.tick(10);

    EXPECT_FALSE(rig.view().tapeRunning);
    EXPECT_EQ(rig.view().tapeProgress, 0.0f);
    EXPECT_EQ(rig.view().tapeMarkerVisibility, 0.0f);
}

TEST(TapeView, ContinuousPlayFollowsTheEnginesPlayheadOnEveryTick)
{
    TapeRig rig;
    ViewDriver::setTransport(rig.display(), true);

    // The step from 0.8 back to 0.02 is the playhead wrapping into a new window, which the marker
    // must follow within one tick.
    for (const auto playhead : {0.1f, 0.35f, 0.8f, 0.02f})
    {
        rig.display().setPlayheadPosition(playhead);
        rig.fixture.tick();
        EXPECT_EQ(rig.view().tapeProgress, playhead);
    }

    // Stopped: the marker keeps its place and fades out.
    ViewDriver::setTransport(rig.display(), false);
    rig.display().setPlayheadPosition(0.5f);
    // One second is five time constants of the 0.2 s fade: exp(-5) = 0.0067, just under the limit
    // of 0.01.
    rig.fixture.tick(20);
    EXPECT_EQ(rig.view().tapeProgress, 0.02f);
    EXPECT_LT(rig.view().tapeMarkerVisibility, 0.01f);
}

TEST(TapeView, PlayingLevelEasesWithItsTimeConstantsAndTheStretchAnchorClearsOutsideItsMode)
{
    TapeRig rig;
    rig.fixture.tick(); // the first step has no time step
    ViewDriver::setTransport(rig.display(), true);
    rig.fixture.tick(2); // 0.1 s at 0.1 s
    EXPECT_NEAR(rig.view().playEnvelope, 1.0 - std::exp(-1.0), 1e-5);

    // Two seconds at 0.1 s bring the level practically to 1 before the host stops.
    rig.fixture.tick(40);
    ViewDriver::setTransport(rig.display(), false);
    // Read after the stop but before the tick, so it is the level the fall starts from. One tick
    // at 0.26 s leaves about 0.825 of it.
    const auto before = rig.view().playEnvelope;
    rig.fixture.tick();
    EXPECT_NEAR(rig.view().playEnvelope, before * std::exp(-0.05 / 0.26), 1e-5);

    auto& slow = HalvorineGUITestAccess::slowView(rig.fixture.panel());
    // The anchor is planted by hand while the Tape mode is on, so the next tick has to clear both
    // the flag and the value.
    slow.stretchAnchorQn = 12.0;
    slow.stretchAnchorValid = true;
    rig.fixture.tick();
    EXPECT_FALSE(slow.stretchAnchorValid);
    EXPECT_TRUE(std::isnan(slow.stretchAnchorQn));

    rig.fixture.setParameter(ParameterIDs::mode, 0.0f);
    // Planted again because the tick above cleared it; without this the check in mode 0 would have
    // nothing to keep.
    slow.stretchAnchorQn = 12.0;
    slow.stretchAnchorValid = true;
    rig.fixture.tick();
    EXPECT_TRUE(slow.stretchAnchorValid) << "kept in its own mode";
}

TEST(TapeView, DrawnCurveFallsOrRisesAsTheTapeDirectionAndShapeSay)
{
    const struct
    {
        float shape;
        bool start, triggered;
    } cases[] = {
        {0.0f, false, false}, {50.0f, false, false}, {100.0f, false, true}, {0.0f, true, false}, {100.0f, true, true}};

    for (const auto& c : cases)
    {
        TapeRig rig;
        rig.fixture.setParameter(ParameterIDs::shape, c.shape);
        rig.fixture.setParameter(ParameterIDs::tapeDirection, c.start ? 1.0f : 0.0f);
        rig.fixture.setParameter(ParameterIDs::triggerMode, c.triggered ? 1.0f : 0.0f);
        rig.fixture.tick();

        const juce::Rectangle<float> area(20.0f, 20.0f, 480.0f, 300.0f);
        const auto image = paintView(rig, area, {0, 0, 520, 340});
        const auto plot = plotOf(area, 1.0f);

        for (const auto x : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f})
        {
            const auto column = juce::roundToInt(plot.getX() + plot.getWidth() * x);
            // Rows grow downwards, so the height is taken from the bottom: with the plot at y 68
            // to 294, a height of 0.5 lies at row 181.
            const auto expected =
                plot.getBottom() - tapeCurveHeight(x, c.shape, c.start, c.triggered) * plot.getHeight();
            // The search reaches 4 rows past the plot at both ends, since the stroke has width and
            // a curve at full or zero height spills over the edge.
            const auto row =
                curveRowAt(image, column, static_cast<int>(plot.getY()) - 4, static_cast<int>(plot.getBottom()) + 4);
            EXPECT_NEAR(row, expected, 3.0) << "shape " << c.shape << (c.start ? " start" : " stop") << " at " << x;
        }
    }
}

TEST(TapeView, MarkerHeadSitsOnTheCurveAndIsNotDrawnWithPowerOff)
{
    TapeRig rig;
    rig.fixture.setParameter(ParameterIDs::shape, 100.0f);
    ViewDriver::setTransport(rig.display(), true);
    rig.display().setPlayheadPosition(0.5f);
    // Six ticks are 0.3 s, enough for the marker to fade in before it is painted.
    rig.fixture.tick(6);

    const juce::Rectangle<float> area(20.0f, 20.0f, 480.0f, 300.0f);
    const auto plot = plotOf(area, 1.0f);
    const auto head =
        juce::Point<float>(plot.getX() + plot.getWidth() * 0.5f,
                           plot.getBottom() - tapeCurveHeight(0.5f, 100.0f, false, false) * plot.getHeight());
    const auto around = juce::Rectangle<float>(7.0f, 7.0f).withCentre(head).toNearestInt();

    EXPECT_GT(countNearWhite(paintView(rig, area, {0, 0, 520, 340}), around), 10);

    // No tick is called between this change and the painting, so the marker has to vanish in the
    // paint itself and not through a fade.
    rig.fixture.setParameter(ParameterIDs::power, 0.0f);
    EXPECT_EQ(countNearWhite(paintView(rig, area, {0, 0, 520, 340}), around), 0);
}

TEST(TapeView, NothingIsDrawnOutsideTheViewAtAnyScale)
{
    for (const auto& [width, height] : {std::pair<int, int>{450, 330}, {900, 660}, {1800, 1320}})
    {
        TapeRig rig(width, height);
        ViewDriver::setTransport(rig.display(), true);
        // Close to the end, so the marker's head is drawn near the right edge of the plot, where
        // it could spill out.
        rig.display().setPlayheadPosition(0.99f);
        rig.fixture.tick(6);
        const auto s = rig.fixture.panel().scaled(1.0f);

        const juce::Rectangle<float> area(40.0f, 30.0f, 400.0f * s, 250.0f * s);
        // The image is 80 pixels wider and higher than the area, which leaves margins of 40 left
        // and right, 30 above and 50 below at each scale to catch stray ink.
        const auto image = paintView(rig, area, area.expanded(40.0f).toNearestInt().withPosition(0, 0));
        // Rounded outwards, so a pixel the area covers in part counts as inside.
        const auto inside = area.getSmallestIntegerContainer();
        int ink = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (!inside.contains(x, y) && image.getPixelAt(x, y).getAlpha() != 0)
                    ++ink;
        EXPECT_EQ(ink, 0) << "scale " << s;
    }
}

TEST(TapeView, StepsAllocateNothing)
{
    TapeRig rig;
    rig.fixture.setParameter(ParameterIDs::triggerMode, 1.0f);
    ViewDriver::setTransport(rig.display(), true);
    // These ticks run before counting starts, so what the first steps may allocate is left out.
    rig.fixture.tick(2);
    auto& panel = rig.fixture.panel();

    ScopedAllocationCount count;
    for (int t = 0; t < 40; ++t)
    {
        if (t == 5)
            rig.display().setPlayheadPosition(0.3f);
        // The clock and the views are moved directly, without the fixture's tick, so the count
        // covers the views' steps and not the fixture's own work.
        rig.clock.advance(50.0);
        HalvorineGUITestAccess::advanceViews(panel);
    }
    EXPECT_EQ(count.allocations(), 0u);
}
