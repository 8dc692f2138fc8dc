#pragma once

#include "PluginInfo.h"

#include <juce_graphics/juce_graphics.h>

// The editor window's size rules as pure functions of the display's user area and the product record.
namespace EditorSizing
{
struct SizeLimits
{
    int minWidth = 1;
    int minHeight = 1;
    int maxWidth = 1;
    int maxHeight = 1;

    bool operator==(const SizeLimits& other) const
    {
        return minWidth == other.minWidth && minHeight == other.minHeight && maxWidth == other.maxWidth &&
               maxHeight == other.maxHeight;
    }
};

// max (aspectRatio, 0.1).
double aspectOf(const PluginInfo& info);

// 0.5, 0.75, 1, 1.25, 1.5 for the display sizes 0 to 4; anything else 1.
double guiScaleFactor(int guiScalePreset);

// The default window size (at 0, 0) for a display's user area and a display size.
juce::Rectangle<int> computeDefaultSize(juce::Rectangle<int> userArea, const PluginInfo& info, int guiScalePreset);

// Resize limits: widths from the display's width, heights from the widths.
SizeLimits computeSizeLimits(juce::Rectangle<int> userArea, const PluginInfo& info);

// A stored size, width and height each clamped to the limits by itself (any float, even non-finite).
juce::Point<int> clampStoredSize(float width, float height, const SizeLimits& limits);

// The menu bar's height in an editor of the given height.
int menuBarHeight(int editorHeight, const PluginInfo& info);

// Sizes below the smallest normal window (500 x 400) are laid out but never stored.
bool isStorableSize(int width, int height, const PluginInfo& info);

// The display to size against: the one holding the window when it has a place on screen, else the
// main display, else the bounding box of all user areas.
juce::Rectangle<int> chooseUserArea(const juce::Rectangle<int>* userAreaHoldingWindow,
                                    const juce::Rectangle<int>* mainDisplayUserArea, juce::Rectangle<int> allUserAreas);
} // namespace EditorSizing
