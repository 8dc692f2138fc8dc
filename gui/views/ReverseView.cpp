/*
 * Keeps a timeline of captured windows and draws it mirrored below the running input. An advance
 * boils the context down to a few inputs and runs one step, which takes the engine's new passes,
 * ages and moves the blocks in reverseSnapshots, then gives new passes a slot with a copy of their
 * input. Painting moves no time on: it reads the blocks as the last step left them, and the input
 * lane straight from the display's record. The picture key folds in the same state, so it belongs
 * after the step. One waveCanvas and one waveLine serve both lanes in turn.
 */
#include "ReverseView.h"

#include "EngineDisplayState.h"
#include "InputRecord.h"
#include "LoopPassReader.h"
#include "PanelMaths.h"
#include "TapeMaths.h"
#include "ViewContext.h"

#include <algorithm>
#include <cmath>

using PanelMaths::rgbAlpha;

void ReverseView::advance(const ViewContext& context, double nowMs)
{
    const auto& display = context.display;
    Inputs in;
    in.mode = context.mode;
    in.windowSeconds = context.windowSeconds;
    in.barSpanSeconds = context.barSpanSeconds;
    in.hostPlaying = display.getHostIsPlaying();
    in.triggered = context.parameters.triggerMode >= 0.5f;
    in.engaged = context.parameters.trigger >= 0.5f;
    step(in, display, nowMs);
}

void ReverseView::paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context)
{
    Look look;
    look.s = context.scale;
    look.powered = context.powered;
    look.windowSeconds = context.windowSeconds;
    look.barSpanSeconds = context.barSpanSeconds;
    look.hostBpm = static_cast<double>(context.display.getHostBpm());
    look.timeText = context.timeText;
    paintWith(g, area, look, context.display);
}

void ReverseView::addPictureKey(PictureKey& key, const ViewContext& context) const
{
    // The same span that paintWith gives the input lane, so the key covers the stretch of input
    // drawn there.
    const auto window = flooredReverseWindow(context.windowSeconds);
    key.addRecordTail(context.display, std::max(context.barSpanSeconds, window))
        .addLevel(reverseCaptureFlash)
        .addLevel(reverseVisibility)
        .add(reverseLatestValid)
        .addValues(reverseLatestWave.low.data(), ReverseSnapshot::waveSize)
        .addValues(reverseLatestWave.high.data(), ReverseSnapshot::waveSize);

    // A block's wave is written only when the block is (re)captured, which also moves it to the timeline's end
    // and lights it: its place and flash stand for it.
    for (size_t i = 0; i < reverseSnapshots.size(); ++i)
    {
        const auto& slot = reverseSnapshots[i];
        // An empty slot adds nothing, so the index tells which slot the values belong to. The age
        // stands still while the view is not running, which lets a stopped picture settle on one
        // key.
        if (slot.active)
            key.add(static_cast<int>(i))
                .add(slot.position)
                .add(slot.widthFraction)
                .add(slot.age)
                .add(slot.fadeIn)
                .addLevel(slot.flash);
    }
}

// Clears the marks and leaves the waves, which are drawn only through an active slot or
// reverseLatestValid. With reverseRunning false the next running step counts as a start, and
// lastPassSlot at -1 keeps the next pass from replacing a cleared block.
void ReverseView::resetReverseHistory() noexcept
{
    for (auto& slot : reverseSnapshots)
    {
        slot.active = false;
        slot.flash = 0.0f;
    }

    reverseCaptureFlash = 0.0f;
    reverseVisibility = 0.0f;
    reverseLatestValid = false;
    reverseRunning = false;
    lastPassSlot = -1;
}

// Copies the window out of the live record at capture, so the block keeps its wave while the
// record moves on. Input the record does not hold becomes silence in the copy.
void ReverseView::captureReverseSnapshot(ReverseSnapshot::Wave& wave, const LoopPassLog::Pass& pass,
                                         const EngineDisplayState& display) noexcept
{
    // From the window's first sample to its last.
    InputRecord(display).resample(secondsAgo(display, pass.windowStart),
                                  secondsAgo(display, pass.windowStart + pass.windowLength - 1), wave.low.data(),
                                  wave.high.data(), ReverseSnapshot::waveSize);
}

// The order matters: old blocks are moved before new ones are added, because a new block's age
// already comes from the record and would otherwise be counted on by dt in the same step.
void ReverseView::step(const Inputs& in, const EngineDisplayState& display, double nowMs) noexcept
{
    // Taken on every step, in every mode: the view shows only the passes that began while it was running, and the
    // one under way as it first looked.
    std::array<LoopPassLog::Pass, maxPassesPerStep> fresh;
    // Taking them moves the reader's mark on even where a return below drops them, so passes begun
    // in another mode or while stopped do not turn up later in a burst.
    const auto freshCount = passReader.takeNew(display, fresh.data(), static_cast<int>(fresh.size()));

    // The first step has no earlier time to measure from and just notes time and mode. The negated
    // test catches a NaN time too.
    if (!(reverseLastTickMs > 0.0))
    {
        reverseLastTickMs = nowMs;
        reverseLastMode = in.mode;
        return;
    }

    // Needs the previous tick's time, so it comes before that is overwritten.
    const auto dt = viewStepSeconds(nowMs, reverseLastTickMs);
    reverseLastTickMs = nowMs;

    if (in.mode != 1)
    {
        if (reverseLastMode == 1)
            resetReverseHistory();

        reverseLastMode = in.mode;
        reverseWindowSeconds = 0.0;
        reverseRunning = false;
        return;
    }

    const auto window = flooredReverseWindow(in.windowSeconds);

    // Compared with the window at the last reset, so slow drift adds up: from 0.5000 s, 0.5004 s
    // keeps the blocks and 0.5006 s clears them.
    if (reverseLastMode != 1 || reverseWindowSeconds <= 0.0 || std::abs(window - reverseWindowSeconds) > 0.0005)
    {
        resetReverseHistory();
        reverseWindowSeconds = window;
    }

    reverseLastMode = 1;

    // In triggered mode the trigger must be engaged as well; otherwise a playing host is enough.
    const auto running = in.hostPlaying && (!in.triggered || in.engaged);
    const auto justStarted = running && !reverseRunning;

    reverseCaptureFlash = std::max(reverseCaptureFlash - static_cast<float>(dt / 0.22), 0.0f);

    // A start clears the old blocks but leaves reverseVisibility alone, so a restart during the
    // fade-out goes on from the level reached instead of jumping.
    if (justStarted)
    {
        for (auto& slot : reverseSnapshots)
        {
            slot.active = false;
            slot.flash = 0.0f;
        }

        reverseLatestValid = false;
        reverseCaptureFlash = 0.0f;
        lastPassSlot = -1;
    }

    const auto target = running ? 1.0f : 0.0f;
    const auto tau = running ? 0.1 : 0.34;
    // Covers dt / tau of the remaining way: at 20 ms ticks the fade-in goes 0, 0.2, 0.36. Limiting
    // the ratio to 1 makes a long tick land on the target instead of overshooting.
    reverseVisibility = juce::jlimit(0.0f, 1.0f,
                                     reverseVisibility + (target - reverseVisibility) *
                                                             static_cast<float>(juce::jlimit(0.0, 1.0, dt / tau)));

    const auto barSpan = std::isfinite(in.barSpanSeconds) ? in.barSpanSeconds : 0.0;
    // The window is at least 0.01 s, so the division by span below holds even with no bar span.
    const auto span = std::max(barSpan, window);

    for (auto& slot : reverseSnapshots)
    {
        if (!slot.active)
            continue;

        // Frozen while not running: the blocks fade out where they stand.
        if (running)
            slot.age += dt;

        // The right edge lies at 1 - age / span. A block 0.25 wide and 1 s old on a 4 s span gets
        // position 1 - 0.25 - 0.25 = 0.5.
        slot.position = static_cast<float>(1.0 - static_cast<double>(slot.widthFraction) - slot.age / span);
        slot.fadeIn = juce::jlimit(0.0f, 1.0f, slot.fadeIn + static_cast<float>(dt / 0.16));
        slot.flash = std::max(slot.flash - static_cast<float>(dt / 0.28), 0.0f);

        // Given up once its right edge is 2% of the span past the left end, which frees the slot
        // for chooseReverseSlot.
        if (slot.position + slot.widthFraction <= -0.02f)
            slot.active = false;
    }

    if (!running)
    {
        // The blocks are kept until the fade has all but hidden them, about 1.8 s from full at
        // short ticks (0.34 times the natural logarithm of 200).
        if (reverseVisibility <= 0.005f)
            for (auto& slot : reverseSnapshots)
            {
                slot.active = false;
                slot.flash = 0.0f;
            }

        reverseRunning = false;
        return;
    }

    reverseRunning = true;

    // One block per pass the engine began: the window it plays backwards, as old as the pass.
    const auto spanC = std::max(barSpan, 0.01);
    const auto rate = displaySampleRate(display);

    for (int i = 0; i < freshCount; ++i)
    {
        const auto& pass = fresh[static_cast<size_t>(i)];

        // Without a length there is no window to copy or to give a width.
        if (pass.windowLength <= 0)
            continue;

        // A replacing pass reuses the last block's slot, so the two show as one block. With a
        // window of 48000 samples, a pass starting 5000 after the last replaces it (the limit is
        // 6000). A block that has since left the timeline is not revived.
        const auto replaces = lastPassSlot >= 0 && reverseSnapshots[static_cast<size_t>(lastPassSlot)].active &&
                              replacesPass(lastPass, pass);
        lastPassSlot = replaces ? lastPassSlot : chooseReverseSlot(reverseSnapshots.data(), numSlots);
        // Stored after the comparison above, which needs the pass before this one.
        lastPass = pass;
        auto& slot = reverseSnapshots[static_cast<size_t>(lastPassSlot)];
        slot.active = true;
        // A pass can start after the newest sample the record holds, which gives a negative time;
        // it counts as just begun.
        slot.age = std::max(secondsAgo(display, pass.start), 0.0);
        // 22050 samples at 44100 per second are 0.5 s, a quarter of a 2 s span.
        slot.widthFraction = static_cast<float>(juce::jlimit(0.00025, 1.0, pass.windowLength / rate / spanC));
        slot.fadeIn = 0.0f;
        // One under way as the view first looked was captured long before: it lights nothing.
        const auto late = i < passReader.takenLate();
        slot.flash = late ? 0.0f : 1.0f;
        // Worked out here as well, since the loop that moves the blocks has already run in this
        // step.
        slot.position = static_cast<float>(1.0 - static_cast<double>(slot.widthFraction) - slot.age / spanC);
        // A late pass leaves a flash already under way as it is.
        reverseCaptureFlash = late ? reverseCaptureFlash : 1.0f;
        captureReverseSnapshot(slot.wave, pass, display);
        // A copy of its own, so the input lane's flash does not depend on what becomes of the
        // slot.
        reverseLatestWave = slot.wave;
        reverseLatestValid = true;
    }
}

int ReverseView::activeCount() const noexcept
{
    int count = 0;
    for (const auto& slot : reverseSnapshots)
        count += slot.active ? 1 : 0;
    return count;
}

// Begins and draws the shared canvas by itself, so it must not be called while the timeline's
// waves are being gathered there: paintWith is done with it before its own begin.
void ReverseView::drawSnapshotWave(juce::Graphics& g, const ReverseSnapshot::Wave& wave, juce::Rectangle<float> area,
                                   juce::Colour colour, float alpha, bool mirrored, float s)
{
    if (area.getWidth() < 2.0f * s || area.getHeight() < 2.0f * s)
        return;

    waveCanvas.begin(g, area.expanded(1.0f * s));
    addSnapshotWave(wave, area, colour, alpha, mirrored, s);
    waveCanvas.draw(g);
}

// Expects waveCanvas to have been begun by the caller, who also draws it. Repeats the size check
// because the timeline calls it directly: a block under 8 s wide, less 3 s at both sides, shows
// its plate without a wave.
void ReverseView::addSnapshotWave(const ReverseSnapshot::Wave& wave, juce::Rectangle<float> area, juce::Colour colour,
                                  float alpha, bool mirrored, float s)
{
    if (area.getWidth() < 2.0f * s || area.getHeight() < 2.0f * s)
        return;

    constexpr int size = ReverseSnapshot::waveSize;
    waveCanvas.newLine(waveLine);

    // Mirrored in time: a reversed beat keeps its ramp and its cut.
    for (int i = 0; i < size; ++i)
    {
        // 192 points have 191 gaps, so the first and last points fall on the area's edges.
        const auto x = area.getX() + static_cast<float>(i) * area.getWidth() / 191.0f;
        const auto k = static_cast<size_t>(mirrored ? size - 1 - i : i);
        // Screen y grows downwards, so highs are subtracted to lie above the centre. A value of 1
        // reaches 0.38 of the height: 19 in an area 50 high.
        waveLine.add(x, area.getCentreY() - area.getHeight() * wave.high[k] * 0.38f,
                     area.getCentreY() - area.getHeight() * wave.low[k] * 0.38f, i > 0);
    }

    waveCanvas.fill(waveLine, colour.withAlpha(alpha), 1.05f * s);
}

namespace
{
void drawReverseLane(juce::Graphics& g, juce::Rectangle<float> area, int bars, float s)
{
    g.setColour(Palette::colour(Palette::reverseLane));
    g.fillRoundedRectangle(area, 5.0f * s);
    g.setColour(Palette::colour(Palette::muted, 0x57));
    g.drawRoundedRectangle(area, 5.0f * s, 0.9f * s);

    // Two bars make 8 beats and 7 inner lines, the fourth of them the stronger bar line. The
    // lane's ends are left to its outline.
    const auto beats = 4 * bars;
    for (int i = 1; i < beats; ++i)
    {
        const auto onBar = i % 4 == 0;
        const auto x = area.getX() + static_cast<float>(i) * area.getWidth() / static_cast<float>(beats);
        g.setColour(rgbAlpha(Palette::muted, onBar ? 0.28f : 0.11f));
        g.drawLine(x, area.getY() + 5.0f * s, x, area.getBottom() - 5.0f * s, (onBar ? 0.85f : 0.45f) * s);
    }
}

juce::ColourGradient horizontalGradient(juce::Rectangle<float> block, float y, juce::Colour left, juce::Colour right)
{
    return juce::ColourGradient(left, block.getX(), y, right, block.getRight(), y, false);
}
} // namespace

// The flash t lifts the block from its resting look: the left fill from 0.34 to 0.56, the outline
// from 0.72 to 0.96 and from 0.9 s to 1.55 s thick, with a scaling the opacities.
void ReverseView::paintBlock(juce::Graphics& g, juce::Rectangle<float> block, float t, float a, float s)
{
    g.setGradientFill(horizontalGradient(
        block, block.getCentreY(),
        Palette::colour(Palette::accent).brighter(0.22f * t + 0.1f).withAlpha((0.22f * t + 0.34f) * a),
        Palette::colour(Palette::accentDeep).brighter(0.1f * t).withAlpha((0.14f * t + 0.15f) * a)));
    g.fillRoundedRectangle(block, 3.6f * s);
    g.setColour(Palette::colour(Palette::accent).brighter(0.22f * t).withAlpha((0.24f * t + 0.72f) * a));
    g.drawRoundedRectangle(block, 3.6f * s, (0.65f * t + 0.9f) * s);
}

// Paints a block once into an image and draws that again while size, flash, alpha and scale stay
// exactly equal. A settled block thus costs an image copy per frame; one whose flash or visibility
// is changing is painted anew.
void ReverseView::drawBlockPlate(juce::Graphics& g, juce::Rectangle<float> block, float t, float a, float s)
{
    const auto pixels = juce::jlimit(0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto same = [&](const BlockPlate& p)
    {
        return p.image.isValid() && p.width == block.getWidth() && p.height == block.getHeight() && p.flash == t &&
               p.alpha == a && p.s == s && p.pixels == pixels;
    };

    auto* plate = std::find_if(blockPlates.begin(), blockPlates.end(), same);

    if (plate == blockPlates.end())
    {
        // The plate unused for longest gives way. More different looks in one frame than there are
        // plates can push out plates still wanted.
        plate = std::min_element(blockPlates.begin(), blockPlates.end(),
                                 [](const BlockPlate& x, const BlockPlate& y) { return x.lastUse < y.lastUse; });
        // Room for the outline's outer half, at most 0.775 s past the block. With s at 1 and 2
        // pixels per unit the margin is 4 + 1 = 5 pixels.
        plate->margin = static_cast<int>(std::ceil(2.0f * s * pixels)) + 1;
        const auto w = static_cast<int>(std::ceil(block.getWidth() * pixels)) + 2 * plate->margin;
        const auto h = static_cast<int>(std::ceil(block.getHeight() * pixels)) + 2 * plate->margin;

        // An image of the right size is used again, but emptied first: the block is translucent
        // and would blend with the old one.
        if (plate->image.isValid() && plate->image.getWidth() == w && plate->image.getHeight() == h)
            plate->image.clear(plate->image.getBounds());
        else
            plate->image = juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

        juce::Graphics pg(plate->image);
        pg.addTransform(juce::AffineTransform::scale(pixels));
        // The margin back in unscaled units: 5 pixels at scale 2 are 2.5, which the transform
        // turns into 5 again.
        const auto inset = static_cast<float>(plate->margin) / pixels;
        const juce::Rectangle<float> local(inset, inset, block.getWidth(), block.getHeight());
        paintBlock(pg, local, t, a, s);

        plate->width = block.getWidth();
        plate->height = block.getHeight();
        plate->flash = t;
        plate->alpha = a;
        plate->s = s;
        plate->pixels = pixels;
    }

    // Set on a hit too, so a plate in steady use is not the one given up.
    plate->lastUse = ++plateUses;

    // At the block's nearest whole device pixel.
    const juce::Graphics::ScopedSaveState state(g);
    // The plate already holds its alpha; opacity left over from earlier drawing would fade it a
    // second time.
    g.setOpacity(1.0f);
    const auto x = std::round(block.getX() * pixels) - static_cast<float>(plate->margin);
    const auto y = std::round(block.getY() * pixels) - static_cast<float>(plate->margin);

    // At one pixel per unit the image goes down at whole coordinates without a transform.
    if (pixels == 1.0f)
    {
        g.drawImageAt(plate->image, static_cast<int>(x), static_cast<int>(y));
    }
    else
    {
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed(plate->image,
                               juce::AffineTransform::scale(1.0f / pixels).translated(x / pixels, y / pixels));
    }
}

void ReverseView::paintWith(juce::Graphics& g, juce::Rectangle<float> r, const Look& look,
                            const EngineDisplayState& display)
{
    const auto s = look.s;
    const auto content = r.reduced(14.0f * s, 11.0f * s);
    auto top = content.getY();
    auto rest = content.getHeight();
    // Cuts rows off the top and never hands out more than is left, so in a low area the later rows
    // shrink to nothing instead of running over the edge. With s at 1 and 178 of content, lane2
    // gets 178 - 104 = 74.
    const auto take = [&](float height)
    {
        const auto h = juce::jmax(0.0f, juce::jmin(rest, height));
        const juce::Rectangle<float> row(content.getX(), top, content.getWidth(), h);
        top += h;
        rest -= h;
        return row;
    };

    const auto rowA = take(18.0f * s);
    const auto lane1 = take(56.0f * s);
    take(12.0f * s);
    const auto rowB = take(18.0f * s);
    const auto lane2 = take(rest);

    const auto window = flooredReverseWindow(look.windowSeconds);
    const auto span = std::max(look.barSpanSeconds, window);
    const auto bars = reverseBarCount(window, look.hostBpm);
    // The window's share of the lane: 0.5 s in a 2 s span is 0.25.
    const auto frac = static_cast<float>(juce::jlimit(0.002, 1.0, window / span));
    const auto powerFactor = look.powered ? 1.0f : 0.32f;

    g.setFont(makeUiFont(9.0f * s, true));
    g.setColour(Palette::colour(Palette::text, 0xe0));
    g.drawText("INPUT", rowA.toNearestInt(), juce::Justification::centredLeft, false);
    g.setColour(rgbAlpha(Palette::accent, look.powered ? 0.88f : 0.3f));
    g.drawText(look.timeText, rowA.toNearestInt(), juce::Justification::centredRight, false);
    g.setColour(Palette::colour(Palette::text, 0xe0));
    g.drawText("REVERSE", rowB.toNearestInt(), juce::Justification::centredLeft, false);
    g.setColour(Palette::colour(Palette::dimmedText, 0xa8));
    g.drawText(reverseBarText(bars), rowB.toNearestInt(), juce::Justification::centredRight, false);

    drawReverseLane(g, lane1, bars, s);
    drawReverseLane(g, lane2, bars, s);

    // Input lane with the live block at its right end.
    const auto a1 = lane1.reduced(6.0f * s);
    drawRecordWave(g, a1, rgbAlpha(Palette::text, look.powered ? 0.34f : 0.13f), 1.15f, s, display, span);

    // As wide as one window on the input lane's time scale, so the block frames the newest
    // window's length of input.
    const auto liveWidth = std::max(a1.getWidth() * frac, 1.0f * s);
    const juce::Rectangle<float> live(a1.getRight() - liveWidth, a1.getY(), liveWidth, a1.getHeight());
    const auto f = juce::jlimit(0.0f, 1.0f, reverseCaptureFlash);

    g.setGradientFill(horizontalGradient(
        live, a1.getCentreY(),
        Palette::colour(Palette::accentDeep).brighter(0.1f * f).withAlpha((0.085f * f + 0.055f) * powerFactor),
        Palette::colour(Palette::accent).brighter(0.22f * f + 0.1f).withAlpha((0.205f * f + 0.115f) * powerFactor)));
    g.fillRoundedRectangle(live, 4.0f * s);
    g.setColour(Palette::colour(Palette::accent).brighter(0.2f * f).withAlpha((0.44f * f + 0.54f) * powerFactor));
    g.drawRoundedRectangle(live, 4.0f * s, (0.95f * f + 0.9f) * s);

    // The last capture lights up in the live block in its recorded order, unmirrored, and fades
    // along a smoothstep: at f 0.5 its alpha is 0.5 times 0.94, times the power factor.
    if (reverseLatestValid && f > 0.001f)
        drawSnapshotWave(g, reverseLatestWave, live.reduced(3.0f * s, 4.0f * s),
                         Palette::colour(Palette::highlight).brighter(0.16f * f),
                         juce::jlimit(0.0f, 1.0f, (3.0f - 2.0f * f) * f * f) * 0.94f * powerFactor, false, s);

    // Timeline of the completed windows, played backwards: each block shows its window mirrored.
    const auto a2 = lane2.reduced(6.0f * s, 7.0f * s);
    // Holds to the end of the method, so the line drawn last is clipped to the lane as well.
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(lane2.toNearestInt());

    // Where a block would sit if centred in the input lane. New blocks slide from there to their
    // place as fadeIn rises, seen only once they enter the clipped lane.
    const auto startTop = a1.getCentreY() - a2.getHeight() * 0.5f;
    const auto edge = a2.getX() + 0.16f * a2.getWidth();
    auto anyShown = false;

    // Blocks never overlap and each wave lies inside its own block: the waves of the whole timeline go into one
    // canvas, drawn once over the plates rather than once per block. It reaches past the lane's sides so that a
    // wave cut by the lane's edge keeps the width it has where it is whole.
    waveCanvas.begin(g, lane2.expanded(2.0f * s, 0.0f));

    for (const auto& slot : reverseSnapshots)
    {
        if (!slot.active)
            continue;

        const auto bw = std::max(a2.getWidth() * slot.widthFraction, 0.25f);
        // The gap between neighbours, half on either side: a block 40 wide at s 1 is drawn 39
        // wide, and one 4 wide gives up 0.4.
        const auto inset = std::min(0.1f * bw, 1.0f * s);
        const auto w = std::max(bw - inset, 0.2f);
        const auto x = a2.getX() + a2.getWidth() * slot.position + inset * 0.5f;
        const auto blockTop = startTop + (a2.getY() - startTop) * reverseEase(slot.fadeIn);
        const juce::Rectangle<float> block(x, blockTop, w, a2.getHeight());

        auto u = 1.0f;
        const auto centre = x + w * 0.5f;
        // Blocks fade over the left 16% of the lane: with the edge 64 in, a centre 32 in gives
        // 0.5. One younger than its window keeps full strength wherever it lies; the small term
        // absorbs rounding in the summed age.
        if (slot.age + 1e-6 >= window && centre < edge)
            u = juce::jlimit(0.0f, 1.0f, (centre - a2.getX()) / std::max(edge - a2.getX(), 1.0f * s));

        const auto a = powerFactor * u * reverseVisibility;
        const auto t = juce::jlimit(0.0f, 1.0f, slot.flash);
        anyShown = anyShown || a > 0.01f;

        // A block fading at the timeline's left end has a look of its own on every frame: drawn as it is.
        if (u < 1.0f)
            paintBlock(g, block, t, a, s);
        else
            drawBlockPlate(g, block, t, a, s);
        addSnapshotWave(slot.wave, block.reduced(3.0f * s, 4.0f * s),
                        Palette::colour(Palette::highlight).brighter(0.14f * t), (0.16f * t + 0.82f) * a, true, s);
    }

    // Drawn after the loop so that the waves lie above the plates.
    waveCanvas.draw(g);

    if (anyShown && reverseVisibility > 0.01f)
    {
        // One window back from the right end, where a block's left edge stands at age 0. As a
        // window-wide block moves left, the line passes over its mirrored wave from the newest
        // sample to the oldest: 0.2 s after the start it is 0.2 s into the block.
        const auto x = std::max(a2.getRight() - a2.getWidth() * frac, a2.getX());
        g.setColour(rgbAlpha(Palette::highlight, (look.powered ? 0.92f : 0.3f) * reverseVisibility));
        g.drawLine(x, a2.getY() - 2.0f * s, x, a2.getBottom() + 2.0f * s, 1.45f * s);
    }
}
