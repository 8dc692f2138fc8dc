#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where the slider look draws its parts, as pure functions of the bounds and the panel scale s.
// One mapping serves the drawn track, the thumb, the speed detents and the mouse travel: a value's
// proportion of the slider's length p sits at left + p * trackWidth, and the framework's mouse travel
// is the same span.
namespace SliderGeometry
{
enum class LinearKind
{
    plain,
    speed, // "Playback Speed": detents labelled with the playback factors
    smooth // "Smooth": a five-step percent scale
};

// Exact, case-sensitive names.
LinearKind kindForName(const juce::String& componentName);

struct Linear
{
    juce::Rectangle<float> area; // after the label strip is removed
    float left = 0, right = 0;
    float trackWidth = 0;  // right - left (may be negative for tiny sliders)
    float drawnWidth = 0;  // at least s
    float trackHeight = 0; //
    float centreY = 0;
    juce::Rectangle<float> track;
    float thumbDiameter = 0;
    float labelBottom = 0; // the bottom of the frame: the labels hang from it
};

// frame: the rectangle the framework's default layout gives a horizontal slider without a text box.
Linear linear(juce::Rectangle<float> frame, float s, LinearKind kind);

// The framework's default frame of a horizontal slider of the given size with no text box:
// the bounds less its thumb indent, min(12, half the height), on the left and right.
juce::Rectangle<int> defaultFrame(int width, int height);

// The mouse travel that matches the drawn track: its ends rounded to whole pixels, the full height.
juce::Rectangle<int> travelBounds(int width, int height, float s, LinearKind kind);

// The thumb's centre for a proportion of the slider's length (clamped to 0 ... 1).
float thumbX(const Linear& geometry, double proportion);

// Detent and scale mark i = 0 ... 4 at the quarter points of the track.
float markX(const Linear& geometry, int i);

//==============================================================================
struct Knob
{
    juce::Rectangle<float> square; // side m, centred in the bounds less 3 s on every side
    float side = 0;
    juce::Point<float> centre;
    float pointerAngle = 0; // 1.25 pi at 0 ... 2.75 pi at 1, clockwise from twelve o'clock
};

constexpr float knobStartAngle = 1.25f * juce::MathConstants<float>::pi;
constexpr float knobEndAngle = 2.75f * juce::MathConstants<float>::pi;

Knob knob(juce::Rectangle<float> bounds, float s, float proportion);

// A point at angle phi (clockwise from twelve o'clock) and radius rho around a centre.
juce::Point<float> pointAt(juce::Point<float> centre, float phi, float rho);
} // namespace SliderGeometry
