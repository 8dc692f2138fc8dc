// The audio thread under a long scripted session while a host thread restores state: no heap
// allocation or free, no lock of our own, and a silent tail that leaves no denormal behind.
#include "EngineTestSupport.h"
#include "HalvorineAudioProcessor.h"
#include "helpers/AllocationGuard.h"
#include "helpers/ScopedLockCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// A host transport driven by the session script; only the audio thread touches it.
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature{numerator, 4});
        info.setTimeInSamples(timeInSamples);
        info.setPpqPosition(ppq);
        info.setIsPlaying(playing);
        return info;
    }

    void advance(int samples, double sampleRate)
    {
        if (!playing)
            return;

        timeInSamples += samples;
        ppq += samples * bpm / (60.0 * sampleRate);
    }

    double bpm = 120.0;
    int numerator = 4;
    juce::int64 timeInSamples = 0;
    double ppq = 0.0;
    bool playing = true;
};

juce::MemoryBlock stateBlockOf(HalvorineAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// A state saved by another instance with the given parameter values.
juce::MemoryBlock stateWith(std::initializer_list<std::pair<const char*, float>> values)
{
    HalvorineAudioProcessor source;

    for (const auto& [id, value] : values)
        source.setParameterValue(id, value, true);

    return stateBlockOf(source);
}

// Normalised automation value of parameter p in block b: mostly wandering, with the switches that
// change the engine's behaviour (mode, Engage, trigger mode, power) moved on a slower schedule.
float automationValue(ParamIndex p, int b, juce::Random& random)
{
    if (p == ParamIndex::power)
        return (b % 600) >= 400 && (b % 600) < 420 ? 0.0f : 1.0f;

    if (p == ParamIndex::mode)
        return static_cast<float>((b / 70) % 6) / 5.0f;

    if (p == ParamIndex::trigger)
        return (b / 23) % 3 == 0 ? 0.0f : 1.0f;

    if (p == ParamIndex::triggerMode)
        return (b / 210) % 2 == 0 ? 0.0f : 1.0f;

    return random.nextFloat();
}
} // namespace

TEST(RealTimeSafetyConcurrency, ScriptedSessionAllocatesAndLocksNothingOnTheAudioThread)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSizes[] = {64, 17, 512, 256, 1, 1024, 128, 480};
    constexpr int numBlocks = 3000;

    HalvorineAudioProcessor processor;
    ScriptedPlayHead playHead;
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(sampleRate, 1024);

    std::array<juce::RangedAudioParameter*, numParameters> parameters{};

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        parameters[i] = processor.apvts.getParameter(allParameterIds[i]);
        ASSERT_NE(parameters[i], nullptr);
    }

    const juce::MemoryBlock hostStates[] = {
        stateWith({{"mode", 2.0f}, {"triggerMode", 1.0f}, {"mix", 40.0f}}),
        stateWith({{"mode", 5.0f}, {"warpDepth", 90.0f}, {"sync", 0.0f}, {"freeTimeMs", 40.0f}}),
        stateWith({{"mode", 4.0f}, {"stutterRateDivision", 0.0f}, {"output", 9.0f}}),
    };

    std::atomic<bool> audioFinished{false};
    std::atomic<int> restores{0};
    std::atomic<int> restoresDuringAudio{0};

    // The host restores and saves state on its own thread for as long as the audio runs.
    std::thread host(
        [&]
        {
            for (int round = 0; !audioFinished.load(); ++round)
            {
                const auto& block = hostStates[round % 3];
                processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));

                if (round % 4 == 0)
                    stateBlockOf(processor);

                ++restores;
                std::this_thread::yield();
            }
        });

    size_t allocations = 0, frees = 0, locks = 0, nonFinite = 0;
    int firstFaultyBlock = -1;
    int samplesProcessed = 0;

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 1024);
            juce::MidiBuffer midi;
            juce::Random random(2024);
            juce::Random automation(77);
            int restoresAtStart = restores.load();

            for (int b = 0; b < numBlocks; ++b)
            {
                const auto n = blockSizes[static_cast<size_t>(b) % std::size(blockSizes)];
                juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        view.setSample(c, i, (random.nextFloat() - 0.5f) * (b % 50 < 40 ? 1.0f : 0.0f));

                // Transport: jumps, a stop now and then, tempo and metre changes.
                if (b % 97 == 0)
                {
                    playHead.timeInSamples = random.nextInt(48000 * 60);
                    playHead.ppq = static_cast<double>(playHead.timeInSamples) * playHead.bpm / (60.0 * sampleRate);
                }

                playHead.playing = (b % 500) < 460;
                playHead.bpm = 80.0 + static_cast<double>((b / 300) % 5) * 20.0;
                playHead.numerator = (b / 800) % 2 == 0 ? 4 : 7;

                if (b == numBlocks / 2)
                    restoresAtStart = restores.load();

                {
                    ScopedAllocationCount allocationCount;

                    // What the host's automation does on this thread before it calls the processor.
                    for (int k = 0; k < 3; ++k)
                    {
                        const auto p = static_cast<ParamIndex>((b * 3 + k) % numParameters);
                        parameters[static_cast<size_t>(p)]->setValueNotifyingHost(automationValue(p, b, automation));
                    }

                    for (const auto p :
                         {ParamIndex::power, ParamIndex::mode, ParamIndex::trigger, ParamIndex::triggerMode})
                        parameters[static_cast<size_t>(p)]->setValueNotifyingHost(automationValue(p, b, automation));

                    // The processing lock is the framework's, held around the callback as the plug-in
                    // client holds it; everything inside must take no lock at all.
                    const juce::ScopedLock processingLock(processor.getCallbackLock());
                    ScopedLockCount lockCount;
                    processor.processBlock(view, midi);
                    locks += lockCount.locks();

                    allocations += allocationCount.allocations();
                    frees += allocationCount.frees();
                }

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        if (!std::isfinite(view.getSample(c, i)))
                            ++nonFinite;

                if (firstFaultyBlock < 0 && (allocations + frees + locks + nonFinite) > 0)
                    firstFaultyBlock = b;

                playHead.advance(n, sampleRate);
                samplesProcessed += n;
            }

            restoresDuringAudio = restores.load() - restoresAtStart;
            audioFinished = true;
        });

    audio.join();
    host.join();

    EXPECT_EQ(allocations, 0u) << "first faulty block " << firstFaultyBlock;
    EXPECT_EQ(frees, 0u) << "first faulty block " << firstFaultyBlock;
    EXPECT_EQ(nonFinite, 0u) << "first faulty block " << firstFaultyBlock;

    if (ScopedLockCount::isAvailable())
    {
        EXPECT_EQ(locks, 0u) << "first faulty block " << firstFaultyBlock;
    }

    EXPECT_GT(samplesProcessed, numBlocks * 300);
    EXPECT_GT(restoresDuringAudio.load(), 0) << "the restores must overlap the audio";
}

// The counters must see what they are meant to see, or a zero above proves nothing.
TEST(RealTimeSafetyConcurrency, CountersSeeBufferAllocationsAndLocks)
{
    {
        ScopedAllocationCount count;
        juce::AudioBuffer<float> buffer(2, 4096);
        buffer.clear();
        buffer.setSize(2, 8192);

        if (ScopedAllocationCount::countsCAllocator())
        {
            EXPECT_GE(count.allocations(), 2u);
            EXPECT_GE(count.frees(), 1u);
        }
    }

    if (ScopedLockCount::isAvailable())
    {
        juce::CriticalSection lock;
        ScopedLockCount count;
        {
            const juce::ScopedLock scope(lock);
        }
        EXPECT_EQ(count.locks(), 1u);
    }
}

namespace
{
bool isSubnormal(float value)
{
    return std::fpclassify(value) == FP_SUBNORMAL;
}
} // namespace

// Loud input, a tail decaying right through the subnormal range, then silence: neither the output
// nor any float the engine carries from sample to sample may be left subnormal, in any mode.
TEST(RealTimeSafety, SilentTailAfterLoudInputLeavesNoDenormals)
{
    struct Case
    {
        const char* name;
        float mode;
        float triggerMode;
    };

    const Case cases[] = {{"Slow", 0, 0},      {"Reverse", 1, 0},        {"Stop", 2, 0},
                          {"Stop tape", 2, 1}, {"Stutter", 3, 0},        {"Repeat", 4, 0},
                          {"Warp", 5, 0},      {"Warp triggered", 5, 1}, {"Slow held", 0, 1}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);

        EngineRig rig;
        rig.params.mode = c.mode;
        rig.params.triggerMode = c.triggerMode;
        rig.params.trigger = 1.0f;
        rig.params.sync = 0.0f;
        rig.params.freeTimeMs = 200.0f;
        rig.params.mix = 50.0f; // keeps the mix compensation and its energy followers running

        // 0.5 s of loud noise, a 0.5 s decay of 200 dB per 100 ms, then silence.
        rig.input = [](juce::int64 frame, int channel)
        {
            juce::Random noise(frame * 2 + channel);
            const auto loud = noise.nextFloat() * 2.0f - 1.0f;

            if (frame < 24000)
                return loud;

            if (frame < 48000)
                return loud * std::pow(10.0f, -static_cast<float>(frame - 24000) / 480.0f);

            return 0.0f;
        };

        rig.prepare(48000.0, 256);
        SteadyHost host;
        auto subnormalOutputs = 0;
        auto subnormalState = 0;

        for (int block = 0; block < 48000 * 4 / 256; ++block)
        {
            const auto before = rig.outLeft.size();
            rig.run(256, host.next(256));

            for (auto i = before; i < rig.outLeft.size(); ++i)
                subnormalOutputs += (isSubnormal(rig.outLeft[i]) || isSubnormal(rig.outRight[i])) ? 1 : 0;

            auto& p = rig.probe;
            for (const auto v : {p.dryEnergy(), p.wetEnergy(), p.crossEnergy(), p.lastWetLeft(), p.lastWetRight(),
                                 p.effectGateSmoother().getCurrentValue(), p.mixCompensationGain()})
                subnormalState += isSubnormal(v) ? 1 : 0;
        }

        EXPECT_EQ(subnormalOutputs, 0);
        EXPECT_EQ(subnormalState, 0);
    }
}
