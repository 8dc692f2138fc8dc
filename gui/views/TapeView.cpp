/*
 * Draws the tape speed curve and a marker that follows the playhead along it. On the animation
 * tick, advance gathers the engine's and the parameters' values for step, which updates the
 * progress and the eased levels. On a repaint, paint gathers a separate Look for paintWith, which
 * reads the progress and the marker's level without changing them, so a repaint with no step
 * between shows the marker unmoved. The picture key carries the same two values.
 */
#include "TapeView.h"

#include "EngineDisplayState.h"
#include "PanelMaths.h"
#include "TapeMaths.h"
#include "ViewContext.h"

using PanelMaths::rgbAlpha;

void TapeView::advance(const ViewContext& context, double nowMs)
{
    const auto& display = context.display;
    Inputs in;
    in.mode = context.mode;
    in.hostPlaying = display.getHostIsPlaying();
    in.playhead = display.getPlayheadPosition();
    // Switches arrive as floats and count as on from 0.5; paint uses the same cutoff for
    // triggerMode, so the marker and the curve agree on the way of playing.
    in.triggered = context.parameters.triggerMode >= 0.5f;
    in.engaged = context.parameters.trigger >= 0.5f;
    step(in, nowMs);
}

void TapeView::paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context)
{
    Look look;
    look.s = context.scale;
    look.powered = context.powered;
    look.tapeStart = context.parameters.tapeDirection >= 0.5f;
    look.triggered = context.parameters.triggerMode >= 0.5f;
    look.shapeValue = context.shapeValue;
    paintWith(g, area, look);
}

void TapeView::addPictureKey(PictureKey& key, const ViewContext& context) const
{
    juce::ignoreUnused(context); // the marker is the view's own; the rest is common to every view
    key.addLevel(tapeMarkerVisibility).add(tapeProgress);
}

void TapeView::step(const Inputs& in, double nowMs) noexcept
{
    // Taken before the last tick is overwritten; in the other order dt would be 0 and nothing
    // would ease.
    const auto dt = viewStepSeconds(nowMs, tapeLastTickMs);
    tapeLastTickMs = nowMs;

    const auto playing = in.hostPlaying;
    float markerTarget;

    if (in.mode == 2 && in.triggered)
    {
        // The engine's own run since its press of Engage: it publishes the tape's share of its window.
        const auto held = in.engaged;

        // Once play stops or Engage is released, the progress keeps its last value, so the marker
        // fades out where it stood instead of jumping.
        if (playing && held)
            tapeProgress = juce::jlimit(0.0f, 1.0f, in.playhead);

        // A playhead a hair short of 1 already counts as the end of the run.
        tapeRunning = playing && held && tapeProgress < 0.9999f;
        markerTarget = playing && held ? 1.0f : 0.0f;
    }
    else
    {
        if (playing)
            tapeProgress = juce::jlimit(0.0f, 1.0f, in.playhead);

        markerTarget = playing ? 1.0f : 0.0f;
    }

    playEnvelope = easeTowards(playEnvelope, playing ? 1.0f : 0.0f, dt, playing ? 0.1 : 0.26);
    // Chosen from the level before this step eases it, so that the marker appears quickly and
    // fades slowly: from 0.4 towards 1 tau is 55 ms, towards 0 it is 200 ms.
    const auto markerTau = markerTarget > tapeMarkerVisibility ? 0.055 : 0.2;
    tapeMarkerVisibility = easeTowards(tapeMarkerVisibility, markerTarget, dt, markerTau);
}

void TapeView::paintWith(juce::Graphics& g, juce::Rectangle<float> area, const Look& look)
{
    const auto s = look.s;
    const auto powered = look.powered;
    const auto t = powered ? 1.0f : 0.3f;
    const auto dim = [powered](float on, float off) { return powered ? on : off; };

    auto r = area.reduced(22.0f * s, 15.0f * s);
    const auto header = r.removeFromTop(std::min(17.0f * s, r.getHeight()));
    r.removeFromTop(std::min(5.0f * s, r.getHeight()));
    // These margins make room for the level labels: the plot starts 22 + 15 = 37 s from the area's
    // left edge and the labels reach 33 s left of the plot, which leaves 4 s.
    const auto plot = r.reduced(15.0f * s, 11.0f * s);
    const auto x0 = plot.getX(), y0 = plot.getY(), w = plot.getWidth(), h = plot.getHeight();
    const auto yb = y0 + h;

    PanelMaths::drawLabelValue(g, header, tapeCurveTitle(look.tapeStart), tapeShapeText(look.shapeValue), s, powered);
    PanelMaths::drawGrid(g, plot, 8, 0.085f, s);

    static const char* const levelLabels[] = {"1x", ".75", ".50", ".25", "0x"};
    g.setFont(makeUiFont(7.0f * s, true));

    for (int i = 0; i < 5; ++i)
    {
        const auto level = 1.0f - 0.25f * static_cast<float>(i);
        const auto outer = i == 0 || i == 4;
        const auto y = yb - h * level;
        g.setColour(rgbAlpha(Palette::muted, (outer ? 0.28f : 0.15f) * t));
        g.drawLine(x0, y, x0 + w, y, (outer ? 0.8f : 0.55f) * s);
        g.setColour(rgbAlpha(Palette::dimmedText, (outer ? 0.74f : 0.43f) * t));
        g.drawText(levelLabels[i], tapeLevelLabelBounds(x0, y, s), juce::Justification::centredRight, false);
    }

    // The curve the engine plays, in the way of playing that is set.
    const auto shape = static_cast<float>(look.shapeValue);
    // Shared by the line, the trail and the marker's head, so the dots sit on the curve for the
    // same Shape, direction and way of playing.
    const auto curveY = [&](float x) { return yb - tapeCurveHeight(x, shape, look.tapeStart, look.triggered) * h; };

    constexpr int points = 144;
    linePath.clear();
    shadowPath.clear();
    areaPath.clear();
    linePath.preallocateSpace(points * 3 + 4);
    shadowPath.preallocateSpace(points * 3 + 4);
    areaPath.preallocateSpace(points * 3 + 12);
    areaPath.startNewSubPath(x0, yb);

    for (int j = 0; j < points; ++j)
    {
        // Dividing by points - 1 puts the first point at 0 and the last, 143 / 143, at exactly 1,
        // so the curve spans the whole plot.
        const auto fraction = static_cast<float>(j) / static_cast<float>(points - 1);
        const auto x = x0 + w * fraction;
        const auto y = curveY(fraction);

        if (j == 0)
        {
            linePath.startNewSubPath(x, y);
            // The shadow runs 3 s below the line but stops at the baseline, where the curve comes
            // to a standstill.
            shadowPath.startNewSubPath(x, std::min(y + 3.0f * s, yb));
        }
        else
        {
            linePath.lineTo(x, y);
            shadowPath.lineTo(x, std::min(y + 3.0f * s, yb));
        }

        areaPath.lineTo(x, y);
    }

    areaPath.lineTo(x0 + w, yb);
    areaPath.closeSubPath();

    const auto stroke = [s](float width)
    { return juce::PathStrokeType(width * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };
    const auto midX = x0 + w * 0.5f;

    juce::ColourGradient fill(rgbAlpha(Palette::accentLeft, dim(0.19f, 0.05f)), midX, y0,
                              rgbAlpha(Palette::pill, dim(0.018f, 0.006f)), midX, yb, false);
    fill.addColour(0.38, rgbAlpha(Palette::accentMid, dim(0.105f, 0.03f)));
    fill.addColour(0.72, rgbAlpha(Palette::accent, dim(0.04f, 0.012f)));
    g.setGradientFill(fill);
    g.fillPath(areaPath);

    g.setColour(rgbAlpha(Palette::accentMid, dim(0.032f, 0.01f)));
    g.strokePath(shadowPath, stroke(5.5f));
    g.setColour(rgbAlpha(Palette::accentMid, dim(0.18f, 0.052f)));
    // A wide faint stroke under the narrow one below gives the line its glow; it has to be drawn
    // first or it would tint the line.
    g.strokePath(linePath, stroke(7.0f));

    const auto midY = y0 + h * 0.5f;
    juce::ColourGradient line(Palette::colour(Palette::accentLeft), x0, midY, Palette::colour(Palette::accent), x0 + w,
                              midY, false);
    line.addColour(0.5, Palette::colour(Palette::accentMid));
    g.setGradientFill(line);
    g.strokePath(linePath, stroke(2.55f));

    const auto v = powered ? juce::jlimit(0.0f, 1.0f, tapeMarkerVisibility) : 0.0f;
    // Only the marker follows, so a hidden one or a panel without power ends the painting here;
    // anything to be drawn regardless belongs above this test.
    if (!(v > 0.001f))
        return;

    const auto k = juce::jlimit(0.0f, 1.0f, tapeProgress);
    const auto dot = [&g](float cx, float cy, float diameter)
    { g.fillEllipse(cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter); };

    // The trail goes from the farthest dot to the nearest, so nearer, brighter dots lie on top. At
    // n = 6 the dot is 0.102 behind the head and 2.2 s wide, at n = 1 it is 0.017 behind and 3.95
    // s wide. Dots that would fall before the start are left out: at k = 0.05 only n = 2 and n = 1
    // are drawn.
    for (int n = 6; n >= 1; --n)
    {
        const auto back = static_cast<float>(n) * 0.017f;
        if (k < back)
            continue;

        const auto q = juce::jlimit(0.0f, 1.0f, k - back);
        const auto u = 1.0f - static_cast<float>(n) / 6.0f;
        g.setColour(rgbAlpha(Palette::accentMid, (u * 0.25f + 0.035f) * v));
        dot(x0 + w * q, curveY(q), (u * 2.1f + 2.2f) * s);
    }

    // The head is painted last to cover the trail: a faint 17 s halo, a 7 s core, then a ring 11.5
    // s across between the two.
    const auto hx = x0 + w * k, hy = curveY(k);
    g.setColour(rgbAlpha(Palette::accentMid, 0.16f * v));
    dot(hx, hy, 17.0f * s);
    g.setColour(rgbAlpha(Palette::highlight, 0.97f * v));
    dot(hx, hy, 7.0f * s);
    g.setColour(rgbAlpha(Palette::accentMid, 0.88f * v));
    const auto ring = 11.5f * s;
    g.drawEllipse(hx - ring * 0.5f, hy - ring * 0.5f, ring, ring, s);
}
