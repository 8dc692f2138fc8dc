#include "TapeView.h"

#include "HalvorineGUI.h"

void TapeView::advance(HalvorineGUI& panel, double nowMs)
{
    juce::ignoreUnused(panel, nowMs);
}

void TapeView::paint(juce::Graphics& g, juce::Rectangle<float> area, HalvorineGUI& panel)
{
    juce::ignoreUnused(g, area, panel);
}
