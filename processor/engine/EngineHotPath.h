#pragma once

#include "Engine.h"
#include "EngineMath.h"
#include "SliceWindow.h"
#include "TapeCurve.h"

// The per-sample helpers that both sample paths (one sample at a time, and steady spans) run for every
// sample: defined inline so that each path has them compiled into its own loop.

// The loop edges' fade for the Smooth curve: from the shortest to the longest fade.
inline int Engine::edgeFadeLengthFor(const BlockValues& block, float smoothCurve) noexcept
{
    return std::clamp(block.edgeFadeMin + static_cast<int>(EngineMath::roundFloat(
                                              static_cast<float>(block.edgeFadeMax - block.edgeFadeMin) * smoothCurve)),
                      block.edgeFadeMin, block.edgeFadeMax);
}

inline Engine::WarpPlan Engine::planWarp(float warpDepth, float warpRate) noexcept
{
    WarpPlan plan;
    const auto sr = EngineMath::validSampleRate(engineSampleRate);
    const auto depth = static_cast<double>(warpDepth);
    const auto r = static_cast<double>(warpRate);

    // The lag the head settles at: 20 ms at depth 0, 250 ms at full depth.
    plan.targetLag = std::max(8.0, (depth * 0.23 + 0.02) * sr);
    plan.followLag = std::max(1.0, plan.targetLag * 0.35);
    plan.nearLag = std::max(3.0, sr * 0.003);
    plan.rampLength = sr * 1.35;
    plan.modulationDepth = depth * 0.25;
    plan.pullDepth = depth * 0.04 + 0.018;
    plan.fillDepth = depth * 0.025 + 0.004;

    // What depends on the drift rate alone is worked out again only when the rate moves.
    if (r != warpStepsRate || sr != warpStepsSampleRate)
    {
        constexpr auto twoPi = juce::MathConstants<double>::twoPi;
        warpStepsRate = r;
        warpStepsSampleRate = sr;
        warpRandomPeriod = std::max(
            1, EngineMath::roundToIntClamped(std::clamp(0.5 / std::max(r, 0.01), 0.12, 30.0) * sr, 0, INT32_MAX));
        warpGlideAlpha =
            static_cast<float>(std::clamp(1.0 / (std::clamp(0.18 / std::max(r, 0.01), 0.035, 10.0) * sr), 0.0, 1.0));
        warpPhaseStep1 = r * twoPi / sr;
        warpPhaseStep2 = (r * 2.35 + 0.85) * twoPi / sr;
    }

    return plan;
}

forcedinline Engine::Stereo Engine::advanceWarp(const WarpPlan& plan, double& speedOut) noexcept
{
    const auto newest = std::max<int64>(0, historyWriteCount - 1);
    const auto oldest = std::max<int64>(0, historyWriteCount - std::max(1, historyValidCount));
    const auto targetLag = plan.targetLag;
    const auto lag = std::max(0.0, static_cast<double>(newest) - warpReadPosition);

    // A quotient whose dividend is at least its (positive) divisor is at least 1: the clamps below skip
    // the division when it could only give 1, which is most of the time once the reserve has filled.
    const auto fill = lag >= targetLag ? 1.0 : std::clamp(lag / targetLag, 0.0, 1.0);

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

    const auto s1 = EngineMath::sineSmall(warpPhase1);
    const auto s2 = EngineMath::sineSmall(s1 * 0.55 + warpPhase2);
    const auto modulation = static_cast<double>(warpRandomValue) * 0.58 + s1 * 0.3 + s2 * 0.12;

    const auto rampSamples = static_cast<double>(warpRampSamples);
    const auto ramp = rampSamples >= plan.rampLength ? 1.0
                                                     : static_cast<double>(EngineMath::smoothstep01(static_cast<float>(
                                                           std::clamp(rampSamples / plan.rampLength, 0.0, 1.0))));
    ++warpRampSamples;

    const auto deviation = std::clamp((lag - targetLag) / targetLag, -1.0, 1.0);
    const auto follow = lag >= plan.followLag ? 1.0
                                              : static_cast<double>(EngineMath::smoothstep01(
                                                    static_cast<float>(std::clamp(lag / plan.followLag, 0.0, 1.0))));

    auto speed = plan.modulationDepth * modulation * (follow * ramp) + 1.0 + plan.pullDepth * deviation * ramp -
                 (1.0 - fill) * plan.fillDepth * ramp;
    speed = std::clamp(speed, 0.55, 1.45);

    // Near the write position the head never runs at or above real time.
    if (lag < plan.nearLag)
        speed = std::min(speed, 1.0 - ramp * 0.01);

    const auto wet = readHistoryStereo(warpReadPosition);
    warpReadPosition = std::clamp(warpReadPosition + speed, static_cast<double>(oldest), static_cast<double>(newest));
    speedOut = speed;
    return wet;
}

// One sample of a tape on its way to rest or to full speed: the history under the head, then the head moves
// on along the curve and the step is counted.
forcedinline Engine::Stereo Engine::moveTape(const BlockValues& block, float shape) noexcept
{
    const auto lb = std::max(1, block.blockEffectLength);
    const auto p = EngineMath::clamp01(static_cast<float>(stepCounter) / static_cast<float>(std::max(1, lb - 1)));
    const auto curve = TapeCurve::curve(p, shape);
    const auto wet = readHistoryStereo(tapeReadPosition);

    const auto speed = TapeCurve::tapeSpeed(curve, block.tapeStart);
    tapeReadPosition =
        std::min(static_cast<double>(std::max<int64>(0, historyWriteCount - 1)), tapeReadPosition + speed);
    ++stepCounter;
    return wet;
}

inline Engine::LoopReader Engine::makeSliceReader(int mode, int sliceLength, int fadeLength) const noexcept
{
    if (!loopReady || loopLength <= 8)
        return {};

    const auto window = sliceWindowFor(mode, loopLength, sliceLength, fadeLength, rateSmoother.getCurrentValue());
    return windowReader(playIndex, window.start, window.length, window.reversed, window.fade);
}

forcedinline Engine::Stereo Engine::readSliceWith(const LoopReader& reader, double position) noexcept
{
    if (reader.silent)
        return {};

    const auto length = reader.length;
    const auto g = EngineMath::wrapPosition(position, length);
    const auto readAt = reader.reversed ? (length - 1) - g : g;

    const auto n = reader.frames;
    const auto x = std::isfinite(readAt) ? EngineMath::wrapPosition(readAt, n) : 0.0;
    auto v = interpolateStereo(reader.left, reader.right, n, x);

    if (reader.fade > 1)
        v = fadeLoopEdges(v, g, length, reader.fade);

    return {std::isfinite(v.left) ? v.left : 0.0f, std::isfinite(v.right) ? v.right : 0.0f};
}

// One sample of continuous Slow from the capture being recorded: the read, then the head moves on.
forcedinline Engine::Stereo Engine::playSlowLive(int available, float rate) noexcept
{
    const auto wet = readCaptureClampedStereo(slowLiveBufferIndex, readPosition, available);
    readPosition += static_cast<double>(rate);

    EngineMath::countUp(stepCounter);

    return wet;
}

// One sample of a Repeat slice: the read, then the head moves on round the slice.
forcedinline Engine::Stereo Engine::playRepeatSlice(int edgeFadeLength) noexcept
{
    const auto length = std::max(8, repeatSliceLength);
    const auto fade = std::min(length / 4, edgeFadeLength);
    const auto wet = readLoopStereo(repeatSliceBufferIndex, readPosition, 0, length, false, fade);
    readPosition += 1.0;

    if (readPosition >= length)
        readPosition = EngineMath::wrapPosition(readPosition, length);

    EngineMath::countUp(stepCounter);

    return wet;
}

inline int Engine::currentCaptureLength(const BlockValues& block) const noexcept
{
    // Continuous Slow keeps its running length until a deferred change reaches its edge.
    return std::max(16, (block.slowContinuous ? effectLength : block.blockEffectLength) + periodAdjust);
}

inline void Engine::applyCrossfade(Stereo& wet) noexcept
{
    if (crossfadeRemaining > 0 && crossfadeLength > 0)
    {
        const auto w = EngineMath::smoothstep01(1.0f - static_cast<float>(crossfadeRemaining) /
                                                           static_cast<float>(crossfadeLength));
        wet.left = (wet.left - crossfadeFromLeft) * w + crossfadeFromLeft;
        wet.right = (wet.right - crossfadeFromRight) * w + crossfadeFromRight;
        --crossfadeRemaining;
    }
}

// The gated wet on its way in, while the sound that left fades out (only while a transition runs).
forcedinline void Engine::applyTransition(float x, float y, float& wetLeft, float& wetRight) noexcept
{
    if (transitionRemaining > 0)
        mixOutgoing(x, y, wetLeft, wetRight);
}

// The readers work on both channels at once: position, wrap, fade and interpolation weights are the same
// for both, so they are worked out once per sample. The single-channel forms (in the sample path) pick one side.
inline Engine::Stereo Engine::readSliceStereo(int mode, int sliceLength, int fadeLength) const noexcept
{
    if (!loopReady || loopLength <= 8)
        return {};

    const auto window = sliceWindowFor(mode, loopLength, sliceLength, fadeLength, rateSmoother.getCurrentValue());
    const auto value =
        readLoopStereo(playIndex, readPosition, window.start, window.length, window.reversed, window.fade);

    return {std::isfinite(value.left) ? value.left : 0.0f, std::isfinite(value.right) ? value.right : 0.0f};
}

forcedinline Engine::Stereo Engine::readLoopStereo(int bufferIndex, double position, int start, int length,
                                                   bool reversed, int fadeLength) const noexcept
{
    if (length <= 1)
        return {};

    const auto g = EngineMath::wrapPosition(position, length);
    const auto v = readCaptureStereo(bufferIndex, reversed ? (length - 1) - g : g, start, length);

    if (fadeLength < 0)
        return v;

    const auto h = std::min(fadeLength, length / 4);

    if (h <= 1)
        return v;

    return fadeLoopEdges(v, g, length, h);
}

// Catmull-Rom of both channels at x, in 0 ... frames: the frames next to the ends wrap round.
forcedinline Engine::Stereo Engine::interpolateStereo(const float* left, const float* right, int frames,
                                                      double x) noexcept
{
    const auto i = static_cast<int>(x); // x is not negative: truncation is floor
    const auto t = static_cast<float>(x - i);
    auto i0 = i - 1, i1 = i, i2 = i + 1, i3 = i + 2;

    if (i < 1 || i3 >= frames)
    {
        i0 = EngineMath::wrapIndex(i0, frames);
        i1 = EngineMath::wrapIndex(i1, frames);
        i2 = EngineMath::wrapIndex(i2, frames);
        i3 = EngineMath::wrapIndex(i3, frames);
    }

    return {EngineMath::catmullRom(left[i0], left[i1], left[i2], left[i3], t),
            EngineMath::catmullRom(right[i0], right[i1], right[i2], right[i3], t)};
}

// A loop's edge fade of fade frames (at least 2) at position g of length, which is never reversed: a reversed
// loop fades at both ends too.
forcedinline Engine::Stereo Engine::fadeLoopEdges(Stereo value, double g, int length, int fade) noexcept
{
    if (g < fade)
    {
        const auto gain = EngineMath::smoothstep01(static_cast<float>(g / fade));
        return {value.left * gain, value.right * gain};
    }

    if (g > length - fade)
    {
        const auto gain = EngineMath::smoothstep01(static_cast<float>((length - g) / fade));
        return {value.left * gain, value.right * gain};
    }

    return value;
}

inline Engine::Stereo Engine::readCaptureStereo(int bufferIndex, double position, int start, int length) const noexcept
{
    if (length <= 1 || bufferIndex < 0 || bufferIndex > 2)
        return {};

    const auto& buffer = captureBuffers[static_cast<size_t>(bufferIndex)];
    const auto frames = buffer.getNumSamples();

    if (buffer.getNumChannels() <= 0 || frames <= 1 || start < 0 || start >= frames)
        return {};

    const auto n = std::min(frames - start, length);

    if (n <= 1)
        return {};

    const auto x = std::isfinite(position) ? EngineMath::wrapPosition(position, n) : 0.0;
    return interpolateStereo(buffer.getReadPointer(0) + start,
                             buffer.getReadPointer(std::min(1, buffer.getNumChannels() - 1)) + start, n, x);
}

inline Engine::Stereo Engine::readCaptureClampedStereo(int bufferIndex, double position, int available) const noexcept
{
    if (available <= 0 || bufferIndex < 0 || bufferIndex > 2)
        return {};

    const auto& buffer = captureBuffers[static_cast<size_t>(bufferIndex)];
    const auto frames = buffer.getNumSamples();

    if (frames <= 0 || buffer.getNumChannels() <= 0)
        return {};

    const auto last = std::min(frames, available) - 1;
    const auto e = std::isfinite(position) ? std::clamp(position, 0.0, static_cast<double>(last)) : 0.0;
    const auto i = std::clamp(static_cast<int>(e), 0, last); // e is not negative: truncation is floor
    const auto t = static_cast<float>(e - i);
    const auto i0 = std::max(i - 1, 0), i2 = std::min(i + 1, last), i3 = std::min(i + 2, last);
    const auto* left = buffer.getReadPointer(0);
    const auto* right = buffer.getReadPointer(std::min(1, buffer.getNumChannels() - 1));

    const auto l = EngineMath::catmullRom(left[i0], left[i], left[i2], left[i3], t);
    const auto r = EngineMath::catmullRom(right[i0], right[i], right[i2], right[i3], t);
    return {std::isfinite(l) ? l : 0.0f, std::isfinite(r) ? r : 0.0f};
}

forcedinline Engine::Stereo Engine::readHistoryStereo(double position) const noexcept
{
    if (historyCapacity <= 1 || historyValidCount <= 0 || historyRing.getNumSamples() < historyCapacity ||
        historyRing.getNumChannels() <= 0)
        return {};

    const auto newest = historyWriteCount - 1;
    const auto oldest = historyWriteCount - historyValidCount;
    const auto d = std::isfinite(position)
                       ? std::clamp(position, static_cast<double>(oldest), static_cast<double>(newest))
                       : static_cast<double>(newest);
    const auto i = static_cast<int64>(d); // d is not negative: truncation is floor
    const auto t = static_cast<float>(d - static_cast<double>(i));
    // Both frames lie between the oldest and the newest, at most the ring's capacity behind the write position:
    // with the running index up to date, they are found from it.
    const auto j = std::min(i + 1, newest);
    int ia, ib;

    if (historyIndexCount == historyWriteCount)
    {
        ia = historyWriteIndex - static_cast<int>(historyWriteCount - i);
        ib = historyWriteIndex - static_cast<int>(historyWriteCount - j);
        ia = ia < 0 ? ia + historyCapacity : ia;
        ib = ib < 0 ? ib + historyCapacity : ib;
    }
    else
    {
        ia = historyRingIndex(i);
        ib = historyRingIndex(j);
    }

    const auto* left = historyRing.getReadPointer(0);
    const auto* right = historyRing.getReadPointer(std::min(1, historyRing.getNumChannels() - 1));

    return {(left[ib] - left[ia]) * t + left[ia], (right[ib] - right[ia]) * t + right[ia]};
}

forcedinline int Engine::historyRingIndex(int64 frame) const noexcept
{
    // A frame still in the ring lies less than one capacity behind the write position.
    if (historyIndexCount == historyWriteCount && frame < historyWriteCount &&
        historyWriteCount - frame <= historyCapacity)
    {
        const auto index = historyWriteIndex - static_cast<int>(historyWriteCount - frame);
        return index < 0 ? index + historyCapacity : index;
    }

    return static_cast<int>(frame % historyCapacity);
}

// The dry, wet and cross energies behind the mix compensation, for the gated wet wL, wR.
forcedinline void Engine::followEnergies(float a, float x, float y, float wL, float wR) noexcept
{
    dryEnergy = (y * y + x * x) * 0.5f * (1.0f - a) + a * dryEnergy;
    wetEnergy = a * wetEnergy + (wR * wR + wL * wL) * 0.5f * (1.0f - a);
    crossEnergy = (wR * y + wL * x) * 0.5f * (1.0f - a) + a * crossEnergy;

    // Finite but absurdly loud input can overflow a follower; it must not stay stuck there.
    if (!std::isfinite(dryEnergy + wetEnergy + crossEnergy))
        dryEnergy = wetEnergy = crossEnergy = 0.0f;
}

// Dry and gated wet mixed at m, compensated, at output gain o, faded with the input by power p.
forcedinline Engine::Stereo Engine::mixedOutput(float x, float y, float wL, float wR, float m, float compensation,
                                                float o, float p) noexcept
{
    auto outL = ((m * wL + (1.0f - m) * x) * compensation * o - x) * p + x;
    auto outR = ((m * wR + (1.0f - m) * y) * compensation * o - y) * p + y;

    if (!std::isfinite(outL))
        outL = 0.0f;

    if (!std::isfinite(outR))
        outR = 0.0f;

    return {outL, outR};
}

// mixAndOutput while mix, output, power and the compensation all rest, with the compensation off: the same
// arithmetic with the smoothers' values passed in.
forcedinline Engine::Stereo Engine::mixAndOutputAtRest(const BlockValues& block, float x, float y, Stereo wet,
                                                       float gate, const OutputAtRest& rest) noexcept
{
    // A span never runs while a transition does.
    const auto wL = (wet.left - x) * gate + x;
    const auto wR = (wet.right - y) * gate + y;

    followEnergies(block.energyCoefficient, x, y, wL, wR);
    return mixedOutput(x, y, wL, wR, rest.mix, rest.compensation, rest.output, rest.active);
}

inline Engine::Stereo Engine::mixAndOutput(const BlockValues& block, float x, float y, Stereo wet, float gate) noexcept
{
    auto wL = (wet.left - x) * gate + x;
    auto wR = (wet.right - y) * gate + y;
    applyTransition(x, y, wL, wR);

    followEnergies(block.energyCoefficient, x, y, wL, wR);

    const auto m = mixSmoother.getNextValue();
    const auto o = outputGainSmoother.getNextValue();
    const auto p = activeSmoother.getNextValue();

    // Keeps the loudness of the mix steady when dry and wet are uncorrelated: up to 3 dB at 50 %.
    if (block.engaged && gate > 0.0005f && m > 0.0005f && m < 0.9995f)
    {
        const auto previousCountdown = compensationCountdown--;

        if (previousCountdown <= 0)
        {
            compensationCountdown = 15;

            const auto s = std::sqrt(std::max(dryEnergy * wetEnergy, 1e-12f));
            const auto rho = s > 1e-6f ? EngineMath::clamp01(crossEnergy / s) : 0.0f;
            const auto q = std::max(0.5f, (1.0f - m) * (1.0f - m) + m * m + 2.0f * rho * (1.0f - m) * m);
            const auto k = 1.0f / std::sqrt(q);
            mixCompensationGain = k < 1.0f ? 1.0f : std::min(k, 1.4142135f);
        }
    }
    else
    {
        mixCompensationGain = 1.0f;
        compensationCountdown = 0;
    }

    // Ramped like the mix itself: released at 50 % the gain would otherwise drop 3 dB at once.
    compensationSmoother.setTargetValue(mixCompensationGain);
    const auto compensation = compensationSmoother.getNextValue();
    return mixedOutput(x, y, wL, wR, m, compensation, o, p);
}
