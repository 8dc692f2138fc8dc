#include "ReverseView.h"

#include "HalvorineGUI.h"

void ReverseView::advance(HalvorineGUI& panel, double nowMs)
{
    juce::ignoreUnused(panel, nowMs);
}

void ReverseView::paint(juce::Graphics& g, juce::Rectangle<float> area, HalvorineGUI& panel)
{
    juce::ignoreUnused(g, area, panel);
}
