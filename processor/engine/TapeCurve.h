#pragma once

#include <algorithm>
#include <cmath>

// The tape's speed over one pass, as the engine plays it and the Stop view draws it. progress runs from 0 at the
// pass's first sample to 1 at its last; shape is the "shape" parameter as a 0 ... 1 fraction. Everything in single
// precision with float constants, as the engine has always computed it.
namespace TapeCurve
{
// From 0.45 (shape 0: most of the change early) to 3.6 (shape 1: most of the change late).
inline float exponent(float shape) noexcept
{
    return shape * 3.1499999f + 0.45f;
}

inline float curve(float progress, float shape) noexcept
{
    return std::pow(progress, exponent(shape));
}

// Continuous Stop: each pass of the loop slows from full speed to nearly standstill ("Tape Stop") or speeds up
// from a crawl ("Tape Start"); the loop never quite halts.
inline float loopSpeed(float curveValue, bool tapeStart) noexcept
{
    return tapeStart ? curveValue * 0.975f + 0.025f : std::max(1.0f - curveValue, 0.004f);
}

// Triggered Stop: the tape from the press comes to a standstill, or starts from one.
inline double tapeSpeed(float curveValue, bool tapeStart) noexcept
{
    return tapeStart ? static_cast<double>(curveValue) * 0.985 + 0.015
                     : std::max(0.0, 1.0 - static_cast<double>(curveValue));
}
} // namespace TapeCurve
