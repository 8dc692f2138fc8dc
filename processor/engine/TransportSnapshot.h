#pragma once

#include <juce_core/juce_core.h>

// One block's view of the host transport. Gaps the host leaves are filled from what earlier
// blocks reported, so every field is always usable.
struct TransportSnapshot
{
    double bpm = 120.0;              // host tempo, else the last the host gave, else 120
    double ppqPosition = 0.0;        // first sample of the block, in quarter notes; 0 when unknown
    double quarterNotesPerBar = 4.0; // from the host's time signature, else the last one, else 4
    juce::int64 timeInSamples = 0;   // host position of the first sample; 0 when unknown
    bool hasInfo = false;            // the host returned a position for this block
    bool bpmValid = false;           // bpm came from the host in this block
    bool ppqValid = false;           // ppqPosition is valid (given or derived)
    bool ppqDerived = false;         // ppqPosition was computed here, not given by the host
    bool timeSignatureValid = false; // quarterNotesPerBar came from the host in this block
    bool timeValid = false;          // timeInSamples came from the host in this block
    bool isPlaying = false;          // the host transport plays
};
