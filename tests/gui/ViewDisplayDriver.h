#pragma once

// Fills the engine's display state as the audio thread would, so the Tape, Slow and Reverse views can be driven
// without running audio: transport, playhead, the scope ring and the bar view.
#include "EngineDisplayState.h"
#include "TransportSnapshot.h"

#include <functional>

namespace ViewDriver
{
inline void setTransport(EngineDisplayState& display, bool playing, double bpm = 120.0)
{
    display.setHostIsPlaying(playing);
    display.setHostBpm(bpm);
}

// Pushes 384 scope values, oldest first; value(i) for i = 0..383, so getScopeSample(i) reads value(i) afterwards.
inline void fillScope(EngineDisplayState& display, const std::function<float(int)>& value)
{
    const auto decimation = display.getScopeDecimation();

    for (int i = 0; i < EngineDisplayState::scopeSize; ++i)
        for (int n = 0; n < decimation; ++n)
            display.pushScopeSample(value(i));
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
        display.writeBarView(signal(q), snapshot, 0, 0);
    }
}
} // namespace ViewDriver
