#pragma once

#include <juce_core/juce_core.h>

// The engine's per-block view of the host transport, with gaps filled from earlier blocks.
struct TransportSnapshot
{
    double bpm = 120.0;
    double ppqPosition = 0.0;
    double quarterNotesPerBar = 4.0;
    juce::int64 timeInSamples = 0;
    bool hasInfo = false;
    bool bpmValid = false;
    bool ppqValid = false;
    bool ppqDerived = false;
    bool timeSignatureValid = false;
    bool timeValid = false;
    bool isPlaying = false;
};
