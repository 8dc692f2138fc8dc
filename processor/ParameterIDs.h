/*
 * Defines the vocabulary that the parameter layout, the state code and index-based look-ups share:
 * ID strings, matching positions and the sizes of the choice lists. An enumerator converts to a
 * position, and that position selects the ID string in allParameterIds. The enum, the array and
 * the order in which the layout adds parameters must therefore change together.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The parameter IDs in host order. ParamIndex follows the same order, so a cached pointer
// table can be indexed without any string look-up on the audio thread.
namespace ParameterIDs
{
// Saved states carry these strings and are matched by exact text on restore, so after a rename the
// old stored value is left behind and the parameter keeps its current one.
inline constexpr const char* power = "power";
inline constexpr const char* mode = "mode";
inline constexpr const char* sync = "sync";
inline constexpr const char* timeDivision = "timeDivision";
inline constexpr const char* freeTimeMs = "freeTimeMs";
inline constexpr const char* rate = "rate";
inline constexpr const char* shape = "shape";
inline constexpr const char* warpDepth = "warpDepth";
inline constexpr const char* warpRate = "warpRate";
inline constexpr const char* reverseStartup = "reverseStartup";
inline constexpr const char* smooth = "smooth";
inline constexpr const char* stutterRateDivision = "stutterRateDivision";
inline constexpr const char* loopSync = "loopSync";
inline constexpr const char* loopFreeTimeMs = "loopFreeTimeMs";
inline constexpr const char* tapeDirection = "tapeDirection";
inline constexpr const char* triggerMode = "triggerMode";
inline constexpr const char* trigger = "trigger";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
} // namespace ParameterIDs

// Enumerators count from 0 without gaps, so rate is 5 and allParameterIds[5] is "rate".
enum class ParamIndex
{
    power,
    mode,
    sync,
    timeDivision,
    freeTimeMs,
    rate,
    shape,
    warpDepth,
    warpRate,
    reverseStartup,
    smooth,
    stutterRateDivision,
    loopSync,
    loopFreeTimeMs,
    tapeDirection,
    triggerMode,
    trigger,
    mix,
    output
};

inline constexpr int numParameters = 19;

// Too many entries fail to compile, but too few leave null pointers at the end, so numParameters
// must match exactly.
inline constexpr std::array<const char*, numParameters> allParameterIds{
    ParameterIDs::power,          ParameterIDs::mode,          ParameterIDs::sync,
    ParameterIDs::timeDivision,   ParameterIDs::freeTimeMs,    ParameterIDs::rate,
    ParameterIDs::shape,          ParameterIDs::warpDepth,     ParameterIDs::warpRate,
    ParameterIDs::reverseStartup, ParameterIDs::smooth,        ParameterIDs::stutterRateDivision,
    ParameterIDs::loopSync,       ParameterIDs::loopFreeTimeMs, ParameterIDs::tapeDirection,
    ParameterIDs::triggerMode,    ParameterIDs::trigger,       ParameterIDs::mix,
    ParameterIDs::output};

// The index is not range-checked; pass only a declared enumerator.
inline constexpr const char* parameterIdFor(ParamIndex index) noexcept
{
    return allParameterIds[static_cast<size_t>(index)];
}

// Index of a parameter ID in host order, or -1 when the ID is not one of ours.
int parameterIndexOf(const juce::String& parameterId) noexcept;

namespace ParameterChoices
{
juce::StringArray modes();
juce::StringArray tempoDivisions();
juce::StringArray rates();
juce::StringArray reverseStartup();
juce::StringArray tapeDirections();
juce::StringArray triggerModes();
} // namespace ParameterChoices

// Must equal the number of names in modes() and of rows in the defaultModeSettings table.
inline constexpr int numModes = 6;
inline constexpr int numTempoDivisions = 15;
