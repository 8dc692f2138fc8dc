#include "Engine.h"
#include "EngineDisplayState.h"
#include "EngineHotPath.h"
#include "EngineMath.h"
#include "TapeCurve.h"

using namespace EngineMath;

Engine::Stereo Engine::processSample(const BlockValues& block, float x, float y, int sampleIndex) noexcept
{
    if (!std::isfinite(x))
        x = 0.0f;

    if (!std::isfinite(y))
        y = x;

    const auto gateBefore = effectGateSmoother.getCurrentValue();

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

    // Whatever moves a playing source's state before this sample's source is noted keeps the sound that may be
    // leaving, as it was, first.
    if (tapeArmPending && block.tapeTriggered)
        holdOutgoing(gateBefore);

    startTapeIfArmed(block, x, y);
    startWarpIfDue(block);

    const auto mono = (x + y) * 0.5f;
    displayState.pushScopeSample(mono);
    displayState.pushBarViewSample(mono, block.snapshot, sampleIndex, historyWriteCount);
    sampleUnplayed = true;

    if (block.slowContinuous)
    {
        // A length change in continuous Slow waits for the division edge, then starts a new period.
        if (pendingEffectLength > 0)
        {
            if (effectLengthCountdown <= 0)
            {
                holdOutgoing(gateBefore);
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
    }

    const auto captureLength = currentCaptureLength(block);

    const auto periodStart = captureAligned && recordPosition == 0;
    const auto wasSlow = slowLiveActive || slowHistoryActive;
    auto slowStarted = false;

    if (block.slowContinuous && periodStart)
    {
        holdOutgoing(gateBefore);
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
        holdOutgoing(gateBefore);
        stopRepeatSlice();
        readPosition = 0.0;
        stepCounter = 0;

        if (wasSounding || crossfadeRemaining > 0)
        {
            startCrossfade(0.002, 0.045, rawSmoothCurve(), lastWetLeft, lastWetRight, false);
            effectGateSmoother.setTargetValue(0.0f);
        }
        else
        {
            if (const auto gate = effectGateSmoother.getCurrentValue(); gate > transitionGateFloor)
                beginTransition(rawSmoothCurve(), outgoingVoice(gate));

            effectGateSmoother.setCurrentAndTargetValue(0.0f);
        }
    }

    const auto pendingBefore = pendingReady;
    const auto recordIndexBefore = recordIndex;
    const auto recordPositionBefore = recordPosition;
    auto periodEnded = false;
    auto capturePublished = false;

    if (captureLength > 0 && historyCapacity > 0)
    {
        if (recordPosition == 0)
            captureOrigin[static_cast<size_t>(recordIndex)] = historyWriteCount - 1;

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
        {
            periodEnded = true;
            capturePublished = captureAligned;
            completeCapture(captureLength);
        }
    }

    const auto slowAvailable = (slowLiveActive && slowLiveBufferIndex == recordIndexBefore)
                                   ? std::clamp(recordPositionBefore + 1, 1, captureLength)
                                   : 0;

    if (block.repeatSubSlice && periodStart && captureLength > 0 && historyCapacity > 0)
        publishRepeatWindow(block, recordIndexBefore, captureLength);

    if (block.repeatSubSlice && captureAligned)
    {
        const auto sl = repeatSliceLengthFor(block, captureLength);

        if (recordPositionBefore == sl)
        {
            holdOutgoing(gateBefore);
            repeatSliceActive = true;
            repeatSliceBufferIndex = recordIndexBefore;
            repeatSliceLength = sl;
            readPosition = 0.0;
            stepCounter = 0;
            // Published with the window or when Repeat came in; never twice.
            publishRepeatWindow(block, recordIndexBefore, captureLength);
        }
    }

    // A period one sample longer than the loop playing it completes just after the pass ended;
    // it still follows that pass, so the loops keep step with the capture periods.
    const auto completedLate = passRestartedBare && !pendingBefore && pendingReady;
    passRestartedBare = false;

    if (completedLate && loopReady && !block.slowContinuous && !block.repeatSubSlice && !block.tapeTriggered &&
        block.mode != 5 && !(block.triggered && block.trigger))
    {
        holdOutgoing(gateBefore);
        swapCaptureBuffers();
    }

    if (periodEnded && loopOffGrid)
    {
        holdOutgoing(gateBefore);
        realignLoopAtEdge(block, capturePublished);
    }

    // The first completed capture plays at once, without a crossfade; one completed on this very
    // sample is taken on the next. Taken later in its period (a looping mode chosen after it completed), it
    // starts between two edges and is put back on them at the next.
    if (!block.slowContinuous && !block.repeatSubSlice && !block.tapeTriggered && block.mode != 5 && !loopReady &&
        pendingBefore && pendingReady)
    {
        holdOutgoing(gateBefore);
        std::swap(playIndex, pendingIndex);
        loopLength = pendingLoopLength;
        loopReady = loopLength > 8;
        pendingReady = false;
        loopOffGrid = recordPositionBefore != 0;
        dropCrossfade();
        resetReadHead();
    }

    const auto smoothCurve = clamp01(smoothCurveSmoother.getNextValue());
    const auto edgeFadeLength = edgeFadeLengthFor(block, smoothCurve);

    if (slowStarted && wasSlow)
    {
        const auto v0 = std::max(4, roundToIntClamped(engineSampleRate * 0.0004, 0, INT32_MAX));
        const auto v1 = std::max(v0, roundToIntClamped(engineSampleRate * 0.01, 0, INT32_MAX));
        crossfadeLength = crossfadeRemaining =
            v0 + static_cast<int>(std::round(static_cast<float>(v1 - v0) * smoothCurve));
        crossfadeFromLeft = lastWetLeft;
        crossfadeFromRight = lastWetRight;
        ++crossfadeStarts;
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

    // Where this sample's wet comes from, chosen before it plays: a change of source is noted while the sound
    // that leaves is still where it was.
    auto source = WetSource::dry;

    if (block.mode == 5 && warpActive)
        source = WetSource::warp;
    else if (block.tapeTriggered && tapeActive)
        source = WetSource::tape;
    else if (block.slowContinuous && slowHistoryActive)
        source = WetSource::slowHistory;
    else if (waitReverse || waitStutter)
        source = WetSource::waitForLoop;
    else if (block.slowContinuous && slowLiveActive && slowAvailable > 0)
        source = WetSource::slowLive;
    else if (block.repeatSubSlice && repeatSliceActive && repeatSliceBufferIndex >= 0 && repeatSliceLength > 8)
        source = WetSource::repeatSlice;
    else if (loopReady && !block.tapeTriggered && block.mode != 5 && !block.repeatSubSlice)
        source = WetSource::loop;

    noteWetSource(source, crossfadeRemaining > 0 && crossfadeRemaining == crossfadeLength, gateBefore);

    Stereo wet{x, y};

    switch (source)
    {
    case WetSource::warp:
        wet = runWarp(block, warpDepth, warpRate, gate);
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
        break;

    case WetSource::tape:
        wet = runTape(block, x, y, shape, gate);
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
        break;

    case WetSource::slowHistory:
        wet = readHistoryStereo(slowHistoryReadPosition);
        slowHistoryReadPosition = std::min(static_cast<double>(std::max<int64>(0, historyWriteCount - 1)),
                                           slowHistoryReadPosition + static_cast<double>(rate));
        countUp(stepCounter);
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
        break;

    case WetSource::waitForLoop:
        // Silence before the first loop, reached through the crossfade of the change that led here.
        wet = {0.0f, 0.0f};
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
        break;

    case WetSource::slowLive:
        wet = playSlowLive(slowAvailable, rate);
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
        break;

    case WetSource::repeatSlice:
        wet = playRepeatSlice(edgeFadeLength);
        applyCrossfade(wet);
        lastWetLeft = wet.left;
        lastWetRight = wet.right;
        break;

    case WetSource::loop:
        wet = runLoopPath(block, shape, rate, edgeFadeLength);
        break;

    case WetSource::unknown:
    case WetSource::dry:
        // The dry input after a change away from a sounding source: faded in from the last output.
        if (crossfadeRemaining > 0)
        {
            applyCrossfade(wet);
            lastWetLeft = wet.left;
            lastWetRight = wet.right;
        }
        break;
    }

    sampleUnplayed = false;
    publishPendingPass(block);
    return mixAndOutput(block, x, y, wet, gate);
}

Engine::Stereo Engine::runLoopPath(const BlockValues& block, float shape, float rate, int edgeFadeLength) noexcept
{
    auto wet = readSliceStereo(block.mode, block.sliceLength, edgeFadeLength);
    sampleUnplayed = false; // a restart from here on begins with the next sample

    switch (block.mode)
    {
    case 0:
        readPosition += static_cast<double>(rate);
        break;
    case 2:
    {
        // The tape curve over one pass: "shape" bends it from an exponent of 0.45 to 3.6.
        const auto p = clamp01(static_cast<float>(stepCounter) / static_cast<float>(std::max(1, loopLength - 1)));
        const auto speed = TapeCurve::loopSpeed(TapeCurve::curve(p, shape), block.tapeStart);
        readPosition = wrapPosition(readPosition + static_cast<double>(speed), loopLength);
        break;
    }
    default:
        readPosition += 1.0;
        break;
    }

    countUp(stepCounter);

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
                // The head may jump from mid-slice: crossfaded like any other restart.
                if (readPosition != 0.0)
                    startCrossfade(0.0006, 0.01, rawSmoothCurve(), lastWetLeft, lastWetRight);

                stepCounter = 0;
                readPosition = 0.0;
            }

            // Round the same loop again: a pass of its own.
            markPassStart(0);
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

float Engine::readSlice(int channel, int mode, int sliceLength, float shape, int fadeLength) const noexcept
{
    juce::ignoreUnused(shape); // only the Stop curve in the caller uses it
    const auto value = readSliceStereo(mode, sliceLength, fadeLength);
    return channel <= 0 ? value.left : value.right;
}

float Engine::readLoopWithEdgeFade(int bufferIndex, int channel, double position, int start, int length, bool reversed,
                                   int fadeLength) const noexcept
{
    const auto value = readLoopStereo(bufferIndex, position, start, length, reversed, fadeLength);
    return channel <= 0 ? value.left : value.right;
}

float Engine::readCaptureWrapped(int bufferIndex, int channel, double position, int start, int length) const noexcept
{
    const auto value = readCaptureStereo(bufferIndex, position, start, length);
    return channel <= 0 ? value.left : value.right;
}

float Engine::readCaptureClamped(int bufferIndex, int channel, double position, int available) const noexcept
{
    const auto value = readCaptureClampedStereo(bufferIndex, position, available);
    return channel <= 0 ? value.left : value.right;
}

float Engine::readHistory(int channel, double position) const noexcept
{
    const auto value = readHistoryStereo(position);
    return channel <= 0 ? value.left : value.right;
}
