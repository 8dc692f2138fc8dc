#pragma once

#include "WaveEnvelope.h"

#include <juce_core/juce_core.h>

// One block of the Reverse view's history: a completed capture window on the timeline.
struct ReverseSnapshot
{
    static constexpr int waveSize = 192;
    using Wave = WaveEnvelope<waveSize>;

    Wave wave;                  // the window's input, its lowest and highest at each point, oldest first
    float position = 0.0f;      // left edge as a fraction of the timeline's span (1 = right end)
    float widthFraction = 0.1f; // 0.00025 ... 1 of the span
    double age = 0.0;           // seconds since the window was captured
    float fadeIn = 1.0f;        // rises after capture: the block drops into the timeline
    float flash = 0.0f;         // 1 at capture, then decays
    bool active = false;
};

// The window the view keeps time with: the panel's window with a 10 ms floor (10 ms when not finite).
double flooredReverseWindow(double windowSeconds) noexcept;

// The slot a new block takes: the first free one, else the one furthest left (the first such on ties).
int chooseReverseSlot(const ReverseSnapshot* slots, int numSlots) noexcept;

// Bars the view's lanes show (1, 2, 4, 8 or 16): the smallest power of two of 4/4 bars, at most 16, that holds
// the window.
int reverseBarCount(double windowSeconds, double hostBpm) noexcept;
juce::String reverseBarText(int bars);

// The smoothstep (3 - 2e) e^2 of a 0..1 fraction, in float.
float reverseEase(float e) noexcept;
