#pragma once

#include <juce_core/juce_core.h>

class EngineDisplayState;

// Everything a mode view reads from outside itself, built by the panel for each tick and each paint. Colours and
// fonts come from looks/Palette.h and looks/UiFont.h. A tick's context carries no texts, so building it allocates
// nothing; a paint's carries them for the mode on screen only.
struct ViewContext
{
    // The raw published values of the parameters the views read.
    struct Parameters
    {
        float sync = 0.0f;
        float timeDivision = 0.0f;
        float freeTimeMs = 0.0f;
        float rate = 0.0f;
        float stutterRateDivision = 0.0f;
        float loopSync = 0.0f;
        float loopFreeTimeMs = 0.0f;
        float tapeDirection = 0.0f;
        float triggerMode = 0.0f;
        float trigger = 0.0f;
    };

    explicit ViewContext(const EngineDisplayState& displayState) noexcept : display(displayState) {}

    const EngineDisplayState& display;
    float scale = 1.0f;
    bool powered = true;
    int mode = 0;
    Parameters parameters;
    double shapeValue = 0.0;     // the Shape slider as shown, 0..100
    double windowSeconds = 0.0;  // the capture window, before any floor
    double barSpanSeconds = 0.0; // the bars the window spans
    float playEnvelope = 0.0f;   // the Tape view's smoothed playing level, which the Slow view fades with
    juce::String timeText;       // the capture window as the time pill shows it (paint only)
    juce::String sliceText;      // the slice division box's text (paint only)
};
