#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts what a window's peer paints: the framework asks the top-level component's look for the context of every
// paint, with the region it is about to paint as the clip. The framework's default look otherwise.
class PaintCountingLook final : public juce::LookAndFeel_V4
{
public:
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext(const juce::Image& image,
                                                                         juce::Point<int> origin,
                                                                         const juce::RectangleList<int>& clip) override
    {
        ++paints;
        for (const auto& r : clip)
            pixels += static_cast<double>(r.getWidth()) * static_cast<double>(r.getHeight());
        return juce::LookAndFeel_V4::createGraphicsContext(image, origin, clip);
    }

    int paints = 0;
    double pixels = 0.0;
};
