#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

// A host transport driven by a script instead of a clock. Each block reports the current state; between blocks the
// transport advances by the block's length (position in samples always, quarter notes while playing), and any scripted
// change that is due at the next block's first sample is applied at that block boundary.
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    struct State
    {
        bool hasPosition = true; // false: the host reports no transport at all
        bool hasTempo = true;
        bool hasTimeSignature = true;
        bool hasPpqPosition = true;
        bool hasBarStart = true;
        double bpm = 120.0;
        int numerator = 4;
        int denominator = 4;
        double ppqPosition = 0.0;
        juce::int64 samplePosition = 0;
        bool playing = true;
        bool looping = false;
        bool barStartAhead = false; // reports the next bar's start, as Ardour 7 does
    };

    ScriptedPlayHead() = default;
    explicit ScriptedPlayHead(State initialState) : state(initialState) {}

    // Changes applied at the first block that starts at or after the given sample of the run.
    void at(juce::int64 runSample, std::function<void(State&)> change);
    void setTempoAt(juce::int64 runSample, double bpm);
    void setPlayingAt(juce::int64 runSample, bool playing);
    void jumpAt(juce::int64 runSample, double ppqPosition, juce::int64 samplePosition);
    void setTimeSignatureAt(juce::int64 runSample, int numerator, int denominator);

    // The host calls these around every block; the run counts samples processed since the start.
    void beginBlock(int numSamples);
    void endBlock(int numSamples, double sampleRate);

    juce::Optional<PositionInfo> getPosition() const override;

    const State& current() const noexcept { return state; }
    State& current() noexcept { return state; }
    juce::int64 runPosition() const noexcept { return runSamples; }

    // How often the host asked for the position: JUCE's host asks once for every block it really hands on.
    int positionQueries() const noexcept { return queries.load(); }

private:
    struct Change
    {
        juce::int64 runSample;
        std::function<void(State&)> apply;
    };

    State state;
    std::vector<Change> changes; // in the order they were scripted
    juce::int64 runSamples = 0;
    mutable std::atomic<int> queries{0};
};
