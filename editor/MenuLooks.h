/*
 * Supplies the drawing and font hooks with which JUCE paints pop-up menus and alert windows in one
 * dark style; the framework calls the overrides while it measures and paints. The menu look
 * carries sizes as state, so setSizesFromHeight has to run before a menu is measured, as
 * buildPresetMenu does each time it builds one. The dialog look has no size fields of its own.
 */
#pragma once

#include "looks/QuietLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The dark look of the menu bar's pop-up menus. Its sizes follow the menu bar's height.
class MenuBarLookAndFeel : public QuietLookAndFeel
{
public:
    MenuBarLookAndFeel() = default;

    // Item font 0.28 h, header font 0.32 h, item height roundf (0.33 h).
    void setSizesFromHeight(float h);

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

    // These values hold until the first setSizesFromHeight. A height of 40 then gives an item font
    // of 11.2, a header font of 12.8 and an item height of 13, rounded from 13.2.
    float itemFontSize = 14.0f;
    float headerFontSize = 13.0f;
    int itemHeight = 30;
};

// The dark look of the preset dialogs (alert windows).
class DialogLookAndFeel : public QuietLookAndFeel
{
public:
    DialogLookAndFeel();

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
};
