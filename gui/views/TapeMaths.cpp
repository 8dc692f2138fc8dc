#include "TapeMaths.h"

#include <cmath>

double viewStepSeconds(double nowMs, double lastMs) noexcept
{
    if (!(lastMs > 0.0) || !std::isfinite(nowMs) || !std::isfinite(lastMs))
        return 0.0;

    return juce::jlimit(0.0, 0.2, (nowMs - lastMs) * 0.001);
}

float tapeCurveExponent(float shapePercent) noexcept
{
    const auto p = std::isfinite(shapePercent) ? juce::jlimit(0.0f, 1.0f, shapePercent * 0.01f) : 0.0f;
    return std::pow(p, 1.12f) * 4.15f + 0.52f;
}

float tapeCurveHeight(float x, float exponent, bool tapeStart) noexcept
{
    const auto rising = std::pow(juce::jlimit(0.0f, 1.0f, x), exponent);
    return tapeStart ? rising : 1.0f - rising;
}

float easeTowards(float value, float target, double dtSeconds, double tauSeconds) noexcept
{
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
