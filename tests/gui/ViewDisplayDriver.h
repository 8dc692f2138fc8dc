#pragma once

// Fills the engine's display state as the audio thread would, so the Tape, Slow and Reverse views can be driven
// without running audio: transport, playhead, the scope ring and the bar view.
#include "EngineDisplayState.h"
#include "TransportSnapshot.h"

#include <cmath>
#include <functional>

namespace ViewDriver
{
inline void setTransport(EngineDisplayState& display, bool playing, double bpm = 120.0)
{
    display.setHostIsPlaying(playing);
    display.setHostBpm(bpm);
}

// Feeds the input as the engine does, sample by sample, for the 384 scope steps: value(i) for i = 0..383 held for a
// step each, so getScopeStep(i) reads value(i) afterwards and the input record's last 2.1 s hold the same values in
// turn.
inline void fillScope(EngineDisplayState& display, const std::function<float(int)>& value)
{
    const auto decimation = display.getScopeDecimation();
    const TransportSnapshot stopped; // the bar view fills only while a host plays

    for (int i = 0; i < EngineDisplayState::scopeSize; ++i)
    {
        const auto v = value(i);

        for (int n = 0; n < decimation; ++n)
        {
            display.pushScopeSample(v);
            display.pushBarViewSample(v, stopped, 0, 0);
        }
    }
}

// Feeds seconds of input as the engine does, sample by sample: value(t) with t the seconds before the last sample,
// so the input record (and the scope) end with value(0).
inline void feedInput(EngineDisplayState& display, double seconds, const std::function<float(double)>& value)
{
    const auto sampleRate = display.getRecordRate() * display.getBarViewDecimation();
    const auto samples = static_cast<juce::int64>(std::llround(seconds * sampleRate));
    const TransportSnapshot stopped;

    for (juce::int64 n = 0; n < samples; ++n)
    {
        const auto v = value(static_cast<double>(samples - 1 - n) / sampleRate);
        display.pushScopeSample(v);
        display.pushBarViewSample(v, stopped, 0, 0);
    }
}

// Records the bar view from fromQn up to toQn (quarter notes) with one write per cell, as a playing host would:
// afterwards the bar index and phase are those of toQn.
inline void recordBars(EngineDisplayState& display, double fromQn, double toQn, double barQn,
                       const std::function<float(double)>& signal, double bpm = 120.0)
{
    TransportSnapshot snapshot;
    snapshot.bpm = bpm;
    snapshot.quarterNotesPerBar = barQn;
    snapshot.hasInfo = snapshot.ppqValid = snapshot.isPlaying = true;
    const auto step = barQn / EngineDisplayState::barViewCells;

    for (auto q = fromQn; q <= toQn + 1e-12; q += step)
    {
        snapshot.ppqPosition = q;
        const auto v = signal(q);
        display.writeBarView({v, v}, snapshot, 0, 0);
    }
}
} // namespace ViewDriver
