#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

class EngineDisplayState;
class HalvorineGUI;

// The Slow mode's picture: the input of the last bars from the engine's bar view, with its capture windows in
// alternating colours, and below it the stretched output, each window drawn stretched by the inverse of the
// playback speed. The output lane is an illustration of the stretch, not a trace of the engine's output; while
// triggered play waits with Engage off the output is the dry input, and the lane shows that.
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
        bool outputDry = false; // triggered play with Engage off: nothing is stretched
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
    // A trace built point by point that keeps only the ends of a flat run (neighbouring points in one bar-view
    // cell): the same line with fewer joints to stroke.
    struct TracePath
    {
        juce::Path path;
        bool hasPending = false;
        float lastY = 0.0f, pendingX = 0.0f, pendingY = 0.0f;

        void reset(int points);
        void add(float x, float y, bool penDown);
        const juce::Path& finish();
    };

    // A lane's background and grid, drawn once per size and page instead of on every paint.
    struct LaneCache
    {
        juce::Image image;
        juce::Rectangle<float> area;
        double start = 0.0, span = 0.0, barQn = 0.0;
        float s = 0.0f;
        juce::Point<int> origin;
    };

    void drawLane(juce::Graphics& g, LaneCache& cache, juce::Rectangle<float> area, double start, double spanQn,
                  double barQn, float s);

    TracePath inputPath, inputSegments[2], outputSegments[2];
    LaneCache laneCaches[2];
};
