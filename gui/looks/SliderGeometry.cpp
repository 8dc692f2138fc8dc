/*
 * Turns a slider's bounds, the scale and the slider's kind into positions, holding no state. For
 * sliders, linear does the layout, and travelBounds reuses it on the default frame, so the mouse
 * span comes from the same numbers as the drawing. For knobs, knob yields the square and the
 * pointer's angle, and pointAt turns angles into points.
 */
#include "SliderGeometry.h"

#include <cmath>

namespace SliderGeometry
{
LinearKind kindForName(const juce::String& componentName)
{
    if (componentName == "Playback Speed")
        return LinearKind::speed;
    if (componentName == "Smooth")
        return LinearKind::smooth;
    return LinearKind::plain;
}

Linear linear(juce::Rectangle<float> frame, float s, LinearKind kind)
{
    const bool speed = kind == LinearKind::speed;
    Linear geometry;
    auto area = frame.reduced(5.0f * s, speed ? 3.0f * s : 7.0f * s);
    // The label strip comes off before the centre is taken, so the track moves up. With s = 1, a
    // speed frame 48 high gives 48 - 6 - 18 = 24, centred 15 below its top.
    if (kind == LinearKind::speed)
        area.removeFromBottom(juce::jmin(area.getHeight(), 18.0f * s));
    else if (kind == LinearKind::smooth)
        area.removeFromBottom(juce::jmin(area.getHeight(), 13.0f * s));

    geometry.area = area;
    geometry.left = area.getX() + 4.0f * s;
    geometry.right = area.getRight() - 4.0f * s;
    geometry.trackWidth = geometry.right - geometry.left;
    geometry.drawnWidth = juce::jmax(geometry.trackWidth, s);
    geometry.trackHeight = speed ? 5.5f * s : 6.0f * s;
    geometry.centreY = area.getY() + area.getHeight() / 2.0f;
    geometry.track = {geometry.left, geometry.centreY - geometry.trackHeight / 2.0f, geometry.drawnWidth,
                      geometry.trackHeight};
    geometry.thumbDiameter = speed ? 22.5f * s : 23.5f * s;
    geometry.labelBottom = frame.getBottom();
    return geometry;
}

juce::Rectangle<int> defaultFrame(int width, int height)
{
    const int indent = juce::jmin(12, static_cast<int>(static_cast<float>(height) * 0.5f));
    return juce::Rectangle<int>(0, 0, width, height).reduced(indent, 0);
}

juce::Rectangle<int> travelBounds(int width, int height, float s, LinearKind kind)
{
    const auto geometry = linear(defaultFrame(width, height).toFloat(), s, kind);
    const int start = juce::roundToInt(geometry.left);
    // A tiny slider can have right before left; the travel still gets at least one pixel. For 200
    // by 48 at s = 1, the ends are 21 and 179.
    const int end = juce::jmax(start + 1, juce::roundToInt(geometry.right));
    return {start, 0, end - start, height};
}

float thumbX(const Linear& geometry, double proportion)
{
    // A NaN would pass through the limit, so a proportion that is not finite counts as 0.
    const auto p = std::isfinite(proportion) ? juce::jlimit(0.0, 1.0, proportion) : 0.0;
    return geometry.left + geometry.trackWidth * static_cast<float>(p);
}

float markX(const Linear& geometry, int i)
{
    return geometry.left + geometry.trackWidth * (static_cast<float>(i) * 0.25f);
}

Knob knob(juce::Rectangle<float> bounds, float s, float proportion)
{
    Knob k;
    const auto area = bounds.reduced(3.0f * s);
    k.side = juce::jmin(area.getWidth(), area.getHeight());
    k.square = juce::Rectangle<float>(k.side, k.side).withCentre(area.getCentre());
    k.centre = k.square.getCentre();
    // Only non-finite proportions are replaced; others are not clamped here. 0.5 gives 2 pi,
    // straight up.
    k.pointerAngle =
        knobStartAngle + (std::isfinite(proportion) ? proportion : 0.0f) * 1.5f * juce::MathConstants<float>::pi;
    return k;
}

juce::Point<float> pointAt(juce::Point<float> centre, float phi, float rho)
{
    // The cosine is subtracted because y grows downwards.
    return {centre.x + rho * std::sin(phi), centre.y - rho * std::cos(phi)};
}
} // namespace SliderGeometry
