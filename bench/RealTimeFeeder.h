#pragma once

#include "BenchPlayHead.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <thread>

class HalvorineAudioProcessor;

// The processor played as a host plays it: blocks on an audio thread of its own, paced to real time, under the
// processing lock, with a playing 120 bpm transport and a signal with beats (a sine under noise bursts that decay
// from every beat), not a smooth wave.
class RealTimeFeeder
{
public:
    RealTimeFeeder(HalvorineAudioProcessor& processorToFeed, double sampleRate = 48000.0, int blockSize = 512);
    ~RealTimeFeeder();

    // Before start: the host's transport stands still and its input is silent, as in a session not playing.
    void stopTransportAndSilence();

    void start();
    void stop();

    // Blocks that started more than a block late (the machine did not keep up).
    int getLateBlocks() const noexcept { return lateBlocks.load(); }

    // One bar of the signal at the given rate (stereo); it loops seamlessly bar after bar.
    static juce::AudioBuffer<float> makeBeatSignal(double sampleRate, double bpm);

private:
    void run();

    HalvorineAudioProcessor& processor;
    const double sampleRate;
    const int blockSize;
    BenchPlayHead playHead;
    juce::AudioBuffer<float> signal, block;
    juce::MidiBuffer midi;
    int readPosition = 0;
    std::atomic<bool> running{false};
    std::atomic<int> lateBlocks{0};
    std::thread thread;
};
