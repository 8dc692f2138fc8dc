// The panel's icon members at its own scale.
#include "HalvorineGUI.h"

#include "PanelIcons.h"

// The scale is read at each call, so the icon follows the panel.
void HalvorineGUI::drawPowerIcon(juce::Graphics& g, juce::Rectangle<float> area, bool on, bool hover) const
{
    PanelIcons::drawPowerIcon(g, area, on, hover, scaled(1.0f));
}

// The name passes through unchanged and must be one PanelIcons knows.
void HalvorineGUI::drawModeIcon(juce::Graphics& g, const juce::String& iconName, juce::Rectangle<float> area,
                                juce::Colour colour) const
{
    PanelIcons::drawModeIcon(g, iconName, area, colour, scaled(1.0f));
}
