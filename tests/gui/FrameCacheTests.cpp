/*
 * Compares the panel drawn from its caches with the same panel painted afresh, and counts how
 * often the caches are rebuilt. One cache is the layer of static content, the others are pictures
 * of single controls. Parameter changes are followed by a tick before the next render, so that the
 * panel takes them over first. The caching switch stays on the panel between renders, so the order
 * of cached and uncached renders matters wherever a stale picture is to be caught.
 */
#include "LooksTestSupport.h"

#include "ControlPicture.h"

#include <gtest/gtest.h>

namespace
{
// Into an image without alpha, as the window of an opaque panel paints; at another scale, a snapshot.
juce::Image renderWith(GuiTest::PanelFixture& fixture, bool cached, float scale = 1.0f)
{
    // The switch is set on every call and left as it is afterwards, so a caller that needs warm
    // caches for its next step has to end on a cached render.
    auto& panel = fixture.panel();
    panel.setStaticLayerCaching(cached);
    if (scale != 1.0f)
        return fixture.render(scale);

    // A software image keeps the pixels in memory, where they can be compared one by one, and it
    // starts out cleared, so spots left unpainted do not differ at random.
    juce::Image image(juce::Image::RGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    panel.paintEntireComponent(g, true);
    return image;
}
} // namespace

// A difference of one step per colour channel is accepted, two fail. The second cached render
// matters as much as the first: one shows that building the layer gives the right pixels, the
// other that reusing it does.
TEST(FrameCache, CachedAndUncachedPanelsArePixelForPixelAlike)
{
    for (const auto size : {juce::Point<int>(900, 660), juce::Point<int>(1500, 1110)})
    {
        GuiTest::PanelFixture fixture(size.x, size.y);
        fixture.processor().displayState.setHostIsPlaying(true);
        for (int mode = 0; mode < 6; ++mode)
            for (const bool power : {true, false})
            {
                fixture.setParameter("mode", static_cast<float>(mode));
                fixture.setParameter("power", power ? 1.0f : 0.0f);
                fixture.tick();
                const auto uncached = renderWith(fixture, false);
                const auto cached = renderWith(fixture, true);
                const auto again = renderWith(fixture, true); // drawn from the layer built by the first
                EXPECT_LE(LooksTest::maxChannelDifference(uncached, cached), 1)
                    << size.x << " mode " << mode << " power " << power;
                EXPECT_LE(LooksTest::maxChannelDifference(uncached, again), 1)
                    << size.x << " mode " << mode << " power " << power;
            }
    }

    // A context with more pixels than points (a high-density display) gets a layer of its own pixels.
    GuiTest::PanelFixture fixture(900, 660);
    // The compiler may evaluate the two renders in either order, which does no harm as each sets
    // the switch itself. The fixture is shared by the three scales, so a layer kept from 2.0 must
    // not be reused at 1.25.
    for (const float scale : {2.0f, 1.25f, 1.5f})
        EXPECT_LE(LooksTest::maxChannelDifference(renderWith(fixture, false, scale), renderWith(fixture, true, scale)),
                  1)
            << "pixel scale " << scale;
}

TEST(FrameCache, LayerIsRebuiltOnlyWhenSizePowerOrModeChange)
{
    GuiTest::PanelFixture fixture(900, 660);
    auto& panel = fixture.panel();
    panel.setStaticLayerCaching(true);
    // Builds the layer, so that the baseline below already contains the first build.
    fixture.render();
    const auto rebuilds = [&] { return panel.getStaticLayer().getRebuildCount(); };
    const auto start = rebuilds();

    for (int i = 0; i < 5; ++i)
    {
        fixture.processor().displayState.setHostIsPlaying(i % 2 == 0);
        fixture.setParameter("timeDivision", static_cast<float>(i));
        fixture.tick();
        fixture.render();
    }
    EXPECT_EQ(rebuilds(), start) << "ticks, transport and the window change nothing static";

    // Each of the three changes must add exactly one rebuild to the running total, so a layer that
    // is built twice for one change fails just like one that is not rebuilt.
    fixture.setParameter("power", 0.0f);
    fixture.tick();
    fixture.render();
    EXPECT_EQ(rebuilds(), start + 1);

    fixture.setParameter("mode", 4.0f);
    fixture.tick();
    fixture.render();
    EXPECT_EQ(rebuilds(), start + 2);

    fixture.setSize(1000, 733);
    fixture.tick();
    fixture.render();
    EXPECT_EQ(rebuilds(), start + 3);
}

TEST(FrameCache, ControlPicturesFollowEveryChangeOfTheirControls)
{
    GuiTest::PanelFixture fixture(900, 660, true);
    auto& panel = fixture.panel();
    // Moves the desktop's mouse position as well as sending the event, so code that asks for the
    // position and code that handles the event agree on where the mouse is.
    const auto moveTo = [&](juce::Point<float> position)
    {
        juce::Desktop::setMousePosition(panel.localPointToGlobal(position).roundToInt());
        fixture.mouseMove(position);
    };
    // The cached render first, so a picture that missed a change shows; then every layer painted afresh.
    const auto expectFresh = [&](const char* change)
    {
        fixture.tick();
        const auto cached = renderWith(fixture, true);
        const auto fresh = renderWith(fixture, false);
        EXPECT_LE(LooksTest::maxChannelDifference(cached, fresh), 1) << change;
        // Switches caching back on and fills the pictures with the current state. The next change
        // then meets existing pictures, and one that fails to update shows up as a difference.
        renderWith(fixture, true);
    };
    // Gives the first change below existing pictures to invalidate.
    renderWith(fixture, true);

    // The steps build on each other: hover, press, release and leave follow one mouse gesture on
    // the same control, and later changes apply on top of the earlier ones.
    fixture.setParameter("mix", 20.0f);
    expectFresh("knob value");
    fixture.setParameter("rate", 4.0f);
    expectFresh("speed");
    moveTo(fixture.centreOf("FreeChoice"));
    expectFresh("hover");
    fixture.mouseDown(fixture.centreOf("FreeChoice"));
    expectFresh("pressed");
    fixture.mouseUp(fixture.centreOf("FreeChoice"));
    expectFresh("released");
    moveTo({2.0f, 2.0f});
    expectFresh("left");
    // Changes the control directly instead of through a parameter, so its picture has to notice
    // the enabled state itself.
    fixture.get<juce::Slider>("Smooth").setEnabled(false);
    expectFresh("disabled");
    fixture.setParameter("power", 0.0f);
    expectFresh("power off");
    fixture.setParameter("mode", 5.0f);
    expectFresh("mode");
    fixture.setSize(1000, 733);
    expectFresh("size");

    // Frames in which nothing changes copy the pictures without painting any control again.
    auto* picture = dynamic_cast<ControlPicture*>(fixture.find("Mix")->getCachedComponentImage());
    // The cast gives null if the control carries no cached image or one of another type, and the
    // count below needs a real picture.
    ASSERT_NE(picture, nullptr);
    // The last expectFresh ended on a cached render, so the picture is up to date and the five
    // frames that follow have no reason to paint it.
    const auto renders = picture->getRenderCount();
    for (int i = 0; i < 5; ++i)
    {
        fixture.tick();
        renderWith(fixture, true);
    }
    EXPECT_EQ(picture->getRenderCount(), renders);
}
