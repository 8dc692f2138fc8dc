#include "Engine.h"
#include "EngineDisplayState.h"
#include "EngineHotPath.h"
#include "EngineMath.h"

using namespace EngineMath;

void Engine::startTapeIfArmed(const BlockValues& block, float x, float y) noexcept
{
    if (!(tapeArmPending && block.tapeTriggered))
        return;

    // The tape starts from the frame just written: the moment of the press.
    tapeActive = true;
    tapeArmPending = false;
    tapeStartFinished = tapeStopFinished = false;
    stepCounter = 0;
    tapeReadPosition = static_cast<double>(std::max<int64>(0, historyWriteCount - 1));
    tapeHeldLeft = x;
    tapeHeldRight = y;
}

void Engine::startWarpIfDue(const BlockValues& block) noexcept
{
    if (!(block.mode == 5 && block.powerOn && block.engaged && !warpActive && (!block.warpTriggered || warpArmed)))
        return;

    warpActive = true;
    warpArmed = false;
    warpReadPosition = static_cast<double>(std::max<int64>(0, historyWriteCount - 1));
    warpPhase1 = warpPhase2 = 0.0;
    warpRandomValue = warpRandomTarget = 0.0f;
    warpRandomCountdown = 0;
    warpRampSamples = 0;
    stopWarpDisplay();
}

Engine::Stereo Engine::runTape(const BlockValues& block, float x, float y, float shape, float gate) noexcept
{
    const auto lb = std::max(1, block.blockEffectLength);
    const auto p = clamp01(static_cast<float>(stepCounter) / static_cast<float>(std::max(1, lb - 1)));
    const auto curve = std::pow(p, shape * 3.1499999f + 0.45f);

    Stereo wet;

    if (block.tapeStart && tapeStartFinished)
    {
        // At full speed the tape goes on at real time while the gate closes, instead of jumping
        // to the live input it lags behind.
        wet = {readHistory(0, tapeReadPosition), readHistory(1, tapeReadPosition)};
        tapeReadPosition =
            std::min(static_cast<double>(std::max<int64>(0, historyWriteCount - 1)), tapeReadPosition + 1.0);
        juce::ignoreUnused(x, y);
    }
    else if (!block.tapeStart && tapeStopFinished)
    {
        wet = {tapeHeldLeft, tapeHeldRight};
    }
    else
    {
        wet = readHistoryStereo(tapeReadPosition);

        const auto speed = block.tapeStart ? static_cast<double>(curve) * 0.985 + 0.015
                                           : std::max(0.0, 1.0 - static_cast<double>(curve));
        tapeReadPosition =
            std::min(static_cast<double>(std::max<int64>(0, historyWriteCount - 1)), tapeReadPosition + speed);
        ++stepCounter;

        if (stepCounter >= lb)
        {
            if (block.tapeStart)
            {
                // Full speed reached: hand back to the live input while the gate closes.
                tapeStartFinished = true;
                effectGateSmoother.setTargetValue(0.0f);
            }
            else
            {
                // At rest: hold this frame for as long as Engage stays on.
                tapeStopFinished = true;
                tapeHeldLeft = wet.left;
                tapeHeldRight = wet.right;
            }
        }
    }

    if (block.tapeStart && tapeStartFinished && gate < 0.0001f)
        tapeActive = false;

    if (!block.trigger && gate < 0.0001f)
    {
        tapeActive = false;
        tapeStopFinished = false;
    }

    return wet;
}

Engine::Stereo Engine::runWarp(const BlockValues& block, float warpDepth, float warpRate, float gate) noexcept
{
    const auto sr = validSampleRate(engineSampleRate);
    const auto depth = static_cast<double>(warpDepth);
    const auto r = static_cast<double>(warpRate);

    const auto newest = std::max<int64>(0, historyWriteCount - 1);
    const auto oldest = std::max<int64>(0, historyWriteCount - std::max(1, historyValidCount));

    // The lag the head settles at: 20 ms at depth 0, 250 ms at full depth.
    const auto targetLag = std::max(8.0, (depth * 0.23 + 0.02) * sr);
    const auto lag = std::max(0.0, static_cast<double>(newest) - warpReadPosition);
    // A quotient whose dividend is at least its (positive) divisor is at least 1: the clamps below skip
    // the division when it could only give 1, which is most of the time once the reserve has filled.
    const auto fill = lag >= targetLag ? 1.0 : std::clamp(lag / targetLag, 0.0, 1.0);

    // What depends on the drift rate alone is worked out again only when the rate moves.
    if (r != warpStepsRate || sr != warpStepsSampleRate)
    {
        constexpr auto twoPi = juce::MathConstants<double>::twoPi;
        warpStepsRate = r;
        warpStepsSampleRate = sr;
        warpRandomPeriod =
            std::max(1, roundToIntClamped(std::clamp(0.5 / std::max(r, 0.01), 0.12, 30.0) * sr, 0, INT32_MAX));
        warpGlideAlpha =
            static_cast<float>(std::clamp(1.0 / (std::clamp(0.18 / std::max(r, 0.01), 0.035, 10.0) * sr), 0.0, 1.0));
        warpPhaseStep1 = r * twoPi / sr;
        warpPhaseStep2 = (r * 2.35 + 0.85) * twoPi / sr;
    }

    // Random drift: a new target every 0.5 / r seconds, reached by a one-pole glide.
    if (--warpRandomCountdown <= 0)
    {
        warpRandomState = warpRandomState * 1664525u + 1013904223u;
        warpRandomTarget = static_cast<float>(warpRandomState >> 8) / 16777215.0f * 2.0f - 1.0f;
        warpRandomCountdown = warpRandomPeriod;
    }

    warpRandomValue += (warpRandomTarget - warpRandomValue) * warpGlideAlpha;

    constexpr auto twoPi = juce::MathConstants<double>::twoPi;
    warpPhase1 += warpPhaseStep1;
    warpPhase2 += warpPhaseStep2;

    if (warpPhase1 >= twoPi)
        warpPhase1 -= twoPi;

    if (warpPhase2 >= twoPi)
        warpPhase2 -= twoPi;

    const auto s1 = sineSmall(warpPhase1);
    const auto s2 = sineSmall(s1 * 0.55 + warpPhase2);
    const auto modulation = static_cast<double>(warpRandomValue) * 0.58 + s1 * 0.3 + s2 * 0.12;

    const auto rampSamples = static_cast<double>(warpRampSamples);
    const auto ramp =
        rampSamples >= sr * 1.35
            ? 1.0
            : static_cast<double>(smoothstep01(static_cast<float>(std::clamp(rampSamples / (sr * 1.35), 0.0, 1.0))));
    ++warpRampSamples;

    const auto deviation = std::clamp((lag - targetLag) / targetLag, -1.0, 1.0);
    const auto followLag = std::max(1.0, targetLag * 0.35);
    const auto follow =
        lag >= followLag ? 1.0 : static_cast<double>(smoothstep01(static_cast<float>(std::clamp(lag / followLag, 0.0, 1.0))));

    auto speed = depth * 0.25 * modulation * (follow * ramp) + 1.0 + (depth * 0.04 + 0.018) * deviation * ramp -
                 (1.0 - fill) * (depth * 0.025 + 0.004) * ramp;
    speed = std::clamp(speed, 0.55, 1.45);

    // Near the write position the head never runs at or above real time.
    if (lag < std::max(3.0, sr * 0.003))
        speed = std::min(speed, 1.0 - ramp * 0.01);

    const auto wet = readHistoryStereo(warpReadPosition);
    warpReadPosition = std::clamp(warpReadPosition + speed, static_cast<double>(oldest), static_cast<double>(newest));

    displayState.setWarpSpeed(static_cast<float>(speed));
    displayState.setWarpReserveMs(
        static_cast<float>(std::max(0.0, static_cast<double>(newest) - warpReadPosition) * 1000.0 / sr));

    if (block.warpTriggered && !block.trigger && gate < 0.0001f)
    {
        warpActive = false;
        stopWarpDisplay();
    }

    lastWetLeft = wet.left;
    lastWetRight = wet.right;
    return wet;
}
