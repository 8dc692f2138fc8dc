/*
 * Draws the panel into off-screen images and judges it by its pixels: how many are bright or
 * accent coloured, and how far two pictures differ. The tests build their own fixtures, change
 * parameters or the display state, tick so that the panel takes the change in, and only then
 * paint. Captions and pills are checked by the ink inside their areas, so no text is read. The
 * last test renders the panel with its children at two sizes and compares the pictures.
 */
#include "LooksTestSupport.h"

#include "PanelMaths.h"

#include <gtest/gtest.h>

namespace
{
// Only what the panel paints itself, without its children.
juce::Image renderFrame(HalvorineGUI& panel)
{
    // The image starts out cleared, so a spot the panel leaves unpainted stays transparent black
    // and adds no ink.
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    panel.paint(g);
    return image;
}

// Pixels brighter than the dark panels behind text: the ink of a caption or pill text.
int textInk(const juce::Image& image, juce::Rectangle<float> area)
{
    return LooksTest::count(image, area.toNearestInt(), [](juce::Colour c) { return LooksTest::brightness(c) > 260; });
}

// Trims the pill so that its outline does not count as ink: 6 scaled pixels off each side and a
// fixed 2 off top and bottom. At scale 1 an 80 by 20 pill leaves 68 by 16.
juce::Rectangle<float> pillText(juce::Rectangle<float> pill, float s)
{
    return pill.reduced(6.0f * s, 2.0f);
}
} // namespace

TEST(Frame, PowerOffLeavesADarkScreenAndNoAccent)
{
    // The host is set to playing on purpose: playing highlights the transport pill, and power off
    // has to win over that.
    GuiTest::PanelFixture fixture(900, 660);
    fixture.processor().displayState.setHostIsPlaying(true);
    fixture.setParameter("power", 0.0f);
    fixture.tick();

    const auto image = renderFrame(fixture.panel());
    EXPECT_EQ(LooksTest::count(image, image.getBounds(), GuiTest::isAccent), 0);

    // The margin of 12 keeps the rim of the display out. The check for an empty area comes first,
    // as an area without pixels could not show that the screen is dark.
    const auto screen = HalvorineGUITestAccess::displayArea(fixture.panel()).reduced(12.0f).toNearestInt();
    ASSERT_FALSE(screen.isEmpty());
    EXPECT_LT(LooksTest::maxBrightness(image, screen), 12) << "the screen is off";
    GuiTest::writePng(image, LooksTest::pictureFile("frame-power-off"));
}

TEST(Frame, TransportPillFollowsTheHostsPlayingFlag)
{
    GuiTest::PanelFixture fixture(900, 660);
    auto& display = fixture.processor().displayState;
    const auto s = fixture.panel().scaled(1.0f);
    // Worked out once, because the panel keeps its size for both pictures.
    const auto layout = PanelMaths::displayLayout(HalvorineGUITestAccess::displayArea(fixture.panel()), s);
    // The middle of the pill's top edge: its outline.
    const auto edge = juce::Point<int>(juce::roundToInt(layout.transportPill.getCentreX()),
                                       juce::roundToInt(layout.transportPill.getY()));

    display.setHostBpm(128.0);
    display.setHostIsPlaying(true);
    fixture.tick();
    auto image = renderFrame(fixture.panel());
    auto outline = image.getPixelAt(edge.x, edge.y);
    // Highlighted means that blue leads red by more than 40: red 90 with blue 220 passes, a
    // neutral grey does not. The idle check below uses the same margin, so a lead of exactly 40
    // passes neither.
    EXPECT_GT(outline.getBlue(), outline.getRed() + 40) << "playing: highlighted";
    const auto playingInk = textInk(image, pillText(layout.transportPill, s));
    EXPECT_GT(playingInk, 10);

    display.setHostIsPlaying(false);
    fixture.tick();
    image = renderFrame(fixture.panel());
    outline = image.getPixelAt(edge.x, edge.y);
    EXPECT_LT(outline.getBlue(), outline.getRed() + 40) << "idle: not highlighted";
    EXPECT_NE(textInk(image, pillText(layout.transportPill, s)), playingInk) << "TRANSPORT IDLE replaces the tempo";
}

TEST(Frame, TimePillShowsTheWindowOrTheWarpSpeed)
{
    GuiTest::PanelFixture fixture(900, 660);
    auto& display = fixture.processor().displayState;
    const auto s = fixture.panel().scaled(1.0f);
    // Sets all four values on every call, so a result does not depend on the call before it. The
    // copy gives each result its own pixels instead of a view into the full picture.
    const auto pillOf = [&](int mode, float warpSpeed, float division)
    {
        fixture.setParameter("mode", static_cast<float>(mode));
        fixture.setParameter("sync", 1.0f);
        fixture.setParameter("timeDivision", division);
        display.setWarpSpeed(warpSpeed);
        fixture.tick();
        const auto area =
            pillText(PanelMaths::displayLayout(HalvorineGUITestAccess::displayArea(fixture.panel()), s).timePill, s);
        const auto image = renderFrame(fixture.panel());
        return image.getClippedImage(area.toNearestInt()).createCopy();
    };

    for (int mode = 0; mode < 5; ++mode)
    {
        // The reference for this mode. Each comparison below changes one value against it, either
        // the speed or the division, so a difference has one possible cause.
        const auto bar = pillOf(mode, 1.0f, 12.0f);
        EXPECT_GT(textInk(bar, bar.getBounds().toFloat()), 10) << mode;
        EXPECT_EQ(LooksTest::maxChannelDifference(bar, pillOf(mode, 1.5f, 12.0f)), 0)
            << "mode " << mode << " ignores the Warp speed";
        EXPECT_GT(LooksTest::maxChannelDifference(bar, pillOf(mode, 1.0f, 3.0f)), 60)
            << "mode " << mode << " shows the window";
    }

    // Mode 5 turns the expectations round: the speed must change the pill and the division must
    // leave every pixel as it was.
    const auto warp = pillOf(5, 1.0f, 12.0f);
    EXPECT_GT(textInk(warp, warp.getBounds().toFloat()), 10);
    EXPECT_GT(LooksTest::maxChannelDifference(warp, pillOf(5, 1.5f, 12.0f)), 60) << "Warp shows its speed";
    EXPECT_EQ(LooksTest::maxChannelDifference(warp, pillOf(5, 1.0f, 3.0f)), 0) << "Warp ignores the window";
}

TEST(Frame, GroupCaptionsFollowTheMode)
{
    GuiTest::PanelFixture fixture(900, 660);
    fixture.setParameter("sync", 1.0f);
    fixture.setParameter("loopSync", 1.0f);

    // first, second, shape, play mode
    const bool expected[6][4] = {{true, true, false, true}, {true, false, false, true}, {true, true, true, true},
                                 {true, true, false, true}, {true, true, false, true},  {true, true, false, true}};
    for (int mode = 0; mode < 6; ++mode)
    {
        fixture.setParameter("mode", static_cast<float>(mode));
        fixture.tick();
        auto& panel = fixture.panel();
        const auto image = renderFrame(panel);
        // Same order as the columns of the table above. The areas are fetched after the tick, once
        // the panel has taken in the new mode.
        const juce::Rectangle<float> areas[] = {
            HalvorineGUITestAccess::firstCaptionArea(panel), HalvorineGUITestAccess::secondCaptionArea(panel),
            HalvorineGUITestAccess::shapeCaptionArea(panel), HalvorineGUITestAccess::playModeCaptionArea(panel)};
        for (int i = 0; i < 4; ++i)
        {
            // A missing caption must leave no ink at all. In mode 1 the second and shape areas
            // have to be empty, and mode 2 is the only one with a shape caption.
            if (expected[mode][i])
                EXPECT_GT(textInk(image, areas[i]), 8) << "mode " << mode << " caption " << i;
            else
                EXPECT_EQ(textInk(image, areas[i]), 0) << "mode " << mode << " caption " << i;
        }
        GuiTest::writePng(image, LooksTest::pictureFile("frame-mode-" + juce::String(mode)));
    }
}

TEST(Frame, TwiceTheSizeDownsampledMatchesTheDesignSize)
{
    // Uses the fixture's own render, which includes the child components. The fixture is gone when
    // the picture is returned, so the two sizes never share a panel.
    const auto renderAt = [](int width, int height)
    {
        GuiTest::PanelFixture fixture(width, height);
        fixture.processor().displayState.setHostIsPlaying(true);
        fixture.tick(2);
        return fixture.render();
    };
    const auto small = renderAt(900, 660);
    const auto large = renderAt(1800, 1320);
    GuiTest::writePng(large, LooksTest::pictureFile("frame-1800x1320"));

    double total = 0.0;
    for (int y = 0; y < small.getHeight(); ++y)
        for (int x = 0; x < small.getWidth(); ++x)
        {
            // Averages the 2 by 2 block of the large picture that covers this pixel. Reds of 100,
            // 102, 104 and 106 sum to 412 and average 103; against a red of 101 that adds 2 to the
            // total.
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    const auto p = large.getPixelAt(2 * x + dx, 2 * y + dy);
                    sum[0] += p.getRed();
                    sum[1] += p.getGreen();
                    sum[2] += p.getBlue();
                }
            const auto q = small.getPixelAt(x, y);
            total += std::abs(sum[0] / 4.0 - q.getRed()) + std::abs(sum[1] / 4.0 - q.getGreen()) +
                     std::abs(sum[2] / 4.0 - q.getBlue());
        }
    // 900 by 660 pixels with three channels give 1,782,000 values. The limit is on their mean, so
    // single pixels, at the edges of text for example, may differ by more than 2.
    const auto meanPerChannel = total / (3.0 * small.getWidth() * small.getHeight());
    EXPECT_LT(meanPerChannel, 2.0);
}
