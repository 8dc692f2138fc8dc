#pragma once

#include "SliceCore.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct ViewContext;

// The Repeat mode's picture: like the Stutter view, but the engine loops the first slice of each window, so
// that is the slice captured, marked at the window's start and repeated in the output blocks.
class RepeatView
{
public:
    void advance(const ViewContext& context, double nowMs);
    void paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context);
    void addPictureKey(PictureKey& key, const ViewContext& context) const;

    SliceCore& core() noexcept { return history; }
    const SliceCore& core() const noexcept { return history; }

private:
    SliceCore history{SliceStyle::repeat};
};
