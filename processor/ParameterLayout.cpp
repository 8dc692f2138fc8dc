/*
 * Builds the parameter set that the value tree state is created from. Small helpers wrap each
 * parameter type, and createParameterLayout adds them one by one to a layout that it returns.
 * Ranges, choice positions and defaults here have to agree with the limits in validateModeSettings
 * and the first row of defaultModeSettings, because mode 0 is the default mode.
 */
#include "HalvorineAudioProcessor.h"

namespace
{
juce::ParameterID pid(const char* id)
{
    // The 1 is the framework's version hint for the parameter, separate from the product version.
    return juce::ParameterID{id, 1};
}

juce::NormalisableRange<float> linearRange(float start, float end, float interval)
{
    return juce::NormalisableRange<float>(start, end, interval);
}

// Skews the range so that the centre value sits at normalised 0.5. For 10 to 16000 with centre
// 500, half travel gives 500 instead of 8005, leaving finer control over short times. The centre
// must lie strictly between start and end.
juce::NormalisableRange<float> centredRange(float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> range(start, end, interval);
    range.setSkewForCentre(centre);
    return range;
}

using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

void addBool(Layout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add(std::make_unique<juce::AudioParameterBool>(pid(id), name, defaultValue));
}

void addChoice(Layout& layout, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
{
    layout.add(std::make_unique<juce::AudioParameterChoice>(pid(id), name, choices, defaultIndex));
}

void addFloat(Layout& layout, const char* id, const char* name, juce::NormalisableRange<float> range,
              float defaultValue)
{
    layout.add(std::make_unique<juce::AudioParameterFloat>(pid(id), name, range, defaultValue));
}
} // namespace

// The one parameter table, in host order.
juce::AudioProcessorValueTreeState::ParameterLayout HalvorineAudioProcessor::createParameterLayout()
{
    namespace id = ParameterIDs;
    namespace choices = ParameterChoices;

    Layout layout;
    addBool(layout, id::power, "Power", true);
    addChoice(layout, id::mode, "Mode", choices::modes(), 0);
    addBool(layout, id::sync, "Tempo Sync", true);
    // Index 12 is "1 Bar", the same default that mode 0 remembers.
    addChoice(layout, id::timeDivision, "Time / Length", choices::tempoDivisions(), 12);
    addFloat(layout, id::freeTimeMs, "Free Time", centredRange(10.0f, 16000.0f, 0.1f, 500.0f), 1000.0f);
    addChoice(layout, id::rate, "Rate / Speed", choices::rates(), 2);
    addFloat(layout, id::shape, "Shape", linearRange(0.0f, 100.0f, 0.01f), 50.0f);
    addFloat(layout, id::warpDepth, "Warp Depth", centredRange(0.0f, 100.0f, 0.01f, 20.0f), 18.0f);
    addFloat(layout, id::warpRate, "Drift Rate", centredRange(0.01f, 2.0f, 0.001f, 0.22f), 0.18f);
    addChoice(layout, id::reverseStartup, "Reverse Startup", choices::reverseStartup(), 0);
    addFloat(layout, id::smooth, "Smooth", linearRange(0.0f, 100.0f, 0.01f), 35.0f);
    // Index 3 is "1/16".
    addChoice(layout, id::stutterRateDivision, "Loop / Slice Division", choices::tempoDivisions(), 3);
    addBool(layout, id::loopSync, "Loop / Slice Sync", true);
    addFloat(layout, id::loopFreeTimeMs, "Free Loop / Slice Time", centredRange(10.0f, 16000.0f, 0.1f, 125.0f),
             125.0f);
    addChoice(layout, id::tapeDirection, "Tape Direction", choices::tapeDirections(), 0);
    addChoice(layout, id::triggerMode, "Trigger Mode", choices::triggerModes(), 0);
    // Not among the remembered mode settings; recallModeSettings switches it off.
    addBool(layout, id::trigger, "Engage", false);
    addFloat(layout, id::mix, "Mix", linearRange(0.0f, 100.0f, 0.01f), 100.0f);
    addFloat(layout, id::output, "Output", linearRange(-18.0f, 12.0f, 0.01f), 0.0f);
    return layout;
}
