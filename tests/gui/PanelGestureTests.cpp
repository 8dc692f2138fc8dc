// Mouse, wheel, keyboard and accessibility gestures through the window peer: the value each writes, the undo
// steps it records and the change gestures a host sees.
#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Log = std::vector<juce::String>;

// Consecutive repeats of an entry collapsed, so a drag's many value changes read as one.
Log collapsed(const Log& entries)
{
    // Only neighbours are merged: begin, value, value, end becomes begin, value, end, while two
    // separate touches still read as two. Two begins in a row would merge as well, so nesting has
    // to be checked on the raw entries.
    Log result;
    for (const auto& e : entries)
        if (result.empty() || result.back() != e)
            result.push_back(e);
    return result;
}

// Every value change lies inside a gesture, and every gesture that begins ends.
bool valuesInsideGestures(const Log& entries)
{
    // Counts the gestures open at this point. A value at depth 0 fails at once, a gesture still
    // open at the end fails the last check, and an empty log passes.
    int open = 0;
    for (const auto& e : entries)
    {
        if (e == "begin")
            ++open;
        else if (e == "end")
            --open;
        else if (open <= 0)
            return false;
    }
    return open == 0;
}

class PanelGestures : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse: the clock is in place before the
    // panel exists, and the log, which refers to the fixture's processor, goes before the fixture.
    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture{900, 660, true};
    GuiTest::HostGestureLog hostLog{fixture.processor()};

    juce::StringArray undoSteps() { return fixture.processor().getUndoStepNames(); }

    static bool pumpUntil(const std::function<bool()>& condition)
    {
        return GuiTest::PanelFixture::pumpUntil(condition);
    }
};

// One row of the gesture table. The undo steps are the complete list expected after the gesture,
// so whatever setUp does must not record a step of its own.
struct GestureCase
{
    const char* name;
    std::function<void(GuiTest::PanelFixture&)> setUp;
    std::function<void(GuiTest::PanelFixture&)> gesture;
    const char* parameter;
    std::function<bool(float)> valueIsRight;
    juce::StringArray undoSteps;
    Log hostGestures; // collapsed; empty: only check that every value change lies inside a gesture
};

// Ticks after the change so that the panel follows it before the gesture looks up a control's
// position.
void setTo(GuiTest::PanelFixture& f, const char* id, float value)
{
    f.setParameter(id, value);
    f.tick();
}
} // namespace

TEST(PanelMouseGestures, WriteOneNamedUndoStepInsideHostGestures)
{
    GuiTest::ScopedTestClock clock;
    const auto nothing = [](GuiTest::PanelFixture&) {};
    const Log oneGesture{"begin", "value", "end"};

    // Drag and wheel rows check only the direction and rough size of the change; the others name
    // an exact value. A double-click on Mix gives 100 and an Alt-click on Output gives 0, whatever
    // was set before. Rows that click a selected mode or step past the end of a list expect
    // neither a new value nor an undo step.
    const GestureCase cases[] = {
        {"drag the Smooth slider",
         nothing,
         [](GuiTest::PanelFixture& f)
         {
             // The drag starts at the slider's centre and runs 60 pixels to the right, so the
             // value has to end clearly above the middle.
             const auto c = f.centreOf("Smooth");
             f.drag(c, c + juce::Point<float>(60.0f, 0.0f));
         },
         ParameterIDs::smooth,
         [](float v) { return v > 55.0f; },
         {"Edit Halvorine"},
         oneGesture},
        {"wheel down on Mix",
         [](GuiTest::PanelFixture& f) { setTo(f, ParameterIDs::mix, 50.0f); },
         [](GuiTest::PanelFixture& f) { f.wheel(f.centreOf("Mix"), -0.5f); },
         ParameterIDs::mix,
         [](float v) { return v < 50.0f; },
         {"Edit Halvorine"},
         oneGesture},
        {"double-click Mix",
         [](GuiTest::PanelFixture& f) { setTo(f, ParameterIDs::mix, 40.0f); },
         [](GuiTest::PanelFixture& f) { f.doubleClick(f.centreOf("Mix")); },
         ParameterIDs::mix,
         [](float v) { return v == 100.0f; },
         {"Edit Halvorine"},
         {}},
        {"Alt-click Output",
         [](GuiTest::PanelFixture& f) { setTo(f, ParameterIDs::output, -6.0f); },
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("Output"), juce::ModifierKeys::altModifier); },
         ParameterIDs::output,
         [](float v) { return v == 0.0f; },
         {"Edit Halvorine"},
         {}},
        {"click power",
         nothing,
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("PowerIcon")); },
         ParameterIDs::power,
         [](float v) { return v == 0.0f; },
         {"Edit PowerIcon"},
         oneGesture},
        {"click Engage",
         [](GuiTest::PanelFixture& f) { setTo(f, ParameterIDs::triggerMode, 1.0f); },
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("Engage")); },
         ParameterIDs::trigger,
         [](float v) { return v == 1.0f; },
         {"Edit Engage"},
         oneGesture},
        {"click REVERSE",
         nothing,
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("ModeReverse")); },
         ParameterIDs::mode,
         [](float v) { return v == 1.0f; },
         {"Change Halvorine Mode"},
         oneGesture},
        {"click the selected mode",
         nothing,
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("ModeSlow")); },
         ParameterIDs::mode,
         [](float v) { return v == 0.0f; },
         {},
         {}},
        // The turn-off click of SYNC sends 1 before FREE sends 0, in the same touch.
        {"click FREE",
         nothing,
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("FreeChoice")); },
         ParameterIDs::sync,
         [](float v) { return v == 0.0f; },
         {"Change Halvorine Timing Mode"},
         oneGesture},
        {"click TRIGGERED",
         nothing,
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("TriggeredChoice")); },
         ParameterIDs::triggerMode,
         [](float v) { return v == 1.0f; },
         {"Change Halvorine Play Mode"},
         {}},
        {"click loop FREE",
         [](GuiTest::PanelFixture& f) { setTo(f, ParameterIDs::mode, 3.0f); },
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("LoopFreeChoice")); },
         ParameterIDs::loopSync,
         [](float v) { return v == 0.0f; },
         {"Change Halvorine Loop Timing"},
         {}},
        {"click tape START",
         [](GuiTest::PanelFixture& f) { setTo(f, ParameterIDs::mode, 2.0f); },
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("TapeStartChoice")); },
         ParameterIDs::tapeDirection,
         [](float v) { return v == 1.0f; },
         {"Change Tape Direction"},
         {}},
        {"click the time step up",
         nothing,
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("StepTimeStepUp")); },
         ParameterIDs::timeDivision,
         [](float v) { return v == 13.0f; },
         {"Change Halvorine Time"},
         oneGesture},
        {"click the time step down at 1/64",
         [](GuiTest::PanelFixture& f) { setTo(f, ParameterIDs::timeDivision, 0); },
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("StepTimeStepDown")); },
         ParameterIDs::timeDivision,
         [](float v) { return v == 0.0f; },
         {},
         {}},
        {"click the slice step up at 4 Bars",
         [](GuiTest::PanelFixture& f)
         {
             // Needs no tick of its own, because setTo ticks after both values are in place.
             f.setParameter(ParameterIDs::mode, 4.0f);
             setTo(f, ParameterIDs::stutterRateDivision, 14.0f);
         },
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("StepSliceStepUp")); },
         ParameterIDs::stutterRateDivision,
         [](float v) { return v == 14.0f; },
         {},
         {}},
        {"click the slice step down",
         [](GuiTest::PanelFixture& f) { setTo(f, ParameterIDs::mode, 3.0f); },
         [](GuiTest::PanelFixture& f) { f.click(f.centreOf("StepSliceStepDown")); },
         ParameterIDs::stutterRateDivision,
         [](float v) { return v == 2.0f; },
         {"Change Halvorine Slice"},
         oneGesture},
        {"press TRIGGERED and release outside",
         nothing,
         [](GuiTest::PanelFixture& f)
         {
             const auto c = f.centreOf("TriggeredChoice");
             f.mouseDown(c);
             // A button counts a click only when the mouse is released over it. Letting go 120
             // pixels below leaves both the value and the undo list untouched.
             f.mouseDrag(c + juce::Point<float>(0.0f, 120.0f));
             f.mouseUp(c + juce::Point<float>(0.0f, 120.0f));
         },
         ParameterIDs::triggerMode,
         [](float v) { return v == 0.0f; },
         {},
         {}},
    };

    for (const auto& c : cases)
    {
        // Each case gets its own panel and processor, so it starts from the default values with an
        // empty undo list.
        GuiTest::PanelFixture f(900, 660, true);
        GuiTest::HostGestureLog log(f.processor());
        c.setUp(f);
        f.tick();
        // Cleared after setUp and its tick, so the log holds only what the gesture caused.
        log.clear();

        c.gesture(f);
        f.tick();

        const auto value = f.parameter(c.parameter);
        EXPECT_TRUE(c.valueIsRight(value)) << c.name << ": " << c.parameter << " is " << value;
        EXPECT_EQ(f.processor().getUndoStepNames(), c.undoSteps) << c.name;

        const auto gestures = log.entriesFor(c.parameter);
        // Works on the raw entries, because collapsing could hide an unbalanced begin or end.
        EXPECT_TRUE(valuesInsideGestures(gestures)) << c.name;
        if (!c.hostGestures.empty())
        {
            EXPECT_EQ(collapsed(gestures), c.hostGestures) << c.name;
        }
    }
}

// A click on the button of a pair that was off ran the turn-off click of its partner as a host touch of its own, so
// a host recording touch automation saw two touches, the first one empty. By mouse or by key, one click is one
// touch; the undo steps stay as they were (one for a mouse click that changes the setting, none for a key).
TEST(PanelPairButtons, OneClickIsOneHostTouchNotTwo)
{
    GuiTest::ScopedTestClock clock;

    // One click on one button of a pair. The undo step is expected only for a mouse click that
    // changes the value, that is, when before and after differ.
    struct PairCase
    {
        const char* button;
        const char* parameter;
        float mode; // where the pair shows
        float before, after;
        const char* undoStep;
    };

    // The third row clicks a button that is already on: the host still sees one touch, but the
    // value stays 1 and no undo step is added.
    const PairCase cases[] = {
        {"FreeChoice", ParameterIDs::sync, 0.0f, 1.0f, 0.0f, "Change Halvorine Timing Mode"},
        {"SyncChoice", ParameterIDs::sync, 0.0f, 0.0f, 1.0f, "Change Halvorine Timing Mode"},
        {"SyncChoice", ParameterIDs::sync, 0.0f, 1.0f, 1.0f, "Change Halvorine Timing Mode"}, // already on
        {"TriggeredChoice", ParameterIDs::triggerMode, 0.0f, 0.0f, 1.0f, "Change Halvorine Play Mode"},
        {"ContinuousChoice", ParameterIDs::triggerMode, 0.0f, 1.0f, 0.0f, "Change Halvorine Play Mode"},
        {"LoopFreeChoice", ParameterIDs::loopSync, 3.0f, 1.0f, 0.0f, "Change Halvorine Loop Timing"},
        {"LoopSyncChoice", ParameterIDs::loopSync, 4.0f, 0.0f, 1.0f, "Change Halvorine Loop Timing"},
        {"TapeStartChoice", ParameterIDs::tapeDirection, 2.0f, 0.0f, 1.0f, "Change Tape Direction"},
        {"TapeStopChoice", ParameterIDs::tapeDirection, 2.0f, 1.0f, 0.0f, "Change Tape Direction"},
    };

    for (const auto& c : cases)
    {
        GuiTest::PanelFixture f(900, 660, true);
        f.setParameter(ParameterIDs::mode, c.mode);

        // Both rounds share one panel, mouse first. The key round therefore sets the starting
        // value again and begins with the mouse click's undo step already in the list.
        for (const bool byKey : {false, true})
        {
            const auto what =
                juce::String(c.button) + (byKey ? " by key" : " by mouse") + " from " + juce::String(c.before);
            f.setParameter(c.parameter, c.before);
            f.tick();
            const auto stepsBefore = f.processor().getUndoStepNames();
            // Created after the starting value is set, so that change does not count as part of
            // the click.
            GuiTest::HostGestureLog log(f.processor());
            auto& button = f.get<juce::Button>(c.button);

            if (byKey)
            {
                button.grabKeyboardFocus();
                f.key(juce::KeyPress(juce::KeyPress::returnKey));
                // A key press on a button triggers its click through a posted message, so the test
                // waits for the first entry. The pumping after it lets the rest of the touch
                // arrive, including its end.
                GuiTest::PanelFixture::pumpUntil([&] { return !log.entriesFor(c.parameter).empty(); });
                GuiTest::PanelFixture::pumpMessages();
            }
            else
            {
                f.click(f.centreOf(button));
            }
            f.tick();

            const auto entries = log.entriesFor(c.parameter);
            ASSERT_FALSE(entries.empty()) << what;
            // With one begin in front and one end at the back, every value in between belongs to
            // the same touch. The number of values is left open, because turning off the partner
            // may send one too.
            EXPECT_EQ(std::count(entries.begin(), entries.end(), "begin"), 1) << what;
            EXPECT_EQ(std::count(entries.begin(), entries.end(), "end"), 1) << what;
            EXPECT_EQ(entries.front(), "begin") << what;
            EXPECT_EQ(entries.back(), "end") << what;
            EXPECT_EQ(f.parameter(c.parameter), c.after) << what;

            auto expectedSteps = stepsBefore;
            // The newest step comes first in the list, so the expected one is inserted at index 0.
            // A key press leaves the list unchanged.
            if (!byKey && c.before != c.after)
                expectedSteps.insert(0, c.undoStep);
            EXPECT_EQ(f.processor().getUndoStepNames(), expectedSteps) << what;
        }
    }
}

TEST_F(PanelGestures, ModeClickStoresAndRecallsTheModeMemoryInOneUndoStep)
{
    // Mode 1 remembers a free window of 750 ms; mode 0 runs synced and triggered with Engage held.
    fixture.processor().writeModeSettings(1,
                                          []
                                          {
                                              // Starts from the mode's defaults and changes only
                                              // the two fields that the click has to bring back.
                                              auto s = defaultModeSettings(1);
                                              s.sync = false;
                                              s.freeTimeMs = 750.0f;
                                              return s;
                                          }());
    // 9 differs from the starting division, which is 12 (one step up gives 13 in the table above),
    // so finding 9 again later proves that it was stored.
    fixture.setParameter(ParameterIDs::timeDivision, 9.0f);
    fixture.setParameter(ParameterIDs::triggerMode, 1.0f);
    fixture.setParameter(ParameterIDs::trigger, 1.0f);
    fixture.tick();

    // This one click stores the live settings as mode 0's memory and then loads mode 1's memory
    // into the parameters.
    fixture.click(fixture.centreOf("ModeReverse"));
    fixture.tick();

    EXPECT_EQ(fixture.parameter(ParameterIDs::mode), 1.0f);
    EXPECT_EQ(fixture.parameter(ParameterIDs::sync), 0.0f);
    EXPECT_EQ(fixture.parameter(ParameterIDs::freeTimeMs), 750.0f);
    EXPECT_EQ(fixture.parameter(ParameterIDs::trigger), 0.0f) << "a mode change lets go of Engage";
    EXPECT_EQ(fixture.processor().getModeSettings(0).timeDivision, 9) << "the outgoing mode was stored";
    // The mode, the recalled settings and the release of Engage share a single step, and the
    // parameters set directly above added none.
    EXPECT_EQ(fixture.processor().getUndoStepNames(), juce::StringArray("Change Halvorine Mode"));
    // The visible controls follow the recalled values: sync is off, so the free time slider shows,
    // and the speed slider goes away with mode 0.
    EXPECT_TRUE(fixture.find("Free Time")->isVisible());
    EXPECT_FALSE(fixture.find("Playback Speed")->isVisible());

    // The memory travels with the host's state: a fresh processor recalls it on the same click.
    juce::MemoryBlock state;
    // Saved while mode 1 is active, so mode 0's division of 9 can reach the new processor only
    // through the stored mode memory.
    fixture.processor().getStateInformation(state);
    {
        GuiTest::PanelFixture restored(900, 660, true);
        restored.processor().setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        // The tick lets the new panel take over the restored values before a button is looked up
        // and clicked.
        restored.tick();
        EXPECT_EQ(restored.parameter(ParameterIDs::mode), 1.0f);
        restored.click(restored.centreOf("ModeSlow"));
        restored.tick();
        EXPECT_EQ(restored.parameter(ParameterIDs::timeDivision), 9.0f);
        EXPECT_EQ(restored.parameter(ParameterIDs::triggerMode), 1.0f);
        // The click on ModeSlow stored mode 1 again on the way out, so going back has to give the
        // same 750 ms and sync off.
        restored.click(restored.centreOf("ModeReverse"));
        EXPECT_EQ(restored.parameter(ParameterIDs::freeTimeMs), 750.0f);
        EXPECT_EQ(restored.parameter(ParameterIDs::sync), 0.0f);
    }

    // One undo brings mode 0 back with its own settings.
    fixture.processor().undo();
    // The undo acts on the processor; the tick makes the panel follow, which the button's toggle
    // state below depends on.
    fixture.tick();
    EXPECT_EQ(fixture.parameter(ParameterIDs::mode), 0.0f);
    EXPECT_EQ(fixture.parameter(ParameterIDs::sync), 1.0f);
    EXPECT_EQ(fixture.parameter(ParameterIDs::timeDivision), 9.0f);
    EXPECT_TRUE(fixture.get<juce::Button>("ModeSlow").getToggleState());
}

TEST_F(PanelGestures, KeyboardAndAccessibilityClicksChangeParametersWithoutUndoSteps)
{
    auto& reverse = fixture.get<juce::Button>("ModeReverse");
    reverse.grabKeyboardFocus();
    // Without the focus the key would go elsewhere, and the wait below would only time out without
    // showing why.
    ASSERT_TRUE(reverse.hasKeyboardFocus(false));
    fixture.key(juce::KeyPress(juce::KeyPress::returnKey));
    // The key's click is delivered later by the message loop, so the value is waited for instead
    // of read at once.
    EXPECT_TRUE(pumpUntil([this] { return fixture.parameter(ParameterIDs::mode) == 1.0f; }));

    auto& power = fixture.get<juce::Button>("PowerIcon");
    power.grabKeyboardFocus();
    fixture.key(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(pumpUntil([this] { return fixture.parameter(ParameterIDs::power) == 0.0f; }));

    auto* handler = fixture.get<juce::Button>("TriggeredChoice").getAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    // Presses the button as a screen reader would. The call returns false if the button offers no
    // press action.
    EXPECT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_TRUE(pumpUntil([this] { return fixture.parameter(ParameterIDs::triggerMode) == 1.0f; }));

    // All three changes went through, yet none left a step: for these buttons a mouse click
    // records undo, while keys and accessibility actions do not.
    EXPECT_TRUE(undoSteps().isEmpty());
}

TEST_F(PanelGestures, HoverFollowsThePointer)
{
    auto& button = fixture.get<juce::Button>("ModeWarp");
    fixture.mouseMove(fixture.centreOf(button));
    EXPECT_TRUE(button.isOver());
    // This point near the panel's corner lies outside the button, so the hover state has to end
    // without a click.
    fixture.mouseMove({5.0f, 5.0f});
    EXPECT_FALSE(button.isOver());
}

// A panel closed in the middle of a press or drag never sees the release; the undo step it opened must not
// stay open and swallow the next change under the old name.
TEST(PanelMouseGestures, ClosingThePanelMidGestureClosesItsUndoStep)
{
    GuiTest::ScopedTestClock clock;

    // One button and one slider: holding the button down changes nothing yet, while the slider may
    // already have written a value when the panel closes.
    for (const auto* control : {"PowerIcon", "Smooth"})
    {
        GuiTest::PanelFixture f(900, 660, true);
        const auto centre = f.centreOf(control);
        f.mouseDown(centre);
        f.mouseDrag(centre + juce::Point<float>(40.0f, 0.0f));
        // 35 is the Smooth slider's starting value. Whether the drag got past it decides if a step
        // for the drag is expected below.
        const auto smoothMoved = f.parameter(ParameterIDs::smooth) != 35.0f;
        // Closes the panel with the mouse still down; the processor lives on and is used below.
        f.closePanel();

        auto& processor = f.processor();
        // A gesture left open would take in this edit and record it under the old name, and "Edit
        // Later" would be absent from the list.
        processor.beginUndoGesture("Edit Later");
        processor.setParameterFromGui(ParameterIDs::mix, 20.0f);
        processor.endUndoGesture();

        auto expected = juce::StringArray("Edit Later");
        // The list has the newest step first, so the drag's step, closed together with the panel,
        // comes second.
        if (smoothMoved)
            expected.add("Edit Halvorine");
        EXPECT_EQ(processor.getUndoStepNames(), expected) << control;
    }
}

TEST_F(PanelGestures, DivisionBoxKeysRecordTheBoxsUndoStep)
{
    auto& box = fixture.get<juce::ComboBox>("timeDivision");
    box.grabKeyboardFocus();
    // Passing true also accepts focus on a child of the box, such as its text label.
    ASSERT_TRUE(box.hasKeyboardFocus(true));
    fixture.key(juce::KeyPress(juce::KeyPress::downKey));
    // The down key selects the next entry, from 12 to 13.
    EXPECT_TRUE(pumpUntil([this] { return fixture.parameter(ParameterIDs::timeDivision) == 13.0f; }));
    // Unlike a key press on the panel's buttons, a key in this box does record an undo step, under
    // the same name as the step button beside it.
    EXPECT_EQ(undoSteps(), juce::StringArray("Change Halvorine Time"));
    EXPECT_TRUE(valuesInsideGestures(hostLog.entriesFor(ParameterIDs::timeDivision)));
}
