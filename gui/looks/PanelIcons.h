#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The vector icons of the panel's buttons, drawn at the panel scale s. Message thread only.
namespace PanelIcons
{
// The power symbol centred in the area: an open ring with a bar through its gap.
void drawPowerIcon(juce::Graphics& g, juce::Rectangle<float> area, bool on, bool hover, float s);

// The icon named "ModeSlow", "ModeReverse", "ModeStop", "TapeStopChoice", "TapeStartChoice", "ModeStutter",
// "ModeRepeat", "ModeWarp" or "Trigger" in one colour; any other name draws nothing.
void drawModeIcon(juce::Graphics& g, const juce::String& iconName, juce::Rectangle<float> area, juce::Colour colour,
                  float s);

// Whether drawModeIcon draws something for the name.
bool hasIcon(const juce::String& iconName);
} // namespace PanelIcons
