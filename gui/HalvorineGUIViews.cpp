// The panel's view members forward to the view objects, which keep their own state.
#include "HalvorineGUI.h"

void HalvorineGUI::paintStretchView(juce::Graphics& g, juce::Rectangle<float> area)
{
    slowView.paint(g, area, *this);
}

void HalvorineGUI::paintReverseView(juce::Graphics& g, juce::Rectangle<float> area)
{
    reverseView.paint(g, area, *this);
}

void HalvorineGUI::paintTapeView(juce::Graphics& g, juce::Rectangle<float> area)
{
    tapeView.paint(g, area, *this);
}

void HalvorineGUI::paintStutterView(juce::Graphics& g, juce::Rectangle<float> area)
{
    stutterView.paint(g, area, *this);
}

void HalvorineGUI::paintRepeatView(juce::Graphics& g, juce::Rectangle<float> area)
{
    repeatView.paint(g, area, *this);
}

void HalvorineGUI::paintWarpView(juce::Graphics& g, juce::Rectangle<float> area)
{
    warpView.paint(g, area, *this);
}

void HalvorineGUI::advanceReverseAnimation()
{
    reverseView.advance(*this, nowMs());
}

void HalvorineGUI::advanceStutterAnimation()
{
    stutterView.advance(*this, nowMs());
}

void HalvorineGUI::advanceRepeatAnimation()
{
    repeatView.advance(*this, nowMs());
}

void HalvorineGUI::advanceWarpHistory()
{
    warpView.advance(*this, nowMs());
}

void HalvorineGUI::advanceTapeAnimation()
{
    tapeView.advance(*this, nowMs());
}
