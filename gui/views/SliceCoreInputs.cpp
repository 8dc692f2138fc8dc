// The slice views' readings of their context: its parameters, window and display state, taken once per tick or paint.
#include "EngineDisplayState.h"
#include "PanelMaths.h"
#include "SliceCore.h"
#include "ViewContext.h"

#include <algorithm>

namespace
{
// A raw value counts as on from 0.5 upwards; NaN fails the comparison and so reads as off.
bool on(float raw) noexcept
{
    return raw >= 0.5f;
}
} // namespace

double SliceCore::getSliceSeconds(const ViewContext& context)
{
    const auto& raw = context.parameters;
    // The float clamp comes before the rounding so that a huge raw value cannot overflow the int.
    // The int clamp then folds the two outer steps in: a raw 14.7 rounds to 15 and becomes
    // division 14.
    const auto division = juce::jlimit(0, 14, juce::roundToInt(juce::jlimit(-1.0f, 15.0f, raw.stutterRateDivision)));

    return SliceMaths::sliceSeconds(on(raw.loopSync), PanelMaths::divisionToQuarterNotes(division), raw.loopFreeTimeMs,
                                    context.display.getHostBpm(), context.windowSeconds);
}

int SliceCore::getViewSpanBars(const ViewContext& context)
{
    return SliceMaths::viewSpanBars(context.windowSeconds, context.display.getHostBpm());
}

double SliceCore::getViewSpanSeconds(const ViewContext& context)
{
    return SliceMaths::viewSpanSeconds(getViewSpanBars(context), context.display.getHostBpm());
}

SliceTickInputs SliceCore::readTickInputs(const ViewContext& context)
{
    const auto& raw = context.parameters;
    SliceTickInputs in;
    in.mode = context.mode;
    in.windowSeconds = std::max(context.windowSeconds, 0.01);
    in.sliceSeconds = std::max(getSliceSeconds(context), 0.0005);
    in.spanSeconds = std::max(getViewSpanSeconds(context), 0.01);
    in.playing = context.display.getHostIsPlaying();
    in.triggered = on(raw.triggerMode);
    in.held = on(raw.trigger);
    return in;
}

SlicePaintInputs SliceCore::readPaintInputs(const ViewContext& context)
{
    SlicePaintInputs in;
    in.scale = context.scale;
    in.powered = context.powered;
    // Only the address is kept, so these inputs must not outlive the context's display state.
    in.display = &context.display;
    in.windowText = context.timeText;
    in.divisionBoxText = context.sliceText;
    in.spanBars = getViewSpanBars(context);
    in.windowSeconds = context.windowSeconds;
    // Already at least 0.0005 s, because SliceMaths::sliceSeconds applies that floor itself.
    in.sliceSeconds = getSliceSeconds(context);
    // Worked out from the spanBars just stored rather than through getViewSpanSeconds, so the
    // length and the bar count shown come from one reading of the window.
    in.spanSeconds = SliceMaths::viewSpanSeconds(in.spanBars, context.display.getHostBpm());
    return in;
}
