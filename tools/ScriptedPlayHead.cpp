/*
 * Runs a scripted transport on the run's own sample count. Scripted changes wait in a list until
 * beginBlock finds them due and applies them to the state, which getPosition reports during the
 * block and endBlock then moves on. The run count advances even while stopped, whereas the
 * reported sample and quarter-note positions move only while playing. Each block therefore needs
 * beginBlock, processing and endBlock in that order.
 */
#include "ScriptedPlayHead.h"

#include <cmath>

void ScriptedPlayHead::at(juce::int64 runSample, std::function<void(State&)> change)
{
    changes.push_back({runSample, std::move(change)});
}

void ScriptedPlayHead::setTempoAt(juce::int64 runSample, double bpm)
{
    at(runSample, [bpm](State& s) { s.bpm = bpm; });
}

void ScriptedPlayHead::setPlayingAt(juce::int64 runSample, bool playing)
{
    at(runSample, [playing](State& s) { s.playing = playing; });
}

void ScriptedPlayHead::jumpAt(juce::int64 runSample, double ppqPosition, juce::int64 samplePosition)
{
    at(runSample,
       [ppqPosition, samplePosition](State& s)
       {
           s.ppqPosition = ppqPosition;
           s.samplePosition = samplePosition;
       });
}

void ScriptedPlayHead::setTimeSignatureAt(juce::int64 runSample, int numerator, int denominator)
{
    at(runSample,
       [numerator, denominator](State& s)
       {
           s.numerator = numerator;
           s.denominator = denominator;
       });
}

void ScriptedPlayHead::beginBlock(int)
{
    // Due changes apply in scripted order, so the later of two wins. With blocks of 512, a change
    // at sample 700 takes effect at 1024, not inside the block that starts at 512.
    for (auto it = changes.begin(); it != changes.end();)
    {
        if (it->runSample <= runSamples)
        {
            it->apply(state);
            it = changes.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void ScriptedPlayHead::endBlock(int numSamples, double sampleRate)
{
    runSamples += numSamples;

    if (!state.playing)
        return;

    state.samplePosition += numSamples;

    // Seconds times beats per second: 24000 samples at 48000 Hz and 120 BPM add one quarter note.
    if (sampleRate > 0.0)
        state.ppqPosition += static_cast<double>(numSamples) / sampleRate * state.bpm / 60.0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    ++queries;

    if (!state.hasPosition)
        return {};

    PositionInfo info;
    info.setTimeInSamples(state.samplePosition);
    info.setIsPlaying(state.playing);
    info.setIsLooping(state.looping);

    if (state.hasTempo)
        info.setBpm(state.bpm);

    if (state.hasTimeSignature)
        info.setTimeSignature(TimeSignature{state.numerator, state.denominator});

    if (state.hasPpqPosition)
    {
        info.setPpqPosition(state.ppqPosition);

        if (state.hasBarStart && state.numerator > 0 && state.denominator > 0)
        {
            // In 6/8 a bar is 3 quarters, so position 7.5 lies in bar 2 and reports 6, or 9 with
            // barStartAhead. Bars are counted from position 0 as if the current signature had held
            // throughout; floor also puts negative positions at the bar start before them.
            const auto quartersPerBar = 4.0 * state.numerator / state.denominator;
            const auto bar = std::floor(state.ppqPosition / quartersPerBar) + (state.barStartAhead ? 1.0 : 0.0);
            info.setPpqPositionOfLastBarStart(bar * quartersPerBar);
        }
    }

    return info;
}
