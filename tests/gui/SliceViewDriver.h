#pragma once

// Drives the Stutter, Repeat and Warp views on the real panel: parameters as a host sets them, a display state
// filled by hand (the input and the engine's passes through a FakeLoopEngine at 192 samples a second, tempo,
// transport, Warp readings), ticks of 62.5 ms on a synthetic clock (twelve samples each), and the view of a mode
// rendered on its own into an image. No gtest in here.
#include "gui/GuiTestSupport.h"
#include "helpers/FakeLoopEngine.h"
#include "views/SliceCore.h"
#include "views/ViewSections.h"

#include <cmath>
#include <functional>

namespace SliceViewTest
{
constexpr juce::uint32 screenColour = 0xff080d11;

class Driver
{
public:
    explicit Driver(int mode, int width = 900, int height = 660)
        : fixture(width, height), engine(fixture.processor().displayState, sampleRate)
    {
        display().setHostBpm(120.0);
        loopsFirstSlice = mode == 4;
        fixture.setParameter(ParameterIDs::mode, static_cast<float>(mode));
        fixture.setParameter(ParameterIDs::sync, 0.0f);
        fixture.setParameter(ParameterIDs::loopSync, 0.0f);
        setWindowAndSliceMs(500.0f, 125.0f);
        fillScope([](int) { return 0.0f; });
        HalvorineGUITestAccess::tick(panel()); // the views' first tick only starts their clocks
    }

    HalvorineGUI& panel() { return fixture.panel(); }
    EngineDisplayState& display() { return fixture.processor().displayState; }

    static constexpr double sampleRate = 192.0;

    void setWindowAndSliceMs(float windowMs, float sliceMs)
    {
        fixture.setParameter(ParameterIDs::freeTimeMs, windowMs);
        fixture.setParameter(ParameterIDs::loopFreeTimeMs, sliceMs);
        const auto window = std::max(2, static_cast<int>(std::lround(windowMs * sampleRate / 1000.0)));
        const auto slice = std::clamp(static_cast<int>(std::lround(sliceMs * sampleRate / 1000.0)), 1, window);
        engine.setLoop(window, slice, loopsFirstSlice ? FakeLoopEngine::Slice::first : FakeLoopEngine::Slice::last);
    }

    // The input from now on repeats valueAt(0 ... 383) every 384 samples; the scope and the record are filled with
    // one round of it at once, without passes.
    void fillScope(const std::function<float(int)>& valueAt)
    {
        engine.input = [valueAt](juce::int64 i)
        { return valueAt(static_cast<int>(i % EngineDisplayState::scopeSize)); };
        engine.publishes = false;
        engine.advance(EngineDisplayState::scopeSize);
        engine.publishes = true;
    }

    void sineScope(float cycles = 24.0f, float amplitude = 0.8f)
    {
        fillScope(
            [=](int i) {
                return amplitude *
                       std::sin(juce::MathConstants<float>::twoPi * cycles * static_cast<float>(i) / 384.0f);
            });
    }

    void setPlaying(bool playing) { display().setHostIsPlaying(playing); }

    void setTriggered(bool triggered)
    {
        fixture.setParameter(ParameterIDs::triggerMode, triggered ? 1.0f : 0.0f);
        engine.setTriggered(triggered);
    }

    void setEngage(bool held)
    {
        fixture.setParameter(ParameterIDs::trigger, held ? 1.0f : 0.0f);
        engine.setHeld(held);
    }

    // Ticks of 62.5 ms: a power-of-two step in seconds, so window sums stay exact.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            engine.advance(12);
            clock.advance(62.5);
            HalvorineGUITestAccess::tick(panel());
        }
    }

    void run(double seconds) { tick(static_cast<int>(std::lround(seconds * 16.0))); }

    // The view of the current mode alone, over the display's screen colour, in an image of the panel's size.
    juce::Image renderView(juce::Rectangle<float> area, bool opaque = true)
    {
        juce::Image image(juce::Image::ARGB, panel().getWidth(), panel().getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g(image);

        if (opaque)
            g.fillAll(juce::Colour(screenColour));

        // Only the slice and Warp views: a driver in another mode renders nothing.
        if (const auto mode = viewModeOf(panel()); mode >= 3)
            HalvorineGUITestAccess::paintView(panel(), g, area, mode);

        return image;
    }

    // The view area used by the tests: most of the panel, away from its edges.
    juce::Rectangle<float> viewArea()
    {
        const auto s = fixture.panel().scaled(1.0f);
        return {40.0f * s, 60.0f * s, 600.0f * s, 420.0f * s};
    }

    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture;
    FakeLoopEngine engine;

private:
    bool loopsFirstSlice = false;

    static int viewModeOf(HalvorineGUI& panel) { return panel.getModeIndex(); }
};

// How far a pixel leans towards the accent's cyan and teal: the mean of green and blue above red.
inline int accentLean(juce::Colour c)
{
    return (c.getGreen() + c.getBlue()) / 2 - c.getRed();
}

// Pixels in an area of an image that lean towards the accent by more than a threshold.
inline int accentPixels(const juce::Image& image, juce::Rectangle<float> area, int threshold = 12)
{
    return GuiTest::countPixels(image, area.toNearestInt(),
                                [threshold](juce::Colour c) { return accentLean(c) > threshold; });
}

// Summed accent lean over an area: how much accent ink there is.
inline long accentInk(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    long sum = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += std::max(0, accentLean(image.getPixelAt(x, y)));

    return sum;
}

// Pixels with any ink outside an area (the image painted on a transparent background).
inline int inkOutside(const juce::Image& image, juce::Rectangle<float> area)
{
    const auto inside = area.getSmallestIntegerContainer();
    return GuiTest::countPixels(image, image.getBounds(), [](juce::Colour c) { return c.getAlpha() != 0; }) -
           GuiTest::countPixels(image, inside, [](juce::Colour c) { return c.getAlpha() != 0; });
}

// The output section's inner rectangle (where blocks and cells go) and the capture section's (scope and boxes).
inline juce::Rectangle<float> outputArea(juce::Rectangle<float> viewArea, float s)
{
    return twoSectionLayout(viewArea, s).sectionB.reduced(3.0f * s, 5.0f * s);
}

inline juce::Rectangle<float> captureArea(juce::Rectangle<float> viewArea, float s)
{
    return twoSectionLayout(viewArea, s).sectionA.reduced(3.0f * s, 5.0f * s);
}
} // namespace SliceViewTest
