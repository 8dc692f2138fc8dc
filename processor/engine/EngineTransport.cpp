/*
 * Turns the host's playhead into a snapshot of tempo, bar length and position in quarter notes,
 * and turns that snapshot into effect and slice lengths in samples. The last good tempo and bar
 * length are remembered and stand in when the host gives none. A missing musical position is
 * worked out from the sample time, or else from the size of the previous block. The prev fields
 * and lastBlockSize must therefore still describe the previous block when the transport is read.
 */
#include "Engine.h"
#include "EngineMath.h"

using namespace EngineMath;

TransportSnapshot Engine::readTransport(const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept
{
    TransportSnapshot snapshot;
    // Set before the early return, so lengths can be worked out without a playhead. The valid
    // flags stay false for remembered values.
    snapshot.bpm = rememberedBpmValid ? rememberedBpm : 120.0;
    snapshot.quarterNotesPerBar = rememberedQuarterNotesPerBarValid ? rememberedQuarterNotesPerBar : 4.0;

    if (!position.hasValue())
        return snapshot;

    snapshot.hasInfo = true;
    snapshot.isPlaying = position->getIsPlaying();

    if (const auto time = position->getTimeInSamples())
    {
        snapshot.timeInSamples = *time;
        snapshot.timeValid = true;
    }

    if (const auto tempo = position->getBpm(); tempo.hasValue() && std::isfinite(*tempo) && *tempo > 1.0)
    {
        snapshot.bpm = *tempo;
        snapshot.bpmValid = true;
        rememberedBpm = *tempo;
        rememberedBpmValid = true;
    }

    if (const auto signature = position->getTimeSignature();
        signature.hasValue() && signature->numerator > 0 && signature->denominator > 0)
    {
        // 6/8 gives 6 * 4 / 8 = 3 quarter notes. 1/32 gives 0.125 and is refused, which keeps the
        // remembered bar.
        const auto q = signature->numerator * 4.0 / signature->denominator;

        if (std::isfinite(q) && q >= 0.25)
        {
            snapshot.quarterNotesPerBar = q;
            snapshot.timeSignatureValid = true;
            rememberedQuarterNotesPerBar = q;
            rememberedQuarterNotesPerBarValid = true;
        }
    }

    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite(*ppq))
    {
        snapshot.ppqPosition = *ppq;
        snapshot.ppqValid = true;
        snapshot.ppqDerived = false;
        lastPpqPosition = *ppq;
        lastPpqValid = true;

        // Anchoring on the host's own position lets a later block without one carry on from here.
        if (snapshot.timeValid)
        {
            ppqAnchorSample = snapshot.timeInSamples;
            ppqAnchorPosition = snapshot.ppqPosition;
            ppqAnchorValid = true;
        }

        return snapshot;
    }

    // At 120 bpm and 48000 Hz this is 1/24000 of a quarter note per sample.
    const auto quarterNotesPerSample = snapshot.bpm / (validSampleRate(engineSampleRate) * 60.0);
    const auto previousBlock = static_cast<int64>(lastBlockSize);

    if (snapshot.timeValid)
    {
        // A contiguous block continues from the anchor; anything else is placed from zero.
        const auto threshold = std::max<int64>(256, 2 * previousBlock);
        // The tolerance follows the block size: 1024 samples for a previous block of 512, but 256
        // for one of 64.
        const auto contiguous =
            ppqAnchorValid && prevTimeValid && prevTransportPlaying && snapshot.isPlaying &&
            !distanceExceeds(saturatingSubtract(snapshot.timeInSamples, prevTimeInSamples), previousBlock, threshold);

        // From an anchor of 2.0 quarter notes, 512 samples at 120 bpm and 48000 Hz lead to about
        // 2.021. Placing from zero applies the present tempo to the whole timeline, so after a
        // tempo change it would jump where the anchor doesn't.
        const auto p = contiguous ? static_cast<double>(saturatingSubtract(snapshot.timeInSamples, ppqAnchorSample)) *
                                            quarterNotesPerSample +
                                        ppqAnchorPosition
                                  : static_cast<double>(snapshot.timeInSamples) * quarterNotesPerSample;

        if (std::isfinite(p))
        {
            snapshot.ppqPosition = p;
            snapshot.ppqValid = true;
            snapshot.ppqDerived = true;
        }

        if (snapshot.ppqValid)
        {
            // The anchor moves up with each derived position, so a new tempo counts only for the
            // samples after it.
            ppqAnchorSample = snapshot.timeInSamples;
            ppqAnchorPosition = snapshot.ppqPosition;
            ppqAnchorValid = true;
            lastPpqPosition = snapshot.ppqPosition;
            lastPpqValid = true;
        }

        return snapshot;
    }

    // With neither position nor sample time, the last position advances by one block on every
    // call, so this path relies on one call per block. If playback has just begun, the position
    // stays invalid.
    if (snapshot.isPlaying && prevTransportPlaying && lastPpqValid)
    {
        const auto p = static_cast<double>(std::max<int64>(previousBlock, 0)) * quarterNotesPerSample + lastPpqPosition;

        if (std::isfinite(p))
        {
            snapshot.ppqPosition = p;
            snapshot.ppqValid = true;
            snapshot.ppqDerived = true;
            lastPpqPosition = p;
        }
    }

    return snapshot;
}

int Engine::lengthInSamples(bool synced, float division, float freeTimeMs,
                            const TransportSnapshot& snapshot) const noexcept
{
    double seconds;

    if (synced)
    {
        const auto bpm = (std::isfinite(snapshot.bpm) && snapshot.bpm > 1.0) ? snapshot.bpm : 120.0;
        // One beat at 120 bpm lasts 0.5 s, which is 24000 samples at 48000 Hz.
        seconds = divisionToBeats(choiceIndex(division, 14), snapshot.quarterNotesPerBar) * 60.0 / bpm;
    }
    else
    {
        seconds = std::clamp(static_cast<double>(freeTimeMs) * 0.001, 0.01, 24.0);
    }

    // Kept in floating point until it is known to fit: a huge bar or a crawling tempo ends at the
    // cap instead of wrapping round the int range.
    const auto samples = std::round(seconds * validSampleRate(engineSampleRate));
    // A NaN free time passes through the clamp and ends as 0 here, which the callers raise to
    // their minimum.
    return std::isnan(samples) ? 0 : static_cast<int>(std::min(samples, static_cast<double>(INT32_MAX)));
}

int Engine::computeEffectLength(const TransportSnapshot& snapshot) const noexcept
{
    const auto k = lengthInSamples(isOn(params.sync), params.timeDivision, params.freeTimeMs, snapshot);

    if (k < 16)
        return 16;

    // The cap stays four frames below the history's capacity, and the inner maximum keeps it from
    // falling under 16 when that capacity is tiny.
    return std::min(k, std::max(16, historyCapacity - 4));
}

int Engine::computeSliceLength(const TransportSnapshot& snapshot, int cap) const noexcept
{
    const auto k = lengthInSamples(isOn(params.loopSync), params.stutterRateDivision, params.loopFreeTimeMs, snapshot);

    if (k < 8)
        return 8;

    // The minimum of 8 wins over a smaller cap: with a cap of 5 the result is still 8.
    return std::min(k, std::max(8, cap));
}

double Engine::exactEffectLength(const TransportSnapshot& snapshot, int length) const noexcept
{
    // Only a synced length has a fraction worth carrying; anything clamped keeps its whole samples.
    if (!isOn(params.sync))
        return static_cast<double>(length);

    const auto bpm = (std::isfinite(snapshot.bpm) && snapshot.bpm > 1.0) ? snapshot.bpm : 120.0;
    const auto samples = divisionToBeats(choiceIndex(params.timeDivision, 14), snapshot.quarterNotesPerBar) * 60.0 /
                         bpm * validSampleRate(engineSampleRate);

    // More than half a sample apart means the length was clamped, not just rounded. One beat at
    // 130 bpm and 48000 Hz is 22153.846 samples against a length of 22154, so the fraction is
    // kept.
    if (!std::isfinite(samples) || std::abs(samples - static_cast<double>(length)) > 0.5)
        return static_cast<double>(length);

    return samples;
}

float Engine::rawSmoothCurve() const noexcept
{
    // The power lifts low settings: a smooth of 50 gives about 0.747, so beginTransition fades for
    // about 34 ms instead of 23.5.
    return std::pow(clamp01(params.smooth * 0.01f), 0.42f);
}
