// The Warp view on the real panel: its speed history through the panel's tick, and probes of the tape heads,
// the reserve band and the speed dot.
#include "SliceViewDriver.h"
#include "helpers/AllocationGuard.h"
#include "views/WarpMaths.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace SliceViewTest;

namespace
{
// The tests here build a Driver in this mode, set the display's warp values, tick so the view
// takes them in, and then read the view's history or probe pixels of a rendered image.
constexpr int warpMode = 5;

// Where the probes look: q is the tape, p the speed graph and writeX the write head's column on
// the tape.
struct WarpGeometry
{
    juce::Rectangle<float> q, p;
    float writeX;
};

// The insets repeat the view's layout, multiplied by the panel's scale; if the two drift apart,
// the probes land beside the lines they look for.
WarpGeometry geometryOf(Driver& d)
{
    const auto s = d.panel().scaled(1.0f);
    const auto sections = twoSectionLayout(d.viewArea(), s);
    const auto q = sections.sectionA.reduced(3.0f * s, 5.0f * s);
    return {q, sections.sectionB.reduced(10.0f * s, 8.0f * s), q.getRight() - 4.0f * s};
}

// Coordinates go in with no origin subtracted, so the image has to use the same coordinates as
// viewArea().
juce::Colour at(const juce::Image& image, float x, float y)
{
    return image.getPixelAt(juce::roundToInt(x), juce::roundToInt(y));
}

// A head line is about 1.4 px wide and rarely covers one pixel fully: the strongest of the pixels around it.
int leanNear(const juce::Image& image, float x, float y)
{
    // Starts far below zero so that a negative lean can still be the result.
    int best = -255;
    for (int dx = -2; dx <= 2; ++dx)
        best = std::max(best, accentLean(at(image, x + static_cast<float>(dx), y)));
    return best;
}

// Red tells the near-white write head from the cyan accent, which has little of it.
int redNear(const juce::Image& image, float x, float y)
{
    int best = 0;
    for (int dx = -2; dx <= 2; ++dx)
        best = std::max(best, static_cast<int>(at(image, x + static_cast<float>(dx), y).getRed()));
    return best;
}
} // namespace

TEST(WarpView, HistoryFollowsTheEngineSpeedOncePerTickOnlyWhileWarpIsShown)
{
    Driver d(warpMode);
    // Bound once and read again after each tick, so it has to refer to the view's live history and
    // not to a copy.
    const auto& history = HalvorineGUITestAccess::warpView(d.panel()).speedHistory();

    d.display().setWarpSpeed(1.2f);
    d.tick();
    EXPECT_FLOAT_EQ(history.back(), 1.2f);
    EXPECT_FLOAT_EQ(history.front(), 1.0f);

    d.display().setWarpSpeed(0.3f);
    d.tick();
    // The second tick moved 1.2 one place towards the front, and 0.3 was stored as 0.5, the lowest
    // speed the history takes here.
    EXPECT_FLOAT_EQ(history[126], 1.2f);
    EXPECT_FLOAT_EQ(history[127], 0.5f);

    // Leaving Warp clears the history to 1.0, although the display still reports 0.3.
    d.fixture.setParameter(ParameterIDs::mode, 0.0f);
    d.tick(3);
    EXPECT_TRUE(std::all_of(history.begin(), history.end(), [](float v) { return v == 1.0f; }));

    auto& view = HalvorineGUITestAccess::warpView(d.panel());
    // Counts this thread's allocations from here on, so building the context and reading the clock
    // must not allocate either.
    ScopedAllocationCount count;
    view.advance(HalvorineGUITestAccess::viewContext(d.panel()), d.clock.now());
    EXPECT_EQ(count.allocations(), 0u);
}

TEST(WarpView, ReadHeadLagsTheWriteHeadByTheReserveWithTheBandBetween)
{
    // The tape's width stands for 2130 ms: 1065 gives 0.5 and 500 about 0.235. 5000 would give
    // 2.35 and is held at 0.92.
    const struct
    {
        float reserveMs, lagShare;
    } cases[] = {{1065.0f, 0.5f}, {500.0f, 500.0f / 2130.0f}, {5000.0f, 0.92f}};

    for (const auto& c : cases)
    {
        Driver d(warpMode);
        d.display().setWarpReserveMs(c.reserveMs);
        d.tick();
        const auto g = geometryOf(d);
        const auto image = d.renderView(d.viewArea());
        GuiTest::writePng(
            image, GuiTest::outputFolder().getChildFile("warp-view-reserve-" + juce::String(c.reserveMs) + ".png"));
        const auto y = g.q.getY() + g.q.getHeight() * 0.7f;
        const auto readX = g.writeX - g.q.getWidth() * c.lagShare;

        EXPECT_GT(leanNear(image, readX, y), 100) << c.reserveMs;   // the read head's cyan
        EXPECT_GT(redNear(image, g.writeX, y), 140) << c.reserveMs; // the write head's near-white
        // The band tints the tape between the heads (away from the grid lines) and not before the read head.
        const auto inBand = g.q.getX() + g.q.getWidth() * 15.0f / 16.0f;
        // The 5000 ms case is the tight one: its read head stands at 0.08 of the width less four
        // scaled pixels, and this probe, at 0.0625, must stay left of it.
        const auto beforeRead = g.q.getX() + g.q.getWidth() / 16.0f;
        EXPECT_GT(accentLean(at(image, inBand, y)), accentLean(at(image, beforeRead, y))) << c.reserveMs;
    }

    Driver d(warpMode); // no reserve: one head over the other, no band
    d.tick();
    const auto g = geometryOf(d);
    const auto image = d.renderView(d.viewArea());
    const auto y = g.q.getY() + g.q.getHeight() * 0.7f;
    EXPECT_EQ(at(image, g.q.getX() + g.q.getWidth() * 15.0f / 16.0f, y),
              at(image, g.q.getX() + g.q.getWidth() / 16.0f, y));
    EXPECT_GT(redNear(image, g.writeX, y), 140);
}

TEST(WarpView, SpeedDotSitsAtTheCurrentSpeedAtTheGraphsRightEnd)
{
    const float speeds[] = {1.2f, 0.7f, 1.0f, 2.0f};

    for (const auto speed : speeds)
    {
        Driver d(warpMode);
        d.display().setWarpSpeed(speed);
        d.tick();
        const auto g = geometryOf(d);
        const auto image = d.renderView(d.viewArea());
        // The row comes from speedY itself, so this checks that the dot follows that mapping, not
        // that the mapping is right.
        const auto y = WarpMaths::speedY(speed, g.p.getY(), g.p.getHeight());

        EXPECT_GT(at(image, g.p.getRight(), y).getRed(), 180) << speed; // the near-white dot over the teal path
        // Eight pixels lower it must be dark again, so a bright column or an oversized dot fails.
        EXPECT_LT(at(image, g.p.getRight(), y + 8.0f).getRed(), 120) << speed;
    }
}

TEST(WarpView, PowerOffDimsTheHeadsButKeepsTheSpeedPath)
{
    Driver d(warpMode);
    d.display().setWarpReserveMs(1065.0f);
    d.display().setWarpSpeed(1.2f);
    d.tick(4);
    const auto g = geometryOf(d);
    const auto y = g.q.getY() + g.q.getHeight() * 0.7f;
    const auto readX = g.writeX - g.q.getWidth() * 0.5f;
    // Four ticks changed only the newest four of 128 entries, so the path at half width still
    // shows the resting speed of 1.0.
    const auto pathPoint = juce::Point<float>(g.p.getX() + g.p.getWidth() * 0.5f, g.p.getCentreY());

    const auto on = d.renderView(d.viewArea());
    d.fixture.setParameter(ParameterIDs::power, 0.0f);
    // No tick between the two renders, so both draw the same history and differ by the power
    // state.
    const auto off = d.renderView(d.viewArea());

    // Less than half the lean may remain: if it was 120 with power on, 59 passes and 60 fails.
    EXPECT_LT(leanNear(off, readX, y) * 2, leanNear(on, readX, y));
    EXPECT_TRUE(GuiTest::near(at(off, pathPoint.x, pathPoint.y), at(on, pathPoint.x, pathPoint.y), 2));
}

TEST(WarpView, NothingIsDrawnOutsideTheViewAtAnyScale)
{
    // Half, one and two times the 900x660 panel.
    const struct
    {
        int width, height;
    } sizes[] = {{450, 330}, {900, 660}, {1800, 1320}};

    for (const auto& size : sizes)
    {
        Driver d(warpMode, size.width, size.height);
        d.sineScope();
        // Beyond about 1960 ms (0.92 of 2130) the read head is at its furthest left, nearest the
        // view's edge.
        d.display().setWarpReserveMs(3000.0f);

        // One tick for each history entry, so none of the initial 1.0 values is left and the path
        // swings over its whole length.
        for (int i = 0; i < 128; ++i)
        {
            d.display().setWarpSpeed(i % 2 == 0 ? 1.6f : 0.4f); // the path at both edges of the graph
            d.tick();
        }

        const auto image = d.renderView(d.viewArea(), false);
        EXPECT_EQ(inkOutside(image, d.viewArea()), 0) << size.width << "x" << size.height;
    }
}
