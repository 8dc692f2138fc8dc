#pragma once

#include "HalvorineGUI.h"

class HalvorineGUI::RotaryLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit RotaryLookAndFeel(HalvorineGUI& owner) : panel(owner) {}

protected:
    HalvorineGUI& panel;

    JUCE_DECLARE_NON_COPYABLE(RotaryLookAndFeel)
};
