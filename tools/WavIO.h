#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Reads and writes WAV files for the test host and its command line.
struct WavIO
{
    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    // False (and `error` says why) when the file is missing or not a readable WAV file.
    static bool read(const juce::File& file, Audio& audio, juce::String& error);

    // Writes 32-bit float by default, so that what the plug-in produced survives bit for bit.
    static bool write(const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                      juce::String& error, int bitsPerSample = 32);
};
