#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// The engine runs most samples in steady spans that skip processSample's per-sample checks. Two engines,
// one with spans and one without, play the same sessions side by side: every output sample and every
// value the display shows must be the same to the bit.
namespace
{
float sessionInput(juce::int64 frame, int channel)
{
    if (frame % 9973 == 4000)
        return std::numeric_limits<float>::quiet_NaN();

    auto h = static_cast<juce::uint32>(frame) * 2654435761u + static_cast<juce::uint32>(channel) * 0x9E3779B9u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    const auto noise = static_cast<float>(h >> 8) / 16777216.0f - 0.5f;
    const auto tone = static_cast<float>(std::sin(static_cast<double>(frame) * 0.031));
    return channel == 0 ? tone * 0.5f + noise * 0.2f : noise * 0.4f - tone * 0.3f;
}

// Changes one setting the way a user or host automation would.
void changeSomething(juce::Random& random, EngineParameters& p)
{
    switch (random.nextInt(14))
    {
    case 0:
    case 1:
        p.mode = static_cast<float>(random.nextInt(6));
        break;
    case 2:
        p.triggerMode = random.nextBool() ? 1.0f : 0.0f;
        break;
    case 3:
    case 4:
        p.trigger = p.trigger >= 0.5f ? 0.0f : 1.0f;
        break;
    case 5:
        p.sync = random.nextBool() ? 1.0f : 0.0f;
        p.timeDivision = static_cast<float>(random.nextInt(12));
        break;
    case 6:
        p.freeTimeMs = 10.0f + random.nextFloat() * 400.0f;
        break;
    case 7:
        p.rate = static_cast<float>(random.nextInt(5));
        break;
    case 8:
        p.shape = random.nextFloat() * 100.0f;
        p.tapeDirection = random.nextBool() ? 1.0f : 0.0f;
        break;
    case 9:
        p.warpDepth = random.nextFloat() * 100.0f;
        p.warpRate = 0.01f + random.nextFloat() * 1.99f;
        break;
    case 10:
        p.smooth = random.nextFloat() * 100.0f;
        break;
    case 11:
        p.stutterRateDivision = static_cast<float>(random.nextInt(15));
        p.loopSync = random.nextBool() ? 1.0f : 0.0f;
        p.loopFreeTimeMs = 10.0f + random.nextFloat() * 200.0f;
        break;
    case 12:
        p.mix = random.nextBool() ? 100.0f : random.nextFloat() * 100.0f;
        break;
    default:
        p.output = random.nextFloat() * 30.0f - 18.0f;
        p.power = random.nextInt(8) == 0 ? 0.0f : 1.0f;
        break;
    }
}

int blockSizeFor(juce::Random& random)
{
    static const int sizes[] = {1, 7, 32, 64, 64, 128, 256, 512, 1024, 4096};
    return random.nextInt(4) == 0 ? 1 + random.nextInt(700) : sizes[random.nextInt(10)];
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// The first display value that differs, or an empty text.
std::string displayDifference(const EngineDisplayState& a, const EngineDisplayState& b)
{
    for (int i = 0; i < EngineDisplayState::scopeSize; ++i)
        if (!sameBits(a.getScopeSample(i), b.getScopeSample(i)))
            return "scope value " + std::to_string(i);

    if (a.getScopeWriteIndex() != b.getScopeWriteIndex())
        return "scope write index";

    const auto row = EngineDisplayState::rowForBar(a.getBarIndex());

    for (int cell = 0; cell < EngineDisplayState::barViewCells; ++cell)
        if (!sameBits(a.getBarViewCell(row, cell), b.getBarViewCell(row, cell)))
            return "bar view cell " + std::to_string(cell);

    if (a.getBarIndex() != b.getBarIndex() || !sameBits(a.getBarPhase(), b.getBarPhase()))
        return "bar position";

    if (!sameBits(a.getPlayheadPosition(), b.getPlayheadPosition()) || !sameBits(a.getWarpSpeed(), b.getWarpSpeed()) ||
        !sameBits(a.getWarpReserveMs(), b.getWarpReserveMs()))
        return "playhead or Warp readout";

    return {};
}

struct SessionCase
{
    double sampleRate;
    int channels;
    juce::int64 seed;
};

class EngineSteadySpans : public ::testing::TestWithParam<SessionCase>
{
};
} // namespace

TEST_P(EngineSteadySpans, GiveTheSameOutputAndDisplayAsTheSampleBySamplePath)
{
    const auto& c = GetParam();
    juce::Random random(c.seed);

    EngineRig withSpans, withoutSpans;
    withoutSpans.probe.steadySpansEnabled() = false;

    EngineParameters initial;
    initial.freeTimeMs = 120.0f;
    initial.loopFreeTimeMs = 30.0f;
    initial.timeDivision = 6.0f;

    for (auto* rig : {&withSpans, &withoutSpans})
    {
        rig->input = sessionInput;
        rig->params = initial;
        rig->prepare(c.sampleRate, 512, c.channels);
    }

    SteadyHost host;
    host.sampleRate = c.sampleRate;
    auto& params = withSpans.params;
    const auto total = static_cast<juce::int64>(c.sampleRate * 12.0);

    for (int blockIndex = 0; withSpans.framesFed < total; ++blockIndex)
    {
        // Mostly steady stretches, with everything a session does in between.
        if (random.nextInt(12) == 0)
            changeSomething(random, params);

        if (random.nextInt(300) == 0)
            host.position += random.nextInt(200000) - 50000; // locate or loop back

        if (random.nextInt(250) == 0)
            host.bpm = 60.0 + random.nextDouble() * 140.0;

        if (random.nextInt(400) == 0)
            host.playing = !host.playing;

        const auto reset = random.nextInt(500) == 0;
        const auto n = blockSizeFor(random);
        const auto position = host.next(n);

        for (auto* rig : {&withSpans, &withoutSpans})
        {
            rig->resetRequest = reset;
            rig->outLeft.clear();
            rig->outRight.clear();
            rig->inLeft.clear();
        }

        withoutSpans.params = params;
        withSpans.run(n, position);
        withoutSpans.run(n, position);

        for (int i = 0; i < n; ++i)
        {
            const auto left = static_cast<size_t>(i);
            ASSERT_TRUE(sameBits(withSpans.outLeft[left], withoutSpans.outLeft[left]) &&
                        sameBits(withSpans.outRight[left], withoutSpans.outRight[left]))
                << "block " << blockIndex << " (" << n << " samples), sample " << i << ", mode " << params.mode << ": "
                << withSpans.outLeft[left] << ", " << withSpans.outRight[left] << " against "
                << withoutSpans.outLeft[left] << ", " << withoutSpans.outRight[left];
        }

        const auto difference = displayDifference(withSpans.display, withoutSpans.display);
        ASSERT_TRUE(difference.empty()) << difference << " after block " << blockIndex;
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, EngineSteadySpans,
                         ::testing::Values(SessionCase{44100.0, 2, 11}, SessionCase{48000.0, 2, 12},
                                           SessionCase{48000.0, 1, 13}, SessionCase{96000.0, 2, 14},
                                           SessionCase{192000.0, 2, 15}, SessionCase{44100.0, 2, 16}),
                         [](const ::testing::TestParamInfo<SessionCase>& param)
                         {
                             return std::to_string(static_cast<int>(param.param.sampleRate)) + "Hz_" +
                                    std::to_string(param.param.channels) + "ch_seed" + std::to_string(param.param.seed);
                         });
