#pragma once

#include "LoopPassReader.h"
#include "PictureKey.h"
#include "SliceCellStrip.h"
#include "SliceMaths.h"
#include "TraceSpans.h"
#include "WaveEnvelope.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

class EngineDisplayState;
struct ViewContext;

// A captured slice of the input: its lowest and highest input at each of its points.
using SliceWave = WaveEnvelope<SliceMaths::wavePoints>;

// One captured slice of the input in a view's output history.
struct SliceSnapshot
{
    SliceWave wave;     // oldest point first
    int recordedPoints = SliceWave::size; // of the wave: fewer while its slice is still being recorded
    double age = 0.0;   // seconds since the capture, grows only while running
    float flash = 0.0f; // 1 at capture, fades over 0.3 s
    bool active = false;
};

// What one tick of a slice view reads from the panel, the parameters and the display state.
struct SliceTickInputs
{
    int mode = -1;
    double windowSeconds = 0.01; // at least 0.01
    double sliceSeconds = 0.0005;
    double spanSeconds = 0.01;
    bool playing = false;   // host transport
    bool triggered = false; // Triggered play mode
    bool held = false;      // Engage held
};

// What a slice view's painter needs besides its own state.
struct SlicePaintInputs
{
    float scale = 1.0f;
    bool powered = true;
    const EngineDisplayState* display = nullptr;
    juce::String windowText;      // the capture window as the time pill shows it
    juce::String divisionBoxText; // the slice division box's current text
    int spanBars = 1;
    double windowSeconds = 0.01;
    double sliceSeconds = 0.0005;
    double spanSeconds = 0.01;
};

// How the Stutter and Repeat pictures differ.
struct SliceStyle
{
    struct GradientEnd
    {
        juce::uint32 rgb;
        float brightenPerFlash;
        float alphaPerFlash;
        float alphaBase;
    };

    int mode;
    const char* outputLabel;
    const char* sliceSuffix;
    const char* emptySliceText;
    juce::uint32 windowRgb;
    float windowFillAlpha, windowOutlineAlpha;
    bool sliceAtWindowStart; // Repeat loops its window's first slice, Stutter its last
    GradientEnd sliceLeft, sliceRight;
    float waveThickness;
    juce::uint32 blockRgb;
    float blockAlpha;
    juce::uint32 cellLeftRgb, cellOutlineRgb;

    static const SliceStyle stutter;
    static const SliceStyle repeat;
};

// The history and animation of one slice view (Stutter or Repeat) and its painter. Message thread only; all
// storage is fixed-size and a tick allocates nothing.
class SliceCore
{
public:
    explicit SliceCore(const SliceStyle& style) noexcept;

    //==============================================================================
    // The slice timing as the panel sees it (4/4 bars).
    static double getSliceSeconds(const ViewContext& context);
    static int getViewSpanBars(const ViewContext& context);
    static double getViewSpanSeconds(const ViewContext& context);
    static SliceTickInputs readTickInputs(const ViewContext& context);
    static SlicePaintInputs readPaintInputs(const ViewContext& context);

    //==============================================================================
    // One timer tick at nowMs (the panel's clock): the passes the engine began since the last tick become blocks.
    void advance(const SliceTickInputs& in, double nowMs, const EngineDisplayState& display) noexcept;
    void resetHistory() noexcept;
    // The slice a pass loops, from the input record, over 384 points; answers how many of them the record holds
    // (the rest read as silence).
    int captureSlice(const LoopPassLog::Pass& pass, const EngineDisplayState& display, SliceWave& out) const noexcept;
    // Stores the latest capture in the first free slot, else over the oldest snapshot; answers the slot.
    int storeSnapshot(double age) noexcept;

    //==============================================================================
    void paint(juce::Graphics& g, juce::Rectangle<float> area, const SlicePaintInputs& in) const;
    // Adds to key what the picture is drawn from beyond the panel's common values (see PictureKey).
    void addPictureKey(PictureKey& key, const SliceTickInputs& in, const EngineDisplayState& display) const;
    // Runs of thin cells and narrow waves are drawn from fewer primitives; drawing every cell and every point
    // stays for comparison.
    void setDrawsEveryCell(bool shouldDrawEveryCell) noexcept { drawsEveryCell = shouldDrawEveryCell; }

    //==============================================================================
    const SliceSnapshot& snapshot(int index) const noexcept { return snapshots[static_cast<size_t>(index)]; }
    int activeSnapshotCount() const noexcept;
    const SliceWave& latestWave() const noexcept { return latest; }
    int latestRecordedPoints() const noexcept { return latestPoints; }
    bool isLatestValid() const noexcept { return latestValid; }
    float getCaptureFlash() const noexcept { return captureFlash; }
    float getVisibility() const noexcept { return visibility; }
    bool isRunning() const noexcept { return running; }
    // The pass of the latest capture (valid with it): what the engine loops now.
    const LoopPassLog::Pass& latestLoopPass() const noexcept { return latestPass; }

    // Draws a 384-point wave across an area as column spans, each from its low to its high: its first `points`
    // (what is recorded of it) from the left (nothing in an area narrower or lower than 2 s).
    void drawSliceWave(juce::Graphics& g, const SliceWave& wave, int points, juce::Rectangle<float> area,
                       juce::Colour colour, float alpha, float s, float thicknessFactor) const;

private:
    struct Lengths
    {
        double window = 0.01, slice = 0.0005;
    };

    // The window and slice the picture draws, in seconds.
    Lengths shownLengths(const SlicePaintInputs& in) const noexcept;
    bool showsLoopPass() const noexcept { return latestValid && running; }
    // A Repeat slice of the window being recorded grows in the latest block, tick by tick, until it is all in; the
    // box and the block light up then, as the engine starts repeating it.
    void growLiveSlice(const EngineDisplayState& display) noexcept;
    void paintCaptureSection(juce::Graphics& g, juce::Rectangle<float> a, const SlicePaintInputs& in, float s,
                             float dim) const;
    void paintOutputSection(juce::Graphics& g, juce::Rectangle<float> b, const SlicePaintInputs& in, float s,
                            float dim) const;
    void paintCells(juce::Graphics& g, const SliceSnapshot& shot, float bx, float bw, float sw, int count,
                    juce::Rectangle<float> bp, float s, float n, float o) const;

    const SliceStyle& style;
    std::array<SliceSnapshot, SliceMaths::historySize> snapshots{};
    SliceWave latest;
    int latestPoints = SliceWave::size;
    bool latestValid = false;
    LoopPassLog::Pass latestPass;
    int latestSlot = -1; // the block of the latest pass
    LoopPassReader passReader;
    double lastTickMs = 0.0;
    double windowSeconds = 0.0;
    double sliceSeconds = 0.0;
    int lastMode = -1;
    float captureFlash = 0.0f;
    float visibility = 0.0f;
    bool running = false;
    bool drawsEveryCell = false;
    mutable SliceCellStrip cellStrip; // scratch pieces for runs of thin cells, reused from paint to paint
    mutable TraceSpans waveCanvas;    // a wave's spans, reused from wave to wave
    mutable TraceSpans::Line waveLine;
};
