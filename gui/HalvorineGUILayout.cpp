// Where the panel's children go and which of them show for the current mode and settings.
#include "HalvorineGUI.h"

#include "PanelLayout.h"

namespace
{
PanelLayout::ControlSettings readControlSettings(const HalvorineGUI& panel)
{
    PanelLayout::ControlSettings settings;
    settings.mode = panel.getModeIndex();
    settings.sync = panel.rawParameter(ParameterIDs::sync) >= 0.5f;
    settings.loopSync = panel.rawParameter(ParameterIDs::loopSync) >= 0.5f;
    settings.triggered = panel.rawParameter(ParameterIDs::triggerMode) >= 0.5f;
    return settings;
}
} // namespace

// Layout is computed in floats and turned into a component's integer bounds here alone, so all
// children are converted the same way.
void HalvorineGUI::applyBounds(juce::Component& component, juce::Rectangle<float> bounds)
{
    component.setBounds(PanelLayout::toChildBounds(bounds));
}

void HalvorineGUI::resized()
{
    const auto frame = PanelLayout::layoutFrame(static_cast<float>(getWidth()), static_cast<float>(getHeight()));

    // The areas are kept as members because some are needed without a new frame. layoutControls
    // reads controlsArea, also when updateControlVisibility calls it between two resizes, so this
    // must be stored before the call below.
    headerArea = frame.headerArea;
    modeStripArea = frame.modeStripArea;
    centreArea = frame.centreArea;
    displayArea = frame.displayArea;
    controlsArea = frame.controlsArea;
    footerArea = frame.footerArea;
    smoothArea = frame.smoothArea;
    mixArea = frame.mixArea;
    outputArea = frame.outputArea;

    layoutHeader(frame);
    layoutModeButtons(frame);
    layoutControls();
    layoutFooter(frame);

    // The read-out text grows with the panel: 11.1 at scale 1, 22.2 at scale 2.
    const auto font = makeUiFont(frame.scale * 11.1f, true);
    for (auto& pair : valueLabelPairs())
    {
        pair.second->setFont(font);
        // An open editor took the read-out's font when it opened.
        if (auto* editor = pair.second->getCurrentTextEditor())
            editor->applyFontToAllText(font);
    }

    // Boxes and sliders keep what the scale gave their text and travel when they last laid themselves out,
    // which a host may have made happen while the panel was tiny and the controls area left them where they
    // were: they lay out again at this size's scale, whether or not their bounds changed.
    for (auto* box : {&timeDivisionBox, &sliceDivisionBox})
        box->resized();
    for (auto* slider : allSliders())
        slider->resized();
}

void HalvorineGUI::layoutHeader(const PanelLayout::FrameAreas& frame)
{
    applyBounds(logo, frame.logo);
    applyBounds(powerButton, frame.powerButton);
}

void HalvorineGUI::layoutModeButtons(const PanelLayout::FrameAreas& frame)
{
    // Button i takes frame slot i, so the strip shows the modes in the order of their numbers.
    for (size_t i = 0; i < modeButtons.size(); ++i)
        applyBounds(modeButtons[i], frame.modeButtons[i]);
}

// Nothing here depends on mode or settings, so the footer is placed on a resize only and not when
// visibility changes.
void HalvorineGUI::layoutFooter(const PanelLayout::FrameAreas& frame)
{
    applyBounds(smoothSlider, frame.smooth.slider);
    applyBounds(smoothValueLabel, frame.smooth.label);
    applyBounds(mixSlider, frame.mix.slider);
    applyBounds(mixValueLabel, frame.mix.label);
    applyBounds(outputSlider, frame.output.slider);
    applyBounds(outputValueLabel, frame.output.label);
}

void HalvorineGUI::layoutControls()
{
    const auto s = scaled(1.0f);
    const auto c = PanelLayout::layoutControls(controlsArea, s, readControlSettings(*this));

    // When the controls could not be placed, every control and caption area keeps its former
    // bounds. That is the case resized allows for when it lays out the boxes and sliders again.
    if (!c.placed)
        return;

    firstCaptionArea = c.firstCaptionArea;
    secondCaptionArea = c.secondCaptionArea;
    shapeCaptionArea = c.shapeCaptionArea;
    playModeCaptionArea = c.playModeCaptionArea;

    // A row missing for the current settings leaves its controls where they were; it does not hide
    // them. Hiding is up to updateControlVisibility. The two helpers below follow the same rule.
    const auto placeSliderRow =
        [this](const std::optional<PanelLayout::SliderRow>& row, juce::Slider& slider, juce::Label& label)
    {
        if (row.has_value())
        {
            applyBounds(slider, row->slider);
            applyBounds(label, row->label);
        }
    };
    const auto placeDivisionRow = [this](const std::optional<PanelLayout::DivisionRow>& row, juce::ComboBox& box,
                                         juce::Component& down, juce::Component& up)
    {
        if (row.has_value())
        {
            applyBounds(down, row->down);
            applyBounds(up, row->up);
            applyBounds(box, row->box);
        }
    };
    const auto placePair =
        [this](const std::optional<PanelLayout::ChoicePair>& pair, std::array<GestureTextButton, 2>& buttons)
    {
        if (pair.has_value())
        {
            applyBounds(buttons[0], (*pair)[0]);
            applyBounds(buttons[1], (*pair)[1]);
        }
    };

    placeDivisionRow(c.timeDivision, timeDivisionBox, timeStepDownButton, timeStepUpButton);
    placeSliderRow(c.freeTime, freeTimeSlider, freeTimeValueLabel);
    placePair(c.syncButtons, syncButtons);
    placePair(c.tapeDirectionButtons, tapeDirectionButtons);
    placeSliderRow(c.shape, shapeSlider, shapeValueLabel);

    if (c.playbackSpeed.has_value())
        applyBounds(playbackSpeedSlider, *c.playbackSpeed);

    placeDivisionRow(c.sliceDivision, sliceDivisionBox, sliceStepDownButton, sliceStepUpButton);
    placeSliderRow(c.loopFreeTime, loopFreeTimeSlider, loopFreeTimeValueLabel);
    placePair(c.loopSyncButtons, loopSyncButtons);
    placeSliderRow(c.warpDepth, warpDepthSlider, warpDepthValueLabel);
    placeSliderRow(c.driftRate, driftRateSlider, driftRateValueLabel);

    // Unlike the rows above, these are not optional: they get bounds whenever the layout is
    // placed, and whether they show is decided separately.
    applyBounds(playModeButtons[0], c.playModeButtons[0]);
    applyBounds(playModeButtons[1], c.playModeButtons[1]);
    applyBounds(engageButton, c.engageButton);
}

// Each slider is switched by the same flag as its read-out, and each division box by the same flag
// as its two arrows, so no part of a group is left on screen alone.
void HalvorineGUI::updateControlVisibility()
{
    const auto v = PanelLayout::visibilityFor(readControlSettings(*this));

    for (auto* c : std::initializer_list<juce::Component*>{&timeDivisionBox, &timeStepDownButton, &timeStepUpButton})
        c->setVisible(v.timeDivision);

    freeTimeSlider.setVisible(v.freeTime);
    freeTimeValueLabel.setVisible(v.freeTime);
    syncButtons[0].setVisible(v.syncButtons);
    syncButtons[1].setVisible(v.syncButtons);
    playbackSpeedSlider.setVisible(v.playbackSpeed);
    tapeDirectionButtons[0].setVisible(v.tapeDirectionButtons);
    tapeDirectionButtons[1].setVisible(v.tapeDirectionButtons);

    for (auto* c : std::initializer_list<juce::Component*>{&sliceDivisionBox, &sliceStepDownButton, &sliceStepUpButton})
        c->setVisible(v.sliceDivision);

    loopFreeTimeSlider.setVisible(v.loopFreeTime);
    loopFreeTimeValueLabel.setVisible(v.loopFreeTime);
    loopSyncButtons[0].setVisible(v.loopSyncButtons);
    loopSyncButtons[1].setVisible(v.loopSyncButtons);
    shapeSlider.setVisible(v.shape);
    shapeValueLabel.setVisible(v.shape);

    for (auto* c : std::initializer_list<juce::Component*>{&warpDepthSlider, &warpDepthValueLabel, &driftRateSlider,
                                                           &driftRateValueLabel})
        c->setVisible(v.warp);

    playModeButtons[0].setVisible(v.playModeButtons);
    playModeButtons[1].setVisible(v.playModeButtons);
    engageButton.setVisible(v.engage);

    // Placement comes along with visibility because a control that just appeared may still have
    // bounds from an earlier size: layoutControls skipped it while its row was missing. Callers
    // that change only the settings therefore need no full resize to get the controls placed.
    layoutControls();
}
