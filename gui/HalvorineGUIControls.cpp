// The panel's controls: set-up, names, tooltips, and what each gesture does. Every mouse gesture that
// changes a setting is one named undo step of the processor.
#include "HalvorineGUI.h"

#include "ValueText.h"
#include "looks/ButtonLookAndFeel.h"
#include "looks/ComboLookAndFeel.h"
#include "looks/Palette.h"
#include "looks/RotaryLookAndFeel.h"

namespace
{
// The text and background colours go to the label's editing colour ids and again to the live
// editor in onEditorShow, so both places must draw on the same constants.
const juce::Colour readoutTextColour{Palette::text};
const juce::Colour editorBackgroundColour{Palette::well};
const juce::Colour editorOutlineColour{Palette::accentLeft};
const juce::Colour editorFocusedOutlineColour{Palette::accent};

// The slider's name is the key here, matched letter for letter against what setUpSliders passes to
// setName. A name not listed falls through to percent, as "Shape" and "Mix" do, so renaming a time
// slider in one place only would make its typed entries parse as percentages.
ValueText::Kind valueKindOf(const juce::String& sliderName)
{
    if (sliderName == "Free Time" || sliderName == "Free Loop / Slice Time")
        return ValueText::Kind::time;
    if (sliderName == "Output")
        return ValueText::Kind::decibels;
    if (sliderName == "Drift Rate")
        return ValueText::Kind::hertz;
    return ValueText::Kind::percent;
}
} // namespace

//==============================================================================
void HalvorineGUI::setUpRotarySlider(juce::Slider& slider, double minimum, double maximum, double interval,
                                     const juce::String& name)
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // The value is shown by separate read-out labels, so the slider's own text box is switched
    // off.
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange(minimum, maximum, interval);
    // A drag of 190 pixels covers the whole range, whatever size the knob is drawn at.
    slider.setMouseDragSensitivity(190);
    // valueKindOf looks this name up later to decide how typed text is parsed, so it is more than
    // a label.
    slider.setName(name);
}

void HalvorineGUI::setUpLinearSlider(juce::Slider& slider, double minimum, double maximum, double interval,
                                     const juce::String& name)
{
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange(minimum, maximum, interval);
    slider.setMouseDragSensitivity(220);
    slider.setName(name);
}

void HalvorineGUI::setUpSliders()
{
    // The reset value is reached by a double-click or by a single click with Alt held.
    const auto resetTo = [](juce::Slider& slider, double value)
    { slider.setDoubleClickReturnValue(true, value, juce::ModifierKeys::altModifier); };

    setUpLinearSlider(freeTimeSlider, 10.0, 16000.0, 0.1, "Free Time");
    // The skew puts 500 ms at the middle of the travel. Without it the middle of 10 to 16000 would
    // be 8005 ms, and the short times would crowd into the first few pixels.
    freeTimeSlider.setSkewFactorFromMidPoint(500.0);
    resetTo(freeTimeSlider, 1000.0);

    setUpLinearSlider(loopFreeTimeSlider, 10.0, 16000.0, 0.1, "Free Loop / Slice Time");
    // The midpoint equals the reset value below, so a reset puts this slider at the centre of its
    // travel.
    loopFreeTimeSlider.setSkewFactorFromMidPoint(125.0);
    resetTo(loopFreeTimeSlider, 125.0);

    setUpLinearSlider(shapeSlider, 0.0, 100.0, 0.01, "Shape");
    resetTo(shapeSlider, 50.0);

    setUpLinearSlider(warpDepthSlider, 0.0, 100.0, 0.01, "Warp Depth");
    warpDepthSlider.setSkewFactorFromMidPoint(20.0);
    resetTo(warpDepthSlider, 18.0);

    setUpLinearSlider(driftRateSlider, 0.01, 2.0, 0.001, "Drift Rate");
    // The range is 0.01 to 2.0, whose plain middle is 1.005. With the skew the middle is 0.22,
    // which leaves the lower half of the travel for slow rates.
    driftRateSlider.setSkewFactorFromMidPoint(0.22);
    resetTo(driftRateSlider, 0.18);

    setUpLinearSlider(smoothSlider, 0.0, 100.0, 0.01, "Smooth");
    resetTo(smoothSlider, 35.0);

    // An interval of 1 over 0 to 4 gives five fixed positions, and the reset value 2 is the middle
    // one.
    setUpLinearSlider(playbackSpeedSlider, 0.0, 4.0, 1.0, "Playback Speed");
    resetTo(playbackSpeedSlider, 2.0);

    setUpRotarySlider(mixSlider, 0.0, 100.0, 0.01, "Mix");
    resetTo(mixSlider, 100.0);

    // The range is not symmetric: with no skew, 0 lies 18 / 30 = 0.6 of the way along, not at the
    // centre.
    setUpRotarySlider(outputSlider, -18.0, 12.0, 0.01, "Output");
    resetTo(outputSlider, 0.0);
}

// The callbacks hold the slider by reference and the panel by pointer, so both must outlive them;
// detachChildren clears them before tear-down. Value changes are handled apart from drags, because
// a value can also change with no drag at all.
void HalvorineGUI::installSliderCallbacks(juce::Slider& slider)
{
    // These three hold timing values, which are kept per mode: handleModeClick stores them when a
    // mode is left and recalls those of the mode entered. The other sliders do not trigger a store
    // when they change.
    const auto storesTiming =
        &slider == &freeTimeSlider || &slider == &loopFreeTimeSlider || &slider == &playbackSpeedSlider;

    slider.onValueChange = [this, &slider, storesTiming]
    {
        // Hidden by the host, the read-out catches up with the rest when the window shows again.
        if (!windowHidden)
            updateValueLabel(slider);

        // Storing on each change keeps the current mode's copy up to date, so a later recall of
        // this mode brings back the last value.
        if (storesTiming)
            processor.storeModeSettings(getModeIndex());
    };
    // The slider is listed as in drag before the undo step opens. endHostGesturesOfOpenDrags reads
    // that list to find the drags that never got their end.
    slider.onDragStart = [this, &slider]
    {
        slidersInDrag.addIfNotAlreadyThere(&slider);
        beginMouseGesture("Edit Halvorine");
    };
    // Mirrors onDragStart. Once the slider is off the list, its host gesture counts as ended and
    // will not be ended a second time at closing.
    slider.onDragEnd = [this, &slider]
    {
        slidersInDrag.removeFirstMatchingValue(&slider);
        endMouseGesture();
    };
}

// The order is a contract with allSliders(): entry i must be the parameter of slider i, because
// endHostGesturesOfOpenDrags pairs them by index alone. Index 7, for instance, is mix and index 8
// is output. Reordering one list without the other would end the gesture of the wrong parameter.
const std::array<const char*, 9>& HalvorineGUI::sliderParameterIds()
{
    static const std::array<const char*, 9> ids{
        ParameterIDs::freeTimeMs, ParameterIDs::loopFreeTimeMs, ParameterIDs::shape, ParameterIDs::warpDepth,
        ParameterIDs::warpRate,   ParameterIDs::smooth,         ParameterIDs::rate,  ParameterIDs::mix,
        ParameterIDs::output};
    return ids;
}

// A slider dragged while the panel closes never sends its drag end, and without it the framework's
// attachment never ends the host's gesture: a host in touch mode would go on writing automation.
void HalvorineGUI::endHostGesturesOfOpenDrags()
{
    const auto sliders = allSliders();

    // Each slider still in drag is searched for in allSliders() to get its index, and that index
    // picks the parameter id. An id the processor does not know yields null and is skipped.
    for (auto* slider : slidersInDrag)
        for (size_t i = 0; i < sliders.size(); ++i)
            if (sliders[i] == slider)
                if (auto* parameter = processor.apvts.getParameter(sliderParameterIds()[i]))
                    parameter->endChangeGesture();

    // Emptying the list makes a second call do nothing, so no gesture is ended twice.
    slidersInDrag.clear();
}

// Each call needs its endMouseGesture. Slider drags pair them through onDragStart and onDragEnd,
// buttons through onPress and onRelease.
void HalvorineGUI::beginMouseGesture(const juce::String& undoName)
{
    mouseGestureOpen = true;
    processor.beginUndoGesture(undoName);
}

void HalvorineGUI::endMouseGesture()
{
    mouseGestureOpen = false;
    processor.endUndoGesture();
}

//==============================================================================
void HalvorineGUI::setUpValueLabels()
{
    for (auto& [slider, label] : valueLabelPairs())
    {
        label->setJustificationType(juce::Justification::centred);
        // The last argument keeps what was typed when the field loses focus instead of discarding
        // it, so showValueEntry treats focus loss like Return.
        label->setEditable(true, true, false);
        label->setInterceptsMouseClicks(true, true);
        label->setTooltip("Double-click to enter a value");
        label->setColour(juce::Label::textColourId, readoutTextColour.withAlpha(0.94f));
        label->setColour(juce::Label::backgroundColourId, Palette::colour(Palette::transparent));
        label->setColour(juce::Label::outlineColourId, Palette::colour(Palette::transparent));

        // The label hands these to the editor it creates; without them the editor starts with the label's
        // colours and its text stays unreadable on the dark field.
        label->setColour(juce::Label::textWhenEditingColourId, readoutTextColour);
        label->setColour(juce::Label::backgroundWhenEditingColourId, editorBackgroundColour);
        label->setColour(juce::Label::outlineWhenEditingColourId, editorFocusedOutlineColour);

        // The init-capture copies the label pointer. A structured binding cannot be captured by
        // its plain name before C++20.
        label->onEditorShow = [label = label]
        {
            if (auto* editor = label->getCurrentTextEditor())
            {
                editor->setColour(juce::TextEditor::backgroundColourId, editorBackgroundColour);
                editor->setColour(juce::TextEditor::textColourId, readoutTextColour);
                editor->setColour(juce::TextEditor::outlineColourId, editorOutlineColour);
                editor->setColour(juce::TextEditor::focusedOutlineColourId, editorFocusedOutlineColour);
                // The label's text is already in the editor, in the colour it had before the ones above.
                editor->applyColourToAllText(readoutTextColour);
                editor->setJustification(juce::Justification::centred);
                // With everything selected, the first key typed replaces the old value.
                editor->selectAll();
            }
        };

        // Every read-out member is a ValueReadout.
        label->onEditorHide = [this, slider = slider, label = label]
        { showValueEntry(*this, *slider, *static_cast<ValueReadout*>(label)); };

        addAndMakeVisible(*label);
    }
}

// Runs while the read-out closes its field. The field is already detached from the label but still its
// child, and holds the final text: what was typed (Return, focus loss) or the shown text again (Escape,
// which writes nothing). Once this returns, the label copies the field's text, so the field is given the
// formatted value.
void HalvorineGUI::showValueEntry(HalvorineGUI& panel, juce::Slider& slider, ValueReadout& label)
{
    // The label no longer reports its editor at this point, so the field is looked for among the
    // label's children.
    juce::TextEditor* editor = nullptr;

    for (auto* child : label.getChildren())
        if (auto* e = dynamic_cast<juce::TextEditor*>(child))
            editor = e;

    const auto text = editor != nullptr ? editor->getText() : label.getText();
    // Three cases end in no value and therefore no write: Escape, text the parser refuses, and an
    // empty optional for whatever other reason. The slider's own limits go to the parser along
    // with the kind of unit.
    const auto value = label.isClosingCancelled() ? std::nullopt
                                                  : ValueText::parse(text, valueKindOf(slider.getName()),
                                                                     slider.getMinimum(), slider.getMaximum());

    // An entry equal to the current value opens no undo step: 35 typed over 35.0 differs by 0 and
    // is skipped. The tolerance lies below the finest slider interval set up here, 0.001 for the
    // drift rate, so a change of one interval still gets through.
    if (value.has_value() && std::abs(*value - slider.getValue()) > 0.0001)
    {
        // The scoped notification below also runs the slider's onDragStart and onDragEnd, so a
        // begin and end from the mouse gesture methods nest inside this pair. The inner braces
        // make sure they have finished before endUndoGesture.
        panel.processor.beginUndoGesture("Edit Halvorine Value");
        {
            // One host gesture around the write, as the slider's own text box does, so a host recording
            // touch or latch automation sees it.
            const juce::Slider::ScopedDragNotification gesture(slider);
            // The synchronous notification makes the listeners run inside both gestures. An
            // asynchronous one could arrive after the undo step had closed.
            slider.setValue(*value, juce::sendNotificationSync);
        }
        panel.processor.endUndoGesture();
    }

    // The text is formatted from the slider and not from what was typed, so a refused, cancelled
    // or limited entry ends up showing the value really in force.
    const auto shown = panel.formatValue(slider);
    label.setText(shown, juce::dontSendNotification);

    if (editor != nullptr)
        editor->setText(shown, false);
}

//==============================================================================
void HalvorineGUI::setUpGestureButton(GestureTextButton& button, const juce::String& text, const juce::String& name,
                                      const juce::String& tooltip)
{
    button.setButtonText(text);
    button.setName(name);
    button.setClickingTogglesState(true);
    button.setTooltip(tooltip);
    button.setLookAndFeel(buttonLookAndFeel.get());
    // The undo name is built once and owned by the callback, since the reference to name is only
    // good during set-up.
    button.onPress = [this, undoName = "Edit " + name] { beginMouseGesture(undoName); };
    button.onRelease = [this] { endMouseGesture(); };
    addAndMakeVisible(button);
}

// The radio group makes siblings exclusive, and these buttons all share the panel as parent, so
// each set needs a group id of its own. The undo name is passed in instead of built from the
// button's name because both halves of a pair, such as SYNC and FREE, share one undo text.
void HalvorineGUI::setUpChoiceButton(GestureTextButton& button, const juce::String& text, const juce::String& name,
                                     int radioGroupId, const juce::String& tooltip, const juce::String& undoName)
{
    button.setButtonText(text);
    button.setName(name);
    button.setClickingTogglesState(true);
    button.setRadioGroupId(radioGroupId);
    button.setTooltip(tooltip);
    button.setLookAndFeel(buttonLookAndFeel.get());
    button.onPress = [this, undoName] { beginMouseGesture(undoName); };
    button.onRelease = [this] { endMouseGesture(); };
    addAndMakeVisible(button);
}

// Step buttons get no press or release callbacks. Their click moves a division box, and
// handleDivisionChange opens the undo step for it. The direction chooses only the arrow drawn
// here; the step itself is set in setUpStepButtonsAndBoxes.
void HalvorineGUI::setUpStepButton(GestureTextButton& button, const juce::String& identifier, int direction,
                                   const juce::String& tooltip)
{
    button.setButtonText(direction < 0 ? juce::String::charToString(0x2039) : juce::String::charToString(0x203a));
    button.setName("Step" + identifier);
    button.setClickingTogglesState(false);
    button.setTooltip(tooltip);
    button.setLookAndFeel(buttonLookAndFeel.get());
    addAndMakeVisible(button);
}

void HalvorineGUI::setUpDivisionBox(juce::ComboBox& box, const juce::StringArray& divisionNames,
                                    const juce::String& parameterId, const juce::String& undoName,
                                    const juce::String& tooltipText)
{
    // Item ids start at 1 because a combo box uses 0 for "nothing selected". The parameter counts
    // from 0, so handleDivisionChange subtracts one: the third division has id 3 and is written as
    // 2.
    box.addItemList(divisionNames, 1);
    box.setName(parameterId);
    box.setTooltip(tooltipText + " (click the value for the full list)");
    box.setJustificationType(juce::Justification::centred);
    box.setLookAndFeel(comboLookAndFeel.get());
    box.setColour(juce::ComboBox::backgroundColourId, Palette::colour(Palette::transparent));
    box.setColour(juce::ComboBox::textColourId, Palette::colour(Palette::text));
    box.setColour(juce::ComboBox::outlineColourId, Palette::colour(Palette::transparent));
    box.setColour(juce::ComboBox::arrowColourId, Palette::colour(Palette::accent));
    addAndMakeVisible(box);
    // The strings are captured by value because the arguments are gone when the callback runs; the
    // box is captured by reference.
    box.onChange = [this, &box, parameterId, undoName] { handleDivisionChange(box, parameterId, undoName); };
}

void HalvorineGUI::setUpModeAndChoiceButtons()
{
    // The position in this array is the mode number that handleModeClick writes to the parameter,
    // so the order must not change on its own. The names below run in the same order: "STRETCH"
    // and "ModeSlow" both belong to index 0.
    static const std::array<const char*, 6> modeTexts{"STRETCH", "REVERSE", "STOP", "STUTTER", "REPEAT", "WARP"};
    static const std::array<const char*, 6> modeNames{"ModeSlow",    "ModeReverse", "ModeStop",
                                                      "ModeStutter", "ModeRepeat",  "ModeWarp"};

    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        const juce::String text(modeTexts[i]);
        setUpChoiceButton(modeButtons[i], text, modeNames[i], 7711, "Select " + text + " mode",
                          "Change Halvorine Mode");
        modeButtons[i].onClick = [this, i] { handleModeClick(static_cast<int>(i)); };
    }

    // One row describes one button: how it looks, which radio group it is in, and which parameter
    // gets which value when it is clicked.
    struct Choice
    {
        GestureTextButton& button;
        const char* text;
        const char* name;
        int group;
        const char* tooltip;
        const char* undoName;
        const char* parameterId;
        float value;
    };

    // The value does not follow from the button's index. The first button of both timing pairs
    // writes 1, while the first of the play mode and tape direction pairs writes 0.
    const Choice choices[] = {
        {syncButtons[0], "SYNC", "SyncChoice", 7712, "Synchronize timing to the host tempo",
         "Change Halvorine Timing Mode", ParameterIDs::sync, 1.0f},
        {syncButtons[1], "FREE", "FreeChoice", 7712, "Use free time in milliseconds", "Change Halvorine Timing Mode",
         ParameterIDs::sync, 0.0f},
        {loopSyncButtons[0], "SYNC", "LoopSyncChoice", 7715,
         "Synchronize the Stutter / Repeat loop length to host tempo", "Change Halvorine Loop Timing",
         ParameterIDs::loopSync, 1.0f},
        {loopSyncButtons[1], "FREE", "LoopFreeChoice", 7715, "Use a free Stutter / Repeat loop length in milliseconds",
         "Change Halvorine Loop Timing", ParameterIDs::loopSync, 0.0f},
        {playModeButtons[0], "CONTINUOUS", "ContinuousChoice", 7713, "Run the selected effect continuously",
         "Change Halvorine Play Mode", ParameterIDs::triggerMode, 0.0f},
        {playModeButtons[1], "TRIGGERED", "TriggeredChoice", 7713, "Run the effect only when engaged",
         "Change Halvorine Play Mode", ParameterIDs::triggerMode, 1.0f},
        {tapeDirectionButtons[0], "STOP", "TapeStopChoice", 7714, "Slow playback down to a stop",
         "Change Tape Direction", ParameterIDs::tapeDirection, 0.0f},
        {tapeDirectionButtons[1], "START", "TapeStartChoice", 7714, "Accelerate playback up from a stop",
         "Change Tape Direction", ParameterIDs::tapeDirection, 1.0f},
    };

    for (const auto& choice : choices)
    {
        setUpChoiceButton(choice.button, choice.text, choice.name, choice.group, choice.tooltip, choice.undoName);
        const juce::String parameterId(choice.parameterId);
        // Only the loop timing pair asks handleChoiceClick to show, hide and place controls again
        // as part of the click.
        const auto relayout = parameterId == ParameterIDs::loopSync;
        // The reference binds to the panel's own button and not to the row, so it stays good after
        // the local table is gone. The parameter id and value are copied.
        choice.button.onClick = [this, &button = choice.button, parameterId, value = choice.value, relayout]
        { handleChoiceClick(button, parameterId, value, relayout); };
    }
}

void HalvorineGUI::setUpStepButtonsAndBoxes()
{
    setUpStepButton(timeStepDownButton, "TimeStepDown", -1, "Previous synchronized time division");
    setUpStepButton(timeStepUpButton, "TimeStepUp", 1, "Next synchronized time division");
    setUpStepButton(sliceStepDownButton, "SliceStepDown", -1, "Previous slice / loop division");
    setUpStepButton(sliceStepUpButton, "SliceStepUp", 1, "Next slice / loop division");

    const auto divisions = ParameterChoices::tempoDivisions();
    setUpDivisionBox(timeDivisionBox, divisions, ParameterIDs::timeDivision, "Change Halvorine Time",
                     "Set the synchronized capture / processing window");
    setUpDivisionBox(sliceDivisionBox, divisions, ParameterIDs::stutterRateDivision, "Change Halvorine Slice",
                     "Set the repeated slice / loop length");

    // The arrows do not write the parameter themselves. They move the box, and its onChange does
    // the rest, so an arrow and a pick from the list take the same path.
    timeStepDownButton.onClick = [this] { stepComboBox(timeDivisionBox, -1); };
    timeStepUpButton.onClick = [this] { stepComboBox(timeDivisionBox, 1); };
    sliceStepDownButton.onClick = [this] { stepComboBox(sliceDivisionBox, -1); };
    sliceStepUpButton.onClick = [this] { stepComboBox(sliceDivisionBox, 1); };
}

//==============================================================================
void HalvorineGUI::stepComboBox(juce::ComboBox& box, int step)
{
    const auto n = box.getNumItems();

    if (n <= 0)
        return;

    // With nothing selected, stepping starts from the first item: a step up goes to id 2, and a
    // step down stays at 1 and changes nothing.
    auto current = box.getSelectedId();
    if (current <= 0)
        current = 1;

    // Stepping stops at the ends and does not wrap. With 5 items and id 5 selected, a step up
    // gives 6, limited back to 5; that equals the current id, so there is no notification and no
    // undo step.
    const auto target = juce::jlimit(1, n, current + step);

    if (target != current)
        box.setSelectedId(target, juce::sendNotificationSync);
}

void HalvorineGUI::handleModeClick(int modeIndex)
{
    if (refreshingButtons)
        return;

    const auto current = getModeIndex();

    // This also absorbs the turn-off click of the old mode's button. Going from mode 0 to mode 1,
    // button 0 reports first and matches the current mode, so it returns here; then button 1 gets
    // through and makes the change.
    if (current == modeIndex)
        return;

    // The order matters: the old mode's settings are saved while they are still the live values,
    // then the mode changes, then the new mode's settings are recalled over them. Recalling first
    // would lose the old ones.
    processor.storeModeSettings(current);
    processor.setParameterFromGui(ParameterIDs::mode, static_cast<float>(modeIndex));
    processor.recallModeSettings(modeIndex);

    refreshSelections();
    updateControlVisibility();
    resized();
}

void HalvorineGUI::handleChoiceClick(const juce::Button& button, const juce::String& parameterId, float value,
                                     bool relayout)
{
    if (refreshingButtons)
        return;

    // A click on the button of a pair that is off first runs the turn-off click of its partner, then its own, at
    // once: both writes go to the host in one touch, or a host recording touch automation would see two. A button
    // that is off here is one being turned off; its partner's click follows.
    auto* parameter = processor.apvts.getParameter(parameterId);

    // Clicking FREE while SYNC is on runs this branch for SYNC, now off: it opens the touch and
    // writes 1 again. FREE's click then takes the next branch, writes 0 and closes the touch, so 0
    // is what remains.
    if (!button.getToggleState() && parameter != nullptr && openPairTouch == nullptr)
    {
        openPairTouch = parameter;
        parameter->beginChangeGesture();
        processor.setParameterValue(parameterId, value, true);
    }
    else if (parameter != nullptr && openPairTouch == parameter)
    {
        processor.setParameterValue(parameterId, value, true);
        openPairTouch = nullptr;
        parameter->endChangeGesture();
    }
    else
    {
        // Taken when no partner is being turned off, as for a click on the button that is already
        // on: a single write with no pair touch around it.
        processor.setParameterFromGui(parameterId, value);
    }

    // The choice becomes part of the current mode's stored settings. In a pair of clicks this runs
    // twice, and the second run stores the final value.
    processor.storeModeSettings(getModeIndex());

    if (relayout)
    {
        updateControlVisibility();
        resized();
    }
}

void HalvorineGUI::handleDivisionChange(juce::ComboBox& box, const juce::String& parameterId,
                                        const juce::String& undoName)
{
    // While the flag is set, a change of the box is not the user's and must not be written back.
    // With nothing selected the id is 0, which would be written as -1.
    if (refreshingDivisions || box.getSelectedId() <= 0)
        return;

    // Neither the list nor the arrows have press and release callbacks that open an undo step, so
    // one is opened here. It covers both the parameter and the stored mode settings.
    processor.beginUndoGesture(undoName);
    processor.setParameterFromGui(parameterId, static_cast<float>(box.getSelectedId() - 1));
    processor.storeModeSettings(getModeIndex());
    processor.endUndoGesture();
    repaint();
}

//==============================================================================
void HalvorineGUI::detachChildren()
{
    // The callbacks are cleared first, so an editor closed later during tear-down cannot call
    // showValueEntry on a panel that is going away.
    for (auto& pair : valueLabelPairs())
    {
        pair.second->onEditorShow = nullptr;
        pair.second->onEditorHide = nullptr;
    }

    // Dropping the look matters as much as dropping the callbacks: a component must not keep
    // pointing at a look that is destroyed before it.
    for (auto* slider : allSliders())
    {
        slider->onValueChange = nullptr;
        slider->onDragStart = nullptr;
        slider->onDragEnd = nullptr;
        slider->setLookAndFeel(nullptr);
    }

    const auto detachButton = [](GestureTextButton& button)
    {
        button.onPress = nullptr;
        button.onRelease = nullptr;
        button.onClick = nullptr;
        button.setLookAndFeel(nullptr);
    };

    for (auto& button : modeButtons)
        detachButton(button);

    for (auto* pair : {&syncButtons, &loopSyncButtons, &playModeButtons, &tapeDirectionButtons})
        for (auto& button : *pair)
            detachButton(button);

    for (auto* button : {&timeStepDownButton, &timeStepUpButton, &sliceStepDownButton, &sliceStepUpButton})
        detachButton(*button);

    for (auto* button : {&powerButton, &engageButton})
    {
        button->onPress = nullptr;
        button->onRelease = nullptr;
        button->setLookAndFeel(nullptr);
    }

    for (auto* box : {&timeDivisionBox, &sliceDivisionBox})
    {
        // An open list goes now, as cancelled, while the look that draws it still exists.
        box->hidePopup();
        box->onChange = nullptr;
        box->setLookAndFeel(nullptr);
    }
}
