#pragma once

// Small helpers shared by the state, undo and preset tests.
#include "HalvorineAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

namespace StateTest
{
using ParameterValues = std::map<juce::String, float>;

inline ParameterValues parameterValues(const HalvorineAudioProcessor& processor)
{
    ParameterValues values;

    for (const auto* id : allParameterIds)
        values[id] = processor.getParameterValue(id);

    return values;
}

inline void setParameters(HalvorineAudioProcessor& processor, const ParameterValues& values)
{
    for (const auto& [id, value] : values)
        processor.setParameterValue(id, value, true);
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

inline void expectParametersNear(const ParameterValues& actual, const ParameterValues& expected)
{
    for (const auto& [id, value] : expected)
    {
        ASSERT_TRUE(actual.count(id) == 1) << id;
        EXPECT_NEAR(actual.at(id), value, 1.0e-3f) << id;
    }
}

inline void expectAllFinite(const HalvorineAudioProcessor& processor)
{
    for (const auto* id : allParameterIds)
        EXPECT_TRUE(std::isfinite(processor.getParameterValue(id))) << id;

    EXPECT_TRUE(std::isfinite(processor.savedWindowWidth.load()));
    EXPECT_TRUE(std::isfinite(processor.savedWindowHeight.load()));
}

inline void expectModeSettingsEqual(const ModeSettings& actual, const ModeSettings& expected)
{
    EXPECT_EQ(actual.sync, expected.sync);
    EXPECT_EQ(actual.timeDivision, expected.timeDivision);
    EXPECT_NEAR(actual.freeTimeMs, expected.freeTimeMs, 1.0e-3f);
    EXPECT_EQ(actual.rate, expected.rate);
    EXPECT_EQ(actual.stutterRateDivision, expected.stutterRateDivision);
    EXPECT_EQ(actual.loopSync, expected.loopSync);
    EXPECT_NEAR(actual.loopFreeTimeMs, expected.loopFreeTimeMs, 1.0e-3f);
    EXPECT_EQ(actual.tapeDirection, expected.tapeDirection);
    EXPECT_EQ(actual.triggerMode, expected.triggerMode);
}

// A state block as the host would hand it back: magic, little-endian length, text, zero byte.
inline juce::MemoryBlock makeStateBlock(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.write("VC2!", 4);
    out.writeInt(static_cast<int>(xmlText.getNumBytesAsUTF8()));
    out.write(xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte(0);
    out.flush();
    return block;
}

inline juce::MemoryBlock stateBlockOf(HalvorineAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

inline void restore(HalvorineAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// Runs a few blocks the way the framework's client does, holding the processing lock.
inline void runBlocks(HalvorineAudioProcessor& processor, int numBlocks = 4)
{
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;

    for (int i = 0; i < numBlocks; ++i)
    {
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                buffer.setSample(c, s, std::sin(0.01f * static_cast<float>(s + i * 256)) * 0.5f);

        const juce::ScopedLock lock(processor.getCallbackLock());
        processor.processBlock(buffer, midi);
    }

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            ASSERT_TRUE(std::isfinite(buffer.getSample(c, s)));
}
// The presets folder of the test run, emptied. Refuses to touch anything outside the temporary home
// that the test main sets up.
inline juce::File freshPresetsFolder()
{
    const auto folder = PresetFileStore(makePluginInfo()).getPresetsFolder();
    const auto home = juce::File(juce::SystemStats::getEnvironmentVariable("HOME", {}));

    if (!home.getFileName().startsWith("halvorine-test-home-") || !folder.isAChildOf(home))
    {
        ADD_FAILURE() << "presets folder outside the temporary home: " << folder.getFullPathName();
        std::abort();
    }

    folder.deleteRecursively();
    return folder;
}

inline void writeFile(const juce::File& file, const juce::String& content)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithText(content, false, false, "\n"));
}

// Name and bytes of every entry in a folder, to show that an operation touched nothing else.
inline std::map<juce::String, std::string> snapshotFolder(const juce::File& folder)
{
    std::map<juce::String, std::string> entries;

    for (const auto& entry : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
    {
        juce::MemoryBlock content;

        if (entry.isDirectory() || !entry.loadFileAsData(content) || content.isEmpty())
            entries[entry.getFileName()] = entry.isDirectory() ? "folder" : "";
        else
            entries[entry.getFileName()] = std::string(static_cast<const char*>(content.getData()), content.getSize());
    }

    return entries;
}

inline std::string fileBytes(const juce::File& file)
{
    return snapshotFolder(file.getParentDirectory())[file.getFileName()];
}
} // namespace StateTest
