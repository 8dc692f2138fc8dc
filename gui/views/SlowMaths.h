#pragma once

#include <juce_graphics/juce_graphics.h>

// The Slow view's timing in quarter notes, its lane layout, its lookups into the bar view and its texts.
// Positions are doubles throughout: bar indices and period numbers may lie far beyond the range of int.

// x moved up to the next point of the grid origin + k * step; a point within 1e-7 steps of the grid counts as on it.
double ceilToGrid(double x, double step, double origin) noexcept;

// Playback speed choice k (the rounded "rate"): 0.25, 1/3, 0.5, 2/3 or 1; below 0 and above 4 clamp.
double slowSpeedFactor(int k) noexcept;
juce::String slowSpeedName(int k);

// The capture window in quarter notes; bar divisions follow the host's bar of barQn quarter notes.
double slowWindowQn(bool sync, float timeDivisionRaw, float freeTimeMsRaw, double bpm, double barQn) noexcept;

// Whole bars shown (1..32): enough to hold four windows, at least one bar.
int slowBarsShown(double windowQn, double barQn) noexcept;

// Left edge of the view: the view pages in blocks of barsShown bars.
double slowViewStartQn(juce::int64 barIndex, int barsShown, double barQn) noexcept;

struct SlowLayout
{
    juce::Rectangle<float> labelsA, inputLane, labelsB, outputLane;
};

SlowLayout slowLayout(juce::Rectangle<float> r, float s) noexcept;

// The capture windows that reach into the view: window j covers the input span
// [firstStart + j * windowQn, ...) and its stretched copy the output span [firstStart + j * sourceQn, ...).
struct SlowPeriods
{
    double first = 0.0; // number of window 0, counted from the origin
    double firstStart = 0.0;
    int segCount = 0; // at most 256
};

SlowPeriods slowPeriods(double viewStartQn, double viewEndQn, double windowQn, double sourceQn, double origin) noexcept;

// The bar view's cells that a stretch of quarter notes crosses, both its ends included: the first cell, as its bar's
// age (how many bars before the current bar index; -1 is the next bar) and its place in the bar, and how many cells
// follow it, in order (cell 384 of a bar is cell 0 of the next). valid is false for a stretch that is not finite,
// runs backwards, crosses more than 4096 cells or reaches no bar of the last 32.
struct BarViewStretch
{
    bool valid = false;
    int firstAge = 0;
    int firstCell = 0;
    int following = 0;
};

BarViewStretch slowBarViewStretch(double fromQn, double toQn, double barQn, juce::int64 barIndex) noexcept;

// Whether the bar view holds a cell of the bar age bars before the current one: one of the last 32 bars, and in the
// current bar no more than 2.5 cells beyond its last write (at barPhase).
bool slowBarViewHolds(int age, int cell, float barPhase) noexcept;

juce::String slowBarViewText(int barsShown);
juce::String slowOutputLabelText(int speedChoice, int barsShown);
