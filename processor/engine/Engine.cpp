#include "Engine.h"
#include "EngineDisplayState.h"
#include "EngineMath.h"

using namespace EngineMath;

namespace
{
// Gives a buffer its size (reallocating only when the size changes) and zeroes every frame.
// The zeroing is explicit: a buffer the framework merely marks as clear may still hold old audio.
void sizeAndSilence(juce::AudioBuffer<float>& buffer, int numChannels, int numFrames)
{
    buffer.setSize(numChannels, numFrames);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::clear(buffer.getWritePointer(channel), buffer.getNumSamples());
}
} // namespace

Engine::Engine(EngineDisplayState& displayStateToWrite) noexcept : displayState(displayStateToWrite) {}

size_t Engine::getBufferMemoryBytes() const noexcept
{
    auto bytes = static_cast<size_t>(historyRing.getNumChannels()) * static_cast<size_t>(historyRing.getNumSamples());

    for (const auto& buffer : captureBuffers)
        bytes += static_cast<size_t>(buffer.getNumChannels()) * static_cast<size_t>(buffer.getNumSamples());

    return bytes * sizeof(float);
}

void Engine::prepare(double sampleRate, int largestBlockSize, const EngineParameters& parameters)
{
    params = parameters.sanitised();

    engineSampleRate = std::min(validSampleRate(sampleRate), maxSampleRate);
    lastBlockSize = std::max(1, largestBlockSize);
    historyCapacity = std::max(4096, static_cast<int>(std::ceil(engineSampleRate * 24.0)));

    for (auto& buffer : captureBuffers)
        sizeAndSilence(buffer, 2, historyCapacity);

    sizeAndSilence(historyRing, 2, historyCapacity);

    historyWriteCount = 0;
    historyValidCount = 0;
    historyWriteIndex = 0;
    historyIndexCount = -1;

    clearTapeAndWarp();
    warpRandomState = warpRandomSeed;

    const auto resetSmoother = [this](Smoother& smoother, double rampSeconds, float value)
    {
        smoother.reset(engineSampleRate, rampSeconds);
        smoother.setCurrentAndTargetValue(value);
    };

    resetSmoother(mixSmoother, 0.02, clamp01(params.mix * 0.01f));
    resetSmoother(outputGainSmoother, 0.02, decibelsToGainFloor(params.output));
    resetSmoother(activeSmoother, 0.015, isOn(params.power) ? 1.0f : 0.0f);
    resetSmoother(effectGateSmoother, 0.0015, 0.0f);
    resetSmoother(rateSmoother, 0.025, static_cast<float>(rateToFactor(choiceIndex(params.rate, 4))));
    resetSmoother(shapeSmoother, 0.025, clamp01(params.shape * 0.01f));
    resetSmoother(warpDepthSmoother, 0.04, clamp01(params.warpDepth * 0.01f));
    resetSmoother(warpRateSmoother, 0.08, std::clamp(params.warpRate, 0.01f, 2.0f));
    resetSmoother(smoothCurveSmoother, 0.03, rawSmoothCurve());

    dryEnergy = wetEnergy = crossEnergy = 0.0f;
    mixCompensationGain = 1.0f;
    compensationSmoother.reset(engineSampleRate, 0.02);
    compensationSmoother.setCurrentAndTargetValue(1.0f);
    compensationCountdown = 0;

    displayState.prepare(engineSampleRate);

    prevTransportPlaying = prevTrigger = prevTransportStarted = false;
    gridTrackValid = false;
    prevBpm = 120.0;
    prevTimeValid = false;
    prevTimeInSamples = 0;
    prevPpqValid = false;
    prevPpq = 0.0;

    rememberedBpm = 120.0;
    rememberedBpmValid = false;
    rememberedQuarterNotesPerBar = 4.0;
    rememberedQuarterNotesPerBarValid = false;
    ppqAnchorValid = false;
    ppqAnchorSample = 0;
    ppqAnchorPosition = 0.0;
    lastPpqValid = false;
    lastPpqPosition = 0.0;

    lastMode = -1;
    effectLength = 0;
    lastSliceLength = 0;

    lastWetSource = WetSource::unknown;
    transitionLength = transitionRemaining = 0;
    fadingVoiceCount = 0;
    blockStartPending = outgoingHeld = false;
    sourceMode = choiceIndex(params.mode, 5);
    sourceSliceLength = 8;
    sourceTapeLength = 1;
    sourceSlowContinuous = sourceTapeStart = false;
    lastWarpSpeed = 1.0;
    captureOrigin.fill(0);
    repeatPassWindowStart = -1;
    lastTriggered = isOn(params.triggerMode);
    lastSyncOn = isOn(params.sync);
    lastLoopSyncOn = isOn(params.loopSync);

    const TransportSnapshot stoppedAt120;
    resetEngine(computeEffectLength(stoppedAt120), stoppedAt120, isOn(params.sync));
}

void Engine::resetEngine(int length, const TransportSnapshot& snapshot, bool sync) noexcept
{
    recordIndex = 2;
    recordPosition = 0;
    playIndex = 0;
    pendingIndex = 1;
    loopLength = pendingLoopLength = 0;
    loopReady = pendingReady = false;
    captureAligned = true;

    crossfadeLength = crossfadeRemaining = 0;
    crossfadeFromLeft = crossfadeFromRight = 0.0f;
    lastWetLeft = lastWetRight = 0.0f;

    stopSlow();
    stopRepeatSlice();

    // The random generator keeps running, so each Warp start drifts differently.
    clearTapeAndWarp();

    passRestartedBare = false;
    loopOffGrid = false;
    passPending = false;
    effectLength = length;
    effectLengthExact = exactEffectLength(snapshot, length);
    pendingEffectLengthExact = 0.0;
    pendingPeriodCarry = 0.0;
    resetReadHead();

    effectGateSmoother.setCurrentAndTargetValue(0.0f);

    auto startCarry = 0.0;

    // Start the capture period so that it ends exactly on the next division edge of the host grid.
    if (sync && snapshot.hasInfo && snapshot.ppqValid && snapshot.isPlaying)
    {
        const auto division = divisionToBeats(choiceIndex(params.timeDivision, 14), snapshot.quarterNotesPerBar);

        if (division > 0.0 && snapshot.bpm > 1.0)
        {
            const auto beatsIntoDivision = wrapPosition(snapshot.ppqPosition, division);
            auto offset = std::round(beatsIntoDivision * 60.0 / snapshot.bpm * engineSampleRate);

            if (!std::isfinite(offset))
                offset = 0.0;

            const auto r = std::fmod(offset, static_cast<double>(std::max(1, length)));
            recordPosition = r >= 0.0 ? std::min(static_cast<int>(r), std::max(0, length - 1)) : 0;
            captureAligned = recordPosition == 0;

            // Where the period really began relative to the sample it is counted from.
            const auto exactOffset = beatsIntoDivision * 60.0 / snapshot.bpm * engineSampleRate;

            if (std::isfinite(exactOffset))
            {
                startCarry = static_cast<double>(recordPosition) - exactOffset;

                if (startCarry < -0.5 * effectLengthExact)
                    startCarry += effectLengthExact;
            }
        }
    }

    planPeriod(startCarry);

    // The next sample is recorded at recordPosition.
    captureOrigin[static_cast<size_t>(recordIndex)] = historyWriteCount - recordPosition;
}

void Engine::planPeriod(double startCarry) noexcept
{
    // The period ends on the whole sample nearest its ideal end; the remainder moves on to the next.
    const auto idealEnd = std::isfinite(startCarry) ? startCarry + effectLengthExact : 0.0;
    const auto base = static_cast<double>(effectLength);

    if (!std::isfinite(idealEnd) || std::abs(idealEnd - base) > 1.5)
    {
        periodAdjust = 0;
        periodCarry = 0.0;
        return;
    }

    // Halves always round up: rounding them away from zero would swing a carry of exactly half a sample
    // between +0.5 and -0.5, so the periods would alternate one sample long and one short, and a loop
    // would end two samples before the capture that follows it.
    periodAdjust = std::clamp(static_cast<int>(std::floor(idealEnd - base + 0.5)), -1, 1);
    periodCarry = idealEnd - (base + periodAdjust);
}

bool Engine::startLoopFromHistory(int length, int phaseOffset, bool sync) noexcept
{
    if (historyCapacity <= 1 || historyRing.getNumSamples() < historyCapacity || historyRing.getNumChannels() < 2)
        return false;

    const auto d = length < 16 ? 16 : std::min(length, std::max(16, historyCapacity - 4));

    // Loops longer than one second are never built this way.
    if (d > std::max(16, roundToIntClamped(validSampleRate(engineSampleRate), 0, INT32_MAX)))
        return false;

    auto& target = captureBuffers[static_cast<size_t>(playIndex)];

    if (target.getNumSamples() < d || target.getNumChannels() < 2)
        return false;

    const auto oldestValid = historyWriteCount - historyValidCount;

    if (sync)
    {
        // The last whole division before the current phase, with the head where the grid is now.
        const auto f = std::clamp(phaseOffset, 0, d - 1);
        const auto first = historyWriteCount - f - d;

        if (first >= oldestValid)
        {
            copyHistoryToPlayBuffer(first, d);
            loopLength = d;
            loopReady = true;
            loopOffGrid = false;
            readPosition = f;
            stepCounter = f;
            displayState.setPlayheadPosition(static_cast<float>(f) / static_cast<float>(d));
            markPassStart(f);
            return true;
        }
    }

    const auto n = std::min(historyValidCount, d);

    if (n < 16 || historyWriteCount < n)
        return false;

    copyHistoryToPlayBuffer(historyWriteCount - n, n);
    loopLength = n;
    loopReady = true;
    // Its passes end wherever the history ran out, not on the period edges.
    loopOffGrid = true;
    readPosition = 0.0;
    stepCounter = 0;
    displayState.setPlayheadPosition(0.0f);
    markPassStart(0);
    return true;
}

void Engine::copyHistoryToPlayBuffer(int64 firstFrame, int numFrames) noexcept
{
    auto& target = captureBuffers[static_cast<size_t>(playIndex)];
    captureOrigin[static_cast<size_t>(playIndex)] = firstFrame;
    const auto firstIndex = static_cast<int>(firstFrame % historyCapacity);
    const auto firstPiece = std::min(numFrames, historyCapacity - firstIndex);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* source = historyRing.getReadPointer(channel);
        auto* destination = target.getWritePointer(channel);
        juce::FloatVectorOperations::copy(destination, source + firstIndex, firstPiece);

        if (firstPiece < numFrames)
            juce::FloatVectorOperations::copy(destination + firstPiece, source, numFrames - firstPiece);
    }
}

void Engine::completeCapture(int capturedLength) noexcept
{
    // A period that began off the grid is recorded but never published.
    if (captureAligned)
    {
        std::swap(pendingIndex, recordIndex);
        pendingLoopLength = capturedLength;
        pendingReady = true;
    }

    recordPosition = 0;
    captureAligned = true;
    planPeriod(periodCarry);
}

void Engine::swapCaptureBuffers() noexcept
{
    if (!pendingReady)
        return;

    const auto wasReady = loopReady;
    std::swap(playIndex, pendingIndex);
    loopLength = pendingLoopLength;
    loopReady = loopLength > 8;
    pendingReady = false;
    loopOffGrid = false;

    if (wasReady && loopLength > 8)
        startCrossfade(0.0006, 0.01, rawSmoothCurve(), lastWetLeft, lastWetRight);
    else
        dropCrossfade();

    resetReadHead();
}

void Engine::realignLoopAtEdge(const BlockValues& block, bool capturePublished) noexcept
{
    // Only the loops that play on their own follow the edges; triggered play follows Engage.
    if (!loopReady || block.triggered || block.slowContinuous || block.repeatSubSlice || block.tapeTriggered ||
        block.mode == 5)
        return;

    if (capturePublished)
    {
        swapCaptureBuffers(); // the capture that just ended is this edge's loop
        return;
    }

    // The period that ends here began off the edge and is not published, but the history may hold the
    // whole of it: the division that just ended becomes the loop, from this edge on.
    const auto fromLeft = lastWetLeft;
    const auto fromRight = lastWetRight;

    if (startLoopFromHistory(effectLength, 0, true))
        startCrossfade(0.0006, 0.01, rawSmoothCurve(), fromLeft, fromRight);
}

void Engine::startCrossfade(double shortestSeconds, double longestSeconds, float smoothCurve, float fromLeft,
                            float fromRight, bool capToLoop) noexcept
{
    const auto w0 = std::max(4, roundToIntClamped(engineSampleRate * shortestSeconds, 0, INT32_MAX));
    const auto w1 = std::max(w0, roundToIntClamped(engineSampleRate * longestSeconds, 0, INT32_MAX));
    auto n = w0 + static_cast<int>(std::round(static_cast<float>(w1 - w0) * smoothCurve));
    // A crossfade onto a new source other than a loop (silence, the input, Warp, the tape) has
    // no loop to fit into.
    n = n < 1 ? 1 : (capToLoop ? std::min(n, std::max(1, loopLength / 4)) : n);

    crossfadeLength = crossfadeRemaining = n;
    crossfadeFromLeft = fromLeft;
    crossfadeFromRight = fromRight;
    ++crossfadeStarts;
}

void Engine::resetReadHead() noexcept
{
    readPosition = 0.0;
    stepCounter = 0;
    displayState.setPlayheadPosition(0.0f);

    if (loopReady)
        markPassStart(0);
}

void Engine::clearHistory() noexcept
{
    // The samples stay in the ring; they are unreachable until overwritten.
    historyWriteCount = 0;
    historyValidCount = 0;
    slowHistoryActive = false;
    slowHistoryReadPosition = 0.0;
}

void Engine::clearTapeAndWarp() noexcept
{
    tapeActive = tapeArmPending = tapeEngageHeld = tapeStartFinished = tapeStopFinished = false;
    tapeReadPosition = 0.0;
    tapeHeldLeft = tapeHeldRight = 0.0f;

    warpActive = warpArmed = false;
    warpReadPosition = warpPhase1 = warpPhase2 = 0.0;
    warpRandomValue = warpRandomTarget = 0.0f;
    warpRandomCountdown = 0;
    warpRampSamples = 0;
    stopWarpDisplay();
}

void Engine::stopSlow() noexcept
{
    slowLiveActive = false;
    slowLiveBufferIndex = -1;
    slowHistoryActive = false;
    slowHistoryReadPosition = 0.0;
    pendingEffectLength = 0;
    effectLengthCountdown = -1;
}

void Engine::stopRepeatSlice() noexcept
{
    repeatSliceActive = false;
    repeatSliceBufferIndex = -1;
    repeatSliceLength = 0;
}

void Engine::stopWarpDisplay() noexcept
{
    displayState.setWarpSpeed(1.0f);
    displayState.setWarpReserveMs(0.0f);
}
