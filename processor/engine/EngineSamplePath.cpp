#include "Engine.h"
#include "EngineDisplayState.h"
#include "EngineMath.h"

using namespace EngineMath;

namespace
{
// Counters that a held Engage could run for hours stop at the top instead of overflowing.
inline void advance(int& counter) noexcept
{
    if (counter < INT32_MAX)
        ++counter;
}
} // namespace

Engine::Stereo Engine::processSample(const BlockValues& block, float x, float y, int sampleIndex) noexcept
{
    if (!std::isfinite(x))
        x = 0.0f;

    if (!std::isfinite(y))
        y = x;

    // History first, so that every reader below already sees this sample.
    if (historyCapacity > 1 && historyRing.getNumSamples() >= historyCapacity && historyRing.getNumChannels() >= 2)
    {
        // The 64-bit division only when something else has moved the count (a prepare, a cleared history).
        if (historyIndexCount != historyWriteCount)
            historyWriteIndex = static_cast<int>(historyWriteCount % historyCapacity);

        historyRing.setSample(0, historyWriteIndex, x);
        historyRing.setSample(1, historyWriteIndex, y);
        ++historyWriteCount;

        if (++historyWriteIndex >= historyCapacity)
            historyWriteIndex = 0;

        historyIndexCount = historyWriteCount;
        historyValidCount = std::min(historyValidCount + 1, historyCapacity);
    }

    startTapeIfArmed(block, x, y);
    startWarpIfDue(block);

    const auto mono = (x + y) * 0.5f;
    displayState.pushScopeSample(mono);
    displayState.pushBarViewSample(mono, block.snapshot, sampleIndex, historyWriteCount);

    int captureLength;

    if (block.slowContinuous)
    {
        // A length change in continuous Slow waits for the division edge, then starts a new period.
        if (pendingEffectLength > 0)
        {
            if (effectLengthCountdown <= 0)
            {
                effectLength = pendingEffectLength;
                effectLengthExact =
                    pendingEffectLengthExact > 0.0 ? pendingEffectLengthExact : static_cast<double>(effectLength);
                planPeriod(pendingPeriodCarry);
                pendingEffectLength = 0;
                effectLengthCountdown = -1;
                recordPosition = 0;
                loopLength = pendingLoopLength = 0;
                pendingReady = false;
                captureAligned = true;
                loopReady = false;
                readPosition = 0.0;
                stepCounter = 0;
            }
            else
            {
                --effectLengthCountdown;
            }
        }

        captureLength = std::max(16, effectLength + periodAdjust);
    }
    else
    {
        captureLength = std::max(16, block.blockEffectLength + periodAdjust);
    }

    const auto periodStart = captureAligned && recordPosition == 0;
    const auto wasSlow = slowLiveActive || slowHistoryActive;
    auto slowStarted = false;

    if (block.slowContinuous && periodStart)
    {
        slowHistoryActive = false;
        slowLiveActive = true;
        slowLiveBufferIndex = recordIndex;
        readPosition = 0.0;
        stepCounter = 0;
        slowStarted = true;
    }
    else if (block.repeatSubSlice && periodStart)
    {
        // Dry from the period start until the new slice is recorded: the old slice hands over to
        // the input through a crossfade while the gate closes, instead of a cut.
        const auto wasSounding = repeatSliceActive && effectGateSmoother.getCurrentValue() > 0.0f;
        repeatSliceActive = false;
        repeatSliceBufferIndex = -1;
        repeatSliceLength = 0;
        readPosition = 0.0;
        stepCounter = 0;

        if (wasSounding || crossfadeRemaining > 0)
        {
            startCrossfade(0.002, 0.045, rawSmoothCurve(), lastWetLeft, lastWetRight, false);
            effectGateSmoother.setTargetValue(0.0f);
        }
        else
        {
            effectGateSmoother.setCurrentAndTargetValue(0.0f);
        }
    }

    const auto pendingBefore = pendingReady;
    const auto recordIndexBefore = recordIndex;
    const auto recordPositionBefore = recordPosition;

    if (captureLength > 0 && historyCapacity > 0)
    {
        if (recordPosition >= 0 && recordPosition < captureLength && recordPosition < historyCapacity)
        {
            auto& target = captureBuffers[static_cast<size_t>(recordIndex)];

            if (recordPosition < target.getNumSamples() && target.getNumChannels() >= 2)
            {
                target.setSample(0, recordPosition, x);
                target.setSample(1, recordPosition, y);
            }
        }

        ++recordPosition;

        if (recordPosition >= captureLength)
            completeCapture(captureLength);
    }

    const auto slowAvailable = (slowLiveActive && slowLiveBufferIndex == recordIndexBefore)
                                   ? std::clamp(recordPositionBefore + 1, 1, captureLength)
                                   : 0;

    if (block.repeatSubSlice && captureAligned)
    {
        const auto sl = block.sliceLength < 8 ? 8 : std::min(block.sliceLength, captureLength);

        if (recordPositionBefore == sl)
        {
            repeatSliceActive = true;
            repeatSliceBufferIndex = recordIndexBefore;
            repeatSliceLength = sl;
            readPosition = 0.0;
            stepCounter = 0;
        }
    }

    // A period one sample longer than the loop playing it completes just after the pass ended;
    // it still follows that pass, so the loops keep step with the capture periods.
    const auto completedLate = passRestartedBare && !pendingBefore && pendingReady;
    passRestartedBare = false;

    if (completedLate && loopReady && !block.slowContinuous && !block.repeatSubSlice && !block.tapeTriggered &&
        block.mode != 5 && !(block.triggered && block.trigger))
        swapCaptureBuffers();

    // The first completed capture plays at once, without a crossfade; one completed on this very
    // sample is taken on the next.
    if (!block.slowContinuous && !block.repeatSubSlice && !block.tapeTriggered && block.mode != 5 && !loopReady &&
        pendingBefore && pendingReady)
    {
        std::swap(playIndex, pendingIndex);
        loopLength = pendingLoopLength;
        loopReady = loopLength > 8;
        pendingReady = false;
        crossfadeLength = crossfadeRemaining = 0;
        resetReadHead();
    }

    const auto smoothCurve = clamp01(smoothCurveSmoother.getNextValue());
    const auto edgeFadeLength = std::clamp(
        block.edgeFadeMin +
            static_cast<int>(roundFloat(static_cast<float>(block.edgeFadeMax - block.edgeFadeMin) * smoothCurve)),
        block.edgeFadeMin, block.edgeFadeMax);

    if (slowStarted && wasSlow)
    {
        const auto v0 = std::max(4, roundToIntClamped(engineSampleRate * 0.0004, 0, INT32_MAX));
        const auto v1 = std::max(v0, roundToIntClamped(engineSampleRate * 0.01, 0, INT32_MAX));
        crossfadeLength = crossfadeRemaining =
            v0 + static_cast<int>(std::round(static_cast<float>(v1 - v0) * smoothCurve));
        crossfadeFromLeft = lastWetLeft;
        crossfadeFromRight = lastWetRight;
    }

    const auto shape = shapeSmoother.getNextValue();
    const auto warpDepth = warpDepthSmoother.getNextValue();
    const auto warpRate = warpRateSmoother.getNextValue();
    auto rate = rateSmoother.getNextValue();

    if (block.slowContinuous)
        rate = std::min(rate, 1.0f);

    const auto waitReverse = block.mode == 1 && block.engaged && !loopReady;
    const auto waitStutter = block.mode == 3 && block.engaged && !loopReady;

    effectGateSmoother.setTargetValue(effectGateTarget(block, waitReverse, waitStutter));
    const auto gate = effectGateSmoother.getNextValue();

    Stereo wet{x, y};

    if (block.mode == 5 && warpActive)
    {
        wet = runWarp(block, warpDepth, warpRate, gate);
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
    }
    else if (block.tapeTriggered && tapeActive)
    {
        wet = runTape(block, x, y, shape, gate);
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
    }
    else if (block.slowContinuous && slowHistoryActive)
    {
        wet = readHistoryStereo(slowHistoryReadPosition);
        slowHistoryReadPosition = std::min(static_cast<double>(std::max<int64>(0, historyWriteCount - 1)),
                                           slowHistoryReadPosition + static_cast<double>(rate));
        advance(stepCounter);
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
    }
    else if (waitReverse || waitStutter)
    {
        // Silence before the first loop, reached through the crossfade of the change that led here.
        wet = {0.0f, 0.0f};
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
    }
    else if (block.slowContinuous && slowLiveActive && slowAvailable > 0)
    {
        wet = readCaptureClampedStereo(slowLiveBufferIndex, readPosition, slowAvailable);
        readPosition += static_cast<double>(rate);
        advance(stepCounter);
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
    }
    else if (block.repeatSubSlice && repeatSliceActive && repeatSliceBufferIndex >= 0 && repeatSliceLength > 8)
    {
        const auto length = std::max(8, repeatSliceLength);
        const auto fade = std::min(length / 4, edgeFadeLength);
        wet = readLoopStereo(repeatSliceBufferIndex, readPosition, 0, length, false, fade);
        readPosition += 1.0;

        if (readPosition >= length)
            readPosition = wrapPosition(readPosition, length);

        advance(stepCounter);
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
    }
    else if (loopReady && !block.tapeTriggered && block.mode != 5 && !block.repeatSubSlice)
    {
        wet = runLoopPath(block, shape, rate, edgeFadeLength);
    }
    else if (crossfadeRemaining > 0)
    {
        // The dry input after a change away from a sounding source: faded in from the last output.
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
    }

    return mixAndOutput(block, x, y, wet, gate);
}

void Engine::applyCrossfade(Stereo& wet) noexcept
{
    if (crossfadeRemaining > 0 && crossfadeLength > 0)
    {
        const auto w =
            smoothstep01(1.0f - static_cast<float>(crossfadeRemaining) / static_cast<float>(crossfadeLength));
        wet.left = (wet.left - crossfadeFromLeft) * w + crossfadeFromLeft;
        wet.right = (wet.right - crossfadeFromRight) * w + crossfadeFromRight;
        --crossfadeRemaining;
    }
}

Engine::Stereo Engine::runLoopPath(const BlockValues& block, float shape, float rate, int edgeFadeLength) noexcept
{
    auto wet = readSliceStereo(block.mode, block.sliceLength, edgeFadeLength);

    switch (block.mode)
    {
    case 0:
        readPosition += static_cast<double>(rate);
        break;
    case 2:
    {
        // The tape curve over one pass: "shape" bends it from an exponent of 0.45 to 3.6.
        const auto p = clamp01(static_cast<float>(stepCounter) / static_cast<float>(std::max(1, loopLength - 1)));
        const auto curve = std::pow(p, shape * 3.1499999f + 0.45f);
        const auto speed = block.tapeStart ? curve * 0.975f + 0.025f : std::max(1.0f - curve, 0.004f);
        readPosition = wrapPosition(readPosition + static_cast<double>(speed), loopLength);
        break;
    }
    default:
        readPosition += 1.0;
        break;
    }

    advance(stepCounter);

    auto passEnded = false;

    if (block.mode == 0 || block.mode == 1)
    {
        if (readPosition >= loopLength)
        {
            readPosition = wrapPosition(readPosition, loopLength);
            passEnded = true;
        }
    }
    else if (block.mode == 3 || block.mode == 4)
    {
        const auto sl = block.sliceLength < 8 ? 8 : std::min(block.sliceLength, loopLength);

        if (readPosition >= sl)
            readPosition = wrapPosition(readPosition, sl);

        passEnded = stepCounter >= loopLength;
    }
    else
    {
        passEnded = stepCounter >= loopLength;
    }

    applyCrossfade(wet);
    lastWetLeft = wet.left;
    lastWetRight = wet.right;

    if (passEnded)
    {
        if (block.triggered && block.trigger)
        {
            // While Engage is held Stutter and Repeat keep restarting their slice; Slow and
            // Reverse simply go round the same loop.
            if (block.mode == 3 || block.mode == 4)
            {
                stepCounter = 0;
                readPosition = 0.0;
            }
        }
        else if (pendingReady)
        {
            swapCaptureBuffers();
        }
        else
        {
            // The same loop again: the head may jump from mid-loop (Stop, a slice), so it is
            // crossfaded like a promotion.
            startCrossfade(0.0006, 0.01, rawSmoothCurve(), lastWetLeft, lastWetRight);
            resetReadHead();
            passRestartedBare = true;
        }
    }

    return wet;
}

// The readers work on both channels at once: position, wrap, fade and interpolation weights are the same
// for both, so they are worked out once per sample. The single-channel forms pick one side.
Engine::Stereo Engine::readSliceStereo(int mode, int sliceLength, int fadeLength) const noexcept
{
    if (!loopReady || loopLength <= 8)
        return {};

    const auto s = sliceLength < 8 ? 8 : std::min(sliceLength, loopLength);
    Stereo value;

    switch (mode)
    {
    case 0:
    {
        const auto rateNow = std::clamp(rateSmoother.getCurrentValue(), 0.05f, 4.0f);
        const auto fade = std::max(2, static_cast<int>(roundFloat(static_cast<float>(fadeLength) * rateNow)));
        value = readLoopStereo(playIndex, readPosition, 0, loopLength, false, fade);
        break;
    }
    case 1:
        value = readLoopStereo(playIndex, readPosition, 0, loopLength, true, fadeLength);
        break;
    case 3:
        value =
            readLoopStereo(playIndex, readPosition, std::max(0, loopLength - s), s, false, std::min(s / 4, fadeLength));
        break;
    case 4:
        value = readLoopStereo(playIndex, readPosition, 0, s, false, std::min(s / 4, fadeLength));
        break;
    default:
        value = readLoopStereo(playIndex, readPosition, 0, loopLength, false, fadeLength);
        break;
    }

    return {std::isfinite(value.left) ? value.left : 0.0f, std::isfinite(value.right) ? value.right : 0.0f};
}

float Engine::readSlice(int channel, int mode, int sliceLength, float shape, int fadeLength) const noexcept
{
    juce::ignoreUnused(shape); // only the Stop curve in the caller uses it
    const auto value = readSliceStereo(mode, sliceLength, fadeLength);
    return channel <= 0 ? value.left : value.right;
}

Engine::Stereo Engine::readLoopStereo(int bufferIndex, double position, int start, int length, bool reversed,
                                      int fadeLength) const noexcept
{
    if (length <= 1)
        return {};

    const auto g = wrapPosition(position, length);
    const auto v = readCaptureStereo(bufferIndex, reversed ? (length - 1) - g : g, start, length);

    if (fadeLength < 0)
        return v;

    const auto h = std::min(fadeLength, length / 4);

    if (h <= 1)
        return v;

    // The fades use the unreversed position, so a reversed loop fades at both ends too.
    if (g < h)
    {
        const auto fade = smoothstep01(static_cast<float>(g / h));
        return {v.left * fade, v.right * fade};
    }

    if (g > length - h)
    {
        const auto fade = smoothstep01(static_cast<float>((length - g) / h));
        return {v.left * fade, v.right * fade};
    }

    return v;
}

float Engine::readLoopWithEdgeFade(int bufferIndex, int channel, double position, int start, int length, bool reversed,
                                   int fadeLength) const noexcept
{
    const auto value = readLoopStereo(bufferIndex, position, start, length, reversed, fadeLength);
    return channel <= 0 ? value.left : value.right;
}

Engine::Stereo Engine::readCaptureStereo(int bufferIndex, double position, int start, int length) const noexcept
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

    const auto x = std::isfinite(position) ? wrapPosition(position, n) : 0.0;
    const auto i = static_cast<int>(std::floor(x));
    const auto t = static_cast<float>(x - i);
    const auto i0 = wrapIndex(i - 1, n), i1 = wrapIndex(i, n), i2 = wrapIndex(i + 1, n), i3 = wrapIndex(i + 2, n);
    const auto* left = buffer.getReadPointer(0) + start;
    const auto* right = buffer.getReadPointer(std::min(1, buffer.getNumChannels() - 1)) + start;

    return {catmullRom(left[i0], left[i1], left[i2], left[i3], t),
            catmullRom(right[i0], right[i1], right[i2], right[i3], t)};
}

float Engine::readCaptureWrapped(int bufferIndex, int channel, double position, int start, int length) const noexcept
{
    const auto value = readCaptureStereo(bufferIndex, position, start, length);
    return channel <= 0 ? value.left : value.right;
}

Engine::Stereo Engine::readCaptureClampedStereo(int bufferIndex, double position, int available) const noexcept
{
    if (available <= 0 || bufferIndex < 0 || bufferIndex > 2)
        return {};

    const auto& buffer = captureBuffers[static_cast<size_t>(bufferIndex)];
    const auto frames = buffer.getNumSamples();

    if (frames <= 0 || buffer.getNumChannels() <= 0)
        return {};

    const auto last = std::min(frames, available) - 1;
    const auto e = std::isfinite(position) ? std::clamp(position, 0.0, static_cast<double>(last)) : 0.0;
    const auto i = std::clamp(static_cast<int>(std::floor(e)), 0, last);
    const auto t = static_cast<float>(e - i);
    const auto i0 = std::max(i - 1, 0), i2 = std::min(i + 1, last), i3 = std::min(i + 2, last);
    const auto* left = buffer.getReadPointer(0);
    const auto* right = buffer.getReadPointer(std::min(1, buffer.getNumChannels() - 1));

    const auto l = catmullRom(left[i0], left[i], left[i2], left[i3], t);
    const auto r = catmullRom(right[i0], right[i], right[i2], right[i3], t);
    return {std::isfinite(l) ? l : 0.0f, std::isfinite(r) ? r : 0.0f};
}

float Engine::readCaptureClamped(int bufferIndex, int channel, double position, int available) const noexcept
{
    const auto value = readCaptureClampedStereo(bufferIndex, position, available);
    return channel <= 0 ? value.left : value.right;
}

Engine::Stereo Engine::readHistoryStereo(double position) const noexcept
{
    if (historyCapacity <= 1 || historyValidCount <= 0 || historyRing.getNumSamples() < historyCapacity ||
        historyRing.getNumChannels() <= 0)
        return {};

    const auto newest = historyWriteCount - 1;
    const auto oldest = historyWriteCount - historyValidCount;
    const auto d = std::isfinite(position)
                       ? std::clamp(position, static_cast<double>(oldest), static_cast<double>(newest))
                       : static_cast<double>(newest);
    const auto i = static_cast<int64>(std::floor(d));
    const auto t = static_cast<float>(d - static_cast<double>(i));
    const auto ia = historyRingIndex(i);
    const auto ib = historyRingIndex(std::min(i + 1, newest));
    const auto* left = historyRing.getReadPointer(0);
    const auto* right = historyRing.getReadPointer(std::min(1, historyRing.getNumChannels() - 1));

    return {(left[ib] - left[ia]) * t + left[ia], (right[ib] - right[ia]) * t + right[ia]};
}

float Engine::readHistory(int channel, double position) const noexcept
{
    const auto value = readHistoryStereo(position);
    return channel <= 0 ? value.left : value.right;
}

int Engine::historyRingIndex(int64 frame) const noexcept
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
