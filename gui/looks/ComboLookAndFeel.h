/*
 * Declares the painter for combo boxes and their menus as a set of JUCE look-and-feel overrides.
 * The framework calls them at layout, menu sizing and paint time, and they share no state but the
 * panel reference and the menu colours set in the constructor.
 */
#pragma once

#include "HalvorineGUI.h"
#include "QuietLookAndFeel.h"

// Draws the division boxes (no arrow; a dot shows whether the effect is active), their text and the
// pop-up list of divisions they open.
class HalvorineGUI::ComboLookAndFeel : public QuietLookAndFeel
{
public:
    explicit ComboLookAndFeel(HalvorineGUI& owner);

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    // Runs at layout, not at each paint, so what it stores in the label can be older than the
    // panel's state.
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

private:
    // Held by reference and not owned: the panel must outlive this object.
    HalvorineGUI& panel;

    JUCE_DECLARE_NON_COPYABLE(ComboLookAndFeel)
};
