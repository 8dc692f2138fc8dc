// The Slow, Reverse and Tape views in representative states, on the whole panel and alone on the screen's
// colour, and a numbered sequence of the Reverse view's blocks being captured and drifting.
#include "SnapshotRegistry.h"
#include "gui/GuiTestSupport.h"
#include "gui/ViewDisplayDriver.h"

#include <cmath>

namespace
{
// A beat-accented signal: a burst on every quarter note over a quieter tone.
float music(double q)
{
    const auto beat = q - std::floor(q);
    const auto accent = std::exp(-beat * 5.0) * 0.75 + 0.15;
    return static_cast<float>(accent * std::sin(q * juce::MathConstants<double>::twoPi * 5.3) *
                              (0.8 + 0.2 * std::sin(q * 1.7)));
}

void fillScopeWithMusic(EngineDisplayState& display)
{
    // At 48 kHz the 384 scope values cover about 2.13 s: at 120 BPM some 4.3 quarter notes.
    display.prepare(48000.0);
    ViewDriver::fillScope(display, [](int i) { return music(static_cast<double>(i) * 4.26 / 384.0); });
}

// Ticks the panel while the input goes on: nine scope values' worth of samples per 50 ms tick, as the engine feeds
// the scope and the input record.
void playTicks(GuiTest::PanelFixture& fixture, int ticks, double& scopeQn)
{
    auto& display = fixture.processor().displayState;
    const TransportSnapshot stopped;

    for (int t = 0; t < ticks; ++t)
    {
        for (int v = 0; v < 9; ++v, scopeQn += 4.26 / 384.0)
            for (int n = 0; n < display.getScopeDecimation(); ++n)
            {
                display.pushScopeSample(music(scopeQn));
                display.pushBarViewSample(music(scopeQn), stopped, 0, 0);
            }

        fixture.tick();
    }
}

void writeView(GuiTest::PanelFixture& fixture, const juce::File& file, int mode)
{
    const auto area = HalvorineGUITestAccess::displayArea(fixture.panel()).isEmpty()
                          ? juce::Rectangle<float>(0.0f, 0.0f, 560.0f, 380.0f)
                          : HalvorineGUITestAccess::displayArea(fixture.panel()).withZeroOrigin();
    juce::Image image(juce::Image::ARGB, juce::roundToInt(area.getWidth()), juce::roundToInt(area.getHeight()), true,
                      juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff080d11));
        fixture.panel().paintModeDisplay(g, area, mode);
    }
    GuiTest::writePng(image, file);
}

void writeBoth(GuiTest::PanelFixture& fixture, const juce::File& folder, const juce::String& name, int mode)
{
    GuiTest::writePng(fixture.render(), folder.getChildFile("panel-" + name + ".png"));
    writeView(fixture, folder.getChildFile("view-" + name + ".png"), mode);
}

void renderSlow(const juce::File& folder)
{
    const struct
    {
        const char* name;
        float rate, division;
    } cases[] = {
        {"stretch-1x-quarter", 4.0f, 9.0f}, {"stretch-half-quarter", 2.0f, 9.0f}, {"stretch-2-3x-bar", 3.0f, 12.0f}};

    for (const auto& c : cases)
    {
        GuiTest::ScopedTestClock clock;
        GuiTest::PanelFixture fixture(900, 660);
        auto& display = fixture.processor().displayState;
        fixture.setParameter(ParameterIDs::mode, 0.0f);
        fixture.setParameter(ParameterIDs::rate, c.rate);
        fixture.setParameter(ParameterIDs::timeDivision, c.division);
        ViewDriver::setTransport(display, true);
        ViewDriver::recordBars(display, 0.0, 14.7, 4.0, music);
        fixture.tick(30);
        writeBoth(fixture, folder, c.name, 0);
    }
}

void renderReverse(const juce::File& folder)
{
    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture(900, 660);
    auto& display = fixture.processor().displayState;
    fixture.setParameter(ParameterIDs::mode, 1.0f);
    fixture.setParameter(ParameterIDs::timeDivision, 9.0f); // 1/4: 0.5 s in a one-bar span
    ViewDriver::setTransport(display, true);
    display.setPlayheadPosition(1.0f);
    fillScopeWithMusic(display);
    auto scopeQn = 4.26;
    fixture.tick(2);

    // A numbered sequence: each capture drops a block into the timeline, where it glows and drifts left.
    for (int frame = 1; frame <= 12; ++frame)
    {
        playTicks(fixture, 3, scopeQn);
        writeView(
            fixture,
            folder.getChildFile(juce::String("view-reverse-seq-") + juce::String(frame).paddedLeft('0', 2) + ".png"),
            1);
    }

    playTicks(fixture, 40, scopeQn);
    writeBoth(fixture, folder, "reverse-quarter", 1);

    // The busiest timeline: 1/64 windows, 64 blocks across one bar.
    fixture.setParameter(ParameterIDs::timeDivision, 0.0f);
    playTicks(fixture, 60, scopeQn);
    writeBoth(fixture, folder, "reverse-many-blocks", 1);

    fixture.setParameter(ParameterIDs::power, 0.0f);
    fixture.tick();
    writeView(fixture, folder.getChildFile("view-reverse-power-off.png"), 1);
}

void renderTape(const juce::File& folder)
{
    const struct
    {
        const char* name;
        float shape, direction;
    } cases[] = {{"stop-shape-0", 0.0f, 0.0f},
                 {"stop-shape-50", 50.0f, 0.0f},
                 {"stop-shape-100", 100.0f, 0.0f},
                 {"start-shape-50", 50.0f, 1.0f}};

    for (const auto& c : cases)
    {
        GuiTest::ScopedTestClock clock;
        GuiTest::PanelFixture fixture(900, 660);
        auto& display = fixture.processor().displayState;
        fixture.setParameter(ParameterIDs::mode, 2.0f);
        fixture.setParameter(ParameterIDs::shape, c.shape);
        fixture.setParameter(ParameterIDs::tapeDirection, c.direction);
        ViewDriver::setTransport(display, true);
        display.setPlayheadPosition(0.62f);
        fixture.tick(10);
        writeBoth(fixture, folder, juce::String("tape-") + c.name, 2);
    }

    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture(1500, 1110);
    fixture.setParameter(ParameterIDs::mode, 2.0f);
    fixture.setParameter(ParameterIDs::shape, 70.0f);
    fixture.setParameter(ParameterIDs::power, 0.0f);
    fixture.tick(4);
    writeBoth(fixture, folder, "tape-power-off-1500x1110", 2);
}

SnapshotRegistration slow{"views-slow", renderSlow};
SnapshotRegistration reverse{"views-reverse", renderReverse};
SnapshotRegistration tape{"views-tape", renderTape};
} // namespace
