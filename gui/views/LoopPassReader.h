#pragma once

#include "LoopPassLog.h"

class EngineDisplayState;

// The engine's loop passes as a view takes them, once each: those begun since it last looked. Message thread.
class LoopPassReader
{
public:
    // The passes begun since the last call into out (oldest first, at most maxPasses, the newest kept), and how
    // many. The first call takes none, and neither does the first after the log was cleared (the processor was
    // prepared): the pass under way then, the newest, is taken first by the next call, so a view opened mid-window
    // shows the window being played.
    int takeNew(const EngineDisplayState& display, LoopPassLog::Pass* out, int maxPasses) noexcept;

    // Of the passes the last call took, how many (0 or 1, the first) were already under way when the reader began
    // counting: shown at their age, their capture is past and lights nothing.
    int takenLate() const noexcept { return late; }

private:
    juce::int64 seen = -1;
    juce::int64 underWay = -1;
    int late = 0;
};

// A Repeat slice of the window being recorded: heard live from the window's start, its pass begins there, before
// the slice is all in.
bool isHeardLive(const LoopPassLog::Pass& pass) noexcept;

// A pass that begins within an eighth of a window of the one before stands in for it: the engine went round the
// old loop again for a few samples before the capture that ended there came in. So does one that begins before a
// slice heard live (Repeat's, of the window being recorded) was all in: the engine never repeated that one.
bool replacesPass(const LoopPassLog::Pass& previous, const LoopPassLog::Pass& next) noexcept;

// Where an input sample lies for the pictures: seconds before the newest value of the input record, the time the
// record and its readers count back from.
double secondsAgo(const EngineDisplayState& display, juce::int64 inputSample) noexcept;

// Input samples per second, as the display counts them.
double displaySampleRate(const EngineDisplayState& display) noexcept;
