#pragma once

#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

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
