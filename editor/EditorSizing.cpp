/*
 * Turns a display area, the product's limits and a scale preset into window sizes. Widths are
 * settled first and heights follow by dividing by the aspect ratio, except for stored sizes, whose
 * two sides are clamped separately. Float settings are checked for non-finite values before they
 * are rounded, because converting such a value to int is undefined. No state is kept between
 * calls.
 */
#include "EditorSizing.h"

namespace EditorSizing
{
namespace
{
// Half away from zero, from a value already known to be in int range.
int roundHalfAway(double x)
{
    return static_cast<int>(std::round(x));
}

// roundf of a width setting, made finite and kept in int range first.
int roundedWidthSetting(float value)
{
    return std::isfinite(value) ? static_cast<int>(std::round(juce::jlimit(-1.0e9f, 1.0e9f, value))) : 1;
}

int nearestClamped(float value, int lo, int hi)
{
    // Infinity also gives the lower limit, even when positive.
    if (!std::isfinite(value))
        return lo;

    return juce::jlimit(lo, hi, juce::roundToInt(juce::jlimit(-1.0e9, 1.0e9, static_cast<double>(value))));
}
} // namespace

double aspectOf(const PluginInfo& info)
{
    const double a = static_cast<double>(info.aspectRatio);
    // Zero and negative ratios become 0.1 and non-finite ones 1, so callers can divide by the
    // result.
    return std::isfinite(a) ? juce::jmax(a, 0.1) : 1.0;
}

double guiScaleFactor(int guiScalePreset)
{
    switch (guiScalePreset)
    {
    case 0:
        return 0.5;
    case 1:
        return 0.75;
    case 3:
        return 1.25;
    case 4:
        return 1.5;
    default:
        return 1.0;
    }
}

juce::Rectangle<int> computeDefaultSize(juce::Rectangle<int> userArea, const PluginInfo& info, int guiScalePreset)
{
    const int displayW = userArea.getWidth();
    const int displayH = userArea.getHeight();
    const double a = aspectOf(info);

    // The display caps the maximum, and the maximum caps the minimum, so lo never exceeds hi, even
    // on a display narrower than minWidth.
    const int hi = juce::jmax(1, juce::jmin(displayW, roundedWidthSetting(info.maxWidth)));
    const int lo = juce::jmax(1, juce::jmin(hi, roundedWidthSetting(info.minWidth)));

    const float share = std::isfinite(info.displayHeightShare) ? info.displayHeightShare : 0.0f;
    // With a display height of 1080, a share of 0.5 and an aspect of 1.5, w is 810 if the limits
    // allow it, and h is 540. Preset 4 then makes that 1215 x 810.
    int w = juce::roundToInt(static_cast<float>(displayH) * share * static_cast<float>(a));
    w = w < lo ? lo : juce::jmin(w, hi);
    const int h = juce::jmax(1, roundHalfAway(w / a));

    const double f = guiScaleFactor(guiScalePreset);
    const int ws = juce::jmax(1, roundHalfAway(w * f));
    const int hs = juce::jmax(1, roundHalfAway(h * f));

    // Scaled sizes that fit the display are not clamped to the limits: 50 % may be below the minimum.
    if (ws <= displayW && hs <= displayH)
        return {ws, hs};

    // Shrinks by the tighter side: 2250 x 1500 on a 1920 x 1080 area gives k = 0.72, so 1620 x
    // 1080 before the limits apply.
    const double k = juce::jmin(static_cast<double>(displayH) / hs, static_cast<double>(displayW) / ws, 1.0);
    int w2 = juce::jmax(1, roundHalfAway(ws * k));
    w2 = w2 < lo ? lo : juce::jmin(w2, hi);
    int h2 = juce::jmax(1, roundHalfAway(w2 / a));

    // Raising the width to lo can push the height past the display again. The display then wins,
    // and the width may end below lo.
    if (h2 > displayH)
    {
        h2 = displayH;
        w2 = juce::jmax(1, juce::jmin(hi, roundHalfAway(displayH * a)));
    }

    return {w2, h2};
}

SizeLimits computeSizeLimits(juce::Rectangle<int> userArea, const PluginInfo& info)
{
    const double a = aspectOf(info);
    SizeLimits limits;
    limits.maxWidth = juce::jmax(1, juce::jmin(userArea.getWidth(), roundedWidthSetting(info.maxWidth)));
    limits.minWidth = juce::jmax(1, juce::jmin(limits.maxWidth, roundedWidthSetting(info.minWidth)));
    limits.minHeight = juce::jmax(1, roundHalfAway(limits.minWidth / a));
    // Keeps the height range from inverting, as jlimit needs its lower bound not above its upper
    // one.
    limits.maxHeight = juce::jmax(limits.minHeight, roundHalfAway(limits.maxWidth / a));
    return limits;
}

juce::Point<int> clampStoredSize(float width, float height, const SizeLimits& limits)
{
    return {nearestClamped(width, limits.minWidth, limits.maxWidth),
            nearestClamped(height, limits.minHeight, limits.maxHeight)};
}

int menuBarHeight(int editorHeight, const PluginInfo& info)
{
    const float share = std::isfinite(info.menuBarHeightShare) ? info.menuBarHeightShare : 0.0f;
    return static_cast<int>(std::round(static_cast<float>(editorHeight) * share));
}

bool isStorableSize(int width, int height, const PluginInfo& info)
{
    // Unlike the resize limits, this minimum is not capped by the display, so on a very narrow
    // display a window at its smallest limit may not count as storable.
    const int minW = std::isfinite(info.minWidth) ? juce::roundToInt(juce::jlimit(-1.0e9f, 1.0e9f, info.minWidth)) : 1;
    const int minH = juce::jmax(1, roundHalfAway(minW / aspectOf(info)));
    return width >= minW && height >= minH;
}

juce::Rectangle<int> chooseUserArea(const juce::Rectangle<int>* userAreaHoldingWindow,
                                    const juce::Rectangle<int>* mainDisplayUserArea, juce::Rectangle<int> allUserAreas)
{
    if (userAreaHoldingWindow != nullptr)
        return *userAreaHoldingWindow;

    if (mainDisplayUserArea != nullptr)
        return *mainDisplayUserArea;

    return allUserAreas;
}
} // namespace EditorSizing
