#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

class EngineDisplayState;
class HalvorineGUI;

// The Slow mode's picture: the input of the last bars from the engine's bar view, with its capture windows in
// alternating colours, and below it the stretched output, each window drawn stretched by the inverse of the
// playback speed. The output lane is an illustration of the stretch, not a trace of the engine's output.
class SlowView
{
public:
    struct Look
    {
        float s = 1.0f;
        bool powered = true;
        float playEnvelope = 0.0f; // the Tape view's smoothed playing level
        bool sync = true;
        float rateRaw = 4.0f;
        float timeDivisionRaw = 9.0f;
        float freeTimeMsRaw = 500.0f;
    };

    // Nothing to advance: the view's state changes as it paints, and the Tape view's step clears the anchor.
    void advance(HalvorineGUI& panel, double nowMs);
    void paint(juce::Graphics& g, juce::Rectangle<float> area, HalvorineGUI& panel);

    void paintWith(juce::Graphics& g, juce::Rectangle<float> r, const Look& look, const EngineDisplayState& display);

    void clearAnchor() noexcept
    {
        stretchAnchorValid = false;
        stretchAnchorQn = std::numeric_limits<double>::quiet_NaN();
    }

    double stretchAnchorQn = std::numeric_limits<double>::quiet_NaN();
    bool stretchAnchorValid = false;
    double stretchLastLengthQn = -1.0;
    double stretchLastRateFactor = -1.0;
    double stretchLastSpanQn = -1.0;
    bool stretchLastSync = true;

private:
    juce::Path inputPath, inputSegments[2], outputSegments[2];
};
