// The panel's construction, destruction, 50 ms refresh and the helpers its looks and painters share.
#include "HalvorineGUI.h"

#include "PanelClock.h"
#include "PanelLayout.h"
#include "ValueText.h"
#include "looks/ButtonLookAndFeel.h"
#include "looks/ComboLookAndFeel.h"
#include "looks/RotaryLookAndFeel.h"

namespace
{
const juce::Colour textColour{Palette::text};
} // namespace

HalvorineGUI::HalvorineGUI(HalvorineAudioProcessor& processorToUse)
    : processor(processorToUse), rotaryLookAndFeel(std::make_unique<RotaryLookAndFeel>(*this)),
      buttonLookAndFeel(std::make_unique<ButtonLookAndFeel>(*this)),
      comboLookAndFeel(std::make_unique<ComboLookAndFeel>(*this))
{
    logo.setDrawable(BrandLogoSimple::createDrawableFromSvg(BrandLogoSimple::svgText));

    setWantsKeyboardFocus(true);
    setOpaque(true); // the plate covers every pixel

    setUpSliders();
    setUpValueLabels();

    for (auto* slider : allSliders())
    {
        slider->setLookAndFeel(rotaryLookAndFeel.get());
        addAndMakeVisible(*slider);
        installSliderCallbacks(*slider);
    }

    setUpGestureButton(powerButton, {}, "PowerIcon", "Toggle Halvorine power");
    setUpGestureButton(engageButton, "ENGAGE", "Engage", "Engage the selected effect in Triggered mode");

    addAndMakeVisible(logo);
    logo.setAlpha(isPowerOn() ? 1.0f : 0.24f);

    setUpModeAndChoiceButtons();
    setUpStepButtonsAndBoxes();

    auto& tree = processor.apvts;
    const auto sliders = allSliders();

    for (size_t i = 0; i < sliders.size(); ++i)
        sliderAttachments[i] = std::make_unique<SliderAttachment>(tree, sliderParameterIds()[i], *sliders[i]);

    powerAttachment = std::make_unique<ButtonAttachment>(tree, ParameterIDs::power, powerButton);
    engageAttachment = std::make_unique<ButtonAttachment>(tree, ParameterIDs::trigger, engageButton);

    updateValueLabels();
    refreshSelections();
    // Opening the editor writes the current mode's timing into the per-mode memory.
    processor.storeModeSettings(getModeIndex());
    updateControlVisibility();
    startTimer(tickIntervalMs);
}

HalvorineGUI::~HalvorineGUI()
{
    stopTimer();

    // Closed mid-press or mid-drag: the release will never come.
    endHostGesturesOfOpenDrags();

    if (mouseGestureOpen)
        endMouseGesture();

    if (openPairTouch != nullptr)
        openPairTouch->endChangeGesture();

    detachChildren();

    engageAttachment.reset();
    powerAttachment.reset();

    for (auto it = sliderAttachments.rbegin(); it != sliderAttachments.rend(); ++it)
        it->reset();
}

//==============================================================================
std::array<juce::Slider*, 9> HalvorineGUI::allSliders() noexcept
{
    return {&freeTimeSlider, &loopFreeTimeSlider,  &shapeSlider, &warpDepthSlider, &driftRateSlider,
            &smoothSlider,   &playbackSpeedSlider, &mixSlider,   &outputSlider};
}

std::array<std::pair<juce::Slider*, juce::Label*>, 8> HalvorineGUI::valueLabelPairs() noexcept
{
    return {{{&freeTimeSlider, &freeTimeValueLabel},
             {&loopFreeTimeSlider, &loopFreeTimeValueLabel},
             {&shapeSlider, &shapeValueLabel},
             {&warpDepthSlider, &warpDepthValueLabel},
             {&driftRateSlider, &driftRateValueLabel},
             {&smoothSlider, &smoothValueLabel},
             {&mixSlider, &mixValueLabel},
             {&outputSlider, &outputValueLabel}}};
}

juce::Label* HalvorineGUI::valueLabelFor(const juce::Slider& slider)
{
    for (auto& [s, label] : valueLabelPairs())
        if (s == &slider)
            return label;

    return nullptr;
}

//==============================================================================
float HalvorineGUI::scaled(float designLength) const
{
    return PanelLayout::scaleFor(static_cast<float>(getWidth()), static_cast<float>(getHeight())) * designLength;
}

bool HalvorineGUI::isPowerOn() const
{
    return rawParameter(ParameterIDs::power) >= 0.5f;
}

int HalvorineGUI::getModeIndex() const
{
    return juce::jlimit(0, 5, roundParameterToInt(rawParameter(ParameterIDs::mode)));
}

juce::String HalvorineGUI::getTimeDisplayText() const
{
    if (rawParameter(ParameterIDs::sync) >= 0.5f)
    {
        const auto text = timeDivisionBox.getText();
        return text.isEmpty() ? juce::String("SYNC") : text.toUpperCase();
    }

    return formatValue(freeTimeSlider).toUpperCase();
}

juce::String HalvorineGUI::formatValue(const juce::Slider& slider) const
{
    auto kind = ValueText::Kind::percent;

    if (&slider == &freeTimeSlider || &slider == &loopFreeTimeSlider)
        kind = ValueText::Kind::time;
    else if (&slider == &outputSlider)
        kind = ValueText::Kind::decibels;
    else if (&slider == &driftRateSlider)
        kind = ValueText::Kind::hertz;

    return ValueText::format(kind, slider.getValue());
}

double HalvorineGUI::nowMs()
{
    return PanelClock::nowMs();
}

//==============================================================================
void HalvorineGUI::updateValueLabel(juce::Slider& slider)
{
    auto* label = valueLabelFor(slider);

    // Never overwrite what the user is typing.
    if (label == nullptr || label->getCurrentTextEditor() != nullptr)
        return;

    label->setText(formatValue(slider), juce::dontSendNotification);
}

void HalvorineGUI::updateValueLabels()
{
    for (auto& pair : valueLabelPairs())
        updateValueLabel(*pair.first);
}

void HalvorineGUI::syncDivisionBox(juce::ComboBox& box, const juce::String& parameterId)
{
    const auto id = roundParameterToInt(rawParameter(parameterId)) + 1;

    if (box.getSelectedId() != id)
        box.setSelectedId(id, juce::dontSendNotification);
}

void HalvorineGUI::refreshSelections()
{
    {
        const juce::ScopedValueSetter<bool> guard(refreshingDivisions, true);
        syncDivisionBox(timeDivisionBox, ParameterIDs::timeDivision);
        syncDivisionBox(sliceDivisionBox, ParameterIDs::stutterRateDivision);
    }

    const juce::ScopedValueSetter<bool> guard(refreshingButtons, true);
    const auto mode = getModeIndex();

    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i].setToggleState(static_cast<int>(i) == mode, juce::dontSendNotification);

    const auto setPair = [](std::array<GestureTextButton, 2>& pair, bool firstOn)
    {
        pair[0].setToggleState(firstOn, juce::dontSendNotification);
        pair[1].setToggleState(!firstOn, juce::dontSendNotification);
    };

    setPair(syncButtons, rawParameter(ParameterIDs::sync) >= 0.5f);
    setPair(loopSyncButtons, rawParameter(ParameterIDs::loopSync) >= 0.5f);
    setPair(playModeButtons, rawParameter(ParameterIDs::triggerMode) < 0.5f);
    setPair(tapeDirectionButtons, rawParameter(ParameterIDs::tapeDirection) < 0.5f);
}

//==============================================================================
void HalvorineGUI::paint(juce::Graphics& g)
{
    // Shown again, the window asks for a frame before the next tick would come: it shows what is, not what was.
    if (windowHidden)
        timerCallback();

    // Background, header, section panels, display, captions and footer (gui/PanelFrame.cpp).
    paintFrame(g);
}

void HalvorineGUI::applyDimming()
{
    const auto on = isPowerOn();
    const auto labelColour = textColour.withAlpha(on ? 0.94f : 0.18f);
    const auto boxColour = textColour.withAlpha(on ? 0.92f : 0.18f);

    for (auto& pair : valueLabelPairs())
        pair.second->setColour(juce::Label::textColourId, labelColour);

    // Each control repaints itself when its colour changes, and only then.
    for (auto* box : {&timeDivisionBox, &sliceDivisionBox})
        box->setColour(juce::ComboBox::textColourId, boxColour);

    logo.setAlpha(on ? 1.0f : 0.84f);
}

bool HalvorineGUI::followWindowVisibility()
{
    if (isWindowHidden == nullptr)
        return false;

    lastVisibilityQuestionMs = nowMs();
    const auto hidden = isWindowHidden();

    if (hidden != windowHidden)
    {
        windowHidden = hidden;

        // Hidden, the timer only looks now and then whether the window shows again: mostly the first frame the
        // window asks for (paint) wakes the panel at once.
        if (isTimerRunning())
            startTimer(hidden ? visibilityPollIntervalMs : tickIntervalMs);

        // Shown again, the panel is painted whole: the window lost what it showed, and the event that asks for it
        // may have been read in by the question just asked, where it waits until the next event arrives.
        if (!hidden)
            shownFrame.valid = false;

        if (onHiddenChanged != nullptr)
            onHiddenChanged(hidden);
    }

    return hidden;
}

bool HalvorineGUI::isVisibilityPollDue() const
{
    return std::abs(nowMs() - lastVisibilityQuestionMs) >= visibilityPollIntervalMs;
}

bool HalvorineGUI::checkWindowHidden()
{
    return windowHidden || followWindowVisibility();
}

void HalvorineGUI::timerCallback()
{
    // A host may close the window by hiding it: nothing is animated or painted until it shows again.
    const auto wasHidden = windowHidden;

    if (wasHidden && followWindowVisibility())
        return;

    advanceViews();
    const auto controls = makeControlsKey();
    const auto picture = makeShownPictureKey();

    // Whether the window is hidden is asked before anything new is shown, and otherwise only now and then: a still
    // panel asks the window system nothing, and a hidden one stops within a tick of anything changing.
    if (!wasHidden && (hasSomethingNewToShow(controls, picture) || isVisibilityPollDue()) && followWindowVisibility())
        return;

    refreshSelections();
    updateControlVisibility();
    updateValueLabels();
    applyDimming();

    repaintWhatChanged(controls, picture);
}

//==============================================================================
void HalvorineGUI::GestureTextButton::mouseDown(const juce::MouseEvent& e)
{
    if (onPress)
        onPress();

    juce::TextButton::mouseDown(e);
}

void HalvorineGUI::GestureTextButton::mouseUp(const juce::MouseEvent& e)
{
    juce::TextButton::mouseUp(e);

    if (onRelease)
        onRelease();
}
