#pragma once

#include <juce_graphics/juce_graphics.h>

class EngineDisplayState;

// The engine's record of the input as a view reads it at one moment. Times are seconds before the newest value;
// what the record does not hold (older than it reaches, or from before it started) has no values. Message
// thread; reading allocates nothing.
class InputRecord
{
public:
    explicit InputRecord(const EngineDisplayState& display) noexcept;

    double getRate() const noexcept { return rate; }
    // How far back the record reaches, in seconds (0 while it holds fewer than two values).
    double heldSeconds() const noexcept;

    // The input from fromAgo to toAgo (fromAgo the older) as count values, oldest first: interpolated between the
    // recorded values when these are fewer than count, else the value of greatest magnitude of each share (sign
    // kept, the earliest on ties). What the record does not hold reads as silence.
    void resample(double fromAgo, double toAgo, float* out, int count) const noexcept;

    // The lowest and highest input over column index of count equal columns across a span that ends now (column
    // 0 the oldest), the recorded line between the values included; held is false where the record has nothing.
    struct Column
    {
        float low = 0.0f, high = 0.0f;
        bool held = false;
    };
    Column column(double spanSeconds, int index, int count) const noexcept;

private:
    // Linear between recorded values; 0 outside what is held.
    float at(double position) const noexcept;

    const EngineDisplayState& display;
    juce::int64 oldest = 0, newest = -1;
    double rate = 750.0;
};

// A span of the recorded input across an area, the newest value at its right edge, drawn as one vertical stroke
// per pixel column from the column's lowest to highest value (thicknessFactor s thick where the line is flat).
// Nothing where the record has nothing, nor in an area 5 s wide or high or less.
void drawRecordWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thicknessFactor, float s,
                    const EngineDisplayState& display, double spanSeconds);
