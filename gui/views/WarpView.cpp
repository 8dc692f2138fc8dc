#include "WarpView.h"

#include "HalvorineGUI.h"

void WarpView::advance(HalvorineGUI& panel, double nowMs)
{
    juce::ignoreUnused(panel, nowMs);
}

void WarpView::paint(juce::Graphics& g, juce::Rectangle<float> area, HalvorineGUI& panel)
{
    juce::ignoreUnused(g, area, panel);
}
