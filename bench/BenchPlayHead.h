#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A host transport the benchmark advances itself: 4/4, with tempo, position and play state it can change; stopped,
// it stays where it is.
class BenchPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    void advance(int samples) noexcept;
    void locate(juce::int64 sample) noexcept;

    double sampleRate = 48000.0;
    double bpm = 120.0;
    juce::int64 timeInSamples = 0;
    double ppq = 0.0;
    bool playing = true;
};
