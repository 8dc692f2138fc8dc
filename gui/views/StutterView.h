#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HalvorineGUI;

// The Stutter mode's picture: its own animation state, an advance step run on every panel tick and a painter.
class StutterView
{
public:
    void advance(HalvorineGUI& panel, double nowMs);
    void paint(juce::Graphics& g, juce::Rectangle<float> area, HalvorineGUI& panel);
};
