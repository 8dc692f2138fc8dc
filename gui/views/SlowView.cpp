/*
 * Draws the input and its slowed copy in two lanes over one time axis in quarter notes. paint
 * condenses the context into a Look; paintWith derives the timing, moves the anchor kept from
 * paint to paint, and draws labels, cached lane backgrounds, traces, edges and playhead in that
 * order. Both traces pass through forEachColumn, which turns pixel columns into stretches of time,
 * and BarViewCells, which turns a stretch into its lowest and highest input. heldLoop supplies the
 * engine's real loop while Engage is held. addPictureKey repeats part of paintWith's timing, so
 * the two must be changed together.
 */
#include "SlowView.h"

#include "EngineDisplayState.h"
#include "LoopPassReader.h"
#include "PanelMaths.h"
#include "SlowMaths.h"
#include "ViewContext.h"

#include <algorithm>
#include <cmath>

using PanelMaths::rgbAlpha;

namespace
{
// Indexed by parity: even windows or copies take the first colour, odd ones the second.
const juce::Colour segmentColours[2] = {Palette::colour(Palette::slowSegment),
                                        Palette::colour(Palette::accentMid).brighter(0.045f)};

void drawLaneLabels(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& left, const juce::String& right,
                    float s, bool powered)
{
    g.setFont(makeUiFont(9.0f * s, true));
    g.setColour(Palette::colour(Palette::text, 0xe6));
    g.drawText(left, area.toNearestInt(), juce::Justification::centredLeft, false);
    // Without power only the right-hand text dims; the left one keeps its alpha.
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
        // The first whole quarter note strictly inside the lane. If start is a rounding error
        // below 16, floor + 1 gives 16, which lies on the edge, and the check moves it on to 17.
        auto w = std::floor(start) + 1.0;
        if (start + 1e-8 >= w)
            w += 1.0;

        g.setColour(Palette::colour(Palette::muted, 0x1c));
        // The guard ends the loop after 512 beats whatever the span.
        for (int guard = 0; w < end - 1e-8 && guard < 512; w += 1.0, ++guard)
        {
            // A beat that falls on a bar line is left to the stronger line drawn by the loop
            // below.
            const auto bars = w / barQn;
            if (std::abs(bars - std::round(bars)) < 1e-7)
                continue;

            const auto x = xOf(w);
            g.drawLine(x, area.getY() + 5.0f * s, x, area.getBottom() - 5.0f * s, 0.52f * s);
        }
    }

    // Bar lines are counted from quarter note 0. For a start of 8 and bars of 4, b begins at 8 and
    // moves on to 12, so the lane's own left edge gets no line.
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

// The lowest and highest input of the bar view's cells that a stretch crosses; held is false where the bar view
// holds nothing there.
struct CellReach
{
    float low = 0.0f, high = 0.0f;
    bool held = false;
};

// The bar view's cells over stretches of quarter notes, walked cell by cell; a cell that no input reached (the
// transport started later in its bar) holds nothing.
class BarViewCells
{
public:
    BarViewCells(const EngineDisplayState& displayToRead, double barQnToUse, juce::int64 bar, float phase) noexcept
        : display(displayToRead), barQn(barQnToUse), barIndex(bar), barPhase(phase)
    {
    }

    // Both ends of the stretch included, so that neighbouring columns meet where the input steps between cells.
    CellReach over(double fromQn, double toQn) const noexcept
    {
        const auto stretch = slowBarViewStretch(fromQn, toQn, barQn, barIndex);
        if (!stretch.valid)
            return {};

        auto age = stretch.firstAge;
        auto cell = stretch.firstCell;
        CellReach reach;

        // The bound is inclusive because following counts the cells after the first; a stretch
        // within one cell has following 0 and still reads that cell.
        for (int i = 0; i <= stretch.following; ++i)
        {
            if (slowBarViewHolds(age, cell, barPhase))
            {
                // A cell read while the engine rewrites it may pair its new low with its old high.
                const auto read = display.getBarViewCell(EngineDisplayState::rowForBar(barIndex - age), cell);

                if (EngineDisplayState::holdsInput(read))
                {
                    const auto low = std::min(read.low, read.high), high = std::max(read.low, read.high);
                    // The first cell replaces the initial zeros outright; merging with them would
                    // pull the reach to the centre line for input that stays on one side of it.
                    reach.low = reach.held ? std::min(reach.low, low) : low;
                    reach.high = reach.held ? std::max(reach.high, high) : high;
                    reach.held = true;
                }
            }

            // The walk runs forwards in time, so after the last cell of a bar of age 3 comes cell
            // 0 of the bar of age 2. Age may end up at -1, which slowBarViewHolds rejects.
            if (++cell == EngineDisplayState::barViewCells)
            {
                cell = 0;
                --age;
            }
        }

        return reach;
    }

private:
    // Held by reference, so this object must not outlive the display state.
    const EngineDisplayState& display;
    double barQn;
    // Bar and phase are copies taken once per paint, so all columns are judged against the same
    // playhead while the engine goes on writing.
    juce::int64 barIndex;
    float barPhase;
};

// Visits each device pixel column of a trace area, on the device's pixel grid, with its edges in the graphics'
// coordinates and in quarter notes (the area spanning startQn ... startQn + spanQn).
template <typename Visit>
void forEachColumn(juce::Rectangle<float> area, float pixels, double startQn, double spanQn, Visit&& visit)
{
    // Guards the division by the width in qnAt; the negated test catches a NaN width too.
    if (!(area.getWidth() > 0.0f))
        return;

    const auto width = 1.0f / pixels;
    // The left edge snaps to the nearest device pixel and the count rounds down. With 2 pixels per
    // unit and an area from 10.3 to 15.4, columns start at 10.5 and 9 of them fit.
    const auto left = std::round(area.getX() * pixels) / pixels;
    const auto count = static_cast<int>(std::floor((area.getRight() - left) * pixels));
    // Snapping can place the first column slightly left of the area; the clamp makes it read from
    // startQn rather than from before the view.
    const auto qnAt = [&](float x)
    { return startQn + spanQn * juce::jlimit(0.0, 1.0, static_cast<double>((x - area.getX()) / area.getWidth())); };

    for (int c = 0; c < count; ++c)
    {
        // Each edge is computed from the column number instead of being summed up, so errors do
        // not build up across a wide lane.
        const auto x0 = left + static_cast<float>(c) * width;
        visit(x0, x0 + width, qnAt(x0), qnAt(x0 + width));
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

    // Everything drawBarLane draws from is compared exactly, so a change in one value redraws the
    // image. The playhead is not among them: start moves only when the view turns a page, so a
    // playing view reuses its image in between.
    if (!cache.image.isValid() || cache.area != area || cache.start != start || cache.span != spanQn ||
        cache.barQn != barQn || cache.s != s)
    {
        // The 2 s margin leaves room for the half of the outline's stroke that lies outside the
        // area, and whole-number bounds let the image be placed without resampling.
        const auto bounds = area.expanded(2.0f * s).getSmallestIntegerContainer();
        cache.image = juce::Image(juce::Image::ARGB, std::max(1, bounds.getWidth()), std::max(1, bounds.getHeight()),
                                  true, juce::SoftwareImageType());
        juce::Graphics lane(cache.image);
        // Shifts the image's origin so that drawBarLane can work in the view's own coordinates.
        lane.setOrigin(-bounds.getPosition());
        drawBarLane(lane, area, start, spanQn, barQn, s);
        cache.area = area;
        cache.start = start;
        cache.span = spanQn;
        cache.barQn = barQn;
        cache.s = s;
        cache.origin = bounds.getPosition();
    }

    // Images are drawn with the opacity of the current colour, and the label drawn before this has
    // left one with an alpha below 1.
    g.setOpacity(1.0f);
    g.drawImageAt(cache.image, cache.origin.x, cache.origin.y);
}

// Finds the pass the engine loops since Engage was pressed and converts its sample positions into
// quarter notes on the view's axis, counting back from nowQn. The result is not valid without a
// press, without a positive factor or without a logged pass that has a window.
SlowView::HeldLoop SlowView::heldLoop(const EngineDisplayState& display, double nowQn, double bpm,
                                      double factor) noexcept
{
    const auto press = display.getEngagePress();
    if (press < 0 || !(factor > 0.0))
        return {};

    // The oldest pass since the press that the log still holds (the slot the engine writes next is skipped); one
    // sample early is the press's own pass, marked before the sample it starts on was played.
    const auto& log = display.getLoopPasses();
    const auto count = log.getCount();
    LoopPassLog::Pass found;
    auto any = false;

    // Walks from the newest pass backwards and overwrites found each time, so the last hit is the
    // oldest one. Stopping at the first pass before the press relies on passes being logged in
    // order of their start.
    for (auto n = count - 1; n >= std::max<juce::int64>(0, count - LoopPassLog::size + 1); --n)
    {
        const auto pass = log.get(n);
        if (pass.start < press - 1)
            break;

        // A pass without a window is passed over, but the walk goes on to older ones.
        if (pass.windowLength > 0)
        {
            found = pass;
            any = true;
        }
    }

    if (!any)
        return {};

    const auto qnPerSecond = bpm / 60.0;
    // The current tempo is applied to the whole distance: at 120 bpm, or 2 quarter notes per
    // second, a sample from 0.5 s ago lies 1 quarter note before now.
    const auto qnOf = [&](juce::int64 sample) { return nowQn - secondsAgo(display, sample) * qnPerSecond; };

    HeldLoop held;
    held.startQn = qnOf(found.start);
    held.windowStartQn = qnOf(found.windowStart);
    held.windowQn = static_cast<double>(found.windowLength) / displaySampleRate(display) * qnPerSecond;
    // A window of 2 quarter notes at factor 0.5 plays over 4.
    held.copyQn = held.windowQn / factor;
    // The painter divides by copyQn and positions edges from these values, so non-finite ones must
    // be turned away here.
    held.valid = std::isfinite(held.startQn) && std::isfinite(held.windowStartQn) && held.windowQn > 0.0 &&
                 std::isfinite(held.copyQn);
    return held;
}

void SlowView::advance(const ViewContext& context, double nowMs)
{
    // Nothing advances per tick: the view's lasting state, the stretch anchor, is moved on in
    // paintWith.
    juce::ignoreUnused(context, nowMs);
}

void SlowView::addPictureKey(PictureKey& key, const ViewContext& context) const
{
    const auto& display = context.display;
    // The limits on bar length and phase match those in paintWith, so the key is built from the
    // same position the playhead is drawn at.
    const auto barQn = std::max(static_cast<double>(display.getQuarterNotesPerBar()), 0.25);
    const auto phase = juce::jlimit(0.0f, 1.0f, display.getBarPhase());
    const auto nowQn = (static_cast<double>(phase) + static_cast<double>(display.getBarIndex())) * barQn;
    key.addLevel(context.playEnvelope).add(nowQn).addBarView(display);

    // The anchor places the windows only off the bar grid; one not yet set is set to now by the next paint.
    if (context.parameters.sync < 0.5f)
        key.add(std::isfinite(stretchAnchorQn) ? stretchAnchorQn : nowQn);

    // With Engage held the pictures follow the engine's loop since the press.
    if (context.parameters.triggerMode >= 0.5f && context.parameters.trigger >= 0.5f)
    {
        const auto bpm = std::max(static_cast<double>(display.getHostBpm()), 1.0);
        // The same clamping and fallback as in paintWith; a different rounding here would describe
        // another loop than the one painted.
        const auto factor = slowSpeedFactor(std::isfinite(context.parameters.rate)
                                                ? juce::roundToInt(juce::jlimit(-1.0f, 5.0f, context.parameters.rate))
                                                : 4);
        const auto held = heldLoop(display, nowQn, bpm, factor);
        key.add(held.valid).add(held.startQn).add(held.windowStartQn).add(held.windowQn);
    }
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
    // outputDry and engaged exclude each other. With triggered mode off both are false, and the
    // output lane shows the regular run of stretched copies.
    look.outputDry = raw.triggerMode >= 0.5f && raw.trigger < 0.5f;
    look.engaged = raw.triggerMode >= 0.5f && raw.trigger >= 0.5f;
    paintWith(g, area, look, context.display);
}

void SlowView::paintWith(juce::Graphics& g, juce::Rectangle<float> r, const Look& look,
                         const EngineDisplayState& display)
{
    const auto s = look.s;
    const auto layout = slowLayout(r, s);

    // Timing, in quarter notes.
    const auto sync = look.sync;
    // The lower limits on tempo and bar length keep later divisions clear of zero.
    const auto bpm = std::max(static_cast<double>(display.getHostBpm()), 1.0);
    const auto barQn = std::max(static_cast<double>(display.getQuarterNotesPerBar()), 0.25);
    // Clamped before rounding so that the int cannot overflow; a non-finite rate becomes choice 4,
    // normal speed.
    const auto speedChoice =
        std::isfinite(look.rateRaw) ? juce::roundToInt(juce::jlimit(-1.0f, 5.0f, look.rateRaw)) : 4;
    const auto factor = slowSpeedFactor(speedChoice);
    const auto len = slowWindowQn(sync, look.timeDivisionRaw, look.freeTimeMsRaw, bpm, barQn);
    // The length of a stretched copy: a window of 4 at factor 0.5 takes 8 quarter notes of output.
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
    // Synced, the anchor moves up to the next window boundary: with windows of 4, a now of 9.3
    // gives 12. In free time it is now itself.
    const auto anchorHere = [&] { return sync ? ceilToGrid(now, len, 0.0) : now; };

    if (display.getHostIsPlaying())
    {
        if (!stretchAnchorValid || changed || !std::isfinite(stretchAnchorQn))
            stretchAnchorQn = anchorHere();

        stretchAnchorValid = true;
    }
    else
    {
        // Stopping clears only the flag. The anchor's value stays, so the stopped picture keeps
        // its windows, and the next paint while playing anchors afresh.
        stretchAnchorValid = false;
    }

    // These must be stored after the comparison above, or a change of settings would go unnoticed.
    stretchLastLengthQn = len;
    stretchLastRateFactor = factor;
    stretchLastSpanQn = span;
    stretchLastSync = sync;

    if (!std::isfinite(stretchAnchorQn))
        stretchAnchorQn = anchorHere();

    // The view stays put while the playhead crosses it and jumps by its whole length at the end of
    // a page.
    const auto viewStart = slowViewStartQn(barIndex, bars, barQn);
    const auto viewEnd = viewStart + span;
    // Scales the alpha of traces, bands, edges and playhead, so at 0 only the labels and the lanes
    // can be seen.
    const auto env = look.powered ? juce::jlimit(0.0f, 1.0f, look.playEnvelope) : 0.0f;
    const auto held = look.engaged ? heldLoop(display, now, bpm, factor) : HeldLoop{};
    lastHeldLoop = held;

    // Labels and lanes.
    drawLaneLabels(g, layout.labelsA, "INPUT / SOURCE", slowBarViewText(bars), s, look.powered);
    drawLaneLabels(g, layout.labelsB, "STRETCHED OUTPUT", slowOutputLabelText(speedChoice, bars), s, look.powered);
    // Each lane has a cache of its own; sharing one would redraw it twice per paint, since the two
    // areas differ.
    drawLane(g, laneCaches[0], layout.inputLane.reduced(1.0f * s), viewStart, span, barQn, s);
    drawLane(g, laneCaches[1], layout.outputLane.reduced(1.0f * s), viewStart, span, barQn, s);

    const auto t1 = layout.inputLane.reduced(8.0f * s);
    const auto t2 = layout.outputLane.reduced(8.0f * s);

    // The capture windows that reach into the view.
    const auto origin = sync ? 0.0 : stretchAnchorQn;
    const auto periods = slowPeriods(viewStart, viewEnd, len, srcLen, origin);
    const auto segCount = static_cast<double>(periods.segCount);

    const BarViewCells cells(display, barQn, barIndex, phase);
    // A stretch of cells takes the cells at both its ends: one that stops a quarter cell short of an edge of the
    // held loop's window keeps the cell beyond that edge out.
    const auto shortOf = 0.25 * barQn / EngineDisplayState::barViewCells;
    const auto windowEnd = held.windowStartQn + held.windowQn;

    // The traces: per device pixel column, the lowest to the highest input of the cells under it.
    const auto spanOf = [](TraceSpans::Line& line, juce::Rectangle<float> area, float x0, float x1, CellReach reach)
    {
        // y grows downwards, so the high value gives the upper edge. An input of 1 reaches 43 % of
        // the height from the centre: in an area 100 high, 0.5 lies 21.5 above it.
        line.addSpan(x0, x1, area.getCentreY() - area.getHeight() * reach.high * 0.43f,
                     area.getCentreY() - area.getHeight() * reach.low * 0.43f);
    };

    // Input trace: the whole input in grey, the windows of the view in their alternating colours.
    inputCanvas.begin(g, layout.inputLane);
    inputCanvas.newLine(inputPath);
    inputCanvas.newLine(inputSegments[0]);
    inputCanvas.newLine(inputSegments[1]);

    forEachColumn(
        t1, inputCanvas.getPixelScale(), viewStart, span,
        [&](float x0, float x1, double q0, double q1)
        {
            // Asked for the whole column first: where that holds nothing, the narrower lookups
            // below would find nothing either.
            const auto reach = cells.over(q0, q1);
            if (!reach.held)
                return;

            const auto mid = 0.5 * (q0 + q1);

            if (held.valid)
            {
                // Only the window the engine loops is coloured, to its edges within a column.
                const auto inside = cells.over(std::max(q0, held.windowStartQn), std::min(q1, windowEnd - shortOf));

                // inside.held alone is not enough. For a column just outside the window the
                // limited ends can be out of order yet share one cell, which still counts as a
                // stretch, so the overlap is tested as well.
                if (q1 > held.windowStartQn && q0 < windowEnd && inside.held)
                    spanOf(inputSegments[0], t1, x0, x1, inside);

                // A column that straddles the window's edge adds a span to the grey line as well
                // as to the coloured one, each from its own side's cells.
                if (q0 < held.windowStartQn)
                    if (const auto before = cells.over(q0, std::min(q1, held.windowStartQn - shortOf)); before.held)
                        spanOf(inputPath, t1, x0, x1, before);

                if (q1 > windowEnd)
                    if (const auto after = cells.over(std::max(q0, windowEnd), q1); after.held)
                        spanOf(inputPath, t1, x0, x1, after);

                return;
            }

            // The window number relative to the first one in view, taken at the column's middle.
            // The 1e-9 keeps a middle that lies on a boundary in the window starting there.
            const auto j = std::floor((mid - origin) / len + 1e-9) - periods.first;
            // Only windows whose copies start within the view are coloured. In a view of 16 with
            // windows of 4 at half speed there are 2 copies, so the input is coloured up to 8 and
            // grey after it.
            const auto inWindow = j >= 0.0 && j < segCount;
            auto& line = inWindow ? inputSegments[static_cast<int>(std::fmod(j, 2.0))] : inputPath;
            spanOf(line, t1, x0, x1, reach);
        });

    inputCanvas.fill(inputPath, rgbAlpha(Palette::dimmedText, env * 0.38f), 1.22f * s);

    for (int parity = 0; parity < 2; ++parity)
    {
        const auto colour = segmentColours[parity];
        // The wide, faint glow has to go under the narrow trace, so it is filled first.
        inputCanvas.fill(inputSegments[parity], colour.withAlpha(env * (parity == 0 ? 0.255f : 0.08f)),
                         (parity == 0 ? 4.8f : 2.7f) * s);
        inputCanvas.fill(inputSegments[parity], colour.withAlpha(env * (parity == 0 ? 0.99f : 0.94f)), 1.46f * s);
    }

    inputCanvas.draw(g);

    const auto xOn = [](juce::Rectangle<float> area, double q, double startQn, double spanQn)
    { return area.getX() + static_cast<float>((q - startQn) / spanQn) * area.getWidth(); };

    const auto drawEdge = [&](juce::Rectangle<float> area, double e)
    {
        // Edges on the view's own borders are left out, where they would only thicken the lane's
        // sides.
        if (viewStart + 1e-8 < e && e < viewEnd - 1e-8)
        {
            const auto x = xOn(area, e, viewStart, span);
            g.drawLine(x, area.getY() + 3.0f * s, x, area.getBottom() - 3.0f * s, 0.62f * s);
        }
    };

    if (held.valid)
    {
        g.setColour(rgbAlpha(Palette::accentMid, env * 0.17f));
        drawEdge(t1, held.windowStartQn);
        drawEdge(t1, held.windowStartQn + held.windowQn);
    }
    else
    {
        // The number of the first boundary at or after the left edge. It stays a double because it
        // may exceed an int; only the offset m is counted as one.
        const auto m0 = std::ceil((viewStart - origin) / len - 1e-9);
        g.setColour(rgbAlpha(Palette::accentMid, env * 0.17f));

        for (int m = 0; m < 512; ++m)
        {
            const auto e = (m0 + m) * len + origin;
            // Ends the loop at the right edge, and also for a NaN position; the 512 steps bound it
            // in any case.
            if (!(e < viewEnd - 1e-8))
                break;

            drawEdge(t1, e);
        }
    }

    // The output lane's copies, each in its window's colour with a glow under it.
    const auto drawOutputSegments = [&]
    {
        for (int parity = 0; parity < 2; ++parity)
        {
            const auto colour = segmentColours[parity];
            outputCanvas.fill(outputSegments[parity], colour.withAlpha(env * (parity == 0 ? 0.275f : 0.09f)),
                              (parity == 0 ? 5.0f : 2.8f) * s);
            outputCanvas.fill(outputSegments[parity], colour.withAlpha(env * (parity == 0 ? 0.99f : 0.95f)), 1.5f * s);
        }

        outputCanvas.draw(g);
    };

    // The second case covers the time between the press and the first pass that heldLoop finds.
    if (look.outputDry || (look.engaged && !held.valid))
    {
        // Nothing plays stretched: the output lane shows the dry input, in the input lane's grey.
        outputCanvas.begin(g, layout.outputLane);
        outputCanvas.newLine(outputSegments[0]);
        forEachColumn(t2, outputCanvas.getPixelScale(), viewStart, span,
                      [&](float x0, float x1, double q0, double q1)
                      {
                          if (const auto reach = cells.over(q0, q1); reach.held)
                              spanOf(outputSegments[0], t2, x0, x1, reach);
                      });
        outputCanvas.fill(outputSegments[0], rgbAlpha(Palette::dimmedText, env * 0.38f), 1.22f * s);
        outputCanvas.draw(g);
    }
    else if (held.valid)
    {
        // The dry input up to the press, then the window the engine loops, stretched, once round after another,
        // as far as it has played.
        const auto playedTo = std::min(now, viewEnd);
        // The number of the copy that q falls in, 0 being the one that starts at the press: with a
        // start of 10 and copies of 4, 19 lies in copy 2.
        const auto copyAt = [&](double q) { return std::floor((q - held.startQn) / held.copyQn + 1e-9); };

        // Starts at the copy under the left edge, or at copy 0 if the press lies within the view.
        // k is a double since a long hold can run up large numbers.
        for (auto k = std::max(copyAt(viewStart), 0.0), guard = 0.0; guard < 256.0; k += 1.0, guard += 1.0)
        {
            // Each band is cut to the page and to what has played, so the last one grows with the
            // playhead.
            const auto from = std::max(held.startQn + k * held.copyQn, viewStart);
            const auto to = std::min(held.startQn + (k + 1.0) * held.copyQn, playedTo);
            // Nothing of this copy has been played yet, and later copies start later still.
            if (!(from < to))
                break;

            const auto x = xOn(t2, from, viewStart, span);
            const auto width = xOn(t2, to, viewStart, span) - x;
            // The parity counts from the press, not from the page, so a copy keeps its colour when
            // the view turns.
            const auto even = std::fmod(k, 2.0) == 0.0;

            if (width >= 2.0f * s)
            {
                g.setColour(segmentColours[even ? 0 : 1].withAlpha(env * (even ? 0.034f : 0.02f)));
                g.fillRect(x, t2.getY(), width, t2.getHeight());
            }
        }

        outputCanvas.begin(g, layout.outputLane);
        outputCanvas.newLine(outputDryPath);
        outputCanvas.newLine(outputSegments[0]);
        outputCanvas.newLine(outputSegments[1]);

        forEachColumn(t2, outputCanvas.getPixelScale(), viewStart, span,
                      [&](float x0, float x1, double q0, double q1)
                      {
                          const auto mid = 0.5 * (q0 + q1);

                          if (mid < held.startQn)
                          {
                              // Ends a little short of the press so that the cell in which the
                              // loop starts does not show up in the dry part.
                              if (const auto reach = cells.over(q0, std::min(q1, held.startQn - shortOf)); reach.held)
                                  spanOf(outputDryPath, t2, x0, x1, reach);
                              return;
                          }

                          // The loop's future is known, but the lane shows only what has been
                          // played.
                          if (q0 > now)
                              return;

                          const auto k = copyAt(mid);
                          const auto copyStart = held.startQn + k * held.copyQn;
                          // Places the column within its copy as a share from 0 to 1, then applies
                          // that share to the window. With a start of 8, copies of 4 and a window
                          // of 2 from 6, a column at 13 lies in copy 1, a quarter of the way in,
                          // and reads the input at 6.5. The clamps keep a column that crosses into
                          // the next copy from reading beyond the window.
                          const auto u0 = juce::jlimit(0.0, 1.0, (q0 - copyStart) / held.copyQn);
                          const auto u1 = juce::jlimit(0.0, 1.0, (std::min(q1, now) - copyStart) / held.copyQn);

                          const auto from = held.windowStartQn + u0 * held.windowQn;
                          const auto to = std::min(held.windowStartQn + u1 * held.windowQn, windowEnd - shortOf);

                          // Near the window's end, shortOf can put to before from; the maximum
                          // keeps the stretch from running backwards, which would be rejected and
                          // leave a gap.
                          if (const auto reach = cells.over(from, std::max(from, to)); reach.held)
                              spanOf(outputSegments[std::fmod(k, 2.0) == 0.0 ? 0 : 1], t2, x0, x1, reach);
                      });

        outputCanvas.fill(outputDryPath, rgbAlpha(Palette::dimmedText, env * 0.38f), 1.22f * s);

        drawOutputSegments();

        g.setColour(rgbAlpha(Palette::accentMid, env * 0.17f));
        // Begins with k = 0 when it is in view, so the press itself gets an edge too.
        for (auto k = std::max(copyAt(viewStart), 0.0), guard = 0.0; guard < 256.0; k += 1.0, guard += 1.0)
        {
            const auto e = held.startQn + k * held.copyQn;
            if (!(e < playedTo))
                break;

            drawEdge(t2, e);
        }
    }
    else
    {
        // Output bands: where each stretched copy lies.
        for (int j = 0; j < periods.segCount; ++j)
        {
            // The first copy usually starts before the view, and the last may end after it; both
            // are cut to the page.
            const auto from = std::max(periods.firstStart + j * srcLen, viewStart);
            const auto to = std::min(periods.firstStart + (j + 1) * srcLen, viewEnd);
            const auto x = xOn(t2, from, viewStart, span);
            const auto width = xOn(t2, to, viewStart, span) - x;

            // Bands narrower than 2 s are skipped, while their traces are still drawn.
            if (width >= 2.0f * s)
            {
                g.setColour(segmentColours[j % 2].withAlpha(env * (j % 2 == 0 ? 0.034f : 0.02f)));
                g.fillRect(x, t2.getY(), width, t2.getHeight());
            }
        }

        // Output trace: each window as recorded so far, stretched over its copy; a column belongs to the copy that
        // holds its middle.
        outputCanvas.begin(g, layout.outputLane);
        outputCanvas.newLine(outputSegments[0]);
        outputCanvas.newLine(outputSegments[1]);

        forEachColumn(t2, outputCanvas.getPixelScale(), viewStart, span,
                      [&](float x0, float x1, double q0, double q1)
                      {
                          const auto rel = 0.5 * (q0 + q1) - periods.firstStart;
                          const auto j = std::floor(rel / srcLen + 1e-9);

                          // Columns beyond the counted copies have no window to show.
                          if (rel < 0.0 || j < 0.0 || j >= segCount)
                              return;

                          const auto copyStart = periods.firstStart + j * srcLen;
                          // Where window j starts in the input, while copyStart is where its copy
                          // starts in the output. They coincide for j = 0 and drift apart by
                          // srcLen - len with each further window.
                          const auto c = (periods.first + j) * len + origin;
                          // The share of the window recorded so far, with a small allowance on
                          // top: a window of 4 that starts at 8 gives 0.5 + 0.0078125 when now is
                          // 10.
                          const auto shown = juce::jlimit(0.0, 1.0, (now - c) / len) + 0.0078125;
                          const auto u0 = juce::jlimit(0.0, 1.0, (q0 - copyStart) / srcLen);
                          const auto u1 = std::min(juce::jlimit(0.0, 1.0, (q1 - copyStart) / srcLen), shown);

                          // Leaves the column empty if its window has not begun or its part of it
                          // has not been recorded yet.
                          if (now < c || u0 > u1)
                              return;

                          // Both ends are carried back into the window: for a window of 4
                          // stretched to 8, a column 2 into the copy reads the input 1 after c.
                          if (const auto reach = cells.over(c + u0 * len, c + u1 * len); reach.held)
                              spanOf(outputSegments[static_cast<int>(j) % 2], t2, x0, x1, reach);
                      });

        drawOutputSegments();

        g.setColour(rgbAlpha(Palette::accentMid, env * 0.17f));
        // Copy 0 starts at or before the left edge, where no edge is drawn, so the loop begins
        // with 1.
        for (int j = 1; j < periods.segCount; ++j)
            drawEdge(t2, periods.firstStart + j * srcLen);
    }

    // Playhead in both lanes.
    if (viewStart <= now && now <= viewEnd)
    {
        // One share of the span serves both lanes, which keeps the two playheads in line.
        const auto f = static_cast<float>(juce::jlimit(0.0, 1.0, (now - viewStart) / std::max(span, 0.0001)));
        const auto x1 = t1.getX() + f * t1.getWidth();
        const auto x2 = t2.getX() + f * t2.getWidth();

        g.setColour(rgbAlpha(Palette::accent, env * 0.12f));
        // A faint band 4.4 s wide, centred on the playhead, goes down before the thin line that is
        // drawn over it.
        g.fillRect(x1 - 2.2f * s, t1.getY(), 4.4f * s, t1.getHeight());
        g.setColour(rgbAlpha(Palette::accent, env * 0.92f));
        g.drawLine(x1, t1.getY() - 1.0f * s, x1, t1.getBottom() + 1.0f * s, 1.12f * s);

        g.setColour(rgbAlpha(Palette::accentMid, env * 0.12f));
        g.fillRect(x2 - 2.2f * s, t2.getY(), 4.4f * s, t2.getHeight());
        g.setColour(rgbAlpha(Palette::accentMid, env * 0.92f));
        g.drawLine(x2, t2.getY() - 1.0f * s, x2, t2.getBottom() + 1.0f * s, 1.12f * s);
    }
}
