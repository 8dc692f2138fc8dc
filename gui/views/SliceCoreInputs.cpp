// The slice views' readings of the panel: its parameters, window and display state, taken once per tick or paint.
#include "SliceCore.h"

#include "HalvorineGUI.h"
#include "PanelMaths.h"
#include "ViewInputs.h"

#include <algorithm>

namespace
{
bool on(float raw) noexcept
{
    return raw >= 0.5f;
}
} // namespace

double SliceCore::getSliceSeconds(const HalvorineGUI& panel)
{
    const auto& processor = panel.getProcessor();
    const auto division = juce::jlimit(
        0, 14, juce::roundToInt(juce::jlimit(-1.0f, 15.0f, processor.rawParameter(ParamIndex::stutterRateDivision))));

    return SliceMaths::sliceSeconds(on(processor.rawParameter(ParamIndex::loopSync)),
                                    PanelMaths::divisionToQuarterNotes(division),
                                    processor.rawParameter(ParamIndex::loopFreeTimeMs),
                                    panel.getDisplayState().getHostBpm(), viewWindowSeconds(panel.getProcessor()));
}

int SliceCore::getViewSpanBars(const HalvorineGUI& panel)
{
    return SliceMaths::viewSpanBars(viewWindowSeconds(panel.getProcessor()), panel.getDisplayState().getHostBpm());
}

double SliceCore::getViewSpanSeconds(const HalvorineGUI& panel)
{
    return SliceMaths::viewSpanSeconds(getViewSpanBars(panel), panel.getDisplayState().getHostBpm());
}

SliceTickInputs SliceCore::readTickInputs(const HalvorineGUI& panel)
{
    const auto& processor = panel.getProcessor();
    SliceTickInputs in;
    in.mode = viewModeIndex(processor);
    in.windowSeconds = std::max(viewWindowSeconds(panel.getProcessor()), 0.01);
    in.sliceSeconds = std::max(getSliceSeconds(panel), 0.0005);
    in.spanSeconds = std::max(getViewSpanSeconds(panel), 0.01);
    in.playing = panel.getDisplayState().getHostIsPlaying();
    in.triggered = on(processor.rawParameter(ParamIndex::triggerMode));
    in.held = on(processor.rawParameter(ParamIndex::trigger));
    return in;
}

SlicePaintInputs SliceCore::readPaintInputs(const HalvorineGUI& panel)
{
    SlicePaintInputs in;
    in.scale = panel.scaled(1.0f);
    in.powered = panel.isPowerOn();
    in.display = &panel.getDisplayState();
    in.windowText = panel.getTimeDisplayText();
    in.divisionBoxText = panel.getSliceDivisionText();
    in.spanBars = getViewSpanBars(panel);
    in.windowSeconds = viewWindowSeconds(panel.getProcessor());
    in.sliceSeconds = getSliceSeconds(panel);
    in.spanSeconds = SliceMaths::viewSpanSeconds(in.spanBars, panel.getDisplayState().getHostBpm());
    return in;
}
