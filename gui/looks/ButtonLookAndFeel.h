#pragma once

#include "HalvorineGUI.h"

class HalvorineGUI::ButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit ButtonLookAndFeel(HalvorineGUI& owner) : panel(owner) {}

protected:
    HalvorineGUI& panel;

    JUCE_DECLARE_NON_COPYABLE(ButtonLookAndFeel)
};
