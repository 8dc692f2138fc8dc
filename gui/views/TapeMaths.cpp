/*
 * Turns Shape, curve position and elapsed time into the numbers and texts the tape picture is
 * drawn from. The functions keep no state; TapeCurve supplies the curve, and its inputs are
 * brought into 0..1 here first.
 */
#include "TapeMaths.h"

#include "TapeCurve.h"

#include <cmath>

namespace
{
// The engine's "shape": the percentage as a 0 ... 1 fraction in single precision.
float shapeFraction(float shapePercent) noexcept
{
    const auto shape = shapePercent * 0.01f;
    return shape > 0.0f ? std::min(shape, 1.0f) : 0.0f; // NaN reads as 0
}
} // namespace

double viewStepSeconds(double nowMs, double lastMs) noexcept
{
    // Negating the comparison lets a NaN lastMs give 0 as well.
    if (!(lastMs > 0.0) || !std::isfinite(nowMs) || !std::isfinite(lastMs))
        return 0.0;

    return juce::jlimit(0.0, 0.2, (nowMs - lastMs) * 0.001);
}

float tapeCurveExponent(float shapePercent) noexcept
{
    return TapeCurve::exponent(shapeFraction(shapePercent));
}

float tapeCurveHeight(float x, float shapePercent, bool tapeStart, bool triggered) noexcept
{
    const auto progress = x > 0.0f ? std::min(x, 1.0f) : 0.0f;
    const auto curve = TapeCurve::curve(progress, shapeFraction(shapePercent));
    return triggered ? static_cast<float>(TapeCurve::tapeSpeed(curve, tapeStart))
                     : TapeCurve::loopSpeed(curve, tapeStart);
}

juce::Rectangle<int> tapeLevelLabelBounds(float plotX, float levelY, float s) noexcept
{
    return {juce::roundToInt(plotX - 33.0f * s), juce::roundToInt(levelY - 5.5f * s), juce::roundToInt(26.0f * s),
            juce::roundToInt(11.0f * s)};
}

float easeTowards(float value, float target, double dtSeconds, double tauSeconds) noexcept
{
    // The exponential makes the easing depend on elapsed time, not on the number of frames: 16 ms
    // at a tau of 0.1 s covers about 15% of the remaining way, and a step of 0 s covers none.
    const auto k = juce::jlimit(0.0, 1.0, 1.0 - std::exp(-dtSeconds / std::max(tauSeconds, 0.01)));
    return juce::jlimit(0.0f, 1.0f, value + (target - value) * static_cast<float>(k));
}

juce::String tapeCurveTitle(bool tapeStart)
{
    return tapeStart ? "TAPE START CURVE" : "TAPE STOP CURVE";
}

juce::String tapeShapeText(double shapeValue)
{
    return juce::String(juce::roundToInt(shapeValue)) + "% SHAPE";
}
