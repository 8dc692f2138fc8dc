/*
 * Cuts the view area from the top down, each strip shortening the rest.
 */
#include "ViewSections.h"

ViewSections twoSectionLayout(juce::Rectangle<float> area, float s) noexcept
{
    auto r = area.reduced(15.0f * s, 12.0f * s);
    ViewSections sections;
    sections.header1 = r.removeFromTop(16.0f * s);
    r.removeFromTop(4.0f * s);
    // A share of what remains here: 100 left gives 52.
    sections.sectionA = r.removeFromTop(0.52f * r.getHeight());
    r.removeFromTop(5.0f * s);
    sections.header2 = r.removeFromTop(15.0f * s);
    sections.sectionB = r;
    return sections;
}
