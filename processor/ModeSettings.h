#pragma once

#include <array>

// The timing settings one mode remembers: the nine parameters that change meaning from mode to mode.
struct ModeSettings
{
    bool sync = true;
    int timeDivision = 12;
    float freeTimeMs = 1000.0f;
    int rate = 2;
    int stutterRateDivision = 3;
    bool loopSync = true;
    float loopFreeTimeMs = 125.0f;
    int tapeDirection = 0;
    int triggerMode = 0;
};

inline constexpr int numModeSettingsFields = 9;

// Field names, in stored order; each is also the ID of the parameter the field mirrors.
extern const std::array<const char*, numModeSettingsFields> modeSettingsFieldNames;

// The remembered settings a mode starts with. Indices below 0 give Slow's, above 5 Warp's.
ModeSettings defaultModeSettings(int mode) noexcept;

// Every field clamped to its legal range. A non-finite time cannot be clamped meaningfully:
// +inf goes to the top, -inf to the bottom, NaN to the parameter's default.
ModeSettings validateModeSettings(ModeSettings settings) noexcept;

// Rounds a published parameter value to an index; NaN reads as 0, infinities as the far ends.
int roundParameterToInt(float value) noexcept;
