#include "SlowView.h"

#include "EngineDisplayState.h"
#include "PanelMaths.h"
#include "SlowMaths.h"
#include "ViewContext.h"

#include <cmath>

using PanelMaths::rgbAlpha;

namespace
{
const juce::Colour segmentColours[2] = {Palette::colour(Palette::slowSegment),
                                        Palette::colour(Palette::accentMid).brighter(0.045f)};

void drawLaneLabels(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& left, const juce::String& right,
                    float s, bool powered)
{
    g.setFont(makeUiFont(9.0f * s, true));
    g.setColour(Palette::colour(Palette::text, 0xe6));
    g.drawText(left, area.toNearestInt(), juce::Justification::centredLeft, false);
    g.setColour(rgbAlpha(Palette::accent, powered ? 0.92f : 0.3f));
    g.drawText(right, area.toNearestInt(), juce::Justification::centredRight, false);
}

// The lane background with its beat and bar grid; beats only while the view spans at most four bars.
void drawBarLane(juce::Graphics& g, juce::Rectangle<float> area, double start, double spanQn, double barQn, float s)
{
    g.setGradientFill(juce::ColourGradient(Palette::colour(Palette::slowScreenTop), area.getCentreX(), area.getY(),
                                           Palette::colour(Palette::slowScreenBottom), area.getCentreX(),
                                           area.getBottom(), false));
    g.fillRoundedRectangle(area, 6.0f * s);
    g.setColour(Palette::colour(Palette::muted, 0x57));
    g.drawRoundedRectangle(area, 6.0f * s, 0.9f * s);

    const auto end = start + spanQn;
    const auto xOf = [&](double q) { return area.getX() + static_cast<float>((q - start) / spanQn) * area.getWidth(); };

    if (std::max(std::ceil(spanQn / std::max(barQn, 0.0001)), 1.0) <= 4.0)
    {
        auto w = std::floor(start) + 1.0;
        if (start + 1e-8 >= w)
            w += 1.0;

        g.setColour(Palette::colour(Palette::muted, 0x1c));
        for (int guard = 0; w < end - 1e-8 && guard < 512; w += 1.0, ++guard)
        {
            const auto bars = w / barQn;
            if (std::abs(bars - std::round(bars)) < 1e-7)
                continue;

            const auto x = xOf(w);
            g.drawLine(x, area.getY() + 5.0f * s, x, area.getBottom() - 5.0f * s, 0.52f * s);
        }
    }

    auto b = std::floor(start / barQn) * barQn;
    if (start + 1e-8 >= b)
        b += barQn;

    g.setColour(Palette::colour(Palette::muted, 0x75));
    for (int guard = 0; b < end - 1e-8 && guard < 64; b += barQn, ++guard)
    {
        const auto x = xOf(b);
        g.drawLine(x, area.getY() + 3.0f * s, x, area.getBottom() - 3.0f * s, 1.1f * s);
    }

    g.setColour(Palette::colour(Palette::muted, 0x1f));
    g.drawLine(area.getX() + 6.0f * s, area.getCentreY(), area.getRight() - 6.0f * s, area.getCentreY(), 0.55f * s);
}

int tracePoints(float width)
{
    return juce::jlimit(220, 1400, juce::roundToInt(1.8f * width));
}

// The input across a trace area, one stroke per device pixel column from the column's lowest to its highest
// bar-view value (the previous column's last value included, so the line is unbroken), thickness thick where it
// is flat; nothing where the bar view holds nothing.
template <typename Lookup>
void drawDryOutput(juce::Graphics& g, juce::Rectangle<float> area, double startQn, double spanQn, double cellQn,
                   const Lookup& value, juce::Colour colour, float thickness)
{
    const auto pixels = juce::jlimit(0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto width = 1.0f / pixels;
    const auto left = std::round(area.getX() * pixels) / pixels;
    const auto count = static_cast<int>(std::floor((area.getRight() - left) * pixels));
    const auto middle = area.getCentreY();
    const auto amplitude = area.getHeight() * 0.43f;
    auto previousHeld = false;
    float previous = 0.0f;
    g.setColour(colour);

    for (int c = 0; c < count; ++c)
    {
        const auto from = startQn + spanQn * c / count;
        const auto to = startQn + spanQn * (c + 1) / count;
        auto held = false;
        float low = 0.0f, high = 0.0f, last = 0.0f;

        // Every cell the column crosses, its right edge included; counted, so huge positions cannot stall it.
        const auto steps =
            std::isfinite((to - from) / cellQn) ? std::min(std::ceil((to - from) / cellQn), 4096.0) : 0.0;

        for (double k = 0.0; k <= steps; k += 1.0)
        {
            float v = 0.0f;

            if (!value(std::min(from + k * cellQn, to), v))
                continue;

            low = held ? std::min(low, v) : v;
            high = held ? std::max(high, v) : v;
            last = v;
            held = true;
        }

        if (!held)
        {
            previousHeld = false;
            continue;
        }

        if (previousHeld)
        {
            low = std::min(low, previous);
            high = std::max(high, previous);
        }

        previous = last;
        previousHeld = true;
        const auto top = middle - amplitude * high - thickness * 0.5f;
        g.fillRect(juce::Rectangle<float>(left + static_cast<float>(c) * width, top, width,
                                          amplitude * (high - low) + thickness));
    }
}

} // namespace

void SlowView::drawLane(juce::Graphics& g, LaneCache& cache, juce::Rectangle<float> area, double start, double spanQn,
                        double barQn, float s)
{
    // A cached image lands pixel for pixel only without scaling.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        drawBarLane(g, area, start, spanQn, barQn, s);
        return;
    }

    if (!cache.image.isValid() || cache.area != area || cache.start != start || cache.span != spanQn ||
        cache.barQn != barQn || cache.s != s)
    {
        const auto bounds = area.expanded(2.0f * s).getSmallestIntegerContainer();
        cache.image = juce::Image(juce::Image::ARGB, std::max(1, bounds.getWidth()), std::max(1, bounds.getHeight()),
                                  true, juce::SoftwareImageType());
        juce::Graphics lane(cache.image);
        lane.setOrigin(-bounds.getPosition());
        drawBarLane(lane, area, start, spanQn, barQn, s);
        cache.area = area;
        cache.start = start;
        cache.span = spanQn;
        cache.barQn = barQn;
        cache.s = s;
        cache.origin = bounds.getPosition();
    }

    g.setOpacity(1.0f);
    g.drawImageAt(cache.image, cache.origin.x, cache.origin.y);
}

void SlowView::advance(const ViewContext& context, double nowMs)
{
    juce::ignoreUnused(context, nowMs);
}

void SlowView::addPictureKey(PictureKey& key, const ViewContext& context) const
{
    const auto& display = context.display;
    const auto barQn = std::max(static_cast<double>(display.getQuarterNotesPerBar()), 0.25);
    const auto phase = juce::jlimit(0.0f, 1.0f, display.getBarPhase());
    const auto nowQn = (static_cast<double>(phase) + static_cast<double>(display.getBarIndex())) * barQn;
    key.addLevel(context.playEnvelope).add(nowQn).addBarView(display);

    // The anchor places the windows only off the bar grid; one not yet set is set to now by the next paint.
    if (context.parameters.sync < 0.5f)
        key.add(std::isfinite(stretchAnchorQn) ? stretchAnchorQn : nowQn);
}

void SlowView::paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context)
{
    Look look;
    look.s = context.scale;
    look.powered = context.powered;
    look.playEnvelope = context.playEnvelope;
    const auto& raw = context.parameters;
    look.sync = raw.sync >= 0.5f;
    look.rateRaw = raw.rate;
    look.timeDivisionRaw = raw.timeDivision;
    look.freeTimeMsRaw = raw.freeTimeMs;
    look.outputDry = raw.triggerMode >= 0.5f && raw.trigger < 0.5f;
    paintWith(g, area, look, context.display);
}

void SlowView::paintWith(juce::Graphics& g, juce::Rectangle<float> r, const Look& look,
                         const EngineDisplayState& display)
{
    const auto s = look.s;
    const auto layout = slowLayout(r, s);

    // Timing, in quarter notes.
    const auto sync = look.sync;
    const auto bpm = std::max(static_cast<double>(display.getHostBpm()), 1.0);
    const auto barQn = std::max(static_cast<double>(display.getQuarterNotesPerBar()), 0.25);
    const auto speedChoice =
        std::isfinite(look.rateRaw) ? juce::roundToInt(juce::jlimit(-1.0f, 5.0f, look.rateRaw)) : 4;
    const auto factor = slowSpeedFactor(speedChoice);
    const auto len = slowWindowQn(sync, look.timeDivisionRaw, look.freeTimeMsRaw, bpm, barQn);
    const auto srcLen = std::max(len / factor, 0.0001);
    const auto bars = slowBarsShown(len, barQn);
    const auto span = bars * barQn;
    const auto barIndex = display.getBarIndex();
    const auto phase = juce::jlimit(0.0f, 1.0f, display.getBarPhase());
    const auto now = static_cast<double>(phase) * barQn + static_cast<double>(barIndex) * barQn;

    // The period anchor: where the host last started, or the settings last changed.
    const auto changed = std::abs(stretchLastLengthQn - len) > 1e-7 ||
                         std::abs(stretchLastRateFactor - factor) > 1e-7 || std::abs(stretchLastSpanQn - span) > 1e-7 ||
                         stretchLastSync != sync;
    const auto anchorHere = [&] { return sync ? ceilToGrid(now, len, 0.0) : now; };

    if (display.getHostIsPlaying())
    {
        if (!stretchAnchorValid || changed || !std::isfinite(stretchAnchorQn))
            stretchAnchorQn = anchorHere();

        stretchAnchorValid = true;
    }
    else
    {
        stretchAnchorValid = false;
    }

    stretchLastLengthQn = len;
    stretchLastRateFactor = factor;
    stretchLastSpanQn = span;
    stretchLastSync = sync;

    if (!std::isfinite(stretchAnchorQn))
        stretchAnchorQn = anchorHere();

    const auto viewStart = slowViewStartQn(barIndex, bars, barQn);
    const auto viewEnd = viewStart + span;
    const auto env = look.powered ? juce::jlimit(0.0f, 1.0f, look.playEnvelope) : 0.0f;

    // Labels and lanes.
    drawLaneLabels(g, layout.labelsA, "INPUT / SOURCE", slowBarViewText(bars), s, look.powered);
    drawLaneLabels(g, layout.labelsB, "STRETCHED OUTPUT", slowOutputLabelText(speedChoice, bars), s, look.powered);
    drawLane(g, laneCaches[0], layout.inputLane.reduced(1.0f * s), viewStart, span, barQn, s);
    drawLane(g, laneCaches[1], layout.outputLane.reduced(1.0f * s), viewStart, span, barQn, s);

    const auto t1 = layout.inputLane.reduced(8.0f * s);
    const auto t2 = layout.outputLane.reduced(8.0f * s);

    // The capture windows that reach into the view.
    const auto origin = sync ? 0.0 : stretchAnchorQn;
    const auto periods = slowPeriods(viewStart, viewEnd, len, srcLen, origin);
    const auto segCount = static_cast<double>(periods.segCount);

    // A cell that no input reached (the transport started later in its bar) holds nothing to draw.
    const auto value = [&](double q, float& v)
    {
        const auto ref = slowBarViewCell(q, barQn, barIndex, phase);
        if (!ref.valid)
            return false;
        v = display.getBarViewCell(ref.row, ref.cell);
        return EngineDisplayState::holdsInput(v);
    };

    // Input trace: the whole input in grey, the windows of the view in their alternating colours.
    const auto n1 = tracePoints(t1.getWidth());
    inputCanvas.begin(g, layout.inputLane);
    inputCanvas.newLine(inputPath);
    inputCanvas.newLine(inputSegments[0]);
    inputCanvas.newLine(inputSegments[1]);
    auto lastParity = -1;
    auto prevDrawn = false, prevInWindow = false;
    float prevX = 0.0f, prevY = 0.0f;

    for (int i = 0; i < n1; ++i)
    {
        const auto f = static_cast<float>(i) / static_cast<float>(std::max(n1 - 1, 1));
        const auto q = viewStart + static_cast<double>(f) * span;
        float v = 0.0f;

        if (!value(q, v))
        {
            prevDrawn = false;
            lastParity = -1;
            continue;
        }

        const auto x = t1.getX() + f * t1.getWidth();
        const auto y = t1.getCentreY() - t1.getHeight() * v * 0.43f;
        const auto j = std::floor((q - origin) / len + 1e-9) - periods.first;
        const auto inWindow = j >= 0.0 && j < segCount;

        if (inWindow)
        {
            const auto parity = static_cast<int>(std::fmod(j, 2.0));

            // The grey line is narrower than a window's coloured one and hidden under it: it only reaches in to
            // a window's first point, and bridges the step from one window to the next.
            if (prevDrawn && !prevInWindow)
            {
                inputPath.add(x, y, true);
            }
            else if (prevDrawn && lastParity != parity)
            {
                inputPath.add(prevX, prevY, false);
                inputPath.add(x, y, true);
            }

            inputSegments[parity].add(x, y, lastParity == parity);
            lastParity = parity;
        }
        else
        {
            lastParity = -1;

            if (prevDrawn && prevInWindow)
            {
                inputPath.add(prevX, prevY, false);
                inputPath.add(x, y, true);
            }
            else
            {
                inputPath.add(x, y, prevDrawn);
            }
        }

        prevDrawn = true;
        prevInWindow = inWindow;
        prevX = x;
        prevY = y;
    }

    inputCanvas.fill(inputPath, rgbAlpha(Palette::dimmedText, env * 0.38f), 1.22f * s);

    for (int parity = 0; parity < 2; ++parity)
    {
        const auto colour = segmentColours[parity];
        inputCanvas.fill(inputSegments[parity], colour.withAlpha(env * (parity == 0 ? 0.255f : 0.08f)),
                         (parity == 0 ? 4.8f : 2.7f) * s);
        inputCanvas.fill(inputSegments[parity], colour.withAlpha(env * (parity == 0 ? 0.99f : 0.94f)), 1.46f * s);
    }

    inputCanvas.draw(g);

    const auto xOn = [](juce::Rectangle<float> area, double q, double startQn, double spanQn)
    { return area.getX() + static_cast<float>((q - startQn) / spanQn) * area.getWidth(); };

    {
        const auto m0 = std::ceil((viewStart - origin) / len - 1e-9);
        g.setColour(rgbAlpha(Palette::accentMid, env * 0.17f));

        for (int m = 0; m < 512; ++m)
        {
            const auto e = (m0 + m) * len + origin;
            if (!(e < viewEnd - 1e-8))
                break;

            if (e > viewStart + 1e-8)
            {
                const auto x = xOn(t1, e, viewStart, span);
                g.drawLine(x, t1.getY() + 3.0f * s, x, t1.getBottom() - 3.0f * s, 0.62f * s);
            }
        }
    }

    if (look.outputDry)
    {
        // Nothing plays stretched: the output lane shows the dry input, in the input lane's grey.
        drawDryOutput(g, t2, viewStart, span, barQn / EngineDisplayState::barViewCells, value,
                      rgbAlpha(Palette::dimmedText, env * 0.38f), 1.22f * s);
    }
    else
    {
        // Output bands: where each stretched copy lies.
        for (int j = 0; j < periods.segCount; ++j)
        {
            const auto from = std::max(periods.firstStart + j * srcLen, viewStart);
            const auto to = std::min(periods.firstStart + (j + 1) * srcLen, viewEnd);
            const auto x = xOn(t2, from, viewStart, span);
            const auto width = xOn(t2, to, viewStart, span) - x;

            if (width >= 2.0f * s)
            {
                g.setColour(segmentColours[j % 2].withAlpha(env * (j % 2 == 0 ? 0.034f : 0.02f)));
                g.fillRect(x, t2.getY(), width, t2.getHeight());
            }
        }

        // Output trace: each window as recorded so far, stretched over its copy.
        const auto n2 = tracePoints(t2.getWidth());
        outputCanvas.begin(g, layout.outputLane);
        outputCanvas.newLine(outputSegments[0]);
        outputCanvas.newLine(outputSegments[1]);
        auto lastWindow = -1.0;

        for (int i = 0; i < n2; ++i)
        {
            const auto f = static_cast<float>(i) / static_cast<float>(std::max(n2 - 1, 1));
            const auto q = viewStart + static_cast<double>(f) * span;
            const auto rel = q - periods.firstStart;
            const auto j = std::floor(rel / srcLen + 1e-9);

            if (rel < 0.0 || j < 0.0 || j >= segCount)
            {
                lastWindow = -1.0;
                continue;
            }

            const auto u = juce::jlimit(0.0, 1.0, (q - (periods.firstStart + j * srcLen)) / srcLen);
            const auto c = (periods.first + j) * len + origin;
            const auto recorded = juce::jlimit(0.0, 1.0, (now - c) / len);
            float v = 0.0f;

            if (now < c || u > recorded + 0.0078125 || !value(c + u * len, v))
            {
                lastWindow = -1.0;
                continue;
            }

            const auto x = t2.getX() + f * t2.getWidth();
            const auto y = t2.getCentreY() - t2.getHeight() * v * 0.43f;
            outputSegments[static_cast<int>(j) % 2].add(x, y, lastWindow == j);
            lastWindow = j;
        }

        for (int parity = 0; parity < 2; ++parity)
        {
            const auto colour = segmentColours[parity];
            outputCanvas.fill(outputSegments[parity], colour.withAlpha(env * (parity == 0 ? 0.275f : 0.09f)),
                              (parity == 0 ? 5.0f : 2.8f) * s);
            outputCanvas.fill(outputSegments[parity], colour.withAlpha(env * (parity == 0 ? 0.99f : 0.95f)), 1.5f * s);
        }

        outputCanvas.draw(g);

        g.setColour(rgbAlpha(Palette::accentMid, env * 0.17f));
        for (int j = 1; j < periods.segCount; ++j)
        {
            const auto e = periods.firstStart + j * srcLen;
            if (viewStart < e && e < viewEnd)
            {
                const auto x = xOn(t2, e, viewStart, span);
                g.drawLine(x, t2.getY() + 3.0f * s, x, t2.getBottom() - 3.0f * s, 0.62f * s);
            }
        }
    }

    // Playhead in both lanes.
    if (viewStart <= now && now <= viewEnd)
    {
        const auto f = static_cast<float>(juce::jlimit(0.0, 1.0, (now - viewStart) / std::max(span, 0.0001)));
        const auto x1 = t1.getX() + f * t1.getWidth();
        const auto x2 = t2.getX() + f * t2.getWidth();

        g.setColour(rgbAlpha(Palette::accent, env * 0.12f));
        g.fillRect(x1 - 2.2f * s, t1.getY(), 4.4f * s, t1.getHeight());
        g.setColour(rgbAlpha(Palette::accent, env * 0.92f));
        g.drawLine(x1, t1.getY() - 1.0f * s, x1, t1.getBottom() + 1.0f * s, 1.12f * s);

        g.setColour(rgbAlpha(Palette::accentMid, env * 0.12f));
        g.fillRect(x2 - 2.2f * s, t2.getY(), 4.4f * s, t2.getHeight());
        g.setColour(rgbAlpha(Palette::accentMid, env * 0.92f));
        g.drawLine(x2, t2.getY() - 1.0f * s, x2, t2.getBottom() + 1.0f * s, 1.12f * s);
    }
}
