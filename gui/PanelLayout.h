#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

// Where the main panel's areas and controls go, as pure arithmetic on float rectangles. The design size is
// 900 x 660; every length is a design length times the panel scale. Widths and heights never go below 0.
namespace PanelLayout
{
using Rect = juce::Rectangle<float>;

inline constexpr float designWidth = 900.0f;
inline constexpr float designHeight = 660.0f;

// min(height / 660, width / 900), clamped to 0.5 ... 2 (a non-finite or negative size gives 0.5).
float scaleFor(float width, float height) noexcept;

// A child's bounds from a float rectangle: each of x, y, width and height rounded, halves to even.
juce::Rectangle<int> toChildBounds(Rect r) noexcept;

struct SliderRow
{
    Rect slider, label;
};
struct DivisionRow
{
    Rect box, down, up;
};
using ChoicePair = std::array<Rect, 2>;

// The row helpers; s is the panel scale.
SliderRow sliderRow(Rect row, float labelWidth, float s) noexcept;
DivisionRow divisionRow(Rect row, float s) noexcept;
ChoicePair choicePair(Rect row, float gap, float s) noexcept;
SliderRow knob(Rect area, float s) noexcept;

// Everything resized places apart from the controls area's contents.
struct FrameAreas
{
    float scale = 0.5f;
    Rect content, headerArea, modeStripArea, centreArea, displayArea, controlsArea, footerArea, smoothArea, mixArea,
        outputArea;
    Rect logo, powerButton;
    std::array<Rect, 6> modeButtons;
    SliderRow smooth, mix, output;
};

FrameAreas layoutFrame(float width, float height) noexcept;

// The settings the controls area depends on.
struct ControlSettings
{
    int mode = 0;
    bool sync = true;
    bool loopSync = true;
    bool triggered = false;
};

// The controls area's contents. A control this mode does not place stays empty (std::nullopt) and keeps
// whatever bounds it had; the engage button is always placed (empty bounds while continuous).
struct ControlAreas
{
    bool placed = false; // false when the controls area is empty: nothing changes at all
    Rect firstCaptionArea, secondCaptionArea, shapeCaptionArea, playModeCaptionArea;
    std::optional<DivisionRow> timeDivision, sliceDivision;
    std::optional<SliderRow> freeTime, loopFreeTime, shape, warpDepth, driftRate;
    std::optional<Rect> playbackSpeed;
    std::optional<ChoicePair> syncButtons, loopSyncButtons, tapeDirectionButtons;
    ChoicePair playModeButtons;
    Rect engageButton;
};

ControlAreas layoutControls(Rect controlsArea, float s, ControlSettings settings) noexcept;

// Which mode-dependent controls show.
struct ControlVisibility
{
    bool timeDivision = false; // timeDivisionBox and its step buttons
    bool freeTime = false;     // freeTimeSlider and its read-out
    bool syncButtons = false;
    bool playbackSpeed = false;
    bool tapeDirectionButtons = false;
    bool sliceDivision = false; // sliceDivisionBox and its step buttons
    bool loopFreeTime = false;  // loopFreeTimeSlider and its read-out
    bool loopSyncButtons = false;
    bool shape = false;
    bool warp = false; // depth and drift rate with their read-outs
    bool playModeButtons = true;
    bool engage = false;
};

ControlVisibility visibilityFor(ControlSettings settings) noexcept;
} // namespace PanelLayout
