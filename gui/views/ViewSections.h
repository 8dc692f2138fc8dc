#pragma once

#include <juce_graphics/juce_graphics.h>

// The two-part layout of the Stutter, Repeat and Warp views: a header line, an upper section, a second header
// line and a lower section, inside the view area less its margins. s is the panel scale.
struct ViewSections
{
    juce::Rectangle<float> header1, sectionA, header2, sectionB;
};

ViewSections twoSectionLayout(juce::Rectangle<float> area, float s) noexcept;
