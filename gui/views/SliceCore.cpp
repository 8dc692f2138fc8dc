/*
 * Turns the loop passes the engine publishes into a capture section, which shows the live input
 * under a window box and a slice box, and an output section of blocks filled with repeated slices.
 * Each tick, advance takes the new passes, ages the stored blocks, reads slice audio out of the
 * input record and enters one block per pass. The paint methods are const and draw from that state
 * plus their inputs, so the motion comes from advance. A slice still being recorded is stored with
 * a count of its valid points and read again on later ticks until complete. A SliceStyle supplies
 * the mode number, texts and colours.
 */
#include "SliceCore.h"

#include "EngineDisplayState.h"
#include "InputRecord.h"
#include "LoopPassReader.h"
#include "PanelMaths.h"
#include "ViewSections.h"

#include <algorithm>
#include <cmath>

// The values are positional, so their order must follow the struct's declaration. The false makes
// the slice box lie at the right end of the window while no pass is shown; the repeat style's true
// puts it at the window's left edge.
const SliceStyle SliceStyle::stutter{3,
                                     "STUTTER OUTPUT",
                                     " SLICE",
                                     "STUTTER SLICE",
                                     Palette::accentMid,
                                     0.055f,
                                     0.2f,
                                     false,
                                     {Palette::accentLeft, 0.18f, 0.24f, 0.12f},
                                     {Palette::accent, 0.28f, 0.3f, 0.2f},
                                     1.05f,
                                     Palette::accentMid,
                                     0.045f,
                                     Palette::accentLeft,
                                     Palette::accent};

const SliceStyle SliceStyle::repeat{4,
                                    "REPEAT OUTPUT",
                                    " LOOP",
                                    "LOOP LENGTH",
                                    Palette::accent,
                                    0.05f,
                                    0.19f,
                                    true,
                                    {Palette::accent, 0.28f, 0.3f, 0.2f},
                                    {Palette::accentLeft, 0.18f, 0.24f, 0.12f},
                                    1.0f,
                                    Palette::accent,
                                    0.04f,
                                    Palette::accent,
                                    Palette::accentLeft};

namespace
{
// The palette values carry no alpha of their own, so full alpha is put in first and then replaced
// by the one asked for.
juce::Colour rgbAt(juce::uint32 rgb, float alpha)
{
    return juce::Colour(0xff000000u | rgb).withAlpha(alpha);
}

juce::Colour brightRgbAt(juce::uint32 rgb, float brighten, float alpha)
{
    return juce::Colour(0xff000000u | rgb).brighter(brighten).withAlpha(alpha);
}

// Below this many cells a block draws each one directly.
constexpr int minStripCells = 12;

// Moves value by the given share of its distance to target: from 0 toward 1 with factor 0.25 gives
// 0.25, then 0.4375. It slows as it nears the target and gets there in one call only with factor
// 1.
float easeToward(float value, float target, float factor) noexcept
{
    return juce::jlimit(0.0f, 1.0f, value + (target - value) * factor);
}
} // namespace

SliceCore::SliceCore(const SliceStyle& styleToUse) noexcept : style(styleToUse) {}

//==============================================================================
void SliceCore::resetHistory() noexcept
{
    for (auto& shot : snapshots)
    {
        shot.age = 0.0;
        shot.flash = 0.0f;
        shot.active = false;
    }

    // The wave, the latest pass and its slot keep their old contents; latestValid being false is
    // what stops them from being used. A full point count also says that no slice is waiting to be
    // completed.
    latestValid = false;
    latestPoints = SliceWave::size;
    captureFlash = 0.0f;
}

// Fills out with the whole slice and returns how many leading points the record already covers:
// all of them for a finished slice, 0 when its first sample is not recorded yet. Points past that
// count must not be drawn as audio.
int SliceCore::captureSlice(const LoopPassLog::Pass& pass, const EngineDisplayState& display,
                            SliceWave& out) const noexcept
{
    // From the slice's first sample to its last.
    const auto first = pass.windowStart + pass.sliceStart;
    // The last sample is inclusive, and a length below 1 is taken as one sample, so last is never
    // before first.
    const auto last = first + std::max(pass.sliceLength, 1) - 1;
    InputRecord(display).resample(secondsAgo(display, first), secondsAgo(display, last), out.low.data(),
                                  out.high.data(), SliceWave::size);

    // Point i lies i / 383 of the way from the first sample to the last; the record holds up to its newest step.
    const auto newest = display.getRecordEndSample() - 1;

    if (newest >= last)
        return SliceWave::size;

    if (newest < first)
        return 0;

    // Here first <= newest < last, so the divisor is at least 1.
    const auto share = static_cast<double>(newest - first) / static_cast<double>(last - first);
    // The 1 counts point 0, which lies on the first sample itself. For 1000 samples with 500
    // recorded, share is 499 / 999, times 383 is 191.3, and the result is 192 points.
    return juce::jlimit(0, SliceWave::size, static_cast<int>(std::floor(share * (SliceWave::size - 1))) + 1);
}

// Copies latest and latestPoints into a slot and returns its index, so both must be set before the
// call. The first inactive slot is used; with none free, the oldest block is overwritten.
int SliceCore::storeSnapshot(double age) noexcept
{
    auto slot = snapshots.begin();

    for (auto it = snapshots.begin(); it != snapshots.end(); ++it)
    {
        if (!it->active)
        {
            slot = it;
            break;
        }

        if (it->age > slot->age)
            slot = it;
    }

    slot->wave = latest;
    slot->recordedPoints = latestPoints;
    slot->flash = 1.0f;
    slot->active = true;
    slot->age = std::max(age, 0.0);
    return static_cast<int>(slot - snapshots.begin());
}

int SliceCore::activeSnapshotCount() const noexcept
{
    return static_cast<int>(std::count_if(snapshots.begin(), snapshots.end(), [](auto& s) { return s.active; }));
}

void SliceCore::advance(const SliceTickInputs& in, double nowMs, const EngineDisplayState& display) noexcept
{
    // Taken on every tick, in every mode: a view only shows the passes that began while it was running, and the one
    // under way as it first looked.
    std::array<LoopPassLog::Pass, SliceMaths::maxCapturesPerTick> fresh;
    const auto freshCount = passReader.takeNew(display, fresh.data(), static_cast<int>(fresh.size()));

    // The first tick only sets the clock and the mode, since there is no earlier time to measure
    // from. Passes taken above on this tick are dropped.
    if (lastTickMs <= 0.0)
    {
        lastTickMs = nowMs;
        lastMode = in.mode;
        return;
    }

    // A step counts for at most 0.2 s and never runs backwards: after a stall of 1.5 s the fades
    // and ages move on by 0.2 s.
    const auto dt = juce::jlimit(0.0, 0.2, (nowMs - lastTickMs) * 0.001);
    lastTickMs = nowMs;

    if (in.mode != style.mode)
    {
        // The history is cleared once, on the first tick after leaving this style's mode. The
        // zeroed window length makes the first tick back in the mode take the restart branch
        // below.
        if (lastMode == style.mode)
            resetHistory();

        lastMode = in.mode;
        windowSeconds = 0.0;
        sliceSeconds = 0.0;
        running = false;
        visibility = 0.0f;
        return;
    }

    const auto window = std::max(in.windowSeconds, 0.01);
    const auto slice = std::max(in.sliceSeconds, 0.0005);
    const auto span = std::max(in.spanSeconds, 0.01);

    // A window or slice that changes by more than half a millisecond makes the stored blocks the
    // wrong width, so the history starts afresh. The stored lengths are not updated by smaller
    // changes, so a slow drift adds up until it crosses the limit.
    if (lastMode != style.mode || windowSeconds <= 0.0 || std::abs(window - windowSeconds) > 0.0005 ||
        std::abs(slice - sliceSeconds) > 0.0005)
    {
        resetHistory();
        windowSeconds = window;
        sliceSeconds = slice;
        visibility = 0.0f;
        running = false;
    }

    lastMode = style.mode;

    // With triggering on, playback alone is not enough: the trigger must also be held.
    const auto runs = in.playing && (!in.triggered || in.held);
    const auto start = runs && !running;
    const auto fdt = static_cast<float>(dt);

    // The flashes fade before new passes are entered, so one lit on this tick is painted at full
    // strength. The slice box takes 0.22 s from 1 to 0, a block 0.3 s.
    captureFlash = std::max(0.0f, captureFlash - fdt / 0.22f);

    for (auto& shot : snapshots)
        if (shot.active)
            shot.flash = std::max(0.0f, shot.flash - fdt / 0.3f);

    // Cleared before the passes of this tick are handled, so the first pass of a new run is kept
    // while the blocks of the last run go.
    if (start)
    {
        resetHistory();
        visibility = 0.0f;
    }

    if (!runs)
    {
        // Blocks do not age on this path, so they stand still while they fade. The easing only
        // approaches 0, hence the cut-off below: at 60 ticks a second visibility falls from 1 to
        // 0.005 in about 1.8 s, and then the history is cleared.
        visibility = easeToward(visibility, 0.0f, juce::jlimit(0.0f, 1.0f, fdt / 0.34f));

        if (visibility <= 0.005f)
            resetHistory();

        running = false;
        return;
    }

    // Ageing comes before the new passes are stored, because a new block gets its age from the
    // record and must not have this tick's dt added on top.
    for (auto& shot : snapshots)
    {
        if (!shot.active)
            continue;

        shot.age += dt;

        if (shot.age >= span)
            shot.active = false;
    }

    // The slice of the previous pass is read once more before a new pass can take its place in
    // latest; afterwards its block could no longer be completed.
    growLiveSlice(display);

    // One block per pass the engine began, holding the slice that pass loops, as old as the pass. A pass that
    // loops new audio lights the slice box (a slice still being recorded, once it is in); Engage held goes on
    // looping the same slice without it.
    for (int i = 0; i < freshCount; ++i)
    {
        const auto& pass = fresh[static_cast<size_t>(i)];
        // The first takenLate() passes of the batch count as late. They get their blocks but do
        // not light up on entry.
        const auto late = i < passReader.takenLate();

        if (pass.sliceLength <= 0 || pass.windowLength <= 0)
            continue;

        // Passes taken together (short windows, a late tick): the one before may have been taken half recorded.
        if (i > 0)
            growLiveSlice(display);

        // Slices are compared by their absolute first sample, not by their window: a window at
        // 48000 with the slice at 1000 and a window at 47000 with the slice at 2000 start on the
        // same audio, so the wave is not captured again.
        const auto newAudio =
            !latestValid || pass.windowStart + pass.sliceStart != latestPass.windowStart + latestPass.sliceStart;

        if (newAudio)
        {
            // Only a slice heard live is drawn as it is recorded. Any other was complete when its pass began, and
            // what the record's newest step still lacks of it reads as silence.
            const auto recorded = captureSlice(pass, display, latest);
            latestPoints = isHeardLive(pass) ? recorded : SliceWave::size;

            if (latestPoints == SliceWave::size && !late)
                captureFlash = 1.0f;
        }

        const auto age = secondsAgo(display, pass.start);

        // A pass that replaces the latest one rewrites that block in place, leaving its flash as
        // it is, so the two do not lie over each other. If the block has already left the
        // timeline, a new one is stored.
        if (latestValid && latestSlot >= 0 && snapshots[static_cast<size_t>(latestSlot)].active &&
            replacesPass(latestPass, pass))
        {
            auto& shot = snapshots[static_cast<size_t>(latestSlot)];
            shot.wave = latest;
            shot.recordedPoints = latestPoints;
            shot.age = std::max(age, 0.0);
        }
        else
        {
            latestSlot = storeSnapshot(age);

            // storeSnapshot lights each block it fills. An incomplete slice is put out again here,
            // and growLiveSlice lights it when its last point is in.
            if (latestPoints < SliceWave::size || late)
                snapshots[static_cast<size_t>(latestSlot)].flash = 0.0f;
        }

        // Set last, because the tests above compare the new pass with the one before it.
        latestValid = true;
        latestPass = pass;
        visibility = 1.0f;
    }

    const auto anyActive = std::any_of(snapshots.begin(), snapshots.end(), [](auto& s) { return s.active; });
    // Once the last block has aged out, the output fades quickly; a tick of 0.08 s or longer
    // finishes the fade in one step.
    visibility = easeToward(visibility, anyActive ? 1.0f : 0.0f, juce::jlimit(0.0f, 1.0f, fdt / 0.08f));
    running = true;
}

// Reads the latest slice again from the record and copies it to its block. It does nothing once
// all points are in, so it can be called on each tick and between passes, and the flash on
// completion is set once.
void SliceCore::growLiveSlice(const EngineDisplayState& display) noexcept
{
    if (!latestValid || latestPoints >= SliceWave::size)
        return;

    latestPoints = captureSlice(latestPass, display, latest);
    // The block may have aged out while its slice was still being recorded. The latest wave goes
    // on growing for the slice box all the same.
    auto* shot = latestSlot >= 0 && snapshots[static_cast<size_t>(latestSlot)].active
                     ? &snapshots[static_cast<size_t>(latestSlot)]
                     : nullptr;

    if (shot != nullptr)
    {
        shot->wave = latest;
        shot->recordedPoints = latestPoints;
    }

    if (latestPoints == SliceWave::size)
    {
        captureFlash = 1.0f;

        if (shot != nullptr)
            shot->flash = 1.0f;
    }
}

//==============================================================================
void SliceCore::drawSliceWave(juce::Graphics& g, const SliceWave& wave, int points, juce::Rectangle<float> area,
                              juce::Colour colour, float alpha, float s, float thicknessFactor) const
{
    points = juce::jlimit(0, SliceWave::size, points);

    // A line needs two points, and an area under two scaled pixels either way has no room for a
    // wave.
    if (points < 2 || area.getWidth() < 2.0f * s || area.getHeight() < 2.0f * s)
        return;

    const auto middle = area.getY() + area.getHeight() * 0.5f;
    // The canvas is larger than the area by the line's thickness, so a stroke along the edge is
    // not cut off.
    waveCanvas.begin(g, area.expanded(thicknessFactor * s));
    waveCanvas.newLine(waveLine);

    // The spacing is that of a full wave, whatever the count: 192 points end at 191 / 383, just
    // under half the width, and the rest stays empty until it is recorded. A sample of 1 or -1
    // reaches 0.38 of the height from the middle.
    for (size_t i = 0; i < static_cast<size_t>(points); ++i)
        waveLine.add(area.getX() + static_cast<float>(i) * area.getWidth() / 383.0f,
                     middle - area.getHeight() * wave.high[i] * 0.38f, middle - area.getHeight() * wave.low[i] * 0.38f,
                     i > 0);

    waveCanvas.fill(waveLine, colour.withAlpha(alpha), thicknessFactor * s);
    waveCanvas.draw(g);
}

// Any changing state that the paint methods come to draw from must be added here too, or a change
// in it leaves the key as it was.
void SliceCore::addPictureKey(PictureKey& key, const SliceTickInputs& in, const EngineDisplayState& display) const
{
    key.addRecordTail(display, in.spanSeconds)
        .addLevel(captureFlash)
        .addLevel(visibility)
        .add(latestValid)
        .add(latestPoints)
        .addValues(latest.low.data(), SliceWave::size)
        .addValues(latest.high.data(), SliceWave::size);

    // The boxes over the looping pass move with the input.
    if (showsLoopPass())
        key.add(display.getRecordEndSample() - latestPass.windowStart)
            .add(latestPass.windowLength)
            .add(latestPass.sliceStart)
            .add(latestPass.sliceLength);

    // A snapshot's wave is written at its capture, which also resets its age, and while its slice is recorded.
    for (size_t i = 0; i < snapshots.size(); ++i)
    {
        // The slot index goes in with its values, so the same block in another slot gives a
        // different key.
        const auto& shot = snapshots[i];
        if (shot.active)
            key.add(static_cast<int>(i)).add(shot.age).addLevel(shot.flash).add(shot.recordedPoints);
    }
}

void SliceCore::paint(juce::Graphics& g, juce::Rectangle<float> area, const SlicePaintInputs& in) const
{
    const auto s = in.scale;
    const auto dim = in.powered ? 1.0f : 0.32f;
    const auto sections = twoSectionLayout(area, s);

    PanelMaths::drawLabelValue(g, sections.header1, "CAPTURE WINDOW", in.windowText, s, in.powered);
    PanelMaths::drawLabelValue(
        g, sections.header2, style.outputLabel,
        SliceMaths::outputHeaderText(in.divisionBoxText, style.sliceSuffix, style.emptySliceText), s, in.powered);

    paintCaptureSection(g, sections.sectionA, in, s, dim);
    paintOutputSection(g, sections.sectionB, in, s, dim);
}

SliceCore::Lengths SliceCore::shownLengths(const SlicePaintInputs& in) const noexcept
{
    // While a pass plays, the engine's own window and slice: its bars follow the host's time signature.
    if (latestValid && in.display != nullptr)
    {
        // Pass lengths are in samples: 24000 at a rate of 48000 is shown as 0.5 s.
        const auto rate = displaySampleRate(*in.display);
        return {latestPass.windowLength / rate, latestPass.sliceLength / rate};
    }

    return {std::max(in.windowSeconds, 0.01), in.sliceSeconds};
}

void SliceCore::paintCaptureSection(juce::Graphics& g, juce::Rectangle<float> a, const SlicePaintInputs& in, float s,
                                    float dim) const
{
    const auto divisions = std::max(4, 4 * in.spanBars);
    const auto lengths = shownLengths(in);
    const auto fw = static_cast<float>(SliceMaths::spanFraction(lengths.window, in.spanSeconds));
    const auto fs = static_cast<float>(SliceMaths::spanFraction(lengths.slice, in.spanSeconds));
    const auto f = juce::jlimit(0.0f, 1.0f, captureFlash);

    PanelMaths::drawGrid(g, a, divisions, 0.15f, s);
    const auto q = a.reduced(3.0f * s, 5.0f * s);

    if (in.display != nullptr)
        drawRecordWave(g, q, rgbAt(Palette::text, in.powered ? 0.48f : 0.17f), 1.25f, s, *in.display, in.spanSeconds);

    // While a pass plays, the boxes stand over the window and the slice it loops, where they lie in the input;
    // otherwise over the window that ends now.
    const auto windowWidth = std::max(q.getWidth() * fw, s);
    // At least two scaled pixels wide, so a very short slice in a long span still shows as a box.
    const auto sliceWidth = std::max(q.getWidth() * fs, 2.0f * s);
    juce::Rectangle<float> windowBox(q.getRight() - windowWidth, q.getY(), windowWidth, q.getHeight());
    juce::Rectangle<float> sliceBox(style.sliceAtWindowStart ? windowBox.getX() : q.getRight() - sliceWidth, q.getY(),
                                    sliceWidth, q.getHeight());

    if (showsLoopPass() && in.display != nullptr)
    {
        // Now is the right edge and one span ago the left: with a span of 4 s, a sample 1 s old
        // lies a quarter of the width in from the right. The boxes thus drift left with the input,
        // and the intersection trims them at the section's edge.
        const auto xOf = [&](juce::int64 sample)
        { return q.getRight() - static_cast<float>(secondsAgo(*in.display, sample) / in.spanSeconds) * q.getWidth(); };
        const auto sliceFirst = latestPass.windowStart + latestPass.sliceStart;
        windowBox = windowBox.withX(xOf(latestPass.windowStart)).getIntersection(q);
        sliceBox = sliceBox.withX(xOf(sliceFirst)).getIntersection(q);
    }

    g.setColour(rgbAt(style.windowRgb, style.windowFillAlpha * dim));
    g.fillRoundedRectangle(windowBox, 4.0f * s);
    g.setColour(rgbAt(style.windowRgb, style.windowOutlineAlpha * dim));
    g.drawRoundedRectangle(windowBox, 4.0f * s, 0.7f * s);

    // The slice has drifted out of the section, so there is no box to fill and no wave to show.
    if (sliceBox.isEmpty())
        return;

    const auto endColour = [&](const SliceStyle::GradientEnd& end)
    { return brightRgbAt(end.rgb, end.brightenPerFlash * f, (end.alphaPerFlash * f + end.alphaBase) * dim); };

    g.setGradientFill(juce::ColourGradient(endColour(style.sliceLeft), sliceBox.getX(), sliceBox.getCentreY(),
                                           endColour(style.sliceRight), sliceBox.getRight(), sliceBox.getCentreY(),
                                           false));
    g.fillRoundedRectangle(sliceBox, 4.0f * s);
    // From rest to full flash the outline's alpha goes from 0.72 to 0.98, before dimming, and its
    // thickness from 1 to 1.7.
    g.setColour(brightRgbAt(Palette::accent, 0.3f * f, (0.26f * f + 0.72f) * dim));
    g.drawRoundedRectangle(sliceBox, 4.0f * s, (0.7f * f + 1.0f) * s);

    // The wave's alpha is the flash itself, so it shows on a capture and is gone when the flash
    // has faded; at rest the box is empty.
    if (latestValid && f > 0.001f)
        drawSliceWave(g, latest, latestPoints, sliceBox.reduced(2.5f * s, 3.0f * s),
                      brightRgbAt(Palette::highlight, 0.1f * f, 1.0f), f * dim, s, style.waveThickness);
}

void SliceCore::paintOutputSection(juce::Graphics& g, juce::Rectangle<float> b, const SlicePaintInputs& in, float s,
                                   float dim) const
{
    const auto bp = b.reduced(3.0f * s, 5.0f * s);
    PanelMaths::drawGrid(g, bp, std::max(4, 4 * in.spanBars), 0.1f, s);

    // With nothing to play back, the grid is all that is drawn.
    if (activeSnapshotCount() == 0 || visibility <= 0.001f)
        return;

    const auto k = visibility * dim;
    const auto lengths = shownLengths(in);
    const auto fw = static_cast<float>(SliceMaths::spanFraction(lengths.window, in.spanSeconds));
    const auto fs = static_cast<float>(SliceMaths::spanFraction(lengths.slice, in.spanSeconds));
    // The floors keep both widths above zero for dividing a block into cells.
    const auto bw = std::max(bp.getWidth() * fw, 0.1f);
    const auto sw = std::max(bp.getWidth() * fs, 0.1f);
    const auto count = SliceMaths::slicesPerWindow(lengths.window, lengths.slice);

    // Blocks cross the section's edges as they drift, and the clip cuts them there.
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(bp.toNearestInt());

    for (const auto& shot : snapshots)
    {
        if (!shot.active)
            continue;

        const auto a = SliceMaths::ageFraction(shot.age, in.spanSeconds);
        const auto bx = SliceMaths::blockLeft(bp.getX(), bp.getWidth(), bw, a);

        // Written as a negated test, so a position that is not a number is skipped as well.
        if (!(bx + bw > bp.getX() && bx < bp.getRight()))
            continue;

        // Blocks fade with age, slowly at first: at half the span 0.5 to the power 0.72 leaves
        // 0.61 of the strength. The max keeps the base from going negative, where the power would
        // not be a number.
        const auto n = std::pow(std::max(1.0f - a, 0.0f), 0.72f) * k;
        const auto o = juce::jlimit(0.0f, 1.0f, shot.flash);

        g.setColour(rgbAt(style.blockRgb, style.blockAlpha * n));
        g.fillRoundedRectangle({bx, bp.getY(), bw, bp.getHeight()}, 4.0f * s);
        paintCells(g, shot, bx, bw, sw, count, bp, s, n, o);
    }

    // Marks one window's width in from the right edge. It is drawn after the blocks, so they do
    // not cover it.
    const auto x = bp.getRight() - bw;
    g.setColour(rgbAt(Palette::highlight, 0.88f * k));
    g.drawLine(x, bp.getY() - s, x, bp.getBottom() + s, 1.3f * s);
}

// Fills one block with its repeated slice; n is the block's strength after fading and dimming, o
// its flash. The strip and the direct loop must use the same colours, corner size and wave
// threshold, or cells would change their look with the path taken.
void SliceCore::paintCells(juce::Graphics& g, const SliceSnapshot& shot, float bx, float bw, float sw, int count,
                           juce::Rectangle<float> bp, float s, float n, float o) const
{
    const auto leftColour = brightRgbAt(style.cellLeftRgb, 0.16f * o, (0.2f * o + 0.2f) * n);
    const auto rightColour = brightRgbAt(Palette::accentMid, 0.12f * o, (0.16f * o + 0.12f) * n);
    const auto outlineColour = brightRgbAt(style.cellOutlineRgb, 0.22f * o, (0.3f * o + 0.56f) * n);
    const auto outlineThickness = (0.45f * o + 0.8f) * s;
    const auto waveColour = brightRgbAt(Palette::highlight, 0.1f * o, 1.0f);
    const auto waveAlpha = (0.18f * o + 0.78f) * n;

    // Many cells: the cells of full width are composited through the strip (each with its wave when a cell is wide
    // enough for one), the cut one after them.
    int first = 0;

    if (!drawsEveryCell && count >= minStripCells)
    {
        SliceMaths::CellSpan span;
        int full = 0;

        // Counts the leading cells of uncut width. The exact comparison is meant: a cell cut by
        // the block's end has another width and cannot share the strip's pieces. With 13 cells of
        // which the last is cut, full is 12, just enough for the strip, and the loop below draws
        // cell 12.
        while (full < count && SliceMaths::cellSpan(bx, bw, sw, full, span) && span.width == sw)
            ++full;

        const auto cell = SliceMaths::cellBounds({bx, sw}, bp.getY(), bp.getHeight(), s);
        const SliceCellStrip::Look look{leftColour, rightColour, outlineColour, outlineThickness, 3.0f * s};
        SliceCellStrip::CellDecoration wave;

        // The captures by reference hold because the strip calls the decoration only during draw.
        // It runs once per rendered piece, at most eight times for a block, however many cells
        // there are.
        if (cell.getWidth() >= 5.0f * s)
            wave = [&](juce::Graphics& pg, juce::Rectangle<float> c)
            {
                drawSliceWave(pg, shot.wave, shot.recordedPoints, c.reduced(2.2f * s, 3.5f * s), waveColour, waveAlpha,
                              s, style.waveThickness);
            };

        // If the strip declines, it has drawn nothing and first stays 0, so the loop below draws
        // all the cells.
        if (full >= minStripCells && cellStrip.draw(g, cell.getX(), sw, full, cell.getWidth(), cell.getY(),
                                                    cell.getHeight(), look, bp.toNearestInt(), wave))
            first = full;
    }

    for (int i = first; i < count; ++i)
    {
        SliceMaths::CellSpan span;

        // Cells run from left to right, so the first one without a span ends the block.
        if (!SliceMaths::cellSpan(bx, bw, sw, i, span))
            break;

        const auto cell = SliceMaths::cellBounds(span, bp.getY(), bp.getHeight(), s);
        g.setGradientFill(juce::ColourGradient(leftColour, cell.getX(), cell.getCentreY(), rightColour, cell.getRight(),
                                               cell.getCentreY(), false));
        g.fillRoundedRectangle(cell, 3.0f * s);
        g.setColour(outlineColour);
        g.drawRoundedRectangle(cell, 3.0f * s, outlineThickness);

        if (cell.getWidth() >= 5.0f * s)
            drawSliceWave(g, shot.wave, shot.recordedPoints, cell.reduced(2.2f * s, 3.5f * s), waveColour, waveAlpha, s,
                          style.waveThickness);
    }
}
