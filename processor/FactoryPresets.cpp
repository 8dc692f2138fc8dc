/*
 * Keeps the built-in presets as one constant table and finds a row in it by name. Both functions
 * return references to objects with static lifetime, so a caller can hold on to a result without
 * copying it. A lookup has no failure result: a name without a row gets the fallback row, and the
 * caller need not check for null.
 */
#include "FactoryPresets.h"

namespace
{
// Rows with a mode other than 5 use this pair, so loading one also sets warp depth and rate to 18
// and 0.18 instead of leaving what an earlier preset set.
constexpr float defaultWarpDepth = 18.0f;
constexpr float defaultWarpRate = 0.18f;

// Equals the parameters' defaults.
const FactoryPreset fallbackPreset{"", 0, 12, 2, 50.0f, 35.0f, 100.0f, 3, 0, 0, defaultWarpDepth, defaultWarpRate};
} // namespace

// Built on the first call and shared by all later ones. Values are matched to the fields of
// FactoryPreset by position, so a change in field order has to be made in these rows too. Row
// order is also the order of getFactoryPresetNames.
const std::vector<FactoryPreset>& factoryPresets()
{
    // clang-format off
    //  name                   mode div rate shape smooth  mix  slice tape trig  warpDepth         warpRate
    static const std::vector<FactoryPreset> presets{
        {"Half-Time",           0, 12, 2, 38.0f, 48.0f, 100.0f, 3, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"Slow-Down",           0, 12, 1, 58.0f, 58.0f, 100.0f, 3, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"Subtle Reverse",      1,  9, 4, 50.0f, 62.0f,  34.0f, 3, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"Full Reverse",        1, 12, 4, 50.0f, 52.0f, 100.0f, 3, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"Tape Stop",           2, 12, 4, 62.0f, 50.0f, 100.0f, 3, 0, 1, defaultWarpDepth, defaultWarpRate},
        {"Tape Start",          2, 12, 4, 58.0f, 50.0f, 100.0f, 3, 1, 1, defaultWarpDepth, defaultWarpRate},
        {"Fast Stutter",        3,  9, 4, 50.0f, 28.0f, 100.0f, 1, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"Rhythmic Repeat",     4, 11, 4, 50.0f, 44.0f, 100.0f, 6, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"16th Stutter Blend",  3,  6, 4, 50.0f, 18.0f,  45.0f, 3, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"16th Repeat Blend",   4,  6, 4, 50.0f, 22.0f,  45.0f, 3, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"16th Tape Dip",       2,  3, 4,  7.0f, 10.0f,  40.0f, 3, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"8th Reverse Blend",   1,  6, 4, 50.0f, 30.0f,  52.0f, 3, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"Half-Time Blend",     0, 12, 2, 38.0f, 42.0f,  55.0f, 3, 0, 0, defaultWarpDepth, defaultWarpRate},
        {"Slow Drift",          5, 12, 4, 50.0f, 40.0f,  50.0f, 6, 0, 0, 24.0f,            0.03f},
        {"Tape Drift",          5, 12, 4, 50.0f, 48.0f, 100.0f, 6, 0, 0, 14.0f,            0.14f},
        {"Wide Warp",           5, 12, 4, 50.0f, 38.0f, 100.0f, 6, 0, 0, 42.0f,            0.32f},
        {"Extreme Glitch",      3,  6, 4, 50.0f, 16.0f, 100.0f, 0, 0, 0, defaultWarpDepth, defaultWarpRate},
    };
    // clang-format on
    return presets;
}

const FactoryPreset& findFactoryPreset(const juce::String& name)
{
    for (const auto& preset : factoryPresets())
        if (name == preset.name)
            return preset;

    return fallbackPreset;
}
