#pragma once

#include "EngineDisplayState.h"

#include <juce_graphics/juce_graphics.h>

// The engine's record of the input as a view reads it at one moment: each step the lowest and highest input of its
// samples. Times are seconds before the newest step; what the record does not hold (older than it reaches, or from
// before it started) has no values. Message thread; reading allocates nothing.
class InputRecord
{
public:
    using Envelope = EngineDisplayState::Envelope;

    explicit InputRecord(const EngineDisplayState& display) noexcept;

    double getRate() const noexcept { return rate; }
    // How far back the record reaches, in seconds (0 while it holds fewer than two steps).
    double heldSeconds() const noexcept;

    // The input from fromAgo to toAgo (fromAgo the older) as count points, oldest first, each a low and a high:
    // where the recorded steps are fewer than the points, the lines between the steps' lows and between their highs;
    // else the lowest and highest of each point's share of the steps. What the record does not hold reads as
    // silence.
    void resample(double fromAgo, double toAgo, float* low, float* high, int count) const noexcept;

    // The lowest and highest input over a stretch, the lines between the recorded steps included at its ends (so
    // that a stretch shorter than a step gets the part of the line it crosses); held is false where the record has
    // nothing.
    struct Column
    {
        float low = 0.0f, high = 0.0f;
        bool held = false;
    };
    Column stretch(double fromAgo, double toAgo) const noexcept;
    // Column index of count equal columns across a span that ends now (column 0 the oldest).
    Column column(double spanSeconds, int index, int count) const noexcept;

private:
    // Linear between recorded steps; silence outside what is held.
    Envelope at(double position) const noexcept;
    Envelope step(juce::int64 n) const noexcept;

    const EngineDisplayState& display;
    juce::int64 oldest = 0, newest = -1;
    double rate = 750.0;
};

// A span of the recorded input across an area, the newest step at its right edge, drawn as one vertical stroke per
// device pixel column from the column's lowest to highest input (thicknessFactor s thicker, its half above and
// below): a single colour over many columns costs less as rectangles than through a canvas. Nothing where the record
// has nothing, nor in an area 5 s wide or high or less.
void drawRecordWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thicknessFactor, float s,
                    const EngineDisplayState& display, double spanSeconds);
