// The 50 ms refresh: parameters mirrored into the controls, read-outs, dimming with power, and the helpers
// the looks and painters read.
#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// findColour resolves the colour as the component would when painting. The alpha runs from 0 to
// 255, so the dimmed 46 is about 18 % opaque.
juce::uint8 textAlphaOf(const juce::Component& c, int colourId)
{
    return c.findColour(colourId).getAlpha();
}
} // namespace

// Goes down and back up on one panel, with a single tick after each change, so neither direction
// may need a second refresh to finish.
TEST(PanelRefresh, PowerDimsReadoutsBoxesAndLogoWithinOneTick)
{
    GuiTest::PanelFixture fixture;
    auto& logo = HalvorineGUITestAccess::logo(fixture.panel());

    fixture.setParameter(ParameterIDs::power, 0.0f);
    fixture.tick();
    for (const auto* name : {"Free Time", "Smooth", "Mix", "Output", "Warp Depth"})
        EXPECT_EQ(textAlphaOf(*fixture.readoutOf(name), juce::Label::textColourId), 46) << name;
    EXPECT_EQ(textAlphaOf(*fixture.find("timeDivision"), juce::ComboBox::textColourId), 46);
    EXPECT_EQ(textAlphaOf(*fixture.find("stutterRateDivision"), juce::ComboBox::textColourId), 46);
    EXPECT_NEAR(logo.getAlpha(), 0.84f, 0.005f);

    fixture.setParameter(ParameterIDs::power, 1.0f);
    fixture.tick();
    for (const auto* name : {"Free Time", "Smooth", "Mix", "Output", "Warp Depth"})
        EXPECT_EQ(textAlphaOf(*fixture.readoutOf(name), juce::Label::textColourId), 240) << name;
    // Boxes return to 235 where the read-outs return to 240, so the two kinds cannot share one
    // expected value.
    EXPECT_EQ(textAlphaOf(*fixture.find("timeDivision"), juce::ComboBox::textColourId), 235);
    EXPECT_NEAR(logo.getAlpha(), 1.0f, 0.005f);
}

// The logo opens at 0.24 when unpowered and settles at 0.84 from the first tick on.
TEST(PanelRefresh, UnpoweredLogoStartsFainterThanItSettles)
{
    // Built by hand because power has to be off before the panel is constructed. The processor is
    // declared first, so it outlives the panel that refers to it.
    HalvorineAudioProcessor processor;
    processor.setParameterValue(ParameterIDs::power, 0.0f, true);
    auto panel = std::make_unique<HalvorineGUI>(processor);
    // With the real timer stopped, no refresh can slip in before the opening alpha is read. The
    // only tick is the one made by hand below.
    HalvorineGUITestAccess::stopRealTimer(*panel);
    EXPECT_NEAR(HalvorineGUITestAccess::logo(*panel).getAlpha(), 0.24f, 0.005f);
    HalvorineGUITestAccess::tick(*panel);
    EXPECT_NEAR(HalvorineGUITestAccess::logo(*panel).getAlpha(), 0.84f, 0.005f);
}

TEST(PanelRefresh, AutomationShowsWithinOneTickWithoutClickHandlers)
{
    GuiTest::PanelFixture fixture;

    // All five values are set before one tick, so a single refresh has to carry every one of them
    // to its control.
    fixture.setParameter(ParameterIDs::mode, 3.0f);
    fixture.setParameter(ParameterIDs::timeDivision, 9.0f);
    fixture.setParameter(ParameterIDs::stutterRateDivision, 0.0f);
    fixture.setParameter(ParameterIDs::triggerMode, 1.0f);
    fixture.setParameter(ParameterIDs::loopSync, 0.0f);
    fixture.tick();

    const auto button = [&fixture](const char* name) -> juce::Button& { return fixture.get<juce::Button>(name); };
    EXPECT_TRUE(button("ModeStutter").getToggleState());
    // The button that lost the choice is checked as well, since two lit buttons in one group would
    // pass a check of the new one alone.
    EXPECT_FALSE(button("ModeSlow").getToggleState());
    EXPECT_TRUE(button("TriggeredChoice").getToggleState());
    EXPECT_FALSE(button("ContinuousChoice").getToggleState());
    EXPECT_TRUE(button("LoopFreeChoice").getToggleState());
    // Sync is not touched above, so its button must stay lit although the loop's own sync was
    // turned off.
    EXPECT_TRUE(button("SyncChoice").getToggleState());
    EXPECT_EQ(fixture.get<juce::ComboBox>("timeDivision").getText(), "1/4");
    EXPECT_EQ(fixture.get<juce::ComboBox>("stutterRateDivision").getText(), "1/64");
    // Visibility follows the values just set: stutter with loop sync off shows the free slice time
    // and Engage, and hides Playback Speed.
    EXPECT_TRUE(fixture.find("Free Loop / Slice Time")->isVisible());
    EXPECT_TRUE(fixture.find("Engage")->isVisible());
    EXPECT_FALSE(fixture.find("Playback Speed")->isVisible());

    // Mirroring records nothing and leaves its guards down.
    EXPECT_TRUE(fixture.processor().getUndoStepNames().isEmpty());
    // Both flags are read after the tick has returned, so a refresh that raised one and did not
    // lower it shows up here.
    EXPECT_FALSE(HalvorineGUITestAccess::refreshingButtons(fixture.panel()));
    EXPECT_FALSE(HalvorineGUITestAccess::refreshingDivisions(fixture.panel()));
    // Lighting a mode button during the refresh must not write the parameter back, so mode still
    // holds the 3 that was set.
    EXPECT_FLOAT_EQ(fixture.parameter(ParameterIDs::mode), 3.0f);
}

TEST(PanelRefresh, ReadoutsShowFormattedValues)
{
    GuiTest::PanelFixture fixture;
    // The rows sit on formatting edges: 999.4 stays in milliseconds while 1000 turns to seconds,
    // zero decibels carries a plus sign, and 12.4 loses its fraction.
    const struct
    {
        const char* parameter;
        float value;
        const char* slider;
        const char* text;
    } cases[] = {
        {ParameterIDs::freeTimeMs, 999.4f, "Free Time", "999 ms"},
        {ParameterIDs::freeTimeMs, 1000.0f, "Free Time", "1.00 s"},
        {ParameterIDs::loopFreeTimeMs, 16000.0f, "Free Loop / Slice Time", "16.00 s"},
        {ParameterIDs::output, 0.0f, "Output", "+0.0 dB"},
        {ParameterIDs::output, -18.0f, "Output", "-18.0 dB"},
        {ParameterIDs::warpRate, 0.01f, "Drift Rate", "0.01 Hz"},
        {ParameterIDs::mix, 50.0f, "Mix", "50%"},
        {ParameterIDs::shape, 12.4f, "Shape", "12%"},
    };

    for (const auto& c : cases)
    {
        fixture.setParameter(c.parameter, c.value);
        fixture.tick();
        EXPECT_EQ(fixture.readoutOf(c.slider)->getText(), juce::String(c.text)) << c.slider;
    }

    // A slider without a read-out yields null, so code that dereferences readoutOf must name a
    // slider that has one.
    EXPECT_EQ(fixture.readoutOf("Playback Speed"), nullptr);
}

TEST(PanelRefresh, TimeDisplayTextFollowsSync)
{
    GuiTest::PanelFixture fixture;
    auto& panel = fixture.panel();

    fixture.setParameter(ParameterIDs::sync, 1.0f);
    fixture.setParameter(ParameterIDs::timeDivision, 13.0f);
    fixture.tick();
    EXPECT_EQ(panel.getTimeDisplayText(), "2 BARS");

    fixture.setParameter(ParameterIDs::sync, 0.0f);
    // The division is still 13 here, so a change of text shows that sync picks the source. The
    // display uses capitals where the read-out shows "16.00 s".
    fixture.setParameter(ParameterIDs::freeTimeMs, 16000.0f);
    fixture.tick();
    EXPECT_EQ(panel.getTimeDisplayText(), "16.00 S");

    fixture.setParameter(ParameterIDs::freeTimeMs, 500.0f);
    fixture.tick();
    EXPECT_EQ(panel.getTimeDisplayText(), "500 MS");
}

TEST(PanelRefresh, HelpersReadTheParameters)
{
    GuiTest::PanelFixture fixture(1800, 1320);
    auto& panel = fixture.panel();

    EXPECT_FLOAT_EQ(panel.scaled(10.0f), 20.0f);
    // The width still allows a scale of 1 but the height only 330 / 660 = 0.5. The smaller ratio
    // wins, so 10 becomes 5.
    fixture.setSize(900, 330);
    EXPECT_FLOAT_EQ(panel.scaled(10.0f), 5.0f);

    const struct
    {
        float raw;
        int mode;
    } modes[] = {{0.0f, 0}, {2.0f, 2}, {5.0f, 5}};
    // There is no tick between writing and reading: these helpers must answer from the parameter
    // itself, not from what the last refresh mirrored.
    for (const auto& m : modes)
    {
        fixture.setParameter(ParameterIDs::mode, m.raw);
        EXPECT_EQ(panel.getModeIndex(), m.mode);
    }

    fixture.setParameter(ParameterIDs::power, 0.0f);
    EXPECT_FALSE(panel.isPowerOn());
    fixture.setParameter(ParameterIDs::power, 1.0f);
    EXPECT_TRUE(panel.isPowerOn());

    const auto font = makeUiFont(12.0f, true);
    EXPECT_FLOAT_EQ(font.getHeight(), 12.0f);
    EXPECT_TRUE(font.isBold());
    EXPECT_FALSE(makeUiFont(9.0f, false).isBold());
}

TEST(PanelRefresh, ReadoutBeingTypedIntoKeepsItsTextThroughTicks)
{
    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture(900, 660, true);
    auto* label = fixture.readoutOf("Mix");

    label->showEditor();
    ASSERT_NE(label->getCurrentTextEditor(), nullptr);
    // The second argument keeps the editor from announcing a text change, so "4" is simply there
    // as half-typed text.
    label->getCurrentTextEditor()->setText("4", false);

    // Mix at 20 would normally put "20%" in the read-out, and five ticks give the refresh repeated
    // chances to overwrite the typing.
    fixture.setParameter(ParameterIDs::mix, 20.0f);
    fixture.tick(5);
    EXPECT_EQ(label->getCurrentTextEditor()->getText(), "4");

    // Passing true discards the editor's text, so the unfinished "4" is not applied to Mix on the
    // way out.
    label->hideEditor(true);
}

// Whether the window is hidden costs the window system a round trip: a tick asks only when it has something new to
// show, before showing it, so a hidden window stops within a tick of any setting changing, and a still one is not
// asked on every tick.
TEST(PanelRefresh, ATickAsksWhetherTheWindowIsHiddenBeforeShowingAChangeOfAnySetting)
{
    for (const auto* id : allParameterIds)
    {
        SCOPED_TRACE(id);
        // The counters and the hidden flag are declared before the fixture because the panel's
        // callbacks hold references to them; they must outlive the panel.
        int questions = 0, stops = 0;
        bool hidden = false;
        const GuiTest::ScopedTestClock clock;
        GuiTest::PanelFixture fixture;
        auto& panel = fixture.panel();
        panel.isWindowHidden = [&]
        {
            ++questions;
            return hidden;
        };
        // Only calls reporting a hidden window are counted, so being told that it is visible does
        // not register as a stop.
        panel.onHiddenChanged = [&](bool nowHidden) { stops += nowHidden ? 1 : 0; };

        // The first ticks may have a new picture to show and so may ask. They are let through, and
        // counting restarts once the panel is still.
        fixture.tick(3);
        questions = 0;
        fixture.tick(5);
        EXPECT_EQ(questions, 0) << "asked on still ticks";

        hidden = true;
        auto& parameter = *fixture.processor().apvts.getParameter(id);
        // Values here are normalised to 0..1 and jump to the farther end: 0.3 goes to 1, 0.5 goes
        // to 0. The move is at least half the range, so even a two-state switch changes.
        parameter.setValueNotifyingHost(parameter.getValue() < 0.5f ? 1.0f : 0.0f);
        fixture.tick();
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(stops, 1) << "went on refreshing";
    }
}
