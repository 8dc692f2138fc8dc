#pragma once

#include <cmath>

// The raw parameter values the engine reads for one block (choices as their index, switches as
// 0 or 1, times in ms, percentages 0 to 100, output in dB). "reverseStartup" is absent: nothing
// in the engine reads it.
struct EngineParameters
{
    float power = 1.0f;
    float mode = 0.0f;
    float sync = 1.0f;
    float timeDivision = 12.0f;
    float freeTimeMs = 1000.0f;
    float rate = 2.0f;
    float shape = 50.0f;
    float warpDepth = 18.0f;
    float warpRate = 0.18f;
    float smooth = 35.0f;
    float stutterRateDivision = 3.0f;
    float loopSync = 1.0f;
    float loopFreeTimeMs = 125.0f;
    float tapeDirection = 0.0f;
    float triggerMode = 0.0f;
    float trigger = 0.0f;
    float mix = 100.0f;
    float output = 0.0f;

    // Every value made finite (a non-finite one reads as its default) and clamped to the
    // parameter's legal range, so nothing downstream sees a value the layout cannot hold.
    EngineParameters sanitised() const noexcept
    {
        const EngineParameters defaults;
        EngineParameters result;

        const auto clean = [](float value, float fallback, float lowest, float highest)
        {
            if (!std::isfinite(value))
                return fallback;

            return value < lowest ? lowest : (value > highest ? highest : value);
        };

        result.power = clean(power, defaults.power, 0.0f, 1.0f);
        result.mode = clean(mode, defaults.mode, 0.0f, 5.0f);
        result.sync = clean(sync, defaults.sync, 0.0f, 1.0f);
        result.timeDivision = clean(timeDivision, defaults.timeDivision, 0.0f, 14.0f);
        result.freeTimeMs = clean(freeTimeMs, defaults.freeTimeMs, 10.0f, 16000.0f);
        result.rate = clean(rate, defaults.rate, 0.0f, 4.0f);
        result.shape = clean(shape, defaults.shape, 0.0f, 100.0f);
        result.warpDepth = clean(warpDepth, defaults.warpDepth, 0.0f, 100.0f);
        result.warpRate = clean(warpRate, defaults.warpRate, 0.01f, 2.0f);
        result.smooth = clean(smooth, defaults.smooth, 0.0f, 100.0f);
        result.stutterRateDivision = clean(stutterRateDivision, defaults.stutterRateDivision, 0.0f, 14.0f);
        result.loopSync = clean(loopSync, defaults.loopSync, 0.0f, 1.0f);
        result.loopFreeTimeMs = clean(loopFreeTimeMs, defaults.loopFreeTimeMs, 10.0f, 16000.0f);
        result.tapeDirection = clean(tapeDirection, defaults.tapeDirection, 0.0f, 1.0f);
        result.triggerMode = clean(triggerMode, defaults.triggerMode, 0.0f, 1.0f);
        result.trigger = clean(trigger, defaults.trigger, 0.0f, 1.0f);
        result.mix = clean(mix, defaults.mix, 0.0f, 100.0f);
        result.output = clean(output, defaults.output, -18.0f, 12.0f);
        return result;
    }
};
