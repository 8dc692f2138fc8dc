#pragma once

#include "PictureKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct ViewContext;

// The Stop mode's picture: the tape speed curve of one window, with a marker that follows the engine: its read
// head through the loop (continuous play), or its tape's run along the curve since the press of Engage (triggered
// play; the engine publishes both as its playhead). Its advance step also keeps the smoothed playing level that
// the Slow view fades with.
class TapeView
{
public:
    struct Inputs
    {
        int mode = 0;
        bool hostPlaying = false;
        float playhead = 0.0f;
        bool triggered = false;
        bool engaged = false;
    };

    struct Look
    {
        float s = 1.0f;
        bool powered = true;
        bool tapeStart = false;
        bool triggered = false;  // the tape from a press, else the continuous loop
        double shapeValue = 0.0; // the Shape slider, 0..100
    };

    void advance(const ViewContext& context, double nowMs);
    void paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context);
    // Adds to key what the picture is drawn from beyond the panel's common values (see PictureKey).
    void addPictureKey(PictureKey& key, const ViewContext& context) const;

    void step(const Inputs& in, double nowMs) noexcept;
    void paintWith(juce::Graphics& g, juce::Rectangle<float> area, const Look& look);

    double tapeLastTickMs = 0.0;
    float playEnvelope = 0.0f;
    float tapeMarkerVisibility = 0.0f;
    float tapeProgress = 0.0f;
    bool tapeRunning = false; // a triggered run along the curve is under way

private:
    juce::Path linePath, shadowPath, areaPath;
};
