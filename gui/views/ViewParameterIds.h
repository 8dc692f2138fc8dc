#pragma once

#include "ParameterIDs.h"

#include <juce_core/juce_core.h>

// The parameter IDs the Tape, Slow and Reverse views read, built once: a view's step reads parameters on every
// tick without building a string.
struct ViewParameterIds
{
    juce::String mode{ParameterIDs::mode};
    juce::String sync{ParameterIDs::sync};
    juce::String timeDivision{ParameterIDs::timeDivision};
    juce::String freeTimeMs{ParameterIDs::freeTimeMs};
    juce::String rate{ParameterIDs::rate};
    juce::String triggerMode{ParameterIDs::triggerMode};
    juce::String trigger{ParameterIDs::trigger};
    juce::String tapeDirection{ParameterIDs::tapeDirection};

    static const ViewParameterIds& get()
    {
        static const ViewParameterIds ids;
        return ids;
    }
};
