/*
 * Feeds an engine generated audio block by block and keeps what comes out, so a test can compare
 * input and output frame by frame. EngineRig owns the display state, the engine, its parameters
 * and a probe onto its private members; prepare() has to come before run() or runFor(). Each run()
 * fills a block from the input function, hands it to Engine::process with a host position and
 * appends the result to the output vectors. Positions come from makePosition() or from a
 * SteadyHost, whose next() is called once per block so that its clock keeps pace with the frames
 * fed.
 */
#pragma once

// Drives the engine without a processor or host: a scripted play head, generated input and
// white-box access to the engine's state.

#include "Engine.h"
#include "EngineDisplayState.h"
#include "EngineMath.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using PositionInfo = juce::AudioPlayHead::PositionInfo;
using OptionalPosition = juce::Optional<PositionInfo>;

// Reaches the engine's private state; tests use it to set up and observe what the output alone
// cannot show.
struct EngineProbe
{
    // Held by reference, so a probe must not outlive the engine it was built on.
    Engine& engine;

// Each accessor returns a reference to the member itself, so tests can assign through it as well
// as read: probe.playIndex() = 1 changes the engine. The macro is undefined after the list so that
// it does not leak into the files that include this header.
#define HALVORINE_PROBE(member)                                                                                        \
    auto& member()                                                                                                     \
    {                                                                                                                  \
        return engine.member;                                                                                          \
    }
    HALVORINE_PROBE(engineSampleRate)
    HALVORINE_PROBE(historyCapacity)
    HALVORINE_PROBE(lastBlockSize)
    HALVORINE_PROBE(effectLength)
    HALVORINE_PROBE(lastMode)
    HALVORINE_PROBE(captureBuffers)
    HALVORINE_PROBE(playIndex)
    HALVORINE_PROBE(pendingIndex)
    HALVORINE_PROBE(recordIndex)
    HALVORINE_PROBE(recordPosition)
    HALVORINE_PROBE(loopLength)
    HALVORINE_PROBE(pendingLoopLength)
    HALVORINE_PROBE(loopReady)
    HALVORINE_PROBE(pendingReady)
    HALVORINE_PROBE(captureAligned)
    HALVORINE_PROBE(slowLiveActive)
    HALVORINE_PROBE(slowHistoryActive)
    HALVORINE_PROBE(slowHistoryReadPosition)
    HALVORINE_PROBE(pendingEffectLength)
    HALVORINE_PROBE(effectLengthCountdown)
    HALVORINE_PROBE(repeatSliceActive)
    HALVORINE_PROBE(historyRing)
    HALVORINE_PROBE(historyWriteCount)
    HALVORINE_PROBE(historyValidCount)
    HALVORINE_PROBE(tapeActive)
    HALVORINE_PROBE(tapeArmPending)
    HALVORINE_PROBE(tapeEngageHeld)
    HALVORINE_PROBE(tapeStopFinished)
    HALVORINE_PROBE(tapeStartFinished)
    HALVORINE_PROBE(tapeReadPosition)
    HALVORINE_PROBE(warpActive)
    HALVORINE_PROBE(warpArmed)
    HALVORINE_PROBE(warpReadPosition)
    HALVORINE_PROBE(warpRandomTarget)
    HALVORINE_PROBE(warpRandomState)
    HALVORINE_PROBE(readPosition)
    HALVORINE_PROBE(stepCounter)
    HALVORINE_PROBE(crossfadeLength)
    HALVORINE_PROBE(crossfadeRemaining)
    HALVORINE_PROBE(lastWetLeft)
    HALVORINE_PROBE(lastWetRight)
    HALVORINE_PROBE(effectGateSmoother)
    HALVORINE_PROBE(mixCompensationGain)
    HALVORINE_PROBE(dryEnergy)
    HALVORINE_PROBE(wetEnergy)
    HALVORINE_PROBE(crossEnergy)
    HALVORINE_PROBE(compensationSmoother)
    HALVORINE_PROBE(params)
    HALVORINE_PROBE(prevTransportPlaying)
    HALVORINE_PROBE(prevTimeValid)
    HALVORINE_PROBE(prevTimeInSamples)
    HALVORINE_PROBE(lastPpqValid)
    HALVORINE_PROBE(lastPpqPosition)
    HALVORINE_PROBE(ppqAnchorValid)
    HALVORINE_PROBE(ppqAnchorSample)
    HALVORINE_PROBE(ppqAnchorPosition)
    HALVORINE_PROBE(steadySpansEnabled)
#undef HALVORINE_PROBE

    TransportSnapshot readTransport(const OptionalPosition& position)
    {
        return engine.readTransport(position);
    }
    int computeEffectLength(const TransportSnapshot& s)
    {
        return engine.computeEffectLength(s);
    }
    int computeSliceLength(const TransportSnapshot& s, int cap)
    {
        return engine.computeSliceLength(s, cap);
    }
    void resetEngine(int length, const TransportSnapshot& s, bool sync)
    {
        engine.resetEngine(length, s, sync);
    }
    bool startLoopFromHistory(int length, int phase, bool sync)
    {
        return engine.startLoopFromHistory(length, phase, sync);
    }
    void swapCaptureBuffers()
    {
        engine.swapCaptureBuffers();
    }
    void startCrossfade(double a, double b, float c, float l, float r)
    {
        engine.startCrossfade(a, b, c, l, r);
    }
    float readCaptureWrapped(int b, int c, double p, int s, int l)
    {
        return engine.readCaptureWrapped(b, c, p, s, l);
    }
    float readLoopWithEdgeFade(int b, int c, double p, int s, int l, bool r, int f)
    {
        return engine.readLoopWithEdgeFade(b, c, p, s, l, r, f);
    }
    float readCaptureClamped(int b, int c, double p, int a)
    {
        return engine.readCaptureClamped(b, c, p, a);
    }
    float readHistory(int c, double p)
    {
        return engine.readHistory(c, p);
    }
    float readSlice(int c, int mode, int slice, int fade)
    {
        return engine.readSlice(c, mode, slice, 0.0f, fade);
    }
    void updatePlayheadDisplay(int mode, int slice)
    {
        Engine::BlockValues block;
        block.mode = mode;
        block.sliceLength = slice;
        engine.updatePlayheadDisplay(block);
    }
};

// A host position as a play head reports it; unset optionals stay missing.
inline PositionInfo makePosition(bool playing, std::optional<juce::int64> timeInSamples, std::optional<double> ppq,
                                 std::optional<double> bpm = 120.0, std::optional<std::pair<int, int>> signature = {})
{
    PositionInfo info;
    info.setIsPlaying(playing);

    // Tests whether a value was given, not whether it is non-zero: a position of 0 is still
    // reported as 0.
    if (timeInSamples)
        info.setTimeInSamples(*timeInSamples);

    if (ppq)
        info.setPpqPosition(*ppq);

    if (bpm)
        info.setBpm(*bpm);

    if (signature)
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature{signature->first, signature->second});

    return info;
}

// A host that plays at a steady tempo and reports sample and quarter-note positions.
struct SteadyHost
{
    double sampleRate = 48000.0;
    double bpm = 120.0;
    juce::int64 position = 0; // sample position of the next block
    bool playing = true;

    // Returns the position of the block's first frame and then moves on by its length. The
    // position advances even with playing set to false, so a test that needs a halted clock must
    // put it back itself.
    OptionalPosition next(int numSamples)
    {
        // Quarter notes = seconds * bpm / 60. At 48000 Hz and 120 bpm, position 24000 gives 24000
        // * 120 / 2880000 = 1.0.
        const auto ppq = static_cast<double>(position) * bpm / (60.0 * sampleRate);
        auto info = makePosition(playing, position, ppq, bpm, std::pair<int, int>{4, 4});
        position += numSamples;
        return info;
    }
};

// Owns an engine and its display state, feeds it generated input block by block and keeps the output.
struct EngineRig
{
    // Declaration order matters: the engine is built from the display state and the probe from the
    // engine, so each must exist before the next.
    EngineDisplayState display;
    Engine engine{display};
    EngineProbe probe{engine};
    EngineParameters params;
    std::atomic<bool> resetRequest{false};
    juce::AudioBuffer<float> buffer;
    int numChannels = 2;
    juce::int64 framesFed = 0;

    // Frame-coded input: each sample's value tells which frame it was.
    std::function<float(juce::int64 frame, int channel)> input = [](juce::int64 frame, int channel)
    {
        // Counting from 1 keeps frame 0 distinct from silence, and the opposite sign tells the
        // channels apart. A float holds whole numbers exactly up to 16777216, so longer runs no
        // longer give every frame its own value.
        const auto v = static_cast<float>(frame + 1);
        return channel == 0 ? v : -v;
    };

    std::vector<float> outLeft, outRight, inLeft;

    void prepare(double sampleRate, int blockSize = 512, int channels = 2)
    {
        numChannels = channels;
        // Blocks of 512 give 512 * 8 + 4096 = 8192 frames; max() keeps the size positive for a
        // block size of 0.
        buffer.setSize(numChannels, std::max(1, blockSize) * 8 + 4096);
        engine.prepare(sampleRate, blockSize, params);
        // Frame numbering and the recordings start afresh, while params, input and resetRequest
        // keep whatever the test has set.
        framesFed = 0;
        outLeft.clear();
        outRight.clear();
        inLeft.clear();
    }

    // Processes one block of numSamples frames with the given position.
    void run(int numSamples, const OptionalPosition& position = {})
    {
        if (buffer.getNumSamples() < numSamples)
            buffer.setSize(numChannels, numSamples);

        // Refers to the rig's buffer without copying, but is exactly numSamples long, so the
        // engine sees the block size the test asked for.
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), numChannels, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            for (int c = 0; c < numChannels; ++c)
                block.setSample(c, i, input(framesFed + i, c));

            // Must be kept before process(), which writes its output over the same block.
            inLeft.push_back(block.getSample(0, i));
        }

        engine.process(block, numChannels, numChannels, position, params, resetRequest);

        for (int i = 0; i < numSamples; ++i)
        {
            outLeft.push_back(block.getSample(0, i));
            // With one channel the left output is stored twice, which keeps both vectors the same
            // length.
            outRight.push_back(block.getSample(numChannels > 1 ? 1 : 0, i));
        }

        framesFed += numSamples;
    }

    // Runs total frames in blocks of blockSize, asking positionFor for each block's position.
    void runFor(juce::int64 total, int blockSize, const std::function<OptionalPosition(int)>& positionFor = {})
    {
        while (total > 0)
        {
            // The last block takes the remainder: 1000 frames in blocks of 512 run as 512 and 488.
            // A blockSize of 0 would never reduce total, so it must be at least 1.
            const auto n = static_cast<int>(std::min<juce::int64>(total, blockSize));
            run(n, positionFor ? positionFor(n) : OptionalPosition{});
            total -= n;
        }
    }
};

// Free time in ms that gives exactly the wanted number of samples at the rate.
inline float msForSamples(int samples, double sampleRate)
{
    // 24000 samples at 48000 Hz give 500 ms.
    return static_cast<float>(samples * 1000.0 / sampleRate);
}
