#include "PanelStaticLayer.h"

#include <cmath>

bool PanelStaticLayer::Key::operator==(const Key& other) const noexcept
{
    return width == other.width && height == other.height && pixelScale == other.pixelScale &&
           powered == other.powered && mode == other.mode && areas == other.areas && logoBounds == other.logoBounds;
}

void PanelStaticLayer::setEnabled(bool shouldCache) noexcept
{
    enabled = shouldCache;
    if (!enabled)
    {
        image = {};
        controlCanvas = {};
        valid = false;
        usableForControls = false;
    }
}

void PanelStaticLayer::prepareImage(const Key& newKey)
{
    const auto pixelWidth =
        juce::jmax(1, static_cast<int>(std::ceil(static_cast<float>(newKey.width) * newKey.pixelScale)));
    const auto pixelHeight =
        juce::jmax(1, static_cast<int>(std::ceil(static_cast<float>(newKey.height) * newKey.pixelScale)));

    // The frame covers every pixel of the panel, so the layer needs no alpha and draws as a plain copy.
    if (!image.isValid() || image.getWidth() != pixelWidth || image.getHeight() != pixelHeight)
    {
        image = juce::Image(juce::Image::RGB, pixelWidth, pixelHeight, false, juce::SoftwareImageType());
        controlCanvas = juce::Image(juce::Image::RGB, pixelWidth, pixelHeight, false, juce::SoftwareImageType());
    }

    key = newKey;
    valid = true;
    ++rebuilds;
}

void PanelStaticLayer::drawImage(juce::Graphics& g) const
{
    if (key.pixelScale == 1.0f)
    {
        g.drawImageAt(image, 0, 0);
        return;
    }

    // One layer pixel per device pixel: where a fractional display scale puts the panel's origin between device
    // pixels, the layer is copied to the nearest whole pixel instead of being resampled pixel by pixel.
    const juce::Graphics::ScopedSaveState state(g);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed(image, juce::AffineTransform::scale(1.0f / key.pixelScale));
}
