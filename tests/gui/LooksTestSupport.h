#pragma once

// Pixel facts the look and frame tests share: a child's own picture, accent counts, centroids.
#include "gui/GuiTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace LooksTest
{
// The child as its look draws it, in its own coordinates, over the dark of the panels behind the controls.
inline juce::Image snapshot(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, component.getWidth()), juce::jmax(1, component.getHeight()),
                      true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xff0a0f14));
    component.paintEntireComponent(g, true);
    return image;
}

// Close to the bright end of the accent (0xff68f1db): icons, thumb rings, selected strokes.
inline bool isBrightAccent(juce::Colour c)
{
    return std::abs(c.getRed() - 0x68) < 45 && std::abs(c.getGreen() - 0xf1) < 45 && std::abs(c.getBlue() - 0xdb) < 45;
}

// The near-white highlight (0xffe1fffa) of pointers, thumb centres and selected labels.
inline bool isHighlight(juce::Colour c)
{
    return c.getRed() > 190 && c.getGreen() > 220 && c.getBlue() > 215;
}

inline int brightness(juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

struct Centroid
{
    int count = 0;
    float x = 0, y = 0;
};

inline Centroid centroid(const juce::Image& image, juce::Rectangle<int> area,
                         const std::function<bool(juce::Colour)>& test)
{
    Centroid c;
    area = area.getIntersection(image.getBounds());
    double sx = 0, sy = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test(image.getPixelAt(x, y)))
            {
                ++c.count;
                sx += x + 0.5;
                sy += y + 0.5;
            }
    if (c.count > 0)
    {
        c.x = static_cast<float>(sx / c.count);
        c.y = static_cast<float>(sy / c.count);
    }
    return c;
}

inline int count(const juce::Image& image, juce::Rectangle<int> area, const std::function<bool(juce::Colour)>& test)
{
    return centroid(image, area, test).count;
}

inline int maxBrightness(const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax(best, brightness(image.getPixelAt(x, y)));
    return best;
}

// The largest difference of any channel between two images of one size.
inline int maxChannelDifference(const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            worst = std::max({worst, std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                              std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha())});
        }
    return worst;
}

inline juce::File pictureFile(const juce::String& name)
{
    return GuiTest::outputFolder().getChildFile(name + ".png");
}
} // namespace LooksTest
