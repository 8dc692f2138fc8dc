#include "Engine.h"
#include "EngineDisplayState.h"
#include "EngineHotPath.h"
#include "EngineMath.h"
#include "SliceWindow.h"

#include <cstdint>
#include <utility>

using namespace EngineMath;

void Engine::process(juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels,
                     const juce::Optional<juce::AudioPlayHead::PositionInfo>& position,
                     const EngineParameters& parameters, std::atomic<bool>& resetRequest) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    numInputChannels = std::min(numInputChannels, buffer.getNumChannels());
    numOutputChannels = std::min(numOutputChannels, buffer.getNumChannels());

    if (numInputChannels <= 0 || numOutputChannels <= 0 || numSamples <= 0)
        return;

    // In place: each sample's input is read before its output is written.
    const auto* inputLeft = buffer.getReadPointer(0);
    const auto* inputRight = buffer.getReadPointer(numInputChannels > 1 ? 1 : 0);
    auto* outputLeft = buffer.getWritePointer(0);
    auto* outputRight = numOutputChannels > 1 ? buffer.getWritePointer(1) : nullptr;

    params = parameters.sanitised();

    BlockValues block;
    block.snapshot = readTransport(position);
    refineGridPosition(block.snapshot, numSamples);
    displayState.setHostBpm(block.snapshot.bpm);
    displayState.setHostIsPlaying(block.snapshot.isPlaying);

    runBlockPrelude(block, numSamples, resetRequest);

    for (int i = 0; i < numSamples;)
    {
        if (const auto span = steadySpanLength(block, numSamples - i); span > 1)
        {
            const auto done = runSteadySpan(block, inputLeft + i, inputRight + i, outputLeft + i,
                                            outputRight != nullptr ? outputRight + i : nullptr, span, i);
            i += done;

            if (done == span)
                continue;
        }

        const auto out = processSample(block, inputLeft[i], inputRight[i], i);
        outputLeft[i] = out.left;

        if (outputRight != nullptr)
            outputRight[i] = out.right;

        ++i;
    }

    updatePlayheadDisplay(block);
}

void Engine::runBlockPrelude(BlockValues& block, int numSamples, std::atomic<bool>& resetRequest) noexcept
{
    const auto& snapshot = block.snapshot;
    const auto smoothCurveNow = rawSmoothCurve();
    const auto crossfadeStartsBefore = crossfadeStarts;

    // What plays now, before anything below resets or moves it: the sound a transition of this block fades out.
    blockStartSource = captureSource(lastWetSource, effectGateSmoother.getCurrentValue());
    blockStartPending = true;

    block.syncOn = isOn(params.sync);
    block.blockEffectLength = computeEffectLength(snapshot);
    block.mode = choiceIndex(params.mode, 5);
    block.rateFactor = rateToFactor(choiceIndex(params.rate, 4));
    block.triggered = isOn(params.triggerMode);
    block.tapeTriggered = block.triggered && block.mode == 2;
    block.warpTriggered = block.triggered && block.mode == 5;
    block.modeChanged = lastMode >= 0 && block.mode != lastMode;

    if (block.modeChanged)
    {
        dryEnergy = wetEnergy = crossEnergy = 0.0f;
        mixCompensationGain = 1.0f;
        compensationCountdown = 0;
    }

    const auto gridKnown =
        block.syncOn && snapshot.hasInfo && snapshot.ppqValid && snapshot.isPlaying && snapshot.bpm > 1.0;
    const auto division = divisionToBeats(choiceIndex(params.timeDivision, 14), snapshot.quarterNotesPerBar);

    block.phaseOffset = 0;

    if (gridKnown && block.blockEffectLength > 0 && division > 0.0)
    {
        const auto fraction = std::clamp(wrapPosition(snapshot.ppqPosition, division) / division, 0.0, 0.999999999);
        block.phaseOffset = std::clamp(static_cast<int>(std::floor(block.blockEffectLength * fraction)), 0,
                                       std::max(0, block.blockEffectLength - 1));
    }

    block.slowContinuous = block.mode == 0 && !block.triggered && block.rateFactor <= 1.000001;

    const auto lengthChanged = block.blockEffectLength != effectLength;
    int sliceCap;

    if (block.modeChanged || lengthChanged)
        sliceCap = std::max(8, block.blockEffectLength);
    else
        sliceCap = loopLength >= 1 ? std::max(8, loopLength) : std::max(8, block.blockEffectLength);

    block.sliceLength = computeSliceLength(snapshot, sliceCap);
    // The slice setting decides between a sub-slice and the whole window, not the loop that plays now:
    // a loop one sample short of the window, or one built from a short history, leaves Repeat as it is.
    const auto settingSlice = computeSliceLength(snapshot, std::max(8, block.blockEffectLength));
    block.repeatSubSlice = block.mode == 4 && !block.triggered && block.sliceLength < block.blockEffectLength &&
                           settingSlice < block.blockEffectLength;

    // Transport jump: a locate, a loop back or a skip the block sizes cannot explain.
    auto jumped = false;
    const auto previousBlock = static_cast<int64>(lastBlockSize);
    const auto sampleRate = validSampleRate(engineSampleRate);

    if (snapshot.timeValid)
    {
        if (snapshot.isPlaying && prevTimeValid && prevTransportPlaying)
            jumped = distanceExceeds(saturatingSubtract(snapshot.timeInSamples, prevTimeInSamples), previousBlock,
                                     std::max<int64>(256, 2 * previousBlock));
    }
    else if (snapshot.ppqValid && !snapshot.ppqDerived && snapshot.isPlaying && prevPpqValid && prevTransportPlaying)
    {
        const auto previousTempo = (std::isfinite(prevBpm) && prevBpm > 1.0) ? prevBpm : snapshot.bpm;
        const auto expected =
            prevPpq + static_cast<double>(std::max<int64>(0, previousBlock)) * previousTempo / (sampleRate * 60.0);
        const auto threshold = std::max(0.02, 4.0 * static_cast<double>(std::max<int64>(1, previousBlock)) *
                                                  std::max(snapshot.bpm, 1.0) / (sampleRate * 60.0));
        jumped = std::abs(snapshot.ppqPosition - expected) > threshold;
    }

    // A host that rolls a pre-roll first reports the start position again in the block after the start
    // (Ardour does): the grid begins there, not at the pre-roll.
    const auto startedAgain = snapshot.timeValid && snapshot.isPlaying && prevTransportStarted && prevTimeValid &&
                              snapshot.timeInSamples == prevTimeInSamples;

    block.transportRestart =
        jumped || startedAgain || (snapshot.hasInfo && snapshot.isPlaying && !prevTransportPlaying);

    const auto resetRequested = resetRequest.exchange(false);

    const auto deferLengthChange = block.slowContinuous && !block.modeChanged && effectLength > 0 && lengthChanged;

    block.fullReset = (!deferLengthChange && lengthChanged) || block.transportRestart || resetRequested ||
                      (block.modeChanged && block.mode == 3) ||
                      (block.syncOn && block.modeChanged && block.mode == 2 && !block.triggered);

    // Only a new slice from the settings or the tempo is a slice change. A loop one sample longer or shorter
    // than the last (the periods carry the window's fraction of a sample), or one just built from a short
    // history, changes how much of it plays but came with its own crossfade; taken as a change, it restarted
    // the loop from the history, right after a transport start from a history of one block.
    block.sliceChanged = lastSliceLength > 0 && settingSlice != lastSliceLength && (block.mode == 3 || block.mode == 4);

    // A Repeat slice stopped here was still playing: what follows starts from its last output.
    const auto repeatWasSounding = repeatSliceActive;

    if (!block.repeatSubSlice || block.modeChanged || block.sliceChanged)
        stopRepeatSlice();

    if (deferLengthChange)
    {
        if (pendingEffectLength != block.blockEffectLength)
        {
            pendingEffectLength = block.blockEffectLength;
            pendingEffectLengthExact = exactEffectLength(snapshot, block.blockEffectLength);
            pendingPeriodCarry = 0.0;
            effectLengthCountdown = 0;

            if (gridKnown && division > 0.0)
            {
                const auto samplesPerBeat = 60.0 / snapshot.bpm * engineSampleRate;
                const auto into = wrapPosition(snapshot.ppqPosition, division) * samplesPerBeat;
                const auto total = division * samplesPerBeat;

                // Clamped in floating point: a huge bar cannot overflow the countdown.
                if (into >= 1.0 && total - into >= 1.0)
                {
                    effectLengthCountdown =
                        static_cast<int64>(std::min(std::ceil(total - into), static_cast<double>(int64{1} << 62)));
                    pendingPeriodCarry = (total - into) - static_cast<double>(effectLengthCountdown);
                }
            }
        }
    }
    else if (pendingEffectLength > 0)
    {
        // The setting went back to the running length before the edge: nothing is waiting any more.
        pendingEffectLength = 0;
        effectLengthCountdown = -1;
    }

    const auto savedWetLeft = lastWetLeft;
    const auto savedWetRight = lastWetRight;
    const auto savedGate = effectGateSmoother.getCurrentValue();
    block.anyActive = loopReady || slowLiveActive || slowHistoryActive || tapeActive || warpActive || repeatWasSounding;
    const auto sounding = block.anyActive || crossfadeRemaining > 0; // a fade to silence still sounds

    if (block.transportRestart)
    {
        clearHistory();
        displayState.clearBarView();
    }

    // A new length that comes only from the host's tempo leaves a running Warp or a held tape run
    // alone: both read the history, which the reset keeps, and would otherwise go dry until the
    // next press of Engage.
    auto tempoOnly = false;

    if (block.fullReset && lengthChanged && block.syncOn && !block.transportRestart && !resetRequested &&
        !block.modeChanged && (warpActive || warpArmed || tapeActive || tapeArmPending || tapeEngageHeld))
    {
        auto atPreviousTempo = snapshot;
        atPreviousTempo.bpm = prevBpm;
        tempoOnly = computeEffectLength(atPreviousTempo) == effectLength;
    }

    const auto keptWarpActive = warpActive, keptWarpArmed = warpArmed;
    const auto keptWarpRead = warpReadPosition, keptPhase1 = warpPhase1, keptPhase2 = warpPhase2;
    const auto keptRandomValue = warpRandomValue, keptRandomTarget = warpRandomTarget;
    const auto keptRandomCountdown = warpRandomCountdown;
    const auto keptRampSamples = warpRampSamples;
    const auto keptTapeActive = tapeActive, keptTapeArm = tapeArmPending, keptTapeHeld = tapeEngageHeld;
    const auto keptTapeStartFinished = tapeStartFinished, keptTapeStopFinished = tapeStopFinished;
    const auto keptTapeRead = tapeReadPosition;
    const auto keptTapeLeft = tapeHeldLeft, keptTapeRight = tapeHeldRight;
    const auto keptStep = stepCounter;

    if (block.fullReset)
    {
        resetEngine(block.blockEffectLength, snapshot, block.syncOn);

        if (tempoOnly)
        {
            warpActive = keptWarpActive;
            warpArmed = keptWarpArmed;
            warpReadPosition = keptWarpRead;
            warpPhase1 = keptPhase1;
            warpPhase2 = keptPhase2;
            warpRandomValue = keptRandomValue;
            warpRandomTarget = keptRandomTarget;
            warpRandomCountdown = keptRandomCountdown;
            warpRampSamples = keptRampSamples;
            tapeActive = keptTapeActive;
            tapeArmPending = keptTapeArm;
            tapeEngageHeld = keptTapeHeld;
            tapeStartFinished = keptTapeStartFinished;
            tapeStopFinished = keptTapeStopFinished;
            tapeReadPosition = keptTapeRead;
            tapeHeldLeft = keptTapeLeft;
            tapeHeldRight = keptTapeRight;

            if (keptTapeActive)
                stepCounter = keptStep;
        }

        // A reset from a knob or a state change keeps the gate's level and starts the next
        // crossfade from the last output, so it does not click.
        if (!block.transportRestart)
        {
            effectGateSmoother.setCurrentAndTargetValue(savedGate);
            lastWetLeft = savedWetLeft;
            lastWetRight = savedWetRight;

            // Whatever sounds next (silence, the input, Warp, the tape, a sub-slice) starts from
            // the last output; a loop from the history below starts its own.
            if (sounding)
                startCrossfade(0.002, 0.045, smoothCurveNow, savedWetLeft, savedWetRight, false);
        }
    }
    else if (block.modeChanged || block.sliceChanged)
    {
        passRestartedBare = false;

        if (loopReady || sounding)
            startCrossfade(0.002, 0.045, smoothCurveNow, lastWetLeft, lastWetRight, loopReady);

        resetReadHead();
        loopOffGrid = loopReady; // restarted here, between two period edges
    }

    // Instant start while the host plays: no wait for a first capture.
    if (snapshot.isPlaying && !block.transportRestart && (block.modeChanged || block.fullReset || block.sliceChanged))
    {
        if (block.slowContinuous && historyValidCount > 0)
        {
            // Slow carries on as if it had been running since the division edge.
            slowHistoryActive = true;

            if (block.syncOn && block.phaseOffset > 0)
            {
                slowHistoryReadPosition =
                    static_cast<double>(historyWriteCount - block.phaseOffset) + block.phaseOffset * block.rateFactor;
                stepCounter = block.phaseOffset;
            }
            else
            {
                slowHistoryReadPosition = static_cast<double>(historyWriteCount);
                stepCounter = 0;
            }

            slowLiveActive = false;
        }
        else if (block.mode != 5 && !block.tapeTriggered && !block.repeatSubSlice && block.mode != 3)
        {
            if (startLoopFromHistory(block.blockEffectLength, block.phaseOffset, block.syncOn) && block.anyActive)
                startCrossfade(0.002, 0.045, smoothCurveNow, savedWetLeft, savedWetRight);
        }
    }

    lastMode = block.mode;
    lastSliceLength = settingSlice;

    if (pendingEffectLength <= 0 && effectLength != block.blockEffectLength)
    {
        effectLength = block.blockEffectLength;
        effectLengthExact = exactEffectLength(snapshot, effectLength);
        planPeriod(0.0);
    }
    else if (pendingEffectLength <= 0)
    {
        // A tempo drift too small to change the whole samples still moves the grid.
        effectLengthExact = exactEffectLength(snapshot, effectLength);
    }

    prevTransportPlaying = snapshot.hasInfo && snapshot.isPlaying;
    prevTransportStarted = block.transportRestart;
    prevTimeValid = snapshot.timeValid;
    prevTimeInSamples = snapshot.timeInSamples;
    prevPpqValid = snapshot.ppqValid;
    prevPpq = snapshot.ppqPosition;
    prevBpm = snapshot.bpm;
    lastBlockSize = numSamples;

    block.powerOn = isOn(params.power);

    mixSmoother.setTargetValue(clamp01(params.mix * 0.01f));
    outputGainSmoother.setTargetValue(decibelsToGainFloor(params.output));
    rateSmoother.setTargetValue(static_cast<float>(block.rateFactor));
    shapeSmoother.setTargetValue(clamp01(params.shape * 0.01f));
    warpDepthSmoother.setTargetValue(clamp01(params.warpDepth * 0.01f));
    warpRateSmoother.setTargetValue(std::clamp(params.warpRate, 0.01f, 2.0f));
    smoothCurveSmoother.setTargetValue(smoothCurveNow);
    activeSmoother.setTargetValue(block.powerOn ? 1.0f : 0.0f);

    block.trigger = isOn(params.trigger);
    block.engaged = !block.triggered || block.trigger;
    block.tapeStart = isOn(params.tapeDirection);
    const auto press = block.triggered && block.trigger && !prevTrigger;
    const auto release = block.triggered && !block.trigger && prevTrigger;

    if (!block.slowContinuous && (slowLiveActive || slowHistoryActive))
        stopSlow();

    // A tape run or Warp stopped here hands over to what comes next through a crossfade from its
    // last output.
    if ((!block.tapeTriggered || !block.powerOn) && tapeActive && crossfadeRemaining <= 0)
        startCrossfade(0.002, 0.045, smoothCurveNow, lastWetLeft, lastWetRight, false);

    if (!block.tapeTriggered || !block.powerOn)
        tapeActive = tapeArmPending = tapeEngageHeld = tapeStartFinished = tapeStopFinished = false;

    if ((block.mode != 5 || !block.powerOn) && warpActive)
    {
        if (crossfadeRemaining <= 0)
            startCrossfade(0.002, 0.045, smoothCurveNow, lastWetLeft, lastWetRight, false);

        warpActive = warpArmed = false;
        stopWarpDisplay();
    }

    if (press)
    {
        displayState.setEngagePress(displayState.samplesSincePrepare());

        if (block.tapeTriggered && !tapeEngageHeld)
        {
            tapeArmPending = tapeEngageHeld = true;
            tapeStartFinished = tapeStopFinished = false;
            tapeActive = false;
            stepCounter = 0;
            effectGateSmoother.setCurrentAndTargetValue(0.0f);
        }
        else if (block.warpTriggered)
        {
            warpActive = false;
            warpArmed = true;
            effectGateSmoother.setCurrentAndTargetValue(0.0f);
        }
        else if (pendingReady)
        {
            swapCaptureBuffers(); // Engage starts the newest completed capture from its beginning
        }
        else if (loopReady)
        {
            resetReadHead();
        }
    }

    if (release)
    {
        if (block.tapeTriggered)
            tapeEngageHeld = tapeStartFinished = false;

        if (block.warpTriggered)
            warpArmed = false;
    }

    prevTrigger = block.trigger;

    // A change of where the wet comes from, short of a transport start or jump, moves the output there through
    // a transition, unless a crossfade of its own started here already; so does a gate set anew here. Changes
    // within a block (a path that starts or stops, a wait that begins or ends) are noted per sample.
    const auto loopSyncOn = isOn(params.loopSync);
    const auto sourceMayChange = block.modeChanged || block.fullReset || block.sliceChanged ||
                                 block.triggered != lastTriggered || block.syncOn != lastSyncOn ||
                                 loopSyncOn != lastLoopSyncOn;
    const auto gateNow = effectGateSmoother.getCurrentValue();

    if (block.transportRestart)
    {
        transitionRemaining = 0;
        fadingVoiceCount = 0;
        lastWetSource = WetSource::unknown;
    }
    else if ((sourceMayChange && savedGate > transitionGateFloor && crossfadeStarts == crossfadeStartsBefore) ||
             std::abs(gateNow - savedGate) > transitionGateFloor)
    {
        beginTransition(smoothCurveNow, voiceFrom(blockStartSource));
    }

    lastTriggered = block.triggered;
    lastSyncOn = block.syncOn;
    lastLoopSyncOn = loopSyncOn;

    block.energyCoefficient = static_cast<float>(std::exp(-1.0 / (sampleRate * 0.02)));
    block.edgeFadeMin = std::max(4, roundToIntClamped(engineSampleRate * 0.0004, 0, INT32_MAX));
    block.edgeFadeMax = std::max(block.edgeFadeMin, roundToIntClamped(engineSampleRate * 0.028, 0, INT32_MAX));

    sourceMode = block.mode;
    sourceSliceLength = block.sliceLength;
    sourceTapeLength = block.blockEffectLength;
    sourceSlowContinuous = block.slowContinuous;
    sourceTapeStart = block.tapeStart;

    publishPendingPass(block);

    // Repeat coming in (a mode, slice or play change) while the window being recorded has not reached its slice's
    // end: the engine will repeat from that window, which began before this block.
    if (block.repeatSubSlice && captureAligned && recordPosition > 0)
    {
        const auto captureLength = currentCaptureLength(block);

        if (recordPosition <= repeatSliceLengthFor(block, captureLength))
            publishRepeatWindow(block, recordIndex, captureLength);
    }
}

void Engine::refineGridPosition(TransportSnapshot& snapshot, int numSamples) noexcept
{
    // Some hosts round the position in quarter notes (Ardour to 1/1920 of a quarter, 12.5 samples at
    // 120 bpm and 48 kHz) but count samples exactly. While the host's quarter notes stay within half
    // such a step of what the samples give, the exact value from the samples is the grid.
    const auto tracked = std::exchange(gridTrackValid, false);

    if (!(snapshot.ppqValid && !snapshot.ppqDerived && snapshot.timeValid && snapshot.isPlaying))
        return;

    const auto sampleRate = validSampleRate(engineSampleRate);
    const auto reported = snapshot.ppqPosition;
    const auto tolerance = 0.5 / 1920.0 + 1.0e-9; // half of Ardour's step: never more than a rounding
    auto refined = reported;

    // Only a value on that step can be a rounded one; any other is the host's exact position.
    const auto steps = reported * 1920.0;
    const auto onRoundingStep = std::abs(steps - std::round(steps)) < 1.0e-6;

    const auto closeEnough = [&](double candidate)
    {
        const auto difference = std::abs(reported - candidate);
        return std::isfinite(candidate) && difference <= tolerance;
    };

    // Compared as a difference: a host's sample position can lie anywhere in its range, and the sum could overflow.
    const auto contiguous = tracked && snapshot.timeInSamples >= gridTrackTime &&
                            static_cast<uint64_t>(snapshot.timeInSamples) - static_cast<uint64_t>(gridTrackTime) ==
                                static_cast<uint64_t>(gridTrackLength);
    const auto carried =
        gridTrackPpq + static_cast<double>(gridTrackLength) * gridTrackBpm / (sampleRate * 60.0); // tempo of that block
    const auto fromZero = static_cast<double>(snapshot.timeInSamples) * snapshot.bpm / (sampleRate * 60.0);

    if (onRoundingStep && contiguous && closeEnough(carried))
        refined = carried;
    else if (onRoundingStep && closeEnough(fromZero))
        refined = fromZero; // a song that starts at quarter note 0 and keeps its tempo

    // A value the host gives exactly stays bit for bit the host's.
    if (std::abs(refined - reported) > 1.0e-9)
        snapshot.ppqPosition = refined;

    gridTrackValid = true;
    gridTrackTime = snapshot.timeInSamples;
    gridTrackLength = numSamples;
    gridTrackPpq = refined;
    gridTrackBpm = snapshot.bpm;
}

void Engine::updatePlayheadDisplay(const BlockValues& block) noexcept
{
    const auto mode = block.mode;
    float value = 0.0f;

    if (block.tapeTriggered)
    {
        // The tape's run since the press: how far along its curve it has come, at its end once it is over while
        // Engage stays held.
        if (tapeActive)
            value = static_cast<float>(stepCounter) / static_cast<float>(std::max(1, block.blockEffectLength));
        else if (tapeEngageHeld && !tapeArmPending)
            value = 1.0f;
    }
    else if (mode != 5 && loopReady && loopLength >= 1)
    {
        if (mode == 3 || mode == 4)
        {
            const auto s = block.sliceLength < 8 ? 8 : std::min(block.sliceLength, loopLength);
            value = static_cast<float>(wrapPosition(readPosition, s)) / static_cast<float>(s);
        }
        else if (mode == 2)
        {
            // How far the pass has run in time, which the Stop curve is drawn over: the head itself slows down
            // and covers less than the loop.
            value = static_cast<float>(stepCounter) / static_cast<float>(loopLength);
        }
        else
        {
            value = static_cast<float>(wrapPosition(readPosition, loopLength) / loopLength);

            if (mode == 1)
                value = 1.0f - value;
        }
    }

    displayState.setPlayheadPosition(clamp01(value));
}

void Engine::markPassStart(int stepsIntoPass) noexcept
{
    const auto nextToPlay = displayState.samplesSincePrepare() - (sampleUnplayed ? 1 : 0);
    passPending = true;
    passStartSample = nextToPlay - stepsIntoPass;
}

Engine::int64 Engine::inputSampleOfFrame(int64 historyFrame) const noexcept
{
    // The history and the display count the same samples; the history restarts its count with the transport.
    return historyFrame + (displayState.samplesSincePrepare() - historyWriteCount);
}

void Engine::publishPendingPass(const BlockValues& block) noexcept
{
    if (!passPending)
        return;

    passPending = false;

    // Only a loop that this block plays is a pass: Warp, the tape and continuous Slow read elsewhere, and a Repeat
    // sub-slice plays the window being recorded (publishRepeatWindow), never the completed loop.
    if (block.mode == 5 || block.tapeTriggered || block.slowContinuous || block.repeatSubSlice)
        return;

    if (!loopReady || loopLength < 1)
        return;

    const auto window = sliceWindowFor(block.mode, loopLength, block.sliceLength, 0, 1.0f);
    LoopPassLog::Pass pass;
    pass.start = passStartSample;
    pass.windowStart = inputSampleOfFrame(captureOrigin[static_cast<size_t>(playIndex)]);
    pass.windowLength = loopLength;
    pass.sliceStart = window.start;
    pass.sliceLength = window.length;
    displayState.getLoopPasses().add(pass);
}

int Engine::repeatSliceLengthFor(const BlockValues& block, int captureLength) noexcept
{
    return block.sliceLength < 8 ? 8 : std::min(block.sliceLength, captureLength);
}

void Engine::publishRepeatWindow(const BlockValues& block, int bufferIndex, int captureLength) noexcept
{
    const auto sliceLength = repeatSliceLengthFor(block, captureLength);

    // A slice as long as the capture never starts looping within it.
    if (bufferIndex < 0 || sliceLength >= captureLength)
        return;

    const auto windowStart = inputSampleOfFrame(captureOrigin[static_cast<size_t>(bufferIndex)]);

    if (windowStart == repeatPassWindowStart)
        return;

    repeatPassWindowStart = windowStart;

    LoopPassLog::Pass pass;
    pass.start = windowStart; // its slice is heard live from the window's start
    pass.windowStart = windowStart;
    pass.windowLength = captureLength;
    pass.sliceStart = 0;
    pass.sliceLength = sliceLength;
    displayState.getLoopPasses().add(pass);
}
