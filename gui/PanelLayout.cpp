/*
 * Turns the panel's size and a few settings into rectangles and visibility flags, without touching
 * any component. layoutFrame fixes the scale and the areas that do not depend on the mode; its
 * controls area and scale are what layoutControls expects, which then stacks the rows for the
 * current mode. visibilityFor follows the same mode and sync choices, so the two must be changed
 * together. The functions keep no state: rows are cut from rectangles passed by value, and the
 * order of the cuts decides where things lie.
 */
#include "PanelLayout.h"

#include <cmath>

namespace PanelLayout
{
// The smaller ratio wins, so the design fits in both directions: twice the design width at the
// design height still gives 1. Sizes that are not finite are caught first, because a NaN would
// pass through the comparisons unpredictably.
float scaleFor(float width, float height) noexcept
{
    if (!std::isfinite(width) || !std::isfinite(height))
        return 0.5f;

    return juce::jlimit(0.5f, 2.0f, juce::jmin(height / designHeight, width / designWidth));
}

// Position and size are rounded separately, so the right edge may differ by a pixel from the
// rounded exact edge: x 10.4 with width 20.4 gives 10 and 20, ending at 30, not 31. Negative sizes
// become zero.
juce::Rectangle<int> toChildBounds(Rect r) noexcept
{
    return {juce::roundToInt(r.getX()), juce::roundToInt(r.getY()), juce::jmax(0, juce::roundToInt(r.getWidth())),
            juce::jmax(0, juce::roundToInt(r.getHeight()))};
}

// The label is cut first and the slider gets the rest: a row of 200 with a label of 74 at scale 1
// leaves 200 - 74 - 5 = 121. In a row narrower than the label, the slider gets no width.
SliderRow sliderRow(Rect row, float labelWidth, float s) noexcept
{
    const auto lw = juce::jmin(row.getWidth(), labelWidth * s);
    SliderRow result;
    result.label = row.removeFromRight(lw);
    const auto gap = juce::jmin(row.getWidth(), 5.0f * s);
    result.slider = row.withWidth(juce::jmax(0.0f, row.getWidth() - gap));
    return result;
}

// Both buttons are cut before the box takes what is left. A row of 200 by 34 at scale 1 shrinks to
// 184, gives two buttons of 30 and two gaps of 3, and leaves 118 for the box.
DivisionRow divisionRow(Rect row, float s) noexcept
{
    row = row.withSizeKeepingCentre(row.getWidth() * 0.92f, row.getHeight());
    const auto b = juce::jmin(30.0f * s, row.getHeight());
    DivisionRow result;
    result.down = row.removeFromLeft(juce::jmin(row.getWidth(), b));
    row.removeFromLeft(3.0f * s);
    result.up = row.removeFromRight(juce::jmin(row.getWidth(), b));
    row.removeFromRight(3.0f * s);
    result.box = row;
    return result;
}

ChoicePair choicePair(Rect row, float gap, float s) noexcept
{
    row = row.reduced(2.5f * s, 0.0f);
    // A panel narrower than the gap would otherwise give both buttons a negative width.
    const auto half = juce::jmax(0.0f, (row.getWidth() - gap * s) * 0.5f);
    ChoicePair pair;
    pair[0] = row.removeFromLeft(half);
    row.removeFromLeft(gap * s);
    pair[1] = row.removeFromLeft(half);
    return pair;
}

SliderRow knob(Rect area, float s) noexcept
{
    auto k = area.reduced(8.0f * s, 3.0f * s);
    k.removeFromTop(17.0f * s);
    const auto labelStrip = k.removeFromBottom(16.0f * s);
    k.removeFromBottom(1.0f * s);
    // The diameter is limited by height or width, whichever is tighter. An area of 120 by 100 at
    // scale 1 leaves 104 by 60 here, so it is the smaller of 58.8 and 74.88.
    const auto d = juce::jmin(0.98f * k.getHeight(), 0.72f * k.getWidth());

    SliderRow result;
    result.slider = k.withSizeKeepingCentre(d, d);
    // The label has a fixed size and is centred below the knob, so it can be wider than a narrow
    // area.
    result.label = Rect(84.0f * s, 16.0f * s).withCentre({k.getCentreX(), labelStrip.getCentreY()});
    return result;
}

FrameAreas layoutFrame(float width, float height) noexcept
{
    FrameAreas f;
    const auto s = scaleFor(width, height);
    f.scale = s;

    // Strips are cut from the top and bottom, and the centre keeps the remainder. At scale 1 a
    // height of 600 leaves 562 inside the margins, and 289 for the centre after the header, mode
    // strip, footer and gaps.
    auto content = Rect(0.0f, 0.0f, juce::jmax(0.0f, width), juce::jmax(0.0f, height)).reduced(8.0f * s);
    content = content.reduced(13.0f * s, 11.0f * s);
    f.content = content;

    f.headerArea = content.removeFromTop(70.0f * s);
    content.removeFromTop(7.0f * s);
    f.modeStripArea = content.removeFromTop(52.0f * s);
    content.removeFromTop(9.0f * s);

    f.footerArea = content.removeFromBottom(126.0f * s);
    content.removeFromBottom(9.0f * s);
    f.centreArea = content;

    auto inner = f.centreArea.reduced(9.0f * s);
    f.displayArea = inner.removeFromLeft(0.64f * inner.getWidth());
    inner.removeFromLeft(9.0f * s);
    f.controlsArea = inner;

    // Header: the logo at the left, the power button at the right, the painted titles between.
    auto header = f.headerArea.reduced(10.0f * s, 7.0f * s);
    f.logo = header.removeFromLeft(58.0f * s).reduced(2.0f * s);
    f.powerButton = header.removeFromRight(58.0f * s).reduced(3.0f * s);

    // Mode strip: six equal buttons with gaps of 5.
    auto strip = f.modeStripArea.reduced(7.0f * s);
    // Six buttons have five gaps between them, so at scale 1 a strip of 625 gives (625 - 25) / 6 =
    // 100 each.
    const auto w = juce::jmax(0.0f, (strip.getWidth() - 5.0f * 5.0f * s) / 6.0f);
    for (size_t i = 0; i < f.modeButtons.size(); ++i)
    {
        f.modeButtons[i] = strip.removeFromLeft(w);
        if (i + 1 < f.modeButtons.size())
            strip.removeFromLeft(5.0f * s);
    }

    // Footer: the smooth row, then the mix and output knobs.
    auto footer = f.footerArea.reduced(12.0f * s, 7.0f * s);
    // Kept before the cuts, because footer shrinks with each one. A width of 1000 splits into 460,
    // 270 and 270.
    const auto g = footer.getWidth();
    f.smoothArea = footer.removeFromLeft(0.46f * g);
    f.mixArea = footer.removeFromLeft((g - 0.46f * g) * 0.5f);
    f.outputArea = footer;

    auto smoothRow = f.smoothArea.reduced(12.0f * s, 2.0f * s);
    smoothRow.removeFromTop(20.0f * s);
    smoothRow.removeFromBottom(25.0f * s);
    smoothRow = smoothRow.withTrimmedTop(7.0f * s);
    f.smooth = sliderRow(smoothRow, 74.0f, s);
    f.mix = knob(f.mixArea, s);
    f.output = knob(f.outputArea, s);
    return f;
}

ControlAreas layoutControls(Rect controlsArea, float s, ControlSettings settings) noexcept
{
    ControlAreas c;

    // Without any room the method returns before placed is set, so a caller can tell this result
    // from a real layout.
    if (controlsArea.getWidth() <= 0.0f || controlsArea.getHeight() <= 0.0f)
        return c;

    c.placed = true;
    auto area = controlsArea.reduced(13.0f * s, 10.0f * s);
    area.removeFromTop(29.0f * s);

    // Each call moves the top of area down, so a call whose result is ignored is a spacer. JUCE
    // limits the cut to the height that is left, so rows that no longer fit become flat and do not
    // overlap others.
    const auto take = [&area, s](float n) { return area.removeFromTop(n * s); };
    const auto mode = settings.mode;

    c.firstCaptionArea = take(18.0f);

    if (mode == 5)
    {
        c.warpDepth = sliderRow(take(43.0f), 78.0f, s);
        take(11.0f);
        c.secondCaptionArea = take(18.0f);
        c.driftRate = sliderRow(take(43.0f), 78.0f, s);
        take(11.0f);
    }
    else
    {
        // The 64 units are used up exactly: 34 for the top row, 4 for the gap and 26 for the
        // buttons. The second row below is divided in the same way.
        auto firstRow = take(64.0f);
        const auto top = firstRow.removeFromTop(34.0f * s);

        // Only one of the two gets bounds; visibilityFor must show the same one.
        if (settings.sync)
            c.timeDivision = divisionRow(top, s);
        else
            c.freeTime = sliderRow(top, 80.0f, s);

        firstRow.removeFromTop(4.0f * s);
        c.syncButtons = choicePair(firstRow.removeFromTop(26.0f * s), 6.0f, s);

        if (mode == 2)
        {
            take(8.0f);
            c.secondCaptionArea = take(18.0f);
            c.tapeDirectionButtons = choicePair(take(30.0f), 6.0f, s);
            take(9.0f);
            c.shapeCaptionArea = take(18.0f);
            c.shape = sliderRow(take(36.0f), 72.0f, s);
            take(9.0f);
        }
        else if (mode == 0)
        {
            take(11.0f);
            c.secondCaptionArea = take(18.0f);
            c.playbackSpeed = take(68.0f);
            take(13.0f);
        }
        else if (mode == 1)
        {
            take(11.0f);
            take(16.0f);
        }
        else
        {
            take(11.0f);
            c.secondCaptionArea = take(18.0f);
            auto secondRow = take(64.0f);
            const auto secondTop = secondRow.removeFromTop(34.0f * s);

            if (settings.loopSync)
                c.sliceDivision = divisionRow(secondTop, s);
            else
                c.loopFreeTime = sliderRow(secondTop, 80.0f, s);

            secondRow.removeFromTop(4.0f * s);
            c.loopSyncButtons = choicePair(secondRow.removeFromTop(26.0f * s), 6.0f, s);
            take(8.0f);
        }
    }

    // Play-mode section with what is left.
    c.playModeCaptionArea = area.removeFromTop(18.0f * s);
    c.playModeButtons = choicePair(area.removeFromTop(30.0f * s), 6.0f, s);

    // The button is placed only if more than 10 units remain. After the gap of 6 it may get less
    // than its full 30, and a row of 300 gives it a width of 168, centred.
    if (settings.triggered && area.getHeight() > 10.0f * s)
    {
        area.removeFromTop(6.0f * s);
        const auto row = area.removeFromTop(30.0f * s);
        const auto engageWidth = 0.56f * row.getWidth();
        c.engageButton = Rect(row.getCentreX() - engageWidth * 0.5f, row.getY(), engageWidth, row.getHeight());
    }
    else
    {
        c.engageButton = {};
    }

    return c;
}

// Mirrors the branches of layoutControls, so that a control is shown only in the modes that place
// it. The engage flag follows the trigger setting alone, not the height check made there.
ControlVisibility visibilityFor(ControlSettings settings) noexcept
{
    const auto m = settings.mode;
    const auto loopMode = m == 3 || m == 4;

    ControlVisibility v;
    v.timeDivision = m != 5 && settings.sync;
    v.freeTime = m != 5 && !settings.sync;
    v.syncButtons = m != 5;
    v.playbackSpeed = m == 0;
    v.tapeDirectionButtons = m == 2;
    v.sliceDivision = loopMode && settings.loopSync;
    v.loopFreeTime = loopMode && !settings.loopSync;
    v.loopSyncButtons = loopMode;
    v.shape = m == 2;
    v.warp = m == 5;
    v.playModeButtons = true;
    v.engage = settings.triggered;
    return v;
}
} // namespace PanelLayout
