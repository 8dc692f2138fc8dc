/*
 * Answers position queries from its fields and moves both positions together: 64 samples at 120
 * bpm and 48 kHz add about 0.00267 quarter notes.
 */
#include "BenchPlayHead.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> BenchPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm(bpm);
    info.setTimeSignature(TimeSignature{4, 4});
    info.setTimeInSamples(timeInSamples);
    info.setPpqPosition(ppq);
    info.setIsPlaying(playing);
    return info;
}

void BenchPlayHead::advance(int samples) noexcept
{
    if (!playing)
        return;

    timeInSamples += samples;
    ppq += samples * bpm / (60.0 * sampleRate);
}

void BenchPlayHead::locate(juce::int64 sample) noexcept
{
    // Places ppq as if the current tempo had held since sample 0.
    timeInSamples = sample;
    ppq = static_cast<double>(sample) * bpm / (60.0 * sampleRate);
}
