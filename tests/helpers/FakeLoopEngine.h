#pragma once

// Plays the engine's part for the looping pictures' tests without audio: the input pushed into the display state
// sample by sample, and the passes a looping mode publishes. Continuous play: a pass at every window edge (edges at
// whole windows from sample 0) that loops the window just ended, or for Repeat with a slice shorter than the window
// the first slice of the window that begins there, heard live as it is recorded; triggered play: a pass at the press
// looping the newest whole window, then one every window while Engage stays held.
#include "EngineDisplayState.h"
#include "TransportSnapshot.h"

#include <functional>

class FakeLoopEngine
{
public:
    enum class Slice
    {
        first, // Repeat
        last,  // Stutter
        whole  // Reverse, Slow
    };

    FakeLoopEngine(EngineDisplayState& displayToFeed, double sampleRate) : display(displayToFeed)
    {
        display.prepare(sampleRate);
    }

    // The input at each sample (counted since prepare).
    std::function<float(juce::int64)> input = [](juce::int64) { return 0.0f; };
    // Off, the input goes on without passes.
    bool publishes = true;

    void setLoop(int windowSamples, int sliceSamples, Slice which)
    {
        window = windowSamples;
        slice = sliceSamples;
        kind = which;
    }

    void setTriggered(bool isTriggered) { triggered = isTriggered; }

    void setHeld(bool isHeld)
    {
        if (isHeld && !held)
        {
            pressAt = samples;
            display.setEngagePress(samples);
            newestWindow = samples / window * window - window;
            if (newestWindow >= 0 && publishes)
                publish(samples);
        }

        held = isHeld;
    }

    // Pushes n samples, publishing the passes that begin on the way.
    void advance(int n)
    {
        const TransportSnapshot stopped; // the bar view is not drawn from here

        for (int i = 0; i < n; ++i)
        {
            const auto v = input(samples);
            display.pushScopeSample(v);
            display.pushBarViewSample(v, stopped, 0, 0);
            ++samples;

            if (!publishes)
                continue;

            if (!triggered && samples % window == 0)
            {
                newestWindow = kind == Slice::first && slice < window ? samples : samples - window;
                publish(samples);
            }
            else if (triggered && held && samples > pressAt && (samples - pressAt) % window == 0 && newestWindow >= 0)
            {
                publish(samples);
            }
        }
    }

    juce::int64 now() const { return samples; }

private:
    void publish(juce::int64 start)
    {
        LoopPassLog::Pass pass;
        pass.start = start;
        pass.windowStart = newestWindow;
        pass.windowLength = window;
        pass.sliceLength = kind == Slice::whole ? window : slice;
        pass.sliceStart = kind == Slice::last ? window - slice : 0;
        display.getLoopPasses().add(pass);
    }

    EngineDisplayState& display;
    int window = 96, slice = 24;
    Slice kind = Slice::last;
    bool triggered = false, held = false;
    juce::int64 samples = 0, pressAt = -1, newestWindow = -1;
};
