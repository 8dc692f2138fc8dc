#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The panel's frame that changes only with its size, layout, power or mode (plate, header, section
// panels, captions), kept as an opaque image and drawn whole on every paint. The painter that fills it
// runs again only when the key changes. Message thread only.
class PanelStaticLayer
{
public:
    struct Key
    {
        int width = 0, height = 0;
        float pixelScale = 1.0f;
        bool powered = false;
        int mode = 0;
        std::array<juce::Rectangle<float>, 13> areas;
        juce::Rectangle<int> logoBounds;

        bool operator==(const Key& other) const noexcept;
        bool operator!=(const Key& other) const noexcept { return !(*this == other); }
    };

    // Off: the painter draws straight into the panel on every paint (for comparisons and measurements).
    void setEnabled(bool shouldCache) noexcept;
    bool isEnabled() const noexcept { return enabled; }
    void invalidate() noexcept { valid = false; }

    // How often the layer was painted afresh.
    int getRebuildCount() const noexcept { return rebuilds; }

    // The layer's pixels when they are what the panel shows under its controls: cached, one pixel per point.
    // Invalid otherwise.
    const juce::Image& getPixels() const noexcept { return usableForControls ? image : noPixels; }

    // A second image of the layer's size on which the controls' pictures are painted over copies of the layer,
    // each in its own place, so that they come out exactly as painted over the panel itself.
    juce::Image& getControlCanvas() noexcept { return controlCanvas; }

    // Where the panel paints moving parts over the layer (the display); controls there are painted as usual.
    void setMovingArea(juce::Rectangle<int> area) noexcept { movingArea = area; }
    juce::Rectangle<int> getMovingArea() const noexcept { return movingArea; }

    template <typename Painter> void draw(juce::Graphics& g, const Key& newKey, Painter&& paintLayer)
    {
        usableForControls = false;
        if (!enabled || newKey.width <= 0 || newKey.height <= 0)
        {
            paintLayer(g);
            return;
        }

        if (!valid || newKey != key)
        {
            prepareImage(newKey);
            juce::Graphics layer(image);
            if (newKey.pixelScale != 1.0f)
                layer.addTransform(juce::AffineTransform::scale(newKey.pixelScale));
            paintLayer(layer);
        }
        drawImage(g);
        usableForControls = key.pixelScale == 1.0f;
    }

private:
    void prepareImage(const Key& newKey);
    void drawImage(juce::Graphics& g) const;

    juce::Image image, controlCanvas;
    const juce::Image noPixels;
    juce::Rectangle<int> movingArea;
    bool usableForControls = false;
    Key key;
    bool valid = false;
    bool enabled = true;
    int rebuilds = 0;
};
