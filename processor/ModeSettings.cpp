/*
 * Supplies the starting timing settings of each mode and forces settings and indices into legal
 * ranges. Raw parameter values pass through roundParameterToInt first, which bounds them only
 * enough to convert, and validateModeSettings then narrows each index to its own range. The
 * functions share no mutable state.
 */
#include "ModeSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float minTimeMs = 10.0f;
constexpr float maxTimeMs = 16000.0f;
// Last index of the 15 tempo divisions; it must move together with that list.
constexpr int maxDivisionIndex = 14;
constexpr int maxRateIndex = 4;

float clampTime(float value, float fallback) noexcept
{
    // Tested first because comparisons with NaN are false, so std::clamp would hand the NaN back.
    if (std::isnan(value))
        return fallback;

    return std::clamp(value, minTimeMs, maxTimeMs);
}
} // namespace

const std::array<const char*, numModeSettingsFields> modeSettingsFieldNames{
    "sync",     "timeDivision",   "freeTimeMs",    "rate",       "stutterRateDivision",
    "loopSync", "loopFreeTimeMs", "tapeDirection", "triggerMode"};

ModeSettings defaultModeSettings(int mode) noexcept
{
    //                              sync  division  free    rate  slice  loopSync  loopFree  tape  trigger
    static const ModeSettings table[] = {{true, 12, 1000.0f, 2, 3, true, 125.0f, 0, 0},  // Slow
                                         {true, 9, 500.0f, 4, 3, true, 125.0f, 0, 0},    // Reverse
                                         {true, 12, 1200.0f, 4, 3, true, 125.0f, 0, 1},  // Stop
                                         {true, 9, 250.0f, 4, 3, true, 125.0f, 0, 0},    // Stutter
                                         {true, 11, 800.0f, 4, 6, true, 250.0f, 0, 0},   // Repeat
                                         {true, 12, 1000.0f, 4, 6, true, 125.0f, 0, 0}}; // Warp

    // The literal 5 is the last row, so a mode added to the table needs it raised too.
    return table[std::clamp(mode, 0, 5)];
}

ModeSettings validateModeSettings(ModeSettings settings) noexcept
{
    settings.timeDivision = std::clamp(settings.timeDivision, 0, maxDivisionIndex);
    settings.freeTimeMs = clampTime(settings.freeTimeMs, 1000.0f);
    settings.rate = std::clamp(settings.rate, 0, maxRateIndex);
    settings.stutterRateDivision = std::clamp(settings.stutterRateDivision, 0, maxDivisionIndex);
    settings.loopFreeTimeMs = clampTime(settings.loopFreeTimeMs, 125.0f);
    settings.tapeDirection = std::clamp(settings.tapeDirection, 0, 1);
    settings.triggerMode = std::clamp(settings.triggerMode, 0, 1);
    return settings;
}

// In the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// Infinity gives 1000000, which validateModeSettings cuts to 14 for a division.
int roundParameterToInt(float value) noexcept
{
    if (std::isnan(value))
        return 0;

    // Keeps the conversion to int defined for any float.
    constexpr float limit = 1.0e6f;
    return static_cast<int>(std::nearbyint(std::clamp(value, -limit, limit)));
}
