/*
 * Draws the button icons as strokes and fills computed from the area given and the scale s.
 * drawModeIcon sets the colour, insets the area and picks a helper by comparing the name with
 * literals. The helpers set no colour of their own, so they paint in whatever the context holds
 * when they are called. hasIcon keeps a second list of the same names, and the two must be changed
 * together. drawPowerIcon stands apart and picks its own colour from the palette.
 */
#include "PanelIcons.h"

#include "Palette.h"

#include <cmath>

namespace PanelIcons
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

void strokeRound(juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void fillTriangle(juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path triangle;
    triangle.addTriangle(a, b, c);
    g.fillPath(triangle);
}

// A wave between two outward arrows. The control points lie 4 s above and below the centre line,
// but a cubic does not reach them: each half strays only about 1.15 s either way.
void drawSlow(juce::Graphics& g, juce::Rectangle<float> r, float s)
{
    const auto x = r.getX(), w = r.getWidth(), cx = r.getCentreX(), cy = r.getCentreY();
    const auto a = cx - 0.24f * w, b = cx + 0.24f * w, d = b - a;

    juce::Path wave;
    wave.startNewSubPath(a, cy);
    wave.cubicTo(a + 0.22f * d, cy - 4.0f * s, a + 0.30f * d, cy + 4.0f * s, a + 0.5f * d, cy);
    wave.cubicTo(a + 0.70f * d, cy - 4.0f * s, a + 0.78f * d, cy + 4.0f * s, b, cy);
    strokeRound(g, wave, 1.75f * s);

    // The shafts stop 4 s from the edge while the arrowheads' bases lie at 5.3 s, so line and head
    // overlap by 1.3 s and no gap shows between them.
    g.drawLine(a - 1.5f * s, cy, x + 4.0f * s, cy, 1.65f * s);
    g.drawLine(b + 1.5f * s, cy, x + w - 4.0f * s, cy, 1.65f * s);
    fillTriangle(g, {x + s, cy}, {x + 5.3f * s, cy - 3.4f * s}, {x + 5.3f * s, cy + 3.4f * s});
    fillTriangle(g, {x + w - s, cy}, {x + w - 5.3f * s, cy - 3.4f * s}, {x + w - 5.3f * s, cy + 3.4f * s});
}

void drawReverse(juce::Graphics& g, juce::Rectangle<float> r, float s)
{
    const auto q = r.reduced(s, 3.2f * s);
    const auto qy = q.getCentreY();
    g.drawLine(q.getRight(), qy, q.getX() + 4.0f * s, qy, 1.75f * s);
    fillTriangle(g, {q.getX(), qy}, {q.getX() + 5.2f * s, qy - 3.7f * s}, {q.getX() + 5.2f * s, qy + 3.7f * s});
}

void drawStop(juce::Graphics& g, juce::Rectangle<float> r, float s)
{
    const auto q = r.reduced(s, 4.2f * s);
    const auto m = q.getX() + q.getWidth() / 2.0f;
    const auto top = q.getY() + 0.18f * q.getHeight();
    juce::Path fall;
    fall.startNewSubPath(q.getX(), top);
    // The control points share the height of the end nearest them, so the curve leaves and arrives
    // level, with the drop in between.
    fall.cubicTo(m - 1.5f * s, top, m + 1.5f * s, q.getBottom(), q.getRight(), q.getBottom());
    strokeRound(g, fall, 1.65f * s);
}

// Both control points sit at the middle x, which gives an S with level ends. Rising runs from the
// bottom left to u at the right, falling from u at the left to the bottom right.
void drawTape(juce::Graphics& g, juce::Rectangle<float> r, float s, bool rising)
{
    const auto q = r.reduced(s, 2.0f * s);
    const auto m = q.getX() + q.getWidth() / 2.0f;
    const auto u = q.getY() + 0.22f * q.getHeight();
    juce::Path curve;
    if (rising)
    {
        curve.startNewSubPath(q.getX(), q.getBottom());
        curve.cubicTo(m, q.getBottom(), m, u, q.getRight(), u);
    }
    else
    {
        curve.startNewSubPath(q.getX(), u);
        curve.cubicTo(m, u, m, q.getBottom(), q.getRight(), q.getBottom());
    }
    strokeRound(g, curve, 1.55f * s);
}

void drawStutter(juce::Graphics& g, juce::Rectangle<float> r, float s)
{
    // The bars start 0.28 of the width apart and are 0.2 wide, which leaves gaps of 0.08.
    for (int j = 0; j < 4; ++j)
        g.fillRoundedRectangle(r.getX() + static_cast<float>(j) * 0.28f * r.getWidth(), r.getCentreY() - 4.0f * s,
                               0.2f * r.getWidth(), 8.0f * s, 1.5f * s);
}

void drawRepeat(juce::Graphics& g, juce::Rectangle<float> r, float s)
{
    const auto q = r.reduced(s, 3.2f * s);
    const auto qy = q.getCentreY();
    const auto left = q.getX() + 2.0f * s, right = q.getRight() - 2.0f * s;
    const auto top = qy - 3.0f * s, bottom = qy + 3.0f * s;

    juce::Path loop;
    loop.startNewSubPath(left + 3.8f * s, top);
    loop.lineTo(right - 3.3f * s, top);
    loop.cubicTo(right, top, right, top + s, right, bottom - 0.8f * s);
    // A new sub-path keeps the two halves of the loop apart; a lineTo here would draw a stroke
    // across the icon. Each half begins under the arrowhead filled below.
    loop.startNewSubPath(right - 3.8f * s, bottom);
    loop.lineTo(left + 3.3f * s, bottom);
    loop.cubicTo(left, bottom, left, bottom - s, left, top + 0.8f * s);
    strokeRound(g, loop, 1.55f * s);

    fillTriangle(g, {left, top}, {left + 4.5f * s, top - 3.0f * s}, {left + 4.5f * s, top + 3.0f * s});
    fillTriangle(g, {right, bottom}, {right - 4.5f * s, bottom - 3.0f * s}, {right - 4.5f * s, bottom + 3.0f * s});
}

void drawWarp(juce::Graphics& g, juce::Rectangle<float> r, float s)
{
    juce::Path wave;
    for (int j = 0; j < 24; ++j)
    {
        // Dividing by 23, one less than the number of points, makes u run from exactly 0 to 1, so
        // the wave spans the full width. It makes 1.35 turns and swings downwards first, since y
        // grows downwards.
        const auto u = static_cast<float>(j) / 23.0f;
        const juce::Point<float> p(r.getX() + r.getWidth() * u,
                                   r.getCentreY() + 0.22f * r.getHeight() * std::sin(2.0f * pi * 1.35f * u));
        if (j == 0)
            wave.startNewSubPath(p);
        else
            wave.lineTo(p);
    }
    strokeRound(g, wave, 1.7f * s);
}

void drawTrigger(juce::Graphics& g, juce::Rectangle<float> r, float s)
{
    const auto cx = r.getCentreX(), y = r.getY(), h = r.getHeight();
    juce::Path bolt;
    bolt.startNewSubPath(cx - 3.0f * s, y);
    bolt.lineTo(cx + 3.0f * s, y + 0.42f * h);
    bolt.lineTo(cx, y + 0.42f * h);
    bolt.lineTo(cx + 4.0f * s, y + h);
    bolt.lineTo(cx - 4.0f * s, y + 0.55f * h);
    bolt.lineTo(cx - s, y + 0.55f * h);
    bolt.closeSubPath();
    bolt.setUsingNonZeroWinding(true);
    g.fillPath(bolt);
}
} // namespace

// The ring's radius follows the area's shorter side: in 40 by 30 it is 0.22 * 30 = 6.6. Only the
// stroke thickness depends on s.
void drawPowerIcon(juce::Graphics& g, juce::Rectangle<float> area, bool on, bool hover, float s)
{
    const auto r = 0.22f * juce::jmin(area.getWidth(), area.getHeight());
    const auto cx = area.getCentreX(), cy = area.getCentreY();

    if (on)
        g.setColour(hover ? Palette::colour(Palette::accent).brighter(0.1f) : Palette::colour(Palette::accent));
    else
        g.setColour(Palette::colour(Palette::dimmedText).withAlpha(hover ? 0.68f : 0.48f));

    juce::Path ring;
    // Angles run clockwise from twelve o'clock, so the arc from 0.24 pi to 1.76 pi leaves a gap of
    // 0.48 pi centred at the top, where the bar passes through.
    ring.addCentredArc(cx, cy, r, r, 0.0f, 0.24f * pi, 1.76f * pi, true);
    strokeRound(g, ring, 2.7f * s);
    g.drawLine(cx, cy - 1.25f * r, cx, cy + 0.12f * r, 2.7f * s);
}

bool hasIcon(const juce::String& name)
{
    // Built once, on the first call. The comparison is case-sensitive, as is the one in
    // drawModeIcon.
    static const juce::StringArray names{"ModeSlow",    "ModeReverse", "ModeStop", "TapeStopChoice", "TapeStartChoice",
                                         "ModeStutter", "ModeRepeat",  "ModeWarp", "Trigger"};
    return names.contains(name);
}

void drawModeIcon(juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour,
                  float s)
{
    // Set before the name is looked at, so the context's colour changes even for a name that draws
    // nothing.
    g.setColour(colour);
    const auto r = area.reduced(3.0f * s);

    if (name == "ModeSlow")
        drawSlow(g, r, s);
    else if (name == "ModeReverse")
        drawReverse(g, r, s);
    else if (name == "ModeStop")
        drawStop(g, r, s);
    else if (name == "TapeStopChoice")
        drawTape(g, r, s, false);
    else if (name == "TapeStartChoice")
        drawTape(g, r, s, true);
    else if (name == "ModeStutter")
        drawStutter(g, r, s);
    else if (name == "ModeRepeat")
        drawRepeat(g, r, s);
    else if (name == "ModeWarp")
        drawWarp(g, r, s);
    else if (name == "Trigger")
        drawTrigger(g, r, s);
}
} // namespace PanelIcons
