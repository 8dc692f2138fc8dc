/*
 * Runs the engine, first directly and then through the processor, and requires that processing a
 * block allocates no memory. Signal generation and set-up stay outside the counted scope, so only
 * the process call is measured. The processor test also follows what is heard and shown: Reverse's
 * silent first capture, a reset request being consumed, the host readouts and the return to
 * untouched input after power off.
 */
#include "EngineTestSupport.h"
#include "HalvorineAudioProcessor.h"
#include "helpers/AllocationGuard.h"

#include <gtest/gtest.h>

TEST(EngineRealTime, ProcessingAllocatesNothingInAnyMode)
{
    EngineDisplayState display;
    Engine engine(display);
    std::atomic<bool> resetRequest{false};
    juce::AudioBuffer<float> buffer(2, 4096);
    juce::Random random(99);

    EngineParameters params;
    params.sync = 0;
    params.freeTimeMs = 30.0f;
    params.loopFreeTimeMs = 10.0f;
    params.mix = 50;
    engine.prepare(48000.0, 4096, params);

    SteadyHost host;
    auto processed = 0;

    for (int block = 0; block < 600; ++block)
    {
        // The settings change on different periods, so their combinations keep shifting. The mode
        // moves on every 60 blocks and starts again from 0 at block 360.
        params.mode = static_cast<float>((block / 60) % 6);
        params.triggerMode = (block / 30) % 2 == 0 ? 0.0f : 1.0f;
        params.trigger = (block / 7) % 2 == 0 ? 1.0f : 0.0f;
        params.tapeDirection = (block / 120) % 2 == 0 ? 0.0f : 1.0f;
        params.sync = (block / 200) % 2 == 0 ? 0.0f : 1.0f;
        host.playing = (block / 90) % 3 != 0;
        resetRequest = block % 97 == 0;

        const auto n = 1 + random.nextInt(4096);
        // The view points into the buffer allocated before the loop, and n runs from 1 to the 4096
        // samples the engine was prepared for.
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                view.setSample(c, i, random.nextFloat() - 0.5f);

        const auto position = host.next(n);
        {
            ScopedAllocationCount count;
            engine.process(view, 2, 2, position, params, resetRequest);
            ASSERT_EQ(count.allocations(), 0u) << "block " << block;
        }

        processed += n;
    }

    // Guards against a run that hardly processed anything: blocks average about 2048 samples, so
    // roughly 1.2 million are expected.
    EXPECT_GT(processed, 600 * 1000);
}

TEST(EngineRealTime, ProcessorDrivesTheEngineWithoutAllocating)
{
    HalvorineAudioProcessor processor;
    processor.setParameterValue("mode", 1.0f, true);
    processor.setParameterValue("sync", 0.0f, true);
    processor.setParameterValue("freeTimeMs", 20.0f, true);
    processor.prepareToPlay(44100.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    juce::Random random(5);
    auto mutedWhileWaiting = true;
    auto playsTheFirstCapture = true;

    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(c, i, random.nextFloat() - 0.5f);

        if (block == 4)
            processor.engineResetPending = true;

        {
            ScopedAllocationCount count;
            processor.processBlock(buffer, midi);
            ASSERT_EQ(count.allocations(), 0u) << "block " << block;
        }

        // Reverse mutes the input until its first 882-sample capture is complete, then plays it.
        if (block == 0)
            for (int i = 100; i < 512; ++i)
                mutedWhileWaiting = mutedWhileWaiting && buffer.getSample(0, i) == 0.0f;

        // The capture ends 882 - 512 = 370 samples into this block, so checking from 400 leaves a
        // margin of 30.
        if (block == 1)
            for (int i = 400; i < 512; ++i)
                playsTheFirstCapture = playsTheFirstCapture && buffer.getSample(0, i) != 0.0f;
    }

    EXPECT_TRUE(mutedWhileWaiting);
    EXPECT_TRUE(playsTheFirstCapture);
    EXPECT_FALSE(processor.engineResetPending.load()) << "the request was taken";
    // No play head was given to the processor, so the display shows 120 BPM and a stopped host.
    EXPECT_EQ(processor.displayState.getHostBpm(), 120.0f);
    EXPECT_FALSE(processor.displayState.getHostIsPlaying());

    // Power off: the processor hands back its input untouched once the 15 ms ramp has run.
    processor.setParameterValue("power", 0.0f, true);

    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> input(2, 512);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                input.setSample(c, i, random.nextFloat() - 0.5f);

        buffer.makeCopyOf(input);
        processor.processBlock(buffer, midi);

        // 15 ms is about 662 samples at 44.1 kHz, so the ramp ends inside the second block and
        // exact equality can be asked from the third.
        if (block < 2)
            continue;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ(buffer.getSample(c, i), input.getSample(c, i));
    }
}
