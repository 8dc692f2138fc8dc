/*
 * Turns raw parameter values into a mode index, rounded first and then held within 0 ... 5, and a
 * window length that also depends on the host's tempo.
 */
#include "ViewInputs.h"

#include "HalvorineAudioProcessor.h"
#include "ModeSettings.h"
#include "PanelMaths.h"

int viewModeIndex(const HalvorineAudioProcessor& processor) noexcept
{
    return juce::jlimit(0, 5, roundParameterToInt(processor.rawParameter(ParamIndex::mode)));
}

double viewWindowSeconds(const HalvorineAudioProcessor& processor) noexcept
{
    return PanelMaths::windowSeconds(
        processor.rawParameter(ParamIndex::sync), processor.rawParameter(ParamIndex::timeDivision),
        processor.rawParameter(ParamIndex::freeTimeMs), processor.displayState.getHostBpm());
}
