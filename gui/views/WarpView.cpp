/*
 * Draws a tape strip with a read and a write head above a graph of recent speeds. Each tick
 * scrolls one speed into the history, while painting leaves the history as it is and takes the
 * current speed and reserve straight from the engine's display state. The picture key gathers
 * those same values and the history, so it changes when they do. The tick must also run in other
 * modes, or the history would not notice that Warp was left and entered again.
 */
#include "WarpView.h"

#include "EngineDisplayState.h"
#include "PanelMaths.h"
#include "ViewContext.h"
#include "ViewSections.h"

namespace
{
juce::Colour rgbAt(juce::uint32 rgb, float alpha)
{
    // withAlpha replaces the alpha set here, so the result's opacity is the argument alone.
    return juce::Colour(0xff000000u | rgb).withAlpha(alpha);
}
} // namespace

void WarpView::advance(const ViewContext& context, double nowMs)
{
    juce::ignoreUnused(nowMs); // one entry per tick, whatever the time between ticks
    advanceHistory(context.mode, context.display.getWarpSpeed());
}

void WarpView::advanceHistory(int mode, float warpSpeed) noexcept
{
    WarpMaths::advanceSpeedHistory(warpSpeedHistory, warpHistoryMode, mode, warpSpeed);
}

void WarpView::addPictureKey(PictureKey& key, const ViewContext& context) const
{
    const auto& display = context.display;
    // Both numbers appear as text and also place the read head and the dot; the scope part stands
    // for the wave behind the heads.
    key.add(display.getWarpSpeed()).add(display.getWarpReserveMs()).addScope(display);

    // The whole curve moves with each tick, so every entry counts. Once one steady speed has
    // filled all 128 entries, another tick adds the same values and leaves this part of the key
    // unchanged.
    for (const auto speed : warpSpeedHistory)
        key.add(speed);
}

void WarpView::paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context)
{
    PaintInputs in;
    in.scale = context.scale;
    in.powered = context.powered;
    in.display = &context.display;
    in.warpSpeed = context.display.getWarpSpeed();
    in.warpReserveMs = context.display.getWarpReserveMs();
    paint(g, area, in);
}

// Everything drawn comes from the inputs except the speed curve, which is read from this object's
// own history.
void WarpView::paint(juce::Graphics& g, juce::Rectangle<float> area, const PaintInputs& in) const
{
    const auto s = in.scale;
    const auto sections = twoSectionLayout(area, s);

    PanelMaths::drawLabelValue(g, sections.header1, "LIVE TAPE", WarpMaths::reserveText(in.warpReserveMs), s,
                               in.powered);
    PanelMaths::drawLabelValue(g, sections.header2, "SPEED DRIFT", WarpMaths::speedText(in.warpSpeed), s, in.powered);
    paintTape(g, sections.sectionA, in);
    paintSpeedGraph(g, sections.sectionB, in);
}

void WarpView::paintTape(juce::Graphics& g, juce::Rectangle<float> a, const PaintInputs& in) const
{
    const auto s = in.scale;
    const auto dim = in.powered ? 1.0f : 0.3f;
    const auto q = a.reduced(3.0f * s, 5.0f * s);

    PanelMaths::drawGrid(g, q, 8, 0.12f, s);

    // Without a display only the wave is left out; the heads, labels and graph need just the
    // numbers in the inputs.
    if (in.display != nullptr)
        PanelMaths::drawScopeWave(g, q, rgbAt(Palette::text, in.powered ? 0.52f : 0.18f), 1.35f, s, *in.display,
                                  scopeCanvas, scopeLine);

    // The write head stays fixed near the right edge, and a growing reserve moves the read head
    // away from it to the left.
    const auto writeX = q.getRight() - 4.0f * s;
    const auto readX = WarpMaths::readHeadX(writeX, q.getX(), q.getWidth(), in.warpReserveMs, s);
    const auto midY = q.getY() + q.getHeight() / 2.0f;

    // With no reserve both heads share one x and there is no stretch of tape between them to
    // shade.
    if (readX < writeX)
    {
        g.setGradientFill(juce::ColourGradient(rgbAt(Palette::accentLeft, in.powered ? 0.045f : 0.015f), readX, midY,
                                               rgbAt(Palette::accent, in.powered ? 0.13f : 0.035f), writeX, midY,
                                               false));
        g.fillRect(juce::Rectangle<float>(readX, q.getY(), writeX - readX, q.getHeight()));
    }

    // The heads go on after the wave and the shading so that they stay on top, and they overrun
    // the strip by s at both ends, within the 5 s margin taken off above.
    g.setColour(rgbAt(Palette::accentLeft, 0.92f * dim));
    g.drawLine(readX, q.getY() - s, readX, q.getBottom() + s, 1.35f * s);
    g.setColour(rgbAt(Palette::highlight, 0.94f * dim));
    g.drawLine(writeX, q.getY() - s, writeX, q.getBottom() + s, 1.45f * s);

    // Each label beside its own head, its text set against that head.
    const auto font = makeUiFont(6.7f * s, true);
    // The widths are measured with the very font set for drawing below; another font there would
    // break the spacing that keeps the labels apart.
    const auto labels = WarpMaths::headLabels(readX, writeX, q, WarpMaths::headLabelWidth(font, "READ"),
                                              WarpMaths::headLabelWidth(font, "WRITE"), s);

    g.setFont(font);
    g.setColour(rgbAt(Palette::accentLeft, 0.78f * dim));
    g.drawText("READ", WarpMaths::headLabelBox(labels.read),
               labels.readLeftOfHead ? juce::Justification::centredRight : juce::Justification::centredLeft, false);
    g.setColour(rgbAt(Palette::highlight, 0.82f * dim));
    g.drawText("WRITE", WarpMaths::headLabelBox(labels.write), juce::Justification::centredRight, false);
}

void WarpView::paintSpeedGraph(juce::Graphics& g, juce::Rectangle<float> b, const PaintInputs& in) const
{
    const auto s = in.scale;
    const auto dim = in.powered ? 1.0f : 0.3f;
    const auto p = b.reduced(10.0f * s, 8.0f * s);
    const auto midY = p.getY() + p.getHeight() / 2.0f;

    g.setColour(Palette::colour(Palette::muted, 0x24));

    for (int i = 0; i <= 4; ++i)
    {
        const auto x = p.getX() + static_cast<float>(i) * p.getWidth() * 0.25f;
        g.drawLine(x, p.getY(), x, p.getBottom(), 0.55f * s);
    }

    g.setColour(rgbAt(Palette::accent, 0.3f * dim));
    g.drawLine(p.getX(), midY, p.getRight(), midY, 0.9f * s);

    g.setFont(makeUiFont(6.5f * s, true));
    g.setColour(rgbAt(Palette::dimmedText, 0.6f));
    const char* scaleTexts[] = {"1.25x", "1.00x", "0.75x"};

    for (int i = 0; i < 3; ++i)
    {
        // Each box is as high as the graph and moved by a quarter of that height, so the
        // vertically centred texts sit at a quarter, a half and three quarters of the way down.
        const auto top = p.getY() + (static_cast<float>(i) - 1.0f) * 0.25f * p.getHeight();
        g.drawText(scaleTexts[i],
                   WarpMaths::roundedRect(p.getX() - 35.0f * s, top, std::max(34.0f * s, 0.0f), p.getHeight()),
                   juce::Justification::centredRight, false);
    }

    juce::Path path;
    // A path stores a marker and two coordinates for each point, so the 128 points take 384 values
    // and the path need not grow while it is built.
    path.preallocateSpace(3 * WarpMaths::historySize + 3);

    for (int j = 0; j < WarpMaths::historySize; ++j)
    {
        // 127 is historySize less one, the number of gaps between points: entry 0 lands on the
        // left edge and entry 127 on the right. A different history size needs this divisor
        // changed with it.
        const auto x = p.getX() + p.getWidth() * static_cast<float>(j) / 127.0f;
        const auto y = WarpMaths::speedY(warpSpeedHistory[static_cast<size_t>(j)], p.getY(), p.getHeight());

        if (j == 0)
            path.startNewSubPath(x, y);
        else
            path.lineTo(x, y);
    }

    g.setGradientFill(juce::ColourGradient(Palette::colour(Palette::accentLeft), p.getX(), midY,
                                           Palette::colour(Palette::accent), p.getRight(), midY, false));
    g.strokePath(path, juce::PathStrokeType(2.1f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto d = 6.5f * s;
    // The dot takes the speed at the time of painting, while the curve ends at the speed of the
    // last tick, so the two can differ slightly until the next one.
    const auto dotY = WarpMaths::speedY(in.warpSpeed, p.getY(), p.getHeight());
    g.setColour(rgbAt(Palette::highlight, 0.92f * dim));
    // Centred on the graph's right edge, the dot reaches 3.25 s past it, which the 10 s side
    // margin leaves room for.
    g.fillEllipse(p.getRight() - d / 2.0f, dotY - d / 2.0f, d, d);
}
