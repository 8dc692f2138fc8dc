#pragma once

#include "LoopPassReader.h"
#include "PictureKey.h"
#include "ReverseMaths.h"
#include "TraceSpans.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class EngineDisplayState;
struct ViewContext;

// The Reverse mode's picture: the live input with the window now being recorded, and a timeline of the completed
// windows, each mirrored in time, drifting left as the engine plays them backwards. The history is a fixed array
// with a block for each pass the engine publishes; a step allocates nothing.
class ReverseView
{
public:
    static constexpr int numSlots = 512;
    static constexpr int maxPassesPerStep = 64;

    // What one step reads from the panel and the processor.
    struct Inputs
    {
        int mode = 0;
        double windowSeconds = 0.0; // the panel's window, before the 10 ms floor
        double barSpanSeconds = 0.0;
        bool hostPlaying = false;
        bool triggered = false;
        bool engaged = false;
    };

    // What the painter reads.
    struct Look
    {
        float s = 1.0f;
        bool powered = true;
        double windowSeconds = 0.0;
        double barSpanSeconds = 0.0;
        double hostBpm = 120.0;
        juce::String timeText;
    };

    void advance(const ViewContext& context, double nowMs);
    void paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context);
    // Adds to key what the picture is drawn from beyond the panel's common values (see PictureKey).
    void addPictureKey(PictureKey& key, const ViewContext& context) const;

    void step(const Inputs& in, const EngineDisplayState& display, double nowMs) noexcept;
    void paintWith(juce::Graphics& g, juce::Rectangle<float> r, const Look& look, const EngineDisplayState& display);

    void resetReverseHistory() noexcept;
    // The window a pass plays, as the 192 points of a block.
    void captureReverseSnapshot(ReverseSnapshot::Wave& wave, const LoopPassLog::Pass& pass,
                                const EngineDisplayState& display) noexcept;
    void drawSnapshotWave(juce::Graphics& g, const ReverseSnapshot::Wave& wave, juce::Rectangle<float> area,
                          juce::Colour colour, float alpha, bool mirrored, float s);
    // The same wave added to the canvas begun over the timeline, drawn with the others.
    void addSnapshotWave(const ReverseSnapshot::Wave& wave, juce::Rectangle<float> area, juce::Colour colour,
                         float alpha, bool mirrored, float s);

    int activeCount() const noexcept;

    std::array<ReverseSnapshot, numSlots> reverseSnapshots{};
    double reverseLastTickMs = 0.0;
    double reverseWindowSeconds = 0.0;
    int reverseLastMode = -1;
    float reverseCaptureFlash = 0.0f;
    float reverseVisibility = 0.0f;
    ReverseSnapshot::Wave reverseLatestWave;
    bool reverseLatestValid = false;
    bool reverseRunning = false;

private:
    LoopPassReader passReader;
    LoopPassLog::Pass lastPass; // the newest pass taken, and the slot of its block (-1 none)
    int lastPassSlot = -1;

    // A window's wave, drawn as column spans: a stroke of 192 points in a narrow block costs far more.
    TraceSpans waveCanvas;
    TraceSpans::Line waveLine;

    // A timeline block's plate (its gradient and outline) for one size and look, in the device's pixels: the
    // steady blocks of a timeline share one, each copied to whole device pixels instead of filled and stroked.
    struct BlockPlate
    {
        juce::Image image;
        float width = 0.0f, height = 0.0f, flash = -1.0f, alpha = -1.0f, s = 0.0f, pixels = 0.0f;
        int margin = 0;
        unsigned lastUse = 0;
    };

    static void paintBlock(juce::Graphics& g, juce::Rectangle<float> block, float flash, float alpha, float s);
    void drawBlockPlate(juce::Graphics& g, juce::Rectangle<float> block, float flash, float alpha, float s);

    std::array<BlockPlate, 4> blockPlates;
    unsigned plateUses = 0;
};
