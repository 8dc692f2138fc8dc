#pragma once

#include <juce_graphics/juce_graphics.h>

// Timing, scope ranges, slots and cell layout shared by the Stutter and Repeat views. Pure functions of their
// inputs; the views feed them from the panel. Counts that grow with a tiny slice or a long window are worked
// out in double and clamped before they become an int.
namespace SliceMaths
{
constexpr int wavePoints = 384;        // points of a captured slice
constexpr int historySize = 64;        // snapshots kept per view
constexpr int maxCellsPerBlock = 2048; // slice cells drawn per output block
constexpr int maxCapturesPerTick = 64;

// Host tempo as the panel's timing uses it: at least 1 bpm, a non-finite tempo reads as 120 bpm.
double usableBpm(double hostBpm) noexcept;

// The slice length in seconds: a tempo division (in quarter notes) when loopSync is on, else the free time;
// never below 0.5 ms and never longer than the window.
double sliceSeconds(bool loopSync, double divisionQuarterNotes, double loopFreeTimeMs, double hostBpm,
                    double windowSeconds) noexcept;

// The smallest power of two of 4/4 bars, at most 16, that holds the window.
int viewSpanBars(double windowSeconds, double hostBpm) noexcept;
double viewSpanSeconds(int bars, double hostBpm) noexcept;

// A length as a share of the view span, clamped to 0.00025 ... 1.
double spanFraction(double seconds, double spanSeconds) noexcept;

// Slices per window as drawn in one output block: 1 ... maxCellsPerBlock.
int slicesPerWindow(double windowSeconds, double sliceSeconds) noexcept;

// The age of a snapshot as a share of the view span, 0 ... 1.
float ageFraction(double ageSeconds, double spanSeconds) noexcept;

// Left edge of an output block: age 0 sits at the right edge, an age of one span one block width left of the left
// edge.
float blockLeft(float areaX, float areaWidth, float blockWidth, float ageShare) noexcept;

// Slice cell i of a block: false once the cells have reached the block's right edge (the loop stops there).
struct CellSpan
{
    float x = 0.0f;
    float width = 0.0f;
};
bool cellSpan(float blockX, float blockWidth, float sliceWidth, int index, CellSpan& cell) noexcept;

// The drawn rectangle of a cell: inset at the sides by 7.5 % of its width (at most 1.2 s), by s at top and bottom.
juce::Rectangle<float> cellBounds(CellSpan cell, float top, float height, float s) noexcept;

// Header texts: the slice division box's text in capitals with a suffix, or a fallback when the box is empty.
juce::String outputHeaderText(const juce::String& divisionBoxText, const char* suffix, const char* emptyText);
} // namespace SliceMaths
