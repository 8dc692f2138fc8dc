#pragma once

// State blocks and parameter sets shared by the unit tests and the fuzzing tools. Free of the test
// framework, so that the fuzzers can use it too.
#include "HalvorineAudioProcessor.h"

#include <cstddef>
#include <map>

namespace TestState
{
using ParameterValues = std::map<juce::String, float>;

// A state block as the host would hand it back: magic, little-endian length, text, zero byte.
inline juce::MemoryBlock makeStateBlock(const void* text, size_t numBytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.write("VC2!", 4);
    out.writeInt(static_cast<int>(numBytes));
    out.write(text, numBytes);
    out.writeByte(0);
    out.flush();
    return block;
}

inline juce::MemoryBlock makeStateBlock(const juce::String& xmlText)
{
    return makeStateBlock(xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
}

inline juce::MemoryBlock stateBlockOf(HalvorineAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// Every parameter away from its default, each to a legal value.
inline ParameterValues nonDefaultValues()
{
    return {{"power", 0.0f},         {"mode", 3.0f},
            {"sync", 0.0f},          {"timeDivision", 5.0f},
            {"freeTimeMs", 2345.6f}, {"rate", 1.0f},
            {"shape", 12.34f},       {"warpDepth", 61.5f},
            {"warpRate", 1.234f},    {"reverseStartup", 1.0f},
            {"smooth", 77.77f},      {"stutterRateDivision", 10.0f},
            {"loopSync", 0.0f},      {"loopFreeTimeMs", 432.1f},
            {"tapeDirection", 1.0f}, {"triggerMode", 1.0f},
            {"trigger", 1.0f},       {"mix", 42.0f},
            {"output", -7.5f}};
}

inline void setParameters(HalvorineAudioProcessor& processor, const ParameterValues& values)
{
    for (const auto& [id, value] : values)
        processor.setParameterValue(id, value, true);
}

// The panel's mode switch as one undo step: the left mode's timing is remembered, the entered one's recalled.
inline void switchModeLikeThePanel(HalvorineAudioProcessor& processor, int from, int to)
{
    processor.beginUndoGesture("Change Halvorine Mode");
    processor.storeModeSettings(from);
    processor.setParameterFromGui("mode", static_cast<float>(to));
    processor.recallModeSettings(to);
    processor.endUndoGesture();
}
} // namespace TestState
