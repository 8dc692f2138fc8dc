#pragma once

#include "SliceCore.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct ViewContext;

// The Stutter mode's picture: the live input with the capture window and the newest slice above, and below
// the output timeline, one block per window filled with copies of the slice captured at its start.
class StutterView
{
public:
    void advance(const ViewContext& context, double nowMs);
    void paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context);
    void addPictureKey(PictureKey& key, const ViewContext& context) const;

    SliceCore& core() noexcept { return history; }
    const SliceCore& core() const noexcept { return history; }

private:
    SliceCore history{SliceStyle::stutter};
};
