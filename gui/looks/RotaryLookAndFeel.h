#pragma once

#include "HalvorineGUI.h"
#include "QuietLookAndFeel.h"

// Draws the panel's two knobs and seven horizontal sliders; "Playback Speed" gets its speed detents and
// "Smooth" its percent scale. The mouse travel of a horizontal slider is its drawn track.
class HalvorineGUI::RotaryLookAndFeel : public QuietLookAndFeel
{
public:
    explicit RotaryLookAndFeel(HalvorineGUI& owner) : panel(owner) {}

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

private:
    HalvorineGUI& panel;

    JUCE_DECLARE_NON_COPYABLE(RotaryLookAndFeel)
};
