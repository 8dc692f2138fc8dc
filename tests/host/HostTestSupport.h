#pragma once

#include "TestHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Shared by the host tests: the built bundle, a loaded instance and the test signals.
namespace hosttest
{
inline juce::File bundle()
{
    return juce::File(HALVORINE_VST3_PATH);
}

inline juce::File sharedObject()
{
    return bundle().getChildFile("Contents/x86_64-linux/Halvorine.so");
}

// A freshly loaded instance; the caller ASSERTs on isLoaded().
inline std::unique_ptr<TestHost> load()
{
    auto host = std::make_unique<TestHost>(bundle());
    EXPECT_TRUE(host->isLoaded()) << host->getError();
    return host;
}

// The plug-in has its own copy of JUCE, whose assertions our test logger never sees: they only reach stderr.
// While one of these lives, stderr goes to a file; at the end it is passed on and every assertion the plug-in
// reported, unless its text contains one of the tolerated parts, fails the test.
class PluginAssertionWatch
{
public:
    explicit PluginAssertionWatch(std::vector<std::string> toleratedParts = {}) : tolerated(std::move(toleratedParts))
    {
        std::fflush(stderr);
        capture = std::tmpfile();
        savedStderr = dup(STDERR_FILENO);

        if (capture != nullptr && savedStderr >= 0)
            dup2(fileno(capture), STDERR_FILENO);
    }

    ~PluginAssertionWatch()
    {
        if (capture == nullptr || savedStderr < 0)
            return;

        std::fflush(stderr);
        dup2(savedStderr, STDERR_FILENO);
        close(savedStderr);

        std::rewind(capture);
        std::string captured;
        char chunk[4096];

        for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), capture)) > 0;)
            captured.append(chunk, n);

        std::fclose(capture);
        std::fwrite(captured.data(), 1, captured.size(), stderr);

        for (const auto& line : juce::StringArray::fromLines(juce::String(captured)))
        {
            if (!line.contains("JUCE Assertion failure"))
                continue;

            const auto isTolerated = std::any_of(tolerated.begin(), tolerated.end(),
                                                 [&](const std::string& part) { return line.contains(part); });

            if (!isTolerated)
                ADD_FAILURE() << "the plug-in reported: " << line;
        }
    }

private:
    std::vector<std::string> tolerated;
    std::FILE* capture = nullptr;
    int savedStderr = -1;

    JUCE_DECLARE_NON_COPYABLE(PluginAssertionWatch)
};

// Every sample carries its frame number (and its channel in the sign and offset), exactly representable,
// so a shifted, dropped or swapped sample shows up as a wrong number, not as a small error.
inline float rampCode(int channel, int frame)
{
    const auto code = static_cast<float>(frame % 8192 + 1) / 16384.0f; // (0, 0.5]
    return channel == 0 ? code : -(code + 0.25f);
}

inline juce::AudioBuffer<float> rampCoded(int numChannels, int numFrames)
{
    juce::AudioBuffer<float> buffer(numChannels, numFrames);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
            buffer.setSample(channel, frame, rampCode(channel, frame));

    return buffer;
}

// Seeded full-scale white noise.
inline juce::AudioBuffer<float> noise(int numChannels, int numFrames, juce::int64 seed, float amplitude = 1.0f)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(numChannels, numFrames);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
            buffer.setSample(channel, frame, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

// First frame where two buffers differ in any channel, or -1 when they are identical bit for bit.
inline int firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int& channelOut)
{
    for (int frame = 0; frame < std::min(a.getNumSamples(), b.getNumSamples()); ++frame)
        for (int channel = 0; channel < std::min(a.getNumChannels(), b.getNumChannels()); ++channel)
            if (std::memcmp(a.getReadPointer(channel, frame), b.getReadPointer(channel, frame), sizeof(float)) != 0)
            {
                channelOut = channel;
                return frame;
            }

    channelOut = -1;
    return -1;
}

// The processor's own block opens with the framework's binary XML magic; the framework's private data follows it.
inline bool holdsProcessorState(const juce::MemoryBlock& componentState)
{
    return componentState.getSize() >= 4 && std::memcmp(componentState.getData(), "VC2!", 4) == 0;
}

struct SignalCheck
{
    bool allFinite = true;
    float peak = 0.0f;
};

inline SignalCheck check(const juce::AudioBuffer<float>& buffer)
{
    SignalCheck result;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int frame = 0; frame < buffer.getNumSamples(); ++frame)
        {
            const auto value = buffer.getSample(channel, frame);

            if (!std::isfinite(value))
                result.allFinite = false;
            else
                result.peak = std::max(result.peak, std::abs(value));
        }

    return result;
}

// +24 dBFS: the loudest the plug-in may ever get from full-scale input.
inline const float loudestAllowed = std::pow(10.0f, 24.0f / 20.0f);
} // namespace hosttest
