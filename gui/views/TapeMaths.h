#pragma once

#include <juce_graphics/juce_graphics.h>

// The Stop mode's picture in numbers: the tape speed curve, the easing of the tape view's levels and its texts.

// Seconds between two animation steps from the millisecond clock: a first step (no earlier time) or a clock that
// went back gives 0, a stall counts as at most 0.2 s.
double viewStepSeconds(double nowMs, double lastMs) noexcept;

// Exponent of the engine's tape curve for a Shape of 0..100: 0.45 at 0, 3.6 at 100.
float tapeCurveExponent(float shapePercent) noexcept;

// The speed the engine plays at a fraction x of the window (0 = standstill, 1 = full speed), for a Shape of
// 0..100: Start rises as the curve, Stop falls as 1 - curve; triggered play is the tape from a press, continuous
// play the loop, which never quite comes to rest.
float tapeCurveHeight(float x, float shapePercent, bool tapeStart, bool triggered) noexcept;

// Where a speed level's label goes: right-justified, its right edge 7 s left of the plot, clear of the curve's
// rounded end and of the marker's ring there.
juce::Rectangle<int> tapeLevelLabelBounds(float plotX, float levelY, float s) noexcept;

// One easing step toward a target with time constant tau (at least 10 ms); the result stays within 0..1.
float easeTowards(float value, float target, double dtSeconds, double tauSeconds) noexcept;

juce::String tapeCurveTitle(bool tapeStart);
// The Shape slider's value as the header shows it, rounded with halves to even: 50.5 reads "50% SHAPE".
juce::String tapeShapeText(double shapeValue);
