/*
 * Reads a whole WAV file into a float buffer, and writes such a buffer out as a new file. Both
 * directions stop at the first step that fails, put the reason in `error` and return false; on
 * success `error` stays as it was.
 */
#include "WavIO.h"

#include <memory>

bool WavIO::read(const juce::File& file, Audio& audio, juce::String& error)
{
    juce::WavAudioFormat format;
    auto stream = file.createInputStream();

    if (stream == nullptr)
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }

    // The flag makes createReaderFor delete the released stream when it is not a WAV, so the null
    // case below leaks nothing.
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(stream.release(), true));

    if (reader == nullptr)
    {
        error = file.getFullPathName() + " is not a WAV file";
        return false;
    }

    // Must come before the cast: lengthInSamples is 64-bit, while the buffer counts in int.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = file.getFullPathName() + " is too long";
        return false;
    }

    const auto length = static_cast<int>(reader->lengthInSamples);
    audio.samples.setSize(static_cast<int>(reader->numChannels), length);
    audio.sampleRate = reader->sampleRate;

    if (!reader->read(&audio.samples, 0, length, 0, true, true))
    {
        error = "cannot read the samples of " + file.getFullPathName();
        return false;
    }

    return true;
}

bool WavIO::write(const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                  juce::String& error, int bitsPerSample)
{
    // An output stream on an existing file starts at its end, so without this the new WAV would
    // follow the old bytes.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat format;
    // The writer takes the stream only when it is created; on null, `stream` still owns and frees
    // it.
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned int>(samples.getNumChannels()), bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot write WAV with " + juce::String(samples.getNumChannels()) + " channels at " +
                juce::String(bitsPerSample) + " bits";
        return false;
    }

    stream.release(); // the writer owns it now

    if (!writer->writeFromAudioSampleBuffer(samples, 0, samples.getNumSamples()))
    {
        error = "cannot write the samples to " + file.getFullPathName();
        return false;
    }

    return true;
}
