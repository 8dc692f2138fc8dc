#include "RepeatView.h"

#include "HalvorineGUI.h"

void RepeatView::advance(HalvorineGUI& panel, double nowMs)
{
    history.advance(SliceCore::readTickInputs(panel), nowMs, panel.getDisplayState());
}

void RepeatView::paint(juce::Graphics& g, juce::Rectangle<float> area, HalvorineGUI& panel)
{
    history.paint(g, area, SliceCore::readPaintInputs(panel));
}
