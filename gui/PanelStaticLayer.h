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

    template <typename Painter> void draw(juce::Graphics& g, const Key& newKey, Painter&& paintLayer)
    {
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
    }

private:
    void prepareImage(const Key& newKey);
    void drawImage(juce::Graphics& g) const;

    juce::Image image;
    Key key;
    bool valid = false;
    bool enabled = true;
    int rebuilds = 0;
};
