#pragma once

#include "looks/Palette.h"
#include "looks/UiFont.h"
#include "views/TraceSpans.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineDisplayState;

// The panel's timing figures and the drawing helpers its frame and views share. Everything here is
// a free function of its inputs (scale, power, parameter values), so tests and benchmarks need no panel;
// the panel's members of the same names forward to them with its own scale and state.
// Message thread only.
namespace PanelMaths
{
//==============================================================================
// A colour (its own alpha byte ignored) at an alpha fraction; the byte rounds to nearest, halves to even,
// clamped to 0 ... 255.
juce::Colour rgbAlpha(juce::uint32 rgb, float alpha) noexcept;

// The palette's accent gradient from accentLeft through accentMid to accentRight, each at its own alpha.
juce::ColourGradient accentGradient(float x1, float x2, float y, juce::uint8 leftAlpha = 0xff,
                                    juce::uint8 midAlpha = 0xff, juce::uint8 rightAlpha = 0xff);

//==============================================================================
// Timing. The panel's pictures assume 4/4 bars whatever the host's time signature.

// Quarter notes of tempo division 0 ... 14; below 0 reads as 1/64, above 14 as 4 bars.
double divisionToQuarterNotes(int division) noexcept;

// The capture window in seconds from the raw parameter values "sync", "timeDivision", "freeTimeMs"
// and the host tempo (non-finite reads as 120 bpm, below 1 bpm as 1 bpm).
double windowSeconds(float syncRaw, float timeDivisionRaw, float freeTimeMsRaw, double hostBpm) noexcept;

// The smallest power of two of 4/4 bars (at most 16) that holds the window, in seconds.
double barSpanSeconds(double windowSeconds, double hostBpm) noexcept;

//==============================================================================
// Frame geometry.

// The display: its status strip (the mode name at its left, the time and transport pills from the right)
// over the screen area handed to the mode display.
struct DisplayLayout
{
    juce::Rectangle<float> inner, strip, name, timePill, transportPill, screenArea;
};
DisplayLayout displayLayout(juce::Rectangle<float> displayArea, float s);

// Where a mode's view draws inside the screen area: 1 s in from its frame.
juce::Rectangle<float> screenRect(juce::Rectangle<float> screenArea, float s);

// The plate's faint scan lines: one every 5 s (rounded to whole pixels for the count), at least one.
int scanLineCount(int panelHeight, float s);

//==============================================================================
// Drawing helpers; s is the panel scale, powered the effect's power state.
void drawScrew(juce::Graphics& g, juce::Point<float> centre, float s);
void drawSectionPanel(juce::Graphics& g, juce::Rectangle<float> area, float cornerFactor, bool gradient, float s);
void drawCaption(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float s, bool powered);
// A pill with an empty area draws nothing.
void drawStatusPill(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool highlighted,
                    float s);
// Zero divisions draw nothing at all; a negative count draws only the centre line.
void drawGrid(juce::Graphics& g, juce::Rectangle<float> area, int divisions, float alpha, float s);
// The last 384 input-scope steps across the area, each from its lowest to its highest input; nothing in an area
// 5 s wide or high or less.
// Drawn as column spans, in the caller's canvas when it keeps one from paint to paint.
void drawScopeWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thicknessFactor, float s,
                   const EngineDisplayState& display);
void drawScopeWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thicknessFactor, float s,
                   const EngineDisplayState& display, TraceSpans& canvas, TraceSpans::Line& line);
void drawLabelValue(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label,
                    const juce::String& value, float s, bool powered);
} // namespace PanelMaths
