// The Slow view on the real panel: its period anchor, and where the input, the stretched copies and the
// playhead are drawn from a bar view filled by a small driver.
#include "ViewDisplayDriver.h"
#include "gui/GuiTestSupport.h"
#include "views/SlowMaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using GuiTest::PanelFixture;

float sine(double q)
{
    return 0.8f * static_cast<float>(std::sin(q * juce::MathConstants<double>::twoPi));
}

struct SlowRig
{
    GuiTest::ScopedTestClock clock;
    PanelFixture fixture;
    const juce::Rectangle<float> area{20.0f, 20.0f, 560.0f, 320.0f};

    explicit SlowRig(int width = 900, int height = 660) : fixture(width, height)
    {
        fixture.setParameter(ParameterIDs::mode, 0.0f);
        fixture.setParameter(ParameterIDs::sync, 1.0f);
        fixture.setParameter(ParameterIDs::timeDivision, 9.0f); // 1/4
        fixture.setParameter(ParameterIDs::rate, 4.0f);         // 1x
        ViewDriver::setTransport(display(), true);
    }

    EngineDisplayState& display() { return fixture.processor().displayState; }
    SlowView& view() { return HalvorineGUITestAccess::slowView(fixture.panel()); }

    // Plays the host long enough for the traces to reach full strength.
    void settle() { fixture.tick(30); }

    juce::Image paint(juce::Rectangle<int> imageArea = {0, 0, 600, 360})
    {
        juce::Image image(juce::Image::ARGB, imageArea.getWidth(), imageArea.getHeight(), true,
                          juce::SoftwareImageType());
        juce::Graphics g(image);
        HalvorineGUITestAccess::paintView(fixture.panel(), g, area, 0);
        return image;
    }

    float s() { return fixture.panel().scaled(1.0f); }
    juce::Rectangle<float> inputTrace() { return slowLayout(area, s()).inputLane.reduced(8.0f * s()); }
    juce::Rectangle<float> outputTrace() { return slowLayout(area, s()).outputLane.reduced(8.0f * s()); }
};

// A bright segment colour: the windows' traces, not the grey input or the faint window edges.
bool isTrace(juce::Colour c)
{
    return c.getGreen() > 150 && c.getGreen() - c.getRed() > 60;
}

int traceCount(const juce::Image& image, juce::Rectangle<float> lane, float fromFraction, float toFraction)
{
    const auto x0 = juce::roundToInt(lane.getX() + lane.getWidth() * fromFraction);
    const auto x1 = juce::roundToInt(lane.getX() + lane.getWidth() * toFraction);
    return GuiTest::countPixels(image, {x0, juce::roundToInt(lane.getY()), x1 - x0, juce::roundToInt(lane.getHeight())},
                                isTrace);
}

// Where the trace crosses a column, as a fraction of the lane height above (positive) or below its centre.
float traceHeightAt(const juce::Image& image, juce::Rectangle<float> lane, float fraction)
{
    const auto x = juce::roundToInt(lane.getX() + lane.getWidth() * fraction);
    int best = -1, bestGreen = 0;
    for (int y = juce::roundToInt(lane.getY()); y < juce::roundToInt(lane.getBottom()); ++y)
    {
        const auto c = image.getPixelAt(x, y);
        if (isTrace(c) && c.getGreen() > bestGreen)
        {
            bestGreen = c.getGreen();
            best = y;
        }
    }
    return best < 0 ? 99.0f : (lane.getCentreY() - static_cast<float>(best)) / lane.getHeight();
}
} // namespace

TEST(SlowView, AnchorIsSetWhereTheHostPlaysKeptThenRenewedOnAChangeOrARestart)
{
    // Free time: windows count from where the host started playing.
    SlowRig rig;
    rig.fixture.setParameter(ParameterIDs::sync, 0.0f);
    rig.fixture.setParameter(ParameterIDs::freeTimeMs, 500.0f); // one quarter note at 120 BPM
    ViewDriver::recordBars(rig.display(), 8.0, 10.25, 4.0, sine);
    rig.paint();
    EXPECT_TRUE(rig.view().stretchAnchorValid);
    EXPECT_NEAR(rig.view().stretchAnchorQn, 10.25, 0.011);
    const auto anchor = rig.view().stretchAnchorQn;

    ViewDriver::recordBars(rig.display(), 10.25, 11.5, 4.0, sine);
    rig.paint();
    EXPECT_EQ(rig.view().stretchAnchorQn, anchor) << "kept while nothing changes";

    rig.fixture.setParameter(ParameterIDs::rate, 2.0f);
    rig.paint();
    EXPECT_NEAR(rig.view().stretchAnchorQn, 11.5, 0.011) << "a new speed starts new periods";

    ViewDriver::setTransport(rig.display(), false);
    rig.paint();
    EXPECT_FALSE(rig.view().stretchAnchorValid);
    EXPECT_NEAR(rig.view().stretchAnchorQn, 11.5, 0.011) << "the value stays while stopped";

    ViewDriver::recordBars(rig.display(), 20.0, 21.3, 4.0, sine);
    ViewDriver::setTransport(rig.display(), true);
    rig.paint();
    EXPECT_NEAR(rig.view().stretchAnchorQn, 21.3, 0.011) << "the next start re-anchors";

    // With sync the anchor lies on the window grid from the song start.
    rig.fixture.setParameter(ParameterIDs::sync, 1.0f);
    rig.paint();
    EXPECT_DOUBLE_EQ(rig.view().stretchAnchorQn, 22.0);
}

TEST(SlowView, AtOneTimesSpeedBothLanesShowTheSameShape)
{
    SlowRig rig;
    rig.settle();
    ViewDriver::recordBars(rig.display(), 12.0, 15.9, 4.0, sine); // bar 3, nearly at its end
    const auto image = rig.paint();

    for (const auto f : {0.06f, 0.2f, 0.33f, 0.45f, 0.6f, 0.7f, 0.85f})
    {
        const auto input = traceHeightAt(image, rig.inputTrace(), f);
        const auto output = traceHeightAt(image, rig.outputTrace(), f);
        ASSERT_LT(std::abs(input), 1.0f) << f;
        EXPECT_NEAR(output, input, 0.04f) << f;
        EXPECT_NEAR(input, 0.43f * sine(12.0 + 4.0 * f), 0.05f) << f;
    }
}

TEST(SlowView, AtHalfSpeedOnlyTheWindowsWhoseCopiesFitAreColoured)
{
    // 1/4 at half speed: each window takes two beats of the output, so only windows 0 and 1 fit in the bar.
    SlowRig rig;
    rig.fixture.setParameter(ParameterIDs::rate, 2.0f);
    rig.settle();
    ViewDriver::recordBars(rig.display(), 12.0, 15.96, 4.0, sine);
    const auto image = rig.paint();

    EXPECT_GT(traceCount(image, rig.inputTrace(), 0.03f, 0.47f), 100) << "windows 0 and 1";
    EXPECT_EQ(traceCount(image, rig.inputTrace(), 0.53f, 0.96f), 0) << "the rest of the input stays grey";

    // Window 0 is drawn over beats 0 and 1 of the output: its first quarter cycle rises above the centre.
    EXPECT_GT(traceHeightAt(image, rig.outputTrace(), 0.125f), 0.3f);
    EXPECT_NEAR(traceHeightAt(image, rig.outputTrace(), 0.125f), traceHeightAt(image, rig.inputTrace(), 0.0625f),
                0.04f);
}

TEST(SlowView, TracesFadeWhenTheHostStopsAndVanishWithPowerOff)
{
    SlowRig rig;
    rig.settle();
    ViewDriver::recordBars(rig.display(), 12.0, 15.9, 4.0, sine);
    EXPECT_GT(traceCount(rig.paint(), rig.inputTrace(), 0.0f, 1.0f), 300);

    rig.fixture.setParameter(ParameterIDs::power, 0.0f);
    EXPECT_EQ(traceCount(rig.paint(), rig.inputTrace(), 0.0f, 1.0f), 0) << "power off: at once";
    EXPECT_EQ(traceCount(rig.paint(), rig.outputTrace(), 0.0f, 1.0f), 0);

    rig.fixture.setParameter(ParameterIDs::power, 1.0f);
    ViewDriver::setTransport(rig.display(), false);
    rig.fixture.tick(40);
    const auto image = rig.paint();
    EXPECT_EQ(traceCount(image, rig.inputTrace(), 0.0f, 1.0f), 0) << "host stopped: faded out";
    const auto labels = slowLayout(rig.area, 1.0f).labelsA.getSmallestIntegerContainer();
    EXPECT_GT(GuiTest::countPixels(image, labels, [](juce::Colour c) { return c.getAlpha() > 100; }), 20)
        << "the labels stay";
}

TEST(SlowView, BarsBeforeTheSongStartAndFarBeyondTheRangeOfIntStillDraw)
{
    for (const auto start : {-8.0, 4.0 * 3.0e9, 4.0 * 6.0e11})
    {
        SlowRig rig;
        rig.settle();
        ViewDriver::recordBars(rig.display(), start, start + 3.5, 4.0, sine);
        ASSERT_EQ(rig.display().getBarIndex(), static_cast<juce::int64>(std::floor(start / 4.0)));
        const auto image = rig.paint();

        EXPECT_GT(traceCount(image, rig.inputTrace(), 0.02f, 0.85f), 300) << start;
        EXPECT_GT(traceCount(image, rig.outputTrace(), 0.02f, 0.6f), 200) << start;
        // The playhead at 3.5 of 4 quarter notes, above the trace's reach.
        const auto x = juce::roundToInt(rig.inputTrace().getX() + rig.inputTrace().getWidth() * 0.875f);
        const auto y = juce::roundToInt(rig.inputTrace().getY() + 2.0f);
        EXPECT_GT(GuiTest::countPixels(image, {x - 2, y, 5, 1}, isTrace), 0) << start;
        EXPECT_EQ(GuiTest::countPixels(image, {x - 40, y, 30, 1}, isTrace), 0) << start;
    }
}

TEST(SlowView, NothingIsDrawnOutsideTheViewAtAnyScale)
{
    for (const auto& [width, height] : {std::pair<int, int>{450, 330}, {900, 660}, {1800, 1320}})
    {
        SlowRig rig(width, height);
        rig.settle();
        ViewDriver::recordBars(rig.display(), 0.0, 7.9, 4.0, sine);
        const auto s = rig.s();

        const juce::Rectangle<float> area(40.0f, 30.0f, 500.0f * s, 300.0f * s);
        juce::Image image(juce::Image::ARGB, juce::roundToInt(area.getRight() + 40.0f),
                          juce::roundToInt(area.getBottom() + 40.0f), true, juce::SoftwareImageType());
        {
            juce::Graphics g(image);
            HalvorineGUITestAccess::paintView(rig.fixture.panel(), g, area, 0);
        }

        const auto inside = area.getSmallestIntegerContainer();
        int ink = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (!inside.contains(x, y) && image.getPixelAt(x, y).getAlpha() != 0)
                    ++ink;
        EXPECT_EQ(ink, 0) << "scale " << s;
    }
}

TEST(SlowView, WithEngageHeldTheLanesFollowTheLoopThatBeganAtThePress)
{
    // Bar 3 (12 ... 16 quarter notes) with a louder sine on each beat; 1/4 windows at 1x. Engage pressed at 14,
    // where the engine took the window 13 ... 14 and went on looping it.
    const auto beats = [](double q)
    { return 0.2f * static_cast<float>(1.0 + std::fmod(std::floor(q), 4.0)) * sine(q); };
    SlowRig rig;
    rig.fixture.setParameter(ParameterIDs::triggerMode, 1.0f);
    rig.fixture.setParameter(ParameterIDs::trigger, 1.0f);
    rig.settle();
    auto& display = rig.display();
    ViewDriver::feedInput(display, 8.0, [](double) { return 0.0f; });
    ViewDriver::recordBars(display, 12.0, 15.9, 4.0, beats);

    const auto rate = display.getRecordRate() * display.getBarViewDecimation();
    const auto sampleAt = [&](double q) // 120 bpm: 2 quarter notes a second, 15.9 the newest
    { return display.getRecordEndSample() - 1 - static_cast<juce::int64>(std::llround((15.9 - q) / 2.0 * rate)); };
    const auto press = sampleAt(14.0);
    display.setEngagePress(press);

    // The input lane marks the capture windows as in continuous play; the output lane shows the dry input.
    const auto outputDry = [&](const char* what)
    { EXPECT_EQ(traceCount(rig.paint(), rig.outputTrace(), 0.02f, 0.96f), 0) << what; };

    outputDry("no loop yet: the output is the input");
    display.getLoopPasses().add({press - static_cast<juce::int64>(rate), sampleAt(12.0), static_cast<int>(rate / 2.0),
                                 0, static_cast<int>(rate / 2.0)});
    outputDry("a pass from before the press is not the held loop");

    display.getLoopPasses().add({press, sampleAt(13.0), static_cast<int>(rate / 2.0), 0, static_cast<int>(rate / 2.0)});
    const auto image = rig.paint();
    EXPECT_GT(traceCount(image, rig.inputTrace(), 0.27f, 0.48f), 50) << "the looped window";
    EXPECT_EQ(traceCount(image, rig.inputTrace(), 0.02f, 0.23f), 0);
    EXPECT_EQ(traceCount(image, rig.inputTrace(), 0.52f, 0.96f), 0);
    EXPECT_EQ(traceCount(image, rig.outputTrace(), 0.02f, 0.48f), 0) << "dry before the press";

    // After it, the window's beat (0.4 high) once round per beat, not the louder input of beats 14 and 15.
    for (const auto q : {14.25, 15.25})
    {
        const auto f = static_cast<float>((q - 12.0) / 4.0);
        EXPECT_NEAR(traceHeightAt(image, rig.outputTrace(), f), 0.43f * beats(13.25), 0.04f) << q;
    }
}
