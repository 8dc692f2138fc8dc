#include "SlowView.h"

#include "HalvorineGUI.h"

void SlowView::advance(HalvorineGUI& panel, double nowMs)
{
    juce::ignoreUnused(panel, nowMs);
}

void SlowView::paint(juce::Graphics& g, juce::Rectangle<float> area, HalvorineGUI& panel)
{
    juce::ignoreUnused(g, area, panel);
}
