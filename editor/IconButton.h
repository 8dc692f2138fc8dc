#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The menu bar's button. Draws itself in proportion to its size: a dark rounded button with a bold
// label when it has text, otherwise a transparent button with a drawable or a built-in icon.
class IconButton : public juce::Button
{
public:
    enum IconKind
    {
        noIcon = 0,
        gearIcon = 1,
        undoIcon = 4,
        redoIcon = 5
    };

    explicit IconButton(const juce::String& name);
    ~IconButton() override;

    void setText(const juce::String& newText);
    void setIconDrawable(std::unique_ptr<juce::Drawable> newDrawable);

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::String text;
    std::unique_ptr<juce::Drawable> iconDrawable;
    int iconKind = noIcon;
    bool fixedIconSize = false;
    float iconWidth = 0.0f;
    float iconHeight = 0.0f;
    bool showsHoverBackground = true;

private:
    void paintTextMode(juce::Graphics& g, float alphaScale, bool highlighted, bool down);
    void paintIconMode(juce::Graphics& g, float alphaScale, bool highlighted, bool down);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IconButton)
};
