#pragma once

#include "HalvorineGUI.h"
#include "QuietLookAndFeel.h"

// Draws every button of the panel, chosen by component name: the power disc, the step arrows, the mode
// buttons with their icons, Engage with its bolt, the tape buttons with their curves, and plain choices.
class HalvorineGUI::ButtonLookAndFeel : public QuietLookAndFeel
{
public:
    explicit ButtonLookAndFeel(HalvorineGUI& owner) : panel(owner) {}

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;

    enum class Kind
    {
        power,
        step,
        mode,
        engage,
        tape,
        plain
    };
    // Exact, case-sensitive names; "Mode" and "Step" as four-character prefixes.
    static Kind kindForName(const juce::String& name);

private:
    void drawPowerBackground(juce::Graphics& g, juce::Button& button, bool hover);

    HalvorineGUI& panel;

    JUCE_DECLARE_NON_COPYABLE(ButtonLookAndFeel)
};
