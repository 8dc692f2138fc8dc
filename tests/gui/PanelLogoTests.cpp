// The maker's mark: placed centred and never enlarged, with the waveform cut through the disc.
#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Fully opaque, and compared through isDisc with a tolerance of 10, so slight rounding in
// rendering still counts as disc.
const juce::Colour disc{0xff27374d};
// Far from the disc's colour, so a pixel still exactly equal to it was not painted. The hole,
// corner and empty-picture checks rely on that.
const juce::Colour backdrop{0xffff00ff};

// Paints the logo alone, without a panel or window, over the backdrop. The SVG text can be
// replaced, so a broken picture takes the same path as the real one.
juce::Image renderLogo(int width, int height, const juce::String& svg = BrandLogoSimple::svgText)
{
    BrandLogoSimple logo;
    logo.setDrawable(BrandLogoSimple::createDrawableFromSvg(svg));
    logo.setSize(width, height);

    // An image needs at least one pixel each way, while the component keeps the requested size: 0
    // x 40 paints into a 1 x 40 image.
    juce::Image image(juce::Image::ARGB, juce::jmax(1, width), juce::jmax(1, height), true);
    juce::Graphics g(image);
    g.fillAll(backdrop);
    logo.paintEntireComponent(g, false);
    return image;
}

bool isDisc(juce::Colour c)
{
    return GuiTest::near(c, disc, 10);
}

// The bounds of the disc-coloured pixels.
juce::Rectangle<int> discBounds(const juce::Image& image)
{
    // The box starts inside out, so the first matching pixel sets all four edges. If none matches,
    // right stays at -1, which marks the empty result.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isDisc(image.getPixelAt(x, y)))
            {
                left = juce::jmin(left, x);
                right = juce::jmax(right, x);
                top = juce::jmin(top, y);
                bottom = juce::jmax(bottom, y);
            }
    // The right and bottom edges of a rectangle are exclusive, hence the + 1: a single match at
    // (3, 4) gives a 1 x 1 box, not an empty one.
    return right < 0 ? juce::Rectangle<int>()
                     : juce::Rectangle<int>::leftTopRightBottom(left, top, right + 1, bottom + 1);
}
} // namespace

TEST(PanelLogo, SitsCentredShrinksToFitAndNeverGrows)
{
    const struct
    {
        int width, height;
        int discSize; // the disc is the whole picture: 90 units across, shown at most at its own size
    } cases[] = {{54, 52, 52}, {200, 100, 90}, {300, 300, 90}, {40, 80, 40}, {27, 26, 26}};

    for (const auto& c : cases)
    {
        const auto image = renderLogo(c.width, c.height);
        const auto bounds = discBounds(image);
        const auto where = juce::String(c.width) + " x " + juce::String(c.height);

        // Edge pixels blend with the backdrop and can fail isDisc, so the measured box may come
        // out slightly small.
        EXPECT_NEAR(bounds.getWidth(), c.discSize, 2) << where;
        EXPECT_NEAR(bounds.getHeight(), c.discSize, 2) << where;
        EXPECT_NEAR(bounds.getCentreX(), c.width / 2, 1) << where;
        EXPECT_NEAR(bounds.getCentreY(), c.height / 2, 1) << where;
        EXPECT_EQ(image.getPixelAt(0, 0), backdrop) << "corners outside the disc stay untouched, " << where;
    }
}

TEST(PanelLogo, TheWaveformIsAHoleThroughTheDisc)
{
    const auto image = renderLogo(200, 200);
    // The picture is 100 units drawn at its own size, centred: unit (x, y) sits at pixel (50 + x, 50 + y).
    const auto at = [&image](float x, float y)
    { return image.getPixelAt(50 + juce::roundToInt(x), 50 + juce::roundToInt(y)); };

    EXPECT_TRUE(isDisc(at(50, 12))) << "the disc above the waveform";
    EXPECT_TRUE(isDisc(at(50, 90))) << "the disc below it";
    EXPECT_EQ(at(15, 51.7f), backdrop) << "the flat run at the left is cut through";
    EXPECT_EQ(at(85, 51.7f), backdrop) << "the flat run at the right";
    EXPECT_EQ(at(41.6f, 24.0f), backdrop) << "near the tallest peak";
    EXPECT_EQ(at(47.4f, 77.0f), backdrop) << "near the deepest trough";
    EXPECT_EQ(at(2, 2), backdrop) << "outside the disc";
}

TEST(PanelLogo, EmptyOrUnparsablePicturesDrawNothing)
{
    // The image still has pixels here, 1 x 40 or 40 x 1, so the check would notice a stray disc
    // pixel.
    for (const auto& size : {juce::Point<int>(0, 40), juce::Point<int>(40, 0)})
        EXPECT_TRUE(discBounds(renderLogo(size.x, size.y)).isEmpty());

    // The null drawable is also what renderLogo hands to setDrawable on the next line, so painting
    // with no picture is covered too.
    EXPECT_EQ(BrandLogoSimple::createDrawableFromSvg("<svg broken"), nullptr);
    const auto image = renderLogo(60, 60, "<svg broken");
    EXPECT_EQ(GuiTest::countPixels(image, image.getBounds(), [](juce::Colour c) { return c != backdrop; }), 0);
}

TEST(PanelLogo, HeaderPlacementAtSeveralSizes)
{
    GuiTest::PanelFixture fixture(900, 660);

    const struct
    {
        int width, height;
        // Bounds scale with the panel from 900 x 660: doubled at 1800 x 1320, halved at 450 x 330,
        // where 33 becomes 16.
        juce::Rectangle<int> bounds;
    } cases[] = {{900, 660, {33, 28, 54, 52}}, {1800, 1320, {66, 56, 108, 104}}, {450, 330, {16, 14, 27, 26}}};

    for (const auto& c : cases)
    {
        fixture.setSize(c.width, c.height);
        fixture.tick();
        const auto& logo = HalvorineGUITestAccess::logo(fixture.panel());
        EXPECT_EQ(logo.getBounds(), c.bounds);

        // Probe the rendered panel: the disc's colour at the logo's centre band above the waveform.
        const auto image = fixture.render();
        const auto centre = logo.getBounds().getCentre();
        // At 900 x 660 this is 28 + 52 / 8 + 1 = 35, seven pixels below the logo's top and clear
        // of the cut-out waveform.
        const auto probe = image.getPixelAt(centre.x, logo.getY() + logo.getHeight() / 8 + 1);
        EXPECT_TRUE(isDisc(probe)) << probe.toDisplayString(true) << " at " << c.width;
    }
}
