/*
 * Turns raw parameter values and the host tempo into times in seconds, splits the display into its
 * parts and paints the pieces the panel repeats. The timing functions pass their inputs through
 * two small guards first, so that a NaN or infinite value reaches neither a rounding nor a
 * division. Lengths in the layout and drawing code are factors of the scale s, and no state is
 * kept from one call to the next. Helpers that set a colour or font leave it set on the Graphics,
 * so a caller must choose its own again afterwards.
 */
#include "PanelMaths.h"

#include "EngineDisplayState.h"

#include <array>
#include <cmath>

namespace PanelMaths
{
namespace
{
float finiteOr(float value, float fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}

// The result is at least 1, even for a zero or negative tempo, so callers can divide by it.
double usableBpm(double bpm) noexcept
{
    return std::isfinite(bpm) ? juce::jmax(bpm, 1.0) : 120.0;
}
} // namespace

juce::Colour rgbAlpha(juce::uint32 rgb, float alpha) noexcept
{
    // The mask drops whatever the top byte of rgb held; withAlpha then replaces the opaque byte
    // put there. The limit comes first because withAlpha expects a fraction from 0 to 1.
    return juce::Colour(0xff000000u | (rgb & 0x00ffffffu)).withAlpha(juce::jlimit(0.0f, 1.0f, alpha));
}

juce::ColourGradient accentGradient(float x1, float x2, float y, juce::uint8 leftAlpha, juce::uint8 midAlpha,
                                    juce::uint8 rightAlpha)
{
    juce::ColourGradient gradient(Palette::colour(Palette::accentLeft).withAlpha(leftAlpha), x1, y,
                                  Palette::colour(Palette::accent).withAlpha(rightAlpha), x2, y, false);
    // The constructor has already set the two end colours at positions 0 and 1, so this adds a
    // stop between them.
    gradient.addColour(Palette::accentMidPosition, Palette::colour(Palette::accentMid).withAlpha(midAlpha));
    return gradient;
}

//==============================================================================
double divisionToQuarterNotes(int division) noexcept
{
    // The order is not strictly ascending: entry 5 (1/3) is shorter than entry 4 (0.375), and
    // entry 8 (2/3) shorter than entry 7 (0.75). Don't search the table as if it were sorted.
    static constexpr std::array<double, 15> quarterNotes{0.0625,    0.125, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75,
                                                         2.0 / 3.0, 1.0,   1.5,       2.0,  4.0,   8.0,       16.0};
    // Must come before the cast below, which would turn a negative index into a huge one.
    if (division < 0)
        return quarterNotes.front();
    return quarterNotes[static_cast<size_t>(juce::jmin(division, 14))];
}

double windowSeconds(float syncRaw, float timeDivisionRaw, float freeTimeMsRaw, double hostBpm) noexcept
{
    // A non-finite sync value counts as off and falls through to the free time.
    if (finiteOr(syncRaw, 0.0f) >= 0.5f)
    {
        const auto division = juce::jlimit(0, 14, juce::roundToInt(finiteOr(timeDivisionRaw, 0.0f)));
        // Entry 9 is one quarter note, so 120 bpm gives 1 * 60 / 120 = 0.5 s. The 16 s limit of
        // the free time does not apply here: entry 14 at 30 bpm gives 32 s.
        return divisionToQuarterNotes(division) * 60.0 / usableBpm(hostBpm);
    }

    // Milliseconds to seconds, kept within 0.01 to 16; a non-finite value becomes 0 and so ends at
    // 0.01.
    const auto seconds = static_cast<double>(finiteOr(freeTimeMsRaw, 0.0f)) * 0.001;
    return seconds < 0.01 ? 0.01 : juce::jmin(16.0, seconds);
}

double barSpanSeconds(double window, double hostBpm) noexcept
{
    // Four quarter notes of 60 / bpm seconds each: 2 s at 120 bpm.
    const auto bar = 240.0 / usableBpm(hostBpm);
    const auto ratio = (std::isfinite(window) ? window : 0.0) / juce::jmax(bar, 0.001);
    int bars = 1;
    // A 5 s window at 120 bpm has a ratio of 2.5, so bars goes 1, 2, 4 and the span is 8 s. An
    // exact fit does not double again, and a window beyond 16 bars still gets 16.
    while (ratio > bars && bars < 16)
        bars *= 2;
    return bars * bar;
}

//==============================================================================
DisplayLayout displayLayout(juce::Rectangle<float> d, float s)
{
    DisplayLayout layout;
    layout.inner = d.reduced(15.0f * s, 12.0f * s);
    const auto& inner = layout.inner;
    layout.strip = inner.withHeight(juce::jmin(inner.getHeight(), 31.0f * s));

    const auto nameWidth = juce::jmin(inner.getWidth(), 96.0f * s);
    layout.name = layout.strip.withWidth(nameWidth);

    // From here each width is taken out of what the earlier ones left, so a narrow display shrinks
    // the parts to zero instead of giving negative widths. With s = 1 and an inner width of 400, w
    // is 304, the transport pill covers 296 to 400 and the time pill 217 to 289, with the gap of 7
    // between them.
    const auto w = inner.getWidth() - nameWidth;
    const auto pillTop = inner.getY() + 3.0f * s;
    // Leaves 3 s above and below the pill; a strip of 6 s or less gives height 0, which
    // drawStatusPill skips.
    const auto pillHeight = juce::jmax(0.0f, layout.strip.getHeight() - 6.0f * s);
    const auto w1 = juce::jmin(w, 104.0f * s);
    layout.transportPill = {inner.getRight() - w1, pillTop, w1, pillHeight};
    const auto gap = juce::jmin(w - w1, 7.0f * s);
    const auto w2 = juce::jmin(w - w1 - gap, 72.0f * s);
    const auto timeRight = inner.getX() + nameWidth + (w - w1 - gap);
    layout.timePill = {timeRight - w2, pillTop, w2, pillHeight};

    const auto rest = inner.getHeight() - layout.strip.getHeight();
    const auto screenGap = juce::jmin(rest, 2.0f * s);
    layout.screenArea = {inner.getX(), layout.strip.getBottom() + screenGap, inner.getWidth(), rest - screenGap};
    return layout;
}

juce::Rectangle<float> screenRect(juce::Rectangle<float> screenArea, float s)
{
    return screenArea.reduced(s);
}

int scanLineCount(int panelHeight, float s)
{
    // The inner minimum prevents a division by zero when 5 * s rounds to 0.
    return juce::jmax(1, panelHeight / juce::jmax(1, juce::roundToInt(5.0f * s)));
}

//==============================================================================
void drawScrew(juce::Graphics& g, juce::Point<float> c, float s)
{
    const auto d = 9.0f * s;
    const juce::Rectangle<float> head(c.x - d / 2.0f, c.y - d / 2.0f, d, d);
    g.setGradientFill(juce::ColourGradient(Palette::colour(Palette::screwTop), c.x, c.y - d / 2.0f,
                                           Palette::colour(Palette::metalShade), c.x, c.y + d / 2.0f, false));
    g.fillEllipse(head);
    g.setColour(Palette::colour(Palette::shadow, 0x9e));
    g.drawEllipse(head, 0.8f * s);
    g.drawLine(c.x - 0.22f * d, c.y - 0.18f * d, c.x + 0.22f * d, c.y + 0.18f * d, 0.85f * s);
}

void drawSectionPanel(juce::Graphics& g, juce::Rectangle<float> area, float cornerFactor, bool gradient, float s)
{
    const auto corner = cornerFactor * s;
    g.setColour(Palette::colour(Palette::shadow, 0x47));
    // Painted first and slightly lower, so the panel drawn over it leaves just a thin shadow at
    // the bottom edge.
    g.fillRoundedRectangle(area.translated(0.0f, 1.2f * s), corner);

    if (gradient)
        g.setGradientFill(juce::ColourGradient(Palette::colour(Palette::sectionTop), area.getCentreX(), area.getY(),
                                               Palette::colour(Palette::well), area.getCentreX(), area.getBottom(),
                                               false));
    else
        g.setColour(Palette::colour(Palette::well));
    // Uses whichever fill the branch above set, gradient or plain.
    g.fillRoundedRectangle(area, corner);

    g.setColour(Palette::colour(Palette::muted, 0x8c));
    g.drawRoundedRectangle(area, corner, 0.95f * s);
}

void drawCaption(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float s, bool powered)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    g.setColour(rgbAlpha(Palette::dimmedText, powered ? 0.92f : 0.2f));
    g.setFont(makeUiFont(9.1f * s, true));
    g.drawText(text, area.toNearestInt(), juce::Justification::centredLeft, false);
}

void drawStatusPill(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool highlighted, float s)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // Half the height makes both ends full semicircles.
    const auto corner = area.getHeight() * 0.5f;
    g.setColour(Palette::colour(Palette::pill));
    g.fillRoundedRectangle(area, corner);
    g.setColour(highlighted ? rgbAlpha(Palette::accentLeft, 0.58f) : rgbAlpha(Palette::muted, 0.44f));
    g.drawRoundedRectangle(area, corner, 0.9f * s);

    g.setColour(juce::Colour(highlighted ? Palette::withAlpha(Palette::text, 0xd1)
                                         : Palette::withAlpha(Palette::dimmedText, 0xa8)));
    g.setFont(makeUiFont(10.0f * s, true));
    g.drawFittedText(text, area.reduced(6.0f * s, 0.0f).toNearestInt(), juce::Justification::centred, 1);
}

void drawGrid(juce::Graphics& g, juce::Rectangle<float> area, int divisions, float alpha, float s)
{
    // The spacing below divides by this count.
    if (divisions == 0)
        return;

    g.setColour(rgbAlpha(Palette::muted, alpha));
    for (int i = 0; i <= divisions; ++i)
    {
        const auto x = area.getX() + static_cast<float>(i) * area.getWidth() / static_cast<float>(divisions);
        g.drawLine(x, area.getY(), x, area.getBottom(), (i % 4 == 0 ? 0.9f : 0.55f) * s);
    }
    g.drawLine(area.getX(), area.getCentreY(), area.getRight(), area.getCentreY(), 0.6f * s);
}

void drawScopeWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thicknessFactor, float s,
                   const EngineDisplayState& display)
{
    // These last for this one call, so nothing is carried over to the next paint.
    TraceSpans canvas;
    TraceSpans::Line line;
    drawScopeWave(g, area, colour, thicknessFactor, s, display, canvas, line);
}

void drawScopeWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thicknessFactor, float s,
                   const EngineDisplayState& display, TraceSpans& canvas, TraceSpans::Line& line)
{
    if (area.getWidth() <= 5.0f * s || area.getHeight() <= 5.0f * s)
        return;

    constexpr int points = 384;
    // Widened by the line's thickness so that the trace has room at the area's edges.
    canvas.begin(g, area.expanded(thicknessFactor * s));
    canvas.newLine(line);

    // Each step's lowest and highest input: a steady tone is a steady band.
    for (int i = 0; i < points; ++i)
    {
        // Dividing by points - 1 puts step 0 on the left edge and step 383 on the right edge.
        const auto x = area.getX() + static_cast<float>(i) * area.getWidth() / static_cast<float>(points - 1);
        const auto step = display.getScopeStep(i);
        // Y grows downwards, so the high value is subtracted to give the upper end. An input of 1
        // in an area 100 high lies 43 above the centre. The last argument is false just for the
        // first step, which has none before it.
        line.add(x, area.getCentreY() - area.getHeight() * step.high * 0.43f,
                 area.getCentreY() - area.getHeight() * step.low * 0.43f, i > 0);
    }

    canvas.fill(line, colour, thicknessFactor * s);
    canvas.draw(g);
}

void drawLabelValue(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label,
                    const juce::String& value, float s, bool powered)
{
    g.setFont(makeUiFont(8.2f * s, true));
    // Label and value share this one rectangle, aligned to opposite sides; power dims the value
    // but not the label.
    const auto pixels = area.toNearestInt();
    g.setColour(Palette::colour(Palette::dimmedText, 0xd6));
    g.drawText(label, pixels, juce::Justification::centredLeft, false);
    g.setColour(rgbAlpha(Palette::accent, powered ? 0.88f : 0.28f));
    g.drawText(value, pixels, juce::Justification::centredRight, false);
}
} // namespace PanelMaths
