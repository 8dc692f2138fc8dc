// The panel's own painting: background, header, display, captions and footer.
#include "HalvorineGUI.h"

void HalvorineGUI::paintBackground(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff0b1015));
}

void HalvorineGUI::paintHeader(juce::Graphics& g)
{
    juce::ignoreUnused(g);
}

void HalvorineGUI::paintDisplay(juce::Graphics& g)
{
    paintModeDisplay(g, displayArea, getModeIndex());
}

void HalvorineGUI::paintModeDisplay(juce::Graphics& g, juce::Rectangle<float> area, int mode)
{
    switch (mode)
    {
    case 0:
        paintStretchView(g, area);
        break;
    case 1:
        paintReverseView(g, area);
        break;
    case 2:
        paintTapeView(g, area);
        break;
    case 3:
        paintStutterView(g, area);
        break;
    case 4:
        paintRepeatView(g, area);
        break;
    case 5:
        paintWarpView(g, area);
        break;
    default:
        break;
    }
}

void HalvorineGUI::paintSectionCaptions(juce::Graphics& g)
{
    juce::ignoreUnused(g);
}

void HalvorineGUI::paintFooterCaptions(juce::Graphics& g)
{
    juce::ignoreUnused(g);
}

//==============================================================================
// Timing maths, shared drawing helpers and icons: placeholders until their owners fill them in.
double HalvorineGUI::getWindowSeconds() const
{
    return 1.0;
}

double HalvorineGUI::getBarSpanSeconds() const
{
    return 2.0;
}

void HalvorineGUI::drawScrew(juce::Graphics& g, juce::Point<float> centre) const
{
    juce::ignoreUnused(g, centre);
}

void HalvorineGUI::drawSectionPanel(juce::Graphics& g, juce::Rectangle<float> area, float cornerFactor,
                                    bool gradient) const
{
    juce::ignoreUnused(gradient);
    g.setColour(juce::Colour(0xff0a0f14));
    g.fillRoundedRectangle(area, scaled(cornerFactor));
}

void HalvorineGUI::drawCaption(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text) const
{
    juce::ignoreUnused(g, area, text);
}

void HalvorineGUI::drawStatusPill(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                                  bool highlighted) const
{
    juce::ignoreUnused(g, area, text, highlighted);
}

void HalvorineGUI::drawGrid(juce::Graphics& g, juce::Rectangle<float> area, int divisions, float alpha) const
{
    juce::ignoreUnused(g, area, divisions, alpha);
}

void HalvorineGUI::drawScopeWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                                 float thicknessFactor) const
{
    juce::ignoreUnused(g, area, colour, thicknessFactor);
}

void HalvorineGUI::drawLabelValue(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label,
                                  const juce::String& value) const
{
    juce::ignoreUnused(g, area, label, value);
}

void HalvorineGUI::drawPowerIcon(juce::Graphics& g, juce::Rectangle<float> area, bool on, bool hover) const
{
    juce::ignoreUnused(g, area, on, hover);
}

void HalvorineGUI::drawModeIcon(juce::Graphics& g, const juce::String& iconName, juce::Rectangle<float> area,
                                juce::Colour colour) const
{
    juce::ignoreUnused(g, iconName, area, colour);
}
