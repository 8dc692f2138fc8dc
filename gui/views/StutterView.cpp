#include "StutterView.h"

#include "HalvorineGUI.h"

void StutterView::advance(HalvorineGUI& panel, double nowMs)
{
    juce::ignoreUnused(panel, nowMs);
}

void StutterView::paint(juce::Graphics& g, juce::Rectangle<float> area, HalvorineGUI& panel)
{
    juce::ignoreUnused(g, area, panel);
}
