#pragma once

#include <juce_core/juce_core.h>

// The Stop mode's picture in numbers: the tape speed curve, the easing of the tape view's levels and its texts.

// Seconds between two animation steps from the millisecond clock: a first step (no earlier time) or a clock that
// went back gives 0, a stall counts as at most 0.2 s.
double viewStepSeconds(double nowMs, double lastMs) noexcept;

// Exponent of the drawn curve for a Shape of 0..100: 0.52 at 0, 4.67 at 100.
float tapeCurveExponent(float shapePercent) noexcept;

// Tape speed at a fraction x of the window (0 = standstill, 1 = full speed). Start rises as x^e; Stop falls as
// 1 - x^e, the direction the engine's Stop speed takes: a higher Shape holds full speed longer, then drops.
float tapeCurveHeight(float x, float exponent, bool tapeStart) noexcept;

// One easing step toward a target with time constant tau (at least 10 ms); the result stays within 0..1.
float easeTowards(float value, float target, double dtSeconds, double tauSeconds) noexcept;

juce::String tapeCurveTitle(bool tapeStart);
// The Shape slider's value as the header shows it, rounded with halves to even: 50.5 reads "50% SHAPE".
juce::String tapeShapeText(double shapeValue);
