#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The Warp view's speed history, head positions, speed scale and texts. Pure functions of their inputs.
namespace WarpMaths
{
constexpr int historySize = 128; // timer ticks of read speed shown
constexpr float fullWidthReserveMs = 2130.0f;
constexpr float maxReadLagShare = 0.92f;

using SpeedHistory = std::array<float, historySize>;

// One timer tick: a flat 1.00x history on entering and on leaving Warp (mode 5), then, in Warp, the oldest entry
// dropped and the current speed (clamped to 0.5 ... 1.5) appended.
void advanceSpeedHistory(SpeedHistory& history, int& historyMode, int mode, float warpSpeed) noexcept;

// Speed clamped to the graph's range 0.5 ... 1.5 (a non-finite speed reads as 1).
float clampSpeed(float speed) noexcept;
// Reserve in milliseconds, at least 0 (a non-finite reserve reads as 0).
float usableReserveMs(float reserveMs) noexcept;

// x of the read head: behind the write head by the reserve, 2130 ms spanning the strip's width, at most 92 % of the
// width and never closer than 4 s to the strip's left edge.
float readHeadX(float writeX, float stripX, float stripWidth, float reserveMs, float s) noexcept;

// Where the READ and WRITE labels go, given their widths (headLabelWidth): each beside its own head, never across a
// head or the other label. WRITE sits left of the write head; READ left of the read head, or right of it where the
// strip's left edge leaves no room. When the heads are too close for WRITE between them, WRITE goes left of the
// read head too, with READ on a second line below it. Each label is 10 s high; the first line is 2 s below the
// strip's top, the second 11 s lower; a label keeps 3 s from its head.
struct HeadLabels
{
    juce::Rectangle<float> read, write;
    bool readLeftOfHead = true; // else right of it
};
HeadLabels headLabels(float readX, float writeX, juce::Rectangle<float> strip, float readWidth, float writeWidth,
                      float s) noexcept;

// The width a label takes: its text's, and a pixel either side for the whole-pixel box it is drawn in.
float headLabelWidth(const juce::Font& font, const juce::String& text);
// That box: each edge rounded to the nearest pixel, so it keeps its place beside the head within half a pixel.
juce::Rectangle<int> headLabelBox(juce::Rectangle<float> label) noexcept;

// y of a speed on the graph: 1.00x on the middle line, 0.5 and 1.5 at 0.45 of the height below and above it.
float speedY(float speed, float graphY, float graphHeight) noexcept;

// "1065 ms RESERVE" (whole milliseconds, halves to even) and "1.00x".
juce::String reserveText(float reserveMs);
juce::String speedText(float speed);

// A rectangle with each value rounded to the nearest integer (halves to even).
juce::Rectangle<int> roundedRect(float x, float y, float w, float h) noexcept;
} // namespace WarpMaths
