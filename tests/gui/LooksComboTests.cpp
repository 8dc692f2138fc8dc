/*
 * Checks the look of the panel's combo boxes: popup item sizes at several panel sizes, the hover
 * outline, and dimming with power off. The size test asks the look-and-feel directly, while the
 * other two count or measure pixels in snapshots of a box. Only the hover test puts the panel on
 * the desktop, because its mouse events go through the window peer.
 */
#include "LooksTestSupport.h"

#include <gtest/gtest.h>

TEST(LooksCombo, PopupItemSizesFollowThePanelScale)
{
    // Items are 22 high at a panel width of 900 and scale with it. The separators fit 5 at that
    // width: 2.5 and 7.5, rounded to the even neighbour, give 2 and 8. The minimum width is a
    // tenth of the panel's.
    const struct
    {
        int width, height;
        int item, separator, minimumWidth;
    } cases[] = {{450, 330, 11, 2, 45}, {900, 660, 22, 5, 90}, {1350, 990, 33, 8, 135}, {1800, 1320, 44, 10, 180}};

    for (const auto& c : cases)
    {
        GuiTest::PanelFixture fixture(c.width, c.height);
        auto& box = fixture.get<juce::ComboBox>("timeDivision");
        auto& look = box.getLookAndFeel();

        int width = 0, height = 0;
        // The same standard height of 17 goes in for every case, so the differing results must
        // come from the panel's scale.
        look.getIdealPopupMenuItemSize("1/16T", false, 17, width, height);
        EXPECT_EQ(height, c.item) << c.width;
        EXPECT_GE(width, c.minimumWidth) << c.width;

        look.getIdealPopupMenuItemSize({}, true, 17, width, height);
        EXPECT_EQ(height, c.separator) << c.width;
        EXPECT_GE(width, c.minimumWidth) << c.width;
    }
}

TEST(LooksCombo, HoverShowsWithThePointerOverTheBoxText)
{
    GuiTest::PanelFixture fixture(900, 660, true);
    fixture.setParameter("sync", 1.0f);
    fixture.tick();
    auto& box = fixture.get<juce::ComboBox>("timeDivision");
    ASSERT_TRUE(box.isVisible());

    // The outline along the top edge, in the box's middle third (the label covers everything inside it).
    const auto outlineAccent = [&]
    {
        const auto image = LooksTest::snapshot(box);
        const auto top = juce::Rectangle<int>(box.getWidth() / 3, 0, box.getWidth() / 3, 2);
        return LooksTest::count(image, top, [](juce::Colour c) { return c.getGreen() > 120 && c.getRed() < 100; });
    };

    // The framework asks the display where the pointer is, so the X pointer moves along with the events.
    const auto moveTo = [&](juce::Point<float> position)
    {
        juce::Desktop::setMousePosition(fixture.panel().localPointToGlobal(position).roundToInt());
        fixture.mouseMove(position);
    };
    // Parks the pointer away from the box for a baseline without hover.
    moveTo(fixture.centreOf("PowerIcon"));
    EXPECT_EQ(outlineAccent(), 0);

    // Over the text: the pointer is on the box's label, not on the box itself.
    moveTo(fixture.centreOf(box));
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    ASSERT_NE(under, nullptr);
    // isParentOf is false for the box itself, so this proves that hovering a child is enough to
    // light the outline.
    EXPECT_TRUE(box.isParentOf(under)) << under->getName();
    EXPECT_GT(outlineAccent(), 3);

    // The pointer stays where it is, so only the power change can remove the outline.
    fixture.setParameter("power", 0.0f);
    fixture.tick();
    EXPECT_EQ(outlineAccent(), 0) << "no hover outline with power off";
}

TEST(LooksCombo, BoxDotAndTextDimWithPowerOff)
{
    GuiTest::PanelFixture fixture(900, 660);
    fixture.tick();
    auto& box = fixture.get<juce::ComboBox>("stutterRateDivision");
    fixture.setParameter("mode", 3.0f);
    fixture.tick();
    ASSERT_TRUE(box.isVisible());

    const auto image = [&] { return LooksTest::snapshot(box); };
    const auto on = image();
    fixture.setParameter("power", 0.0f);
    fixture.tick();
    const auto off = image();

    const auto s = fixture.panel().scaled(1.0f);
    // The dot's centre lies 9.65 * s from the right edge, for example at x = 90.35 in a box 100
    // wide at s = 1. Rounding outwards keeps its partly covered edge pixels.
    const auto dot = juce::Rectangle<float>(4.0f * s, 4.0f * s)
                         .withCentre({static_cast<float>(box.getWidth()) - 0.65f * s - 9.0f * s,
                                      static_cast<float>(box.getHeight()) / 2.0f})
                         .getSmallestIntegerContainer();
    const auto teal = [](juce::Colour c) { return c.getGreen() > c.getRed() + 40; };
    // Finding teal with power on confirms the rectangle's place, without which the zero below
    // could pass by missing the dot.
    EXPECT_GT(LooksTest::count(on, dot, teal), 0);
    EXPECT_EQ(LooksTest::count(off, dot, teal), 0);

    // The middle half of the box in both directions, which keeps the outline out. The two limits
    // require the brightest text pixel to lose more than half its value.
    const auto text = on.getBounds().reduced(box.getWidth() / 4, box.getHeight() / 4);
    EXPECT_GT(LooksTest::maxBrightness(on, text), 600);
    EXPECT_LT(LooksTest::maxBrightness(off, text), 300);
}
