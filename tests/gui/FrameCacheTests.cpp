#include "LooksTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Image renderWith(GuiTest::PanelFixture& fixture, bool cached, float scale = 1.0f)
{
    fixture.panel().setStaticLayerCaching(cached);
    return fixture.render(scale);
}
} // namespace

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
