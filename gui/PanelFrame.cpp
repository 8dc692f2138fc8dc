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
