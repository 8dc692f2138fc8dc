#pragma once

#include "HalvorineGUI.h"

class HalvorineGUI::ComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit ComboLookAndFeel(HalvorineGUI& owner) : panel(owner) {}

protected:
    HalvorineGUI& panel;

    JUCE_DECLARE_NON_COPYABLE(ComboLookAndFeel)
};
