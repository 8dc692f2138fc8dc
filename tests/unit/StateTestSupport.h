/*
 * Reads, restores and compares processor state for tests, feeds the processor audio, and prepares
 * and inspects preset files on disk. The checking helpers report through GoogleTest, so a fatal
 * check inside one leaves that helper alone and the calling test carries on. Folder contents come
 * back as plain maps, which a test can take before and after an operation and compare with one
 * equality check. freshPresetsFolder deletes recursively, so the home folder has to be set up
 * before it is called.
 */
#pragma once

// Small helpers shared by the state, undo and preset tests.
#include "HalvorineAudioProcessor.h"
#include "helpers/StateBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

namespace StateTest
{
using TestState::makeStateBlock;
using TestState::nonDefaultValues;
using TestState::ParameterValues;
using TestState::setParameters;
using TestState::stateBlockOf;
using TestState::switchModeLikeThePanel;

inline ParameterValues parameterValues(const HalvorineAudioProcessor& processor)
{
    ParameterValues values;

    for (const auto* id : allParameterIds)
        values[id] = processor.getParameterValue(id);

    return values;
}

// Walks the expected values, so a test may list just the parameters it cares about; further ids in
// actual are ignored.
inline void expectParametersNear(const ParameterValues& actual, const ParameterValues& expected)
{
    for (const auto& [id, value] : expected)
    {
        // Has to be fatal and come first: at() throws for an id that is not in the map.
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

// The two times in milliseconds get a tolerance of 0.001; the other fields must match exactly.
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
        // The sine's argument runs on across blocks: block 1 starts at sample 256, where block 0
        // left off, so the input has no jump at block borders.
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                buffer.setSample(c, s, std::sin(0.01f * static_cast<float>(s + i * 256)) * 0.5f);

        const juce::ScopedLock lock(processor.getCallbackLock());
        processor.processBlock(buffer, midi);
    }

    // The buffer is refilled for each block, so this looks at the output of the last one. With
    // numBlocks at 0 it would just see the buffer's own contents.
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
        // A test failure alone would let execution reach the recursive delete below, so the
        // process ends here.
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

        // Folders are recorded by name without descending into them. An unreadable file and an
        // empty one both give an empty string.
        if (entry.isDirectory() || !entry.loadFileAsData(content) || content.isEmpty())
            entries[entry.getFileName()] = entry.isDirectory() ? "folder" : "";
        else
            entries[entry.getFileName()] = std::string(static_cast<const char*>(content.getData()), content.getSize());
    }

    return entries;
}

// A missing file also gives an empty string, because operator[] adds the absent key to the
// temporary map. Check for existence separately where that difference matters.
inline std::string fileBytes(const juce::File& file)
{
    return snapshotFolder(file.getParentDirectory())[file.getFileName()];
}
} // namespace StateTest
