#pragma once

#include "PanelStaticLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A control's picture over the panel's static layer, kept between frames and copied in one piece while the
// control neither repaints itself (state, value, hover, enablement, size) nor the layer changes (size, power,
// mode). The picture is painted, in the panel's own coordinates, onto a copy of the layer's pixels under the
// control, which are the pixels the control would otherwise paint over, so it is the same picture. Where that does not
// hold (no usable layer, another scale, a sibling painted underneath, the display's moving parts) the control paints as
// usual. While the host keeps the window hidden (windowHidden), a change only marks the picture stale and nothing is
// sent to be painted (host automation moves sliders and buttons then too); the panel paints itself whole when the
// window shows again. Message thread only.
class ControlPicture : public juce::CachedComponentImage
{
public:
    ControlPicture(juce::Component& control, PanelStaticLayer& layer, const bool& windowHidden);

    void paint(juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    // Gives each button and slider of the panel its picture (the division boxes and read-outs keep painting
    // themselves: their text and hover follow the pointer over their children).
    static void attachToControls(juce::Component& panel, PanelStaticLayer& layer, const bool& windowHidden);

    int getRenderCount() const noexcept { return renders; }

private:
    bool canUseLayer(const juce::Graphics& g) const;

    juce::Component& owner;
    PanelStaticLayer& layer;
    const bool& windowHidden;
    juce::Image picture; // the control's part of the layer's control canvas
    juce::Rectangle<int> pictureBounds;
    int layerRebuild = -1;
    bool valid = false;
    int renders = 0;
};
