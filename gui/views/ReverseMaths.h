#pragma once

#include <juce_core/juce_core.h>

#include <array>

// One block of the Reverse view's history: a completed capture window on the timeline.
struct ReverseSnapshot
{
    static constexpr int waveSize = 192;

    std::array<float, waveSize> wave{}; // the window's input scope, oldest value first
    float position = 0.0f;              // left edge as a fraction of the timeline's span (1 = right end)
    float widthFraction = 0.1f;         // 0.00025 ... 1 of the span
    double age = 0.0;                   // seconds since the window was captured
    float fadeIn = 1.0f;                // rises after capture: the block drops into the timeline
    float flash = 0.0f;                 // 1 at capture, then decays
    bool active = false;
};

// How many scope values make up one window when the 384-value scope ring is taken to cover the bar span: 2..384.
int reverseScopeCount(double windowSeconds, double barSpanSeconds) noexcept;

// First scope index of the window that ended `lag` windows before the newest scope value.
int reverseScopeStart(int count, int lag) noexcept;

// Turns `count` scope values into the 192 values of a block: stretched by linear interpolation when there are
// 192 or fewer, reduced by keeping the value of greatest magnitude of each group (sign kept, earliest on ties)
// when there are more.
void resampleReverseWindow(const float* source, int count, float* wave) noexcept;

// The slot a new block takes: the first free one, else the one furthest left (the first such on ties).
int chooseReverseSlot(const ReverseSnapshot* slots, int numSlots) noexcept;

// Bars the view's lanes show (1, 2, 4, 8 or 16): the smallest power of two of 4/4 bars, at most 16, that holds
// the window.
int reverseBarCount(double windowSeconds, double hostBpm) noexcept;
juce::String reverseBarText(int bars);

// The smoothstep (3 - 2e) e^2 of a 0..1 fraction, in float.
float reverseEase(float e) noexcept;
