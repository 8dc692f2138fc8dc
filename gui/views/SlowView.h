#pragma once

#include "PictureKey.h"
#include "TraceSpans.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

class EngineDisplayState;
struct ViewContext;

// The Slow mode's picture: the input of the last bars from the engine's bar view, with its capture windows in
// alternating colours, and below it the stretched output, each window drawn stretched by the inverse of the
// playback speed. In continuous play the output lane is an illustration of the stretch, not a trace of the
// engine's output. In triggered play it follows the engine: with Engage off the output is the dry input; from the
// press on, the engine loops the window it took then, stretched, and the lanes show that window and its copies.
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
        bool engaged = false;   // triggered play with Engage held
    };

    // What the engine has looped since Engage was pressed, in quarter notes on the host's time line: the pass that
    // began at the press and the window it plays. Not valid before a pass at or after the press.
    struct HeldLoop
    {
        bool valid = false;
        double startQn = 0.0;       // where the loop began to play
        double windowStartQn = 0.0; // the captured window it plays
        double windowQn = 0.0;
        double copyQn = 0.0; // once round the loop, stretched
    };

    static HeldLoop heldLoop(const EngineDisplayState& display, double nowQn, double bpm, double factor) noexcept;

    // Nothing to advance: the view's state changes as it paints, and the panel clears the anchor while another mode
    // is shown.
    void advance(const ViewContext& context, double nowMs);
    void paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context);
    // Adds to key what the picture is drawn from beyond the panel's common values (see PictureKey).
    void addPictureKey(PictureKey& key, const ViewContext& context) const;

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
    HeldLoop lastHeldLoop; // as the last paint drew it

private:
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

    // The traces, drawn as per-column spans over each lane.
    TraceSpans inputCanvas, outputCanvas;
    TraceSpans::Line inputPath, inputSegments[2], outputSegments[2], outputDryPath;
    LaneCache laneCaches[2];
};
