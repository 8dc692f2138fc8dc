#pragma once

#include "PictureKey.h"
#include "TraceSpans.h"
#include "WarpMaths.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineDisplayState;
struct ViewContext;

// The Warp mode's picture: the live input as a strip of tape with the write head at its newest end and the read
// head lagging by the engine's reserve, and below it the read speed of the last 128 ticks around 1.00x.
class WarpView
{
public:
    struct PaintInputs
    {
        float scale = 1.0f;
        bool powered = true;
        const EngineDisplayState* display = nullptr;
        float warpSpeed = 1.0f;
        float warpReserveMs = 0.0f;
    };

    void advance(const ViewContext& context, double nowMs);
    void paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context);
    // Adds to key what the picture is drawn from beyond the panel's common values (see PictureKey).
    void addPictureKey(PictureKey& key, const ViewContext& context) const;
    void paint(juce::Graphics& g, juce::Rectangle<float> area, const PaintInputs& in) const;

    // One tick of the speed history with the panel's mode and the engine's speed.
    void advanceHistory(int mode, float warpSpeed) noexcept;

    const WarpMaths::SpeedHistory& speedHistory() const noexcept { return warpSpeedHistory; }
    int historyMode() const noexcept { return warpHistoryMode; }

private:
    void paintTape(juce::Graphics& g, juce::Rectangle<float> a, const PaintInputs& in) const;
    void paintSpeedGraph(juce::Graphics& g, juce::Rectangle<float> b, const PaintInputs& in) const;

    WarpMaths::SpeedHistory warpSpeedHistory{}; // oldest first; zeros until the first tick
    int warpHistoryMode = -1;
    mutable TraceSpans scopeCanvas; // the tape's wave, reused from paint to paint
    mutable TraceSpans::Line scopeLine;
};
