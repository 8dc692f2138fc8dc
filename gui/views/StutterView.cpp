#include "StutterView.h"

#include "HalvorineGUI.h"

void StutterView::advance(HalvorineGUI& panel, double nowMs)
{
    history.advance(SliceCore::readTickInputs(panel), nowMs, panel.getDisplayState());
}

void StutterView::paint(juce::Graphics& g, juce::Rectangle<float> area, HalvorineGUI& panel)
{
    history.paint(g, area, SliceCore::readPaintInputs(panel));
}
