/*
 * Finds a parameter's host position by comparing text and supplies the labels of the choice
 * parameters. A label's position is the value its parameter holds, so reordering a list changes
 * what saved states mean.
 */
#include "ParameterIDs.h"

int parameterIndexOf(const juce::String& parameterId) noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (parameterId == allParameterIds[static_cast<size_t>(i)])
            return i;

    return -1;
}

namespace ParameterChoices
{
juce::StringArray modes()
{
    return {"Slow", "Reverse", "Stop", "Stutter", "Repeat", "Warp"};
}

// Index 3 is "1/16", 9 is "1/4" and 12 is "1 Bar".
juce::StringArray tempoDivisions()
{
    return {"1/64", "1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D",
            "1/4T", "1/4",  "1/4D",  "1/2",  "1 Bar", "2 Bars", "4 Bars"};
}

juce::StringArray rates()
{
    return {"1/4x", "1/3x", "1/2x", "2/3x", "1x"};
}

juce::StringArray reverseStartup()
{
    return {"Live First", "Reverse Only"};
}

juce::StringArray tapeDirections()
{
    return {"Tape Stop", "Tape Start"};
}

juce::StringArray triggerModes()
{
    return {"Continuous", "Triggered"};
}
} // namespace ParameterChoices
