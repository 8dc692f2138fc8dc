/*
 * Feeds a processor a looping test signal in real time. The constructor builds the bar and
 * prepares the processor before any block runs; start then puts run on a thread, which copies a
 * block, processes it and sleeps until the next is due. The destructor stops that thread before it
 * releases the processor and detaches the play head, so no block can meet either half torn down.
 */
#include "RealTimeFeeder.h"

#include "HalvorineAudioProcessor.h"

#include <chrono>
#include <cmath>

RealTimeFeeder::RealTimeFeeder(HalvorineAudioProcessor& processorToFeed, double rate, int samplesPerBlock)
    : processor(processorToFeed), sampleRate(rate), blockSize(samplesPerBlock)
{
    playHead.sampleRate = sampleRate;
    playHead.bpm = 120.0;
    signal = makeBeatSignal(sampleRate, playHead.bpm);
    block.setSize(2, blockSize);
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(sampleRate, blockSize);
}

RealTimeFeeder::~RealTimeFeeder()
{
    stop();
    processor.releaseResources();
    processor.setPlayHead(nullptr);
}

juce::AudioBuffer<float> RealTimeFeeder::makeBeatSignal(double sampleRate, double bpm)
{
    // At 48000 Hz and 120 bpm a beat is 24000 samples and the bar 96000. At least 1, since the
    // loop below divides by it.
    const auto beatSamples = juce::jmax(1, juce::roundToInt(sampleRate * 60.0 / bpm));
    const auto length = beatSamples * 4;
    juce::AudioBuffer<float> bar(2, length);
    juce::Random random(2023);

    // A whole number of sine cycles per bar, so the loop has no seam.
    const auto cycles = std::round(220.0 * length / sampleRate);
    for (int i = 0; i < length; ++i)
    {
        const auto sine = 0.22 * std::sin(2.0 * juce::MathConstants<double>::pi * cycles * i / length);
        const auto sinceBeat = static_cast<double>(i % beatSamples) / sampleRate;
        const auto accent = (i / beatSamples) == 0 ? 0.8 : 0.55;
        const auto envelope = accent * std::exp(-sinceBeat * 14.0);
        const auto thump = envelope * std::sin(2.0 * juce::MathConstants<double>::pi * 55.0 * sinceBeat);
        const auto noise = static_cast<double>(random.nextFloat() * 2.0f - 1.0f) * envelope * 0.7;
        bar.setSample(0, i, static_cast<float>(sine + thump + noise));
        bar.setSample(1, i, static_cast<float>(sine + thump - 0.8 * noise));
    }
    return bar;
}

void RealTimeFeeder::stopTransportAndSilence()
{
    jassert(!running);
    playHead.playing = false;
    signal.clear();
}

void RealTimeFeeder::start()
{
    // A second start returns here; assigning to a thread that is still joinable would terminate
    // the program.
    if (running.exchange(true))
        return;
    thread = std::thread([this] { run(); });
}

void RealTimeFeeder::stop()
{
    // Cleared before the join, or run would never leave its loop. The join waits out the current
    // block and its sleep.
    running = false;
    if (thread.joinable())
        thread.join();
}

void RealTimeFeeder::run()
{
    using Clock = std::chrono::steady_clock;
    const auto blockDuration =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(blockSize / sampleRate));
    auto due = Clock::now();

    while (running)
    {
        // Refilled on every pass, since processBlock works in place and overwrites the input.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.setSample(channel, i, signal.getSample(channel, (readPosition + i) % signal.getNumSamples()));
        readPosition = (readPosition + blockSize) % signal.getNumSamples();

        {
            const juce::ScopedLock lock(processor.getCallbackLock());
            processor.processBlock(block, midi);
        }
        playHead.advance(blockSize);

        // Counted from the previous deadline, not from the wake-up, so small oversleeps do not add
        // up.
        due += blockDuration;
        const auto now = Clock::now();
        if (now > due + blockDuration)
        {
            ++lateBlocks;
            due = now; // catch up rather than run a burst of blocks
        }
        std::this_thread::sleep_until(due);
    }
}
