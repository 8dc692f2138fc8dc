/*
 * Drives an EngineRig with blocks of random size while parameters, transport and input change at
 * random, and checks samples and internal state after each block. One seeded generator is shared
 * by the test, its input callback and ChaoticHost, so the order of draws decides the whole run,
 * and adding or moving one changes all that follow. Each round alters parameters, asks the host
 * for a position, runs the engine and then checks the results. Changes build up over a pass, so
 * odd values meet in combinations.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Random transports, parameters and input over many blocks of every size: the engine must never
// produce a non-finite sample, index outside its buffers or lose its bookkeeping.
namespace
{
constexpr auto quietNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

// Six draws in ten are uniform in the range and one in ten is an endpoint. The rest are NaN, an
// infinity, or a value between -1e9 and 1e9.
float randomParameterValue(juce::Random& random, float lowest, float highest)
{
    switch (random.nextInt(10))
    {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return random.nextBool() ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    case 2:
        return (random.nextFloat() - 0.5f) * 2.0e9f;
    case 3:
        return random.nextBool() ? lowest : highest;
    default:
        return lowest + random.nextFloat() * (highest - lowest);
    }
}

// Only one field changes per call, so a NaN or infinity stays in place until that field is drawn
// again.
void randomiseOneParameter(juce::Random& random, EngineParameters& p)
{
    struct Range
    {
        float EngineParameters::*member;
        float lowest, highest;
    };
    static const Range ranges[] = {{&EngineParameters::power, 0, 1},
                                   {&EngineParameters::mode, 0, 5},
                                   {&EngineParameters::sync, 0, 1},
                                   {&EngineParameters::timeDivision, 0, 14},
                                   {&EngineParameters::freeTimeMs, 10, 16000},
                                   {&EngineParameters::rate, 0, 4},
                                   {&EngineParameters::shape, 0, 100},
                                   {&EngineParameters::warpDepth, 0, 100},
                                   {&EngineParameters::warpRate, 0.01f, 2},
                                   {&EngineParameters::smooth, 0, 100},
                                   {&EngineParameters::stutterRateDivision, 0, 14},
                                   {&EngineParameters::loopSync, 0, 1},
                                   {&EngineParameters::loopFreeTimeMs, 10, 16000},
                                   {&EngineParameters::tapeDirection, 0, 1},
                                   {&EngineParameters::triggerMode, 0, 1},
                                   {&EngineParameters::trigger, 0, 1},
                                   {&EngineParameters::mix, 0, 100},
                                   {&EngineParameters::output, -18, 12}};

    const auto& r = ranges[random.nextInt(static_cast<int>(std::size(ranges)))];
    // For the two time windows this draw survives one time in four; otherwise 10 to 310 ms
    // replaces it. At 48 kHz, 310 ms is 14880 frames, which fits many times into a pass.
    auto value = randomParameterValue(random, r.lowest, r.highest);

    // Mostly short windows, so that loops actually complete within the run.
    if (r.member == &EngineParameters::freeTimeMs || r.member == &EngineParameters::loopFreeTimeMs)
        value = random.nextInt(4) == 0 ? value : 10.0f + random.nextFloat() * 300.0f;

    p.*(r.member) = value;
}

// A host that misbehaves in every way it can, block by block.
struct ChaoticHost
{
    juce::Random& random;
    double sampleRate;
    juce::int64 time = 0;
    double ppq = 0.0;
    double bpm = 120.0;
    bool playing = true;

    // Disturbs the state, describes the block's start, then advances, so the returned position
    // excludes numSamples. The empty return skips the advance, and the next reported position is
    // then behind by that block.
    OptionalPosition next(int numSamples)
    {
        switch (random.nextInt(24))
        {
        case 0:
            return {}; // no play head
        case 1:
            playing = !playing;
            break;
        case 2:
            // Moves by up to 524288 samples either way and leaves ppq alone, so the two positions
            // disagree afterwards. Case 6 can leave time near the integer limits, where plain
            // arithmetic would overflow.
            time = EngineMath::saturatingSubtract(time, random.nextInt(1 << 20) - (1 << 19)); // locate
            break;
        case 3:
            time = 0; // loop back
            ppq = 0.0;
            break;
        case 4:
            bpm = random.nextBool() ? 1.0000001 : 1.0e6;
            break;
        case 5:
            bpm = 30.0 + random.nextDouble() * 270.0;
            break;
        case 6:
            // At most 4999 samples from a limit, so two playing blocks of 4096 are enough to reach
            // the upper one.
            time = random.nextBool() ? std::numeric_limits<juce::int64>::max() - random.nextInt(5000)
                                     : std::numeric_limits<juce::int64>::min() + random.nextInt(5000);
            break;
        default:
            break;
        }

        PositionInfo info;
        info.setIsPlaying(playing);

        // Kinds 1 to 3 omit the sample time, the ppq position or both; 4 and 5 make ppq NaN or
        // infinite, and 6 makes the tempo NaN. These faults touch only the report: the members
        // stay finite, so later blocks can recover.
        const auto kind = random.nextInt(8);

        if (kind != 1 && kind != 3)
            info.setTimeInSamples(time);

        if (kind != 2 && kind != 3)
            info.setPpqPosition(kind == 4 ? quietNaN : (kind == 5 ? infinity : ppq));

        info.setBpm(kind == 6 ? quietNaN : bpm);

        switch (random.nextInt(6))
        {
        case 0:
            info.setTimeSignature(juce::AudioPlayHead::TimeSignature{INT32_MAX, 1});
            break;
        case 1:
            // The numerator runs from -5 to 34 and the denominator from -5 to 64, so zero and
            // negative values occur in both.
            info.setTimeSignature(juce::AudioPlayHead::TimeSignature{random.nextInt(40) - 5, random.nextInt(70) - 5});
            break;
        case 2:
            break;
        default:
            info.setTimeSignature(juce::AudioPlayHead::TimeSignature{4, 4});
            break;
        }

        if (playing)
        {
            // Subtracting a negative count adds it, with saturation at the integer limit.
            time = EngineMath::saturatingSubtract(time, -numSamples);

            // Seconds times beats per second: 480 samples at 48000 Hz and 120 bpm add 0.02.
            ppq += numSamples * bpm / (60.0 * sampleRate);
        }

        return info;
    }
};

// Half the draws are uniform from 1 to 4096; the others favour the two extremes and blocks of up
// to 32.
int randomBlockSize(juce::Random& random)
{
    switch (random.nextInt(6))
    {
    case 0:
        return 1;
    case 1:
        return 4096;
    case 2:
        return 1 + random.nextInt(32);
    default:
        return 1 + random.nextInt(4096);
    }
}

// Returns void because the ASSERT macros leave the function with a plain return.
void expectSoundBookkeeping(EngineRig& rig)
{
    auto& p = rig.probe;
    const auto capacity = p.historyCapacity();

    ASSERT_EQ(p.playIndex() + p.pendingIndex() + p.recordIndex(), 3);
    // Indices from 0 to 2 that sum to 3 are either 0, 1, 2 in some order or 1, 1, 1; this excludes
    // the latter, so the three roles use different slots.
    ASSERT_TRUE(p.playIndex() != p.pendingIndex() && p.pendingIndex() != p.recordIndex());
    ASSERT_GE(p.recordPosition(), 0);
    ASSERT_LE(p.recordPosition(), capacity);
    ASSERT_LE(p.loopLength(), capacity);
    ASSERT_GE(p.effectLength(), 16);
    ASSERT_LE(p.effectLength(), capacity - 4);
    ASSERT_LE(p.historyValidCount(), capacity);
    ASSERT_TRUE(std::isfinite(p.readPosition()));
    ASSERT_TRUE(std::isfinite(p.warpReadPosition()));
    ASSERT_TRUE(std::isfinite(p.tapeReadPosition()));
    ASSERT_LE(p.crossfadeRemaining(), p.crossfadeLength());

    const auto playhead = rig.display.getPlayheadPosition();
    // NaN fails both comparisons, so the range check also covers finiteness here and for the speed
    // below.
    ASSERT_TRUE(playhead >= 0.0f && playhead <= 1.0f);
    const auto speed = rig.display.getWarpSpeed();
    ASSERT_TRUE(speed >= 0.55f && speed <= 1.45f) << speed;
    ASSERT_TRUE(std::isfinite(rig.display.getWarpReserveMs()));
}

class EngineFuzzTest : public ::testing::TestWithParam<double>
{
};
} // namespace

TEST_P(EngineFuzzTest, RandomTransportParametersAndInputGiveFiniteOutput)
{
    const auto sampleRate = GetParam();
    // The seed depends only on the rate, so a failure repeats exactly; 44100 gives 1367107.
    juce::Random random(static_cast<juce::int64>(sampleRate) * 31 + 7);

    for (int channels = 1; channels <= 2; ++channels)
    {
        EngineRig rig;
        rig.params.freeTimeMs = 80.0f;
        rig.params.loopFreeTimeMs = 20.0f;
        rig.input = [&random](juce::int64, int)
        {
            switch (random.nextInt(400))
            {
            case 0:
                return std::numeric_limits<float>::quiet_NaN();
            case 1:
                return std::numeric_limits<float>::infinity();
            case 2:
                // Finite, but its square overflows a float.
                return -1.0e30f;
            default:
                return random.nextFloat() * 2.0f - 1.0f;
            }
        };
        rig.prepare(sampleRate, randomBlockSize(random), channels);

        ChaoticHost host{random, sampleRate};
        juce::int64 processed = 0;

        while (processed < 400000)
        {
            if (random.nextInt(3) == 0)
                randomiseOneParameter(random, rig.params);

            // A NaN trigger compares false and becomes 1.
            if (random.nextInt(6) == 0)
                rig.params.trigger = rig.params.trigger >= 0.5f ? 0.0f : 1.0f; // presses and releases

            if (random.nextInt(40) == 0)
                rig.resetRequest = true;

            // Prepares again in mid-pass while the parameters and host position carry on. The size
            // is drawn separately from the block sizes below, so a block may exceed it.
            if (random.nextInt(150) == 0)
                rig.prepare(sampleRate, randomBlockSize(random), channels);

            const auto n = randomBlockSize(random);
            // Emptied so that the loop below checks this block alone and i counts from its start.
            rig.outLeft.clear();
            rig.outRight.clear();
            rig.inLeft.clear();
            // Both calls take the same n, which keeps the transport in step with the audio.
            rig.run(n, host.next(n));
            processed += n;

            for (size_t i = 0; i < rig.outLeft.size(); ++i)
            {
                ASSERT_TRUE(std::isfinite(rig.outLeft[i])) << "sample " << i << " of a block of " << n;
                ASSERT_TRUE(std::isfinite(rig.outRight[i])) << "sample " << i << " of a block of " << n;
            }

            expectSoundBookkeeping(rig);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SampleRates, EngineFuzzTest, ::testing::Values(44100.0, 48000.0, 96000.0, 192000.0));
