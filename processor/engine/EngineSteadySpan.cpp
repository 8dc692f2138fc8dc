#include "Engine.h"
#include "EngineDisplayState.h"
#include "EngineHotPath.h"
#include "EngineMath.h"
#include "TapeCurve.h"

#include <limits>

using namespace EngineMath;

// Most samples only move the heads and do the arithmetic: the checks processSample makes for every sample
// (capture edges, pass ends, starts) are made here once for a whole run of samples. The
// arithmetic inside a span is processSample's own, in the same order, so the output is the same to the bit.

namespace
{
// Where the wet signal of a span comes from; the same for every sample of the span.
enum class SpanSource
{
    warp,
    tape,
    waitForLoop,
    slowLive,
    repeatSlice,
    loop,
    dryOrCrossfade
};
} // namespace

int Engine::steadySpanLength(const BlockValues& block, int maxSamples) const noexcept
{
    if (!steadySpansEnabled || maxSamples <= 0)
        return 0;

    // History written as processSample writes it, with the running index already valid.
    if (historyCapacity <= 1 || historyRing.getNumSamples() < historyCapacity || historyRing.getNumChannels() < 2 ||
        historyIndexCount != historyWriteCount)
        return 0;

    // Nothing starts, restarts or is taken over on the next sample.
    if ((tapeArmPending && block.tapeTriggered) || passRestartedBare)
        return 0;

    // A transition's second head runs sample by sample, only while it lasts.
    if (transitionRemaining > 0)
        return 0;

    if (block.mode == 5 && block.powerOn && block.engaged && !warpActive && (!block.warpTriggered || warpArmed))
        return 0;

    if (block.slowContinuous && pendingEffectLength > 0)
        return 0;

    if (!block.slowContinuous && !block.repeatSubSlice && !block.tapeTriggered && block.mode != 5 && !loopReady &&
        pendingReady)
        return 0;

    // A tape runs in spans while Engage is held, on its way to rest or to full speed, or at rest: then it
    // cannot stop. Its run ends on a step count.
    const auto tapeSource = block.tapeTriggered && tapeActive;
    const auto tapeMoving = tapeSource && !(!block.tapeStart && tapeStopFinished);

    if (tapeSource && !(block.trigger && !(block.tapeStart && tapeStartFinished)))
        return 0;

    // Sources a span does not run: they change state from one sample to the next.

    if (block.slowContinuous && slowHistoryActive)
        return 0;

    if (block.mode == 5 && warpActive && block.warpTriggered && !block.trigger)
        return 0;

    // Triggered Slow's pass ends on its position, which a moving rate makes hard to foresee.
    if (block.mode == 0 && loopReady && rateSmoother.isSmoothing())
        return 0;

    // The capture goes on without reaching its end or a period start.
    const auto captureLength = currentCaptureLength(block);

    if (recordPosition < 1 || recordPosition >= captureLength)
        return 0;

    const auto& target = captureBuffers[static_cast<size_t>(recordIndex)];

    if (target.getNumChannels() < 2)
        return 0;

    auto n = std::min(maxSamples, captureLength - 1 - recordPosition);
    n = std::min({n, historyCapacity - recordPosition, target.getNumSamples() - recordPosition});

    // A Repeat slice starts playing once the capture passes its length.
    if (block.repeatSubSlice && captureAligned)
    {
        const auto sl = block.sliceLength < 8 ? 8 : std::min(block.sliceLength, captureLength);

        if (recordPosition <= sl)
            n = std::min(n, sl - recordPosition);
    }

    // Stop and the slices end a pass on a step count; the others on their position, checked per sample.
    if (loopReady && !block.tapeTriggered && block.mode >= 2 && block.mode <= 4 && !block.repeatSubSlice)
        n = std::min(n, loopLength - 1 - stepCounter);

    if (tapeMoving)
        n = std::min(n, std::max(1, block.blockEffectLength) - 1 - stepCounter);

    return std::max(0, n);
}

int Engine::runSteadySpan(const BlockValues& block, const float* inputLeft, const float* inputRight, float* outputLeft,
                          float* outputRight, int numSamples, int firstSampleIndex) noexcept
{
    const auto captureLength = currentCaptureLength(block);
    const auto waitReverse = block.mode == 1 && block.engaged && !loopReady;
    const auto waitStutter = block.mode == 3 && block.engaged && !loopReady;

    // The same choice as processSample's, which stays the same for the whole span.
    auto source = SpanSource::dryOrCrossfade;

    if (block.mode == 5 && warpActive)
        source = SpanSource::warp;
    else if (block.tapeTriggered && tapeActive)
        source = SpanSource::tape;
    else if (waitReverse || waitStutter)
        source = SpanSource::waitForLoop;
    else if (block.slowContinuous && slowLiveActive && slowLiveBufferIndex == recordIndex)
        source = SpanSource::slowLive;
    else if (block.repeatSubSlice && repeatSliceActive && repeatSliceBufferIndex >= 0 && repeatSliceLength > 8)
        source = SpanSource::repeatSlice;
    else if (loopReady && !block.tapeTriggered && block.mode != 5 && !block.repeatSubSlice)
        source = SpanSource::loop;

    // The span's source against the last sample's, as processSample would note it on the span's first sample; a
    // change that begins a transition is left to processSample.
    {
        static constexpr WetSource sources[] = {WetSource::warp,     WetSource::tape,        WetSource::waitForLoop,
                                                WetSource::slowLive, WetSource::repeatSlice, WetSource::loop,
                                                WetSource::dry};
        const auto spanSource = sources[static_cast<int>(source)];
        const auto crossfadeStartsHere = crossfadeRemaining > 0 && crossfadeRemaining == crossfadeLength;
        const auto gateBefore = effectGateSmoother.getCurrentValue();

        if (transitionBeginsOn(spanSource, crossfadeStartsHere, gateBefore))
            return 0;

        noteWetSource(spanSource, crossfadeStartsHere, gateBefore);
    }

    // Its target is the same for every sample of the span: setting it once is setting it per sample.
    effectGateSmoother.setTargetValue(effectGateTarget(block, waitReverse, waitStutter));

    auto* historyLeft = historyRing.getWritePointer(0);
    auto* historyRight = historyRing.getWritePointer(1);
    auto& captureTarget = captureBuffers[static_cast<size_t>(recordIndex)];
    auto* captureLeft = captureTarget.getWritePointer(0);
    auto* captureRight = captureTarget.getWritePointer(1);

    // With every setting at rest, a smoother's next value is its target: worked out once for the span.
    const auto settingsAtRest = !smoothCurveSmoother.isSmoothing() && !shapeSmoother.isSmoothing() &&
                                !warpDepthSmoother.isSmoothing() && !warpRateSmoother.isSmoothing() &&
                                !rateSmoother.isSmoothing() && !effectGateSmoother.isSmoothing();
    const auto restingEdgeFadeLength = edgeFadeLengthFor(block, clamp01(smoothCurveSmoother.getTargetValue()));

    WarpPlan restingWarpPlan;

    if (settingsAtRest && source == SpanSource::warp)
        restingWarpPlan = planWarp(warpDepthSmoother.getTargetValue(), warpRateSmoother.getTargetValue());

    double warpSpeed = 1.0;

    const auto restingSliceReader = settingsAtRest && source == SpanSource::loop
                                        ? makeSliceReader(block.mode, block.sliceLength, restingEdgeFadeLength)
                                        : LoopReader{};

    // Mix, output and power at rest with the compensation off (as it is at 0 or 100 % mix): mixAndOutput
    // would set the compensation back to 1 on every sample and read the same smoother values.
    const auto restingMix = mixSmoother.getTargetValue();
    const auto compensationOff = !(block.engaged && effectGateSmoother.getTargetValue() > 0.0005f &&
                                   restingMix > 0.0005f && restingMix < 0.9995f);
    const auto outputAtRest = settingsAtRest && compensationOff && !mixSmoother.isSmoothing() &&
                              !outputGainSmoother.isSmoothing() && !activeSmoother.isSmoothing() &&
                              !compensationSmoother.isSmoothing() && compensationSmoother.getTargetValue() == 1.0f;
    const OutputAtRest restingOutput{restingMix, outputGainSmoother.getTargetValue(), activeSmoother.getTargetValue(),
                                     1.0f};

    if (outputAtRest)
    {
        mixCompensationGain = 1.0f;
        compensationCountdown = 0;
    }

    const auto runSamples = [&](auto atRest, auto outputRests)
    {
        constexpr bool steady = decltype(atRest)::value;
        constexpr bool restingOut = decltype(outputRests)::value;
        int done = 0;
        float curves[128];
        int nextCurve = 0, curveCount = 0;
        // The display keeps a step only every few dozen samples: the samples between are counted, and their
        // lowest and highest input handed over with the count.
        auto untilKept = displayState.samplesBeforeNextKeptValue();
        auto skipped = 0;
        auto skippedLow = std::numeric_limits<float>::infinity();
        auto skippedHigh = -skippedLow;

        for (; done < numSamples; ++done)
        {
            // A loop pass that would end on this sample is left to processSample, before anything moves.
            if (source == SpanSource::loop && (block.mode == 0 || block.mode == 1))
            {
                const auto steadyRate = block.slowContinuous ? std::min(rateSmoother.getTargetValue(), 1.0f)
                                                             : rateSmoother.getTargetValue();
                const auto step = block.mode == 0 ? static_cast<double>(steadyRate) : 1.0;

                if (readPosition + step >= loopLength)
                    break;
            }

            auto x = inputLeft[done];
            auto y = inputRight[done];

            if (!std::isfinite(x))
                x = 0.0f;

            if (!std::isfinite(y))
                y = x;

            historyLeft[historyWriteIndex] = x;
            historyRight[historyWriteIndex] = y;
            ++historyWriteCount;

            if (++historyWriteIndex >= historyCapacity)
                historyWriteIndex = 0;

            historyIndexCount = historyWriteCount;
            historyValidCount = std::min(historyValidCount + 1, historyCapacity);

            const auto mono = (x + y) * 0.5f;

            if (untilKept == 0)
            {
                displayState.skipSamples(skipped, skippedLow, skippedHigh);
                skipped = 0;
                skippedLow = std::numeric_limits<float>::infinity();
                skippedHigh = -skippedLow;
                displayState.pushScopeSample(mono);
                displayState.pushBarViewSample(mono, block.snapshot, firstSampleIndex + done, historyWriteCount);
                untilKept = displayState.samplesBeforeNextKeptValue();
            }
            else
            {
                --untilKept;
                ++skipped;
                skippedLow = std::min(skippedLow, mono);
                skippedHigh = std::max(skippedHigh, mono);
            }

            const auto recordPositionBefore = recordPosition;
            captureLeft[recordPosition] = x;
            captureRight[recordPosition] = y;
            ++recordPosition;

            const auto edgeFadeLength =
                steady ? restingEdgeFadeLength : edgeFadeLengthFor(block, clamp01(smoothCurveSmoother.getNextValue()));
            const auto shape = steady ? shapeSmoother.getTargetValue() : shapeSmoother.getNextValue();
            const auto warpDepth = steady ? warpDepthSmoother.getTargetValue() : warpDepthSmoother.getNextValue();
            const auto warpRate = steady ? warpRateSmoother.getTargetValue() : warpRateSmoother.getNextValue();
            auto rate = steady ? rateSmoother.getTargetValue() : rateSmoother.getNextValue();

            if (block.slowContinuous)
                rate = std::min(rate, 1.0f);

            const auto gate = steady ? effectGateSmoother.getTargetValue() : effectGateSmoother.getNextValue();
            Stereo wet{x, y};

            switch (source)
            {
            case SpanSource::warp:
                wet = steady ? advanceWarp(restingWarpPlan, warpSpeed)
                             : advanceWarp(planWarp(warpDepth, warpRate), warpSpeed);
                break;

            case SpanSource::tape:
                wet = (!block.tapeStart && tapeStopFinished) ? Stereo{tapeHeldLeft, tapeHeldRight}
                                                             : moveTape(block, shape);
                break;

            case SpanSource::waitForLoop:
                wet = {0.0f, 0.0f};
                break;

            case SpanSource::slowLive:
                wet = playSlowLive(std::clamp(recordPositionBefore + 1, 1, captureLength), rate);
                break;

            case SpanSource::repeatSlice:
                wet = playRepeatSlice(edgeFadeLength);
                break;

            case SpanSource::loop:
            {
                wet = steady ? readSliceWith(restingSliceReader, readPosition)
                             : readSliceStereo(block.mode, block.sliceLength, edgeFadeLength);

                if (block.mode == 0)
                {
                    readPosition += static_cast<double>(rate);
                }
                else if (block.mode == 2)
                {
                    // At rest the curve's steps are known ahead: worked out a batch at a time, its powers
                    // run back to back instead of one in every sample's chain.
                    if (steady && nextCurve == curveCount)
                    {
                        curveCount = std::min(static_cast<int>(std::size(curves)), numSamples - done);
                        nextCurve = 0;

                        for (int k = 0; k < curveCount; ++k)
                        {
                            const auto p = clamp01(static_cast<float>(stepCounter + k) /
                                                   static_cast<float>(std::max(1, loopLength - 1)));
                            curves[k] = TapeCurve::curve(p, shape);
                        }
                    }

                    const auto p =
                        clamp01(static_cast<float>(stepCounter) / static_cast<float>(std::max(1, loopLength - 1)));
                    const auto curve = steady ? curves[nextCurve++] : TapeCurve::curve(p, shape);
                    const auto speed = TapeCurve::loopSpeed(curve, block.tapeStart);
                    readPosition = wrapPosition(readPosition + static_cast<double>(speed), loopLength);
                }
                else
                {
                    readPosition += 1.0;
                }

                countUp(stepCounter);

                if (block.mode == 3 || block.mode == 4)
                {
                    const auto sl = block.sliceLength < 8 ? 8 : std::min(block.sliceLength, loopLength);

                    if (readPosition >= sl)
                        readPosition = wrapPosition(readPosition, sl);
                }

                break;
            }

            case SpanSource::dryOrCrossfade:
                break;
            }

            // The dry input only while the crossfade of a change away from a sounding source lasts.
            if (source != SpanSource::dryOrCrossfade || crossfadeRemaining > 0)
            {
                applyCrossfade(wet);
                lastWetLeft = wet.left;
                lastWetRight = wet.right;
            }

            const auto out = restingOut ? mixAndOutputAtRest(block, x, y, wet, gate, restingOutput)
                                        : mixAndOutput(block, x, y, wet, gate);
            outputLeft[done] = out.left;

            if (outputRight != nullptr)
                outputRight[done] = out.right;
        }

        displayState.skipSamples(skipped, skippedLow, skippedHigh);
        return done;
    };

    const auto done = outputAtRest     ? runSamples(std::true_type{}, std::true_type{})
                      : settingsAtRest ? runSamples(std::true_type{}, std::false_type{})
                                       : runSamples(std::false_type{}, std::false_type{});

    // The Warp readout as the span's last sample left it.
    if (source == SpanSource::warp && done > 0)
    {
        publishWarpDisplay(warpSpeed);
        lastWarpSpeed = warpSpeed;
    }

    return done;
}
