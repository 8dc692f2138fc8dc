#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's one font factory: the framework's default typeface at a height in pixels, plain or bold. The panel
// passes heights through its scale; the menus and dialogs give theirs in pixels of their own size.
inline juce::Font makeUiFont(float height, bool bold)
{
    return juce::Font(height, bold ? juce::Font::bold : juce::Font::plain);
}
