/*
 * Feeds two engine rigs the same input, settings, host positions and block sizes, with steady
 * spans switched off in one, and compares output and display after each block. A session either
 * follows a script of time or, without one, draws its changes at random. One seeded generator
 * supplies both the changes and the block sizes, so a session repeats exactly, and adding or
 * moving a draw alters what follows it. Changes are made to one rig's parameters and copied to the
 * other before both run.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// The engine runs most samples in steady spans that skip processSample's per-sample checks. Two engines,
// one with spans and one without, play the same sessions side by side: every output sample and every
// value the display shows must be the same to the bit.
namespace
{
// The input depends on nothing but frame and channel, so both rigs receive identical samples
// without sharing state. A hash of the two gives the noise, and the tone enters the right channel
// with its sign flipped.
float sessionInput(juce::int64 frame, int channel)
{
    // Puts a NaN into both channels at frames 4000, 13973 and so on, so that the two paths must
    // also agree on bad input.
    if (frame % 9973 == 4000)
        return std::numeric_limits<float>::quiet_NaN();

    // Unsigned arithmetic wraps by definition, so the multiplications may overflow freely.
    auto h = static_cast<juce::uint32>(frame) * 2654435761u + static_cast<juce::uint32>(channel) * 0x9E3779B9u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // A float holds the upper 24 bits exactly, so the noise runs from -0.5 to just below 0.5.
    const auto noise = static_cast<float>(h >> 8) / 16777216.0f - 0.5f;
    const auto tone = static_cast<float>(std::sin(static_cast<double>(frame) * 0.031));
    return channel == 0 ? tone * 0.5f + noise * 0.2f : noise * 0.4f - tone * 0.3f;
}

// Changes one setting the way a user or host automation would.
void changeSomething(juce::Random& random, EngineParameters& p)
{
    // Mode and Engage own two of the 14 numbers each and so change twice as often as the other
    // cases. 13 falls to the default.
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
        // Toggles instead of drawing a value, so each hit is a real press or release.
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
        // Half of the draws give exactly 100, a value the continuous draw would hardly ever hit.
        p.mix = random.nextBool() ? 100.0f : random.nextFloat() * 100.0f;
        break;
    default:
        p.output = random.nextFloat() * 30.0f - 18.0f;
        // Power goes off in one of eight draws, and stays off until this case comes up again and
        // draws another number.
        p.power = random.nextInt(8) == 0 ? 0.0f : 1.0f;
        break;
    }
}

int blockSizeFor(juce::Random& random)
{
    // A quarter of the blocks take any length from 1 to 700, and the rest come from this list,
    // where 64 is twice as likely as the others.
    static const int sizes[] = {1, 7, 32, 64, 64, 128, 256, 512, 1024, 4096};
    return random.nextInt(4) == 0 ? 1 + random.nextInt(700) : sizes[random.nextInt(10)];
}

bool sameBits(float a, float b)
{
    // Comparing bytes lets a NaN match an identical NaN and tells 0.0 from -0.0. With == both
    // would go the other way.
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

bool sameBits(EngineDisplayState::Envelope a, EngineDisplayState::Envelope b)
{
    return sameBits(a.low, b.low) && sameBits(a.high, b.high);
}

// The first display value that differs, or an empty text. Every step's low and high counts: a span folds the
// samples it skips into them.
std::string displayDifference(const EngineDisplayState& a, const EngineDisplayState& b)
{
    for (int i = 0; i < EngineDisplayState::scopeSize; ++i)
        if (!sameBits(a.getScopeStep(i), b.getScopeStep(i)))
            return "scope step " + std::to_string(i);

    if (a.getScopeWriteIndex() != b.getScopeWriteIndex())
        return "scope write index";

    // The row is chosen from a's bar for both displays. If the two were on different bars, a cell
    // may be reported before the bar position is.
    const auto row = EngineDisplayState::rowForBar(a.getBarIndex());

    for (int cell = 0; cell < EngineDisplayState::barViewCells; ++cell)
        if (!sameBits(a.getBarViewCell(row, cell), b.getBarViewCell(row, cell)))
            return "bar view cell " + std::to_string(cell);

    if (a.getBarIndex() != b.getBarIndex() || !sameBits(a.getBarPhase(), b.getBarPhase()))
        return "bar position";

    // More steps than any block writes.
    const auto count = a.getRecordCount();
    if (count != b.getRecordCount())
        return "record count";

    // The counts are equal by now, so one range serves both displays. The max keeps it from
    // starting below 0 while fewer than 256 steps exist.
    for (auto n = std::max<juce::int64>(0, count - 256); n < count; ++n)
        if (!sameBits(a.getRecordStep(n), b.getRecordStep(n)))
            return "record step " + std::to_string(n);

    if (!sameBits(a.getPlayheadPosition(), b.getPlayheadPosition()) || !sameBits(a.getWarpSpeed(), b.getWarpSpeed()) ||
        !sameBits(a.getWarpReserveMs(), b.getWarpReserveMs()))
        return "playhead or Warp readout";

    return {};
}

struct SessionCase
{
    const char* name;
    double sampleRate;
    int channels;
    juce::int64 seed; // block sizes, and the changes of a session without a script
    // Runs on each rig before prepare, so the engine starts out with these settings.
    std::function<void(EngineParameters&)> setUp;
    // Called before each block with the time in seconds. Without one, the session changes things at random.
    std::function<void(double seconds, EngineParameters&)> script;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in place of
// the struct's raw bytes.
void PrintTo(const SessionCase& c, std::ostream* out)
{
    *out << c.name;
}

void shortWindows(EngineParameters& p)
{
    p.freeTimeMs = 120.0f;
    p.loopFreeTimeMs = 30.0f;
    p.timeDivision = 6.0f;
}

// Engage pressed for the first share of every period.
std::function<void(double, EngineParameters&)> engageFor(double share, double period)
{
    // Share and period are captured by value because the returned function outlives this call.
    // With a share of 0.7 and a period of 1 second, 1.2 s is pressed and 1.8 s is released. The
    // time is that of the block's start, so presses land on block edges.
    return [share, period](double t, EngineParameters& p)
    { p.trigger = std::fmod(t, period) < share * period ? 1.0f : 0.0f; };
}

std::vector<SessionCase> sessionCases()
{
    // Returns a set-up function for triggered play with a free-running window. Cases that need
    // more settings copy this helper, call its result first and then add their own.
    const auto triggered = [](float mode, float ms)
    {
        return [mode, ms](EngineParameters& p)
        {
            p.mode = mode;
            p.sync = 0.0f;
            p.freeTimeMs = ms;
            p.triggerMode = 1.0f;
        };
    };

    // The names end up in the test names, so they must be unique and keep to letters, digits and
    // underscores. Empty braces at the end leave the script unset, which selects a random session.
    return {
        {"random_44100Hz", 44100.0, 2, 11, shortWindows, {}},
        {"random_48000Hz", 48000.0, 2, 12, shortWindows, {}},
        {"random_48000Hz_mono", 48000.0, 1, 13, shortWindows, {}},
        {"random_96000Hz", 96000.0, 2, 14, shortWindows, {}},
        {"random_192000Hz", 192000.0, 2, 15, shortWindows, {}},
        {"random_44100Hz_again", 44100.0, 2, 16, shortWindows, {}},
        {"tape_stop_held_and_released", 48000.0, 2, 21, triggered(2.0f, 300.0f), engageFor(0.7, 1.0)},
        {"tape_start", 48000.0, 2, 22,
         [triggered](EngineParameters& p)
         {
             triggered(2.0f, 250.0f)(p);
             p.tapeDirection = 1.0f;
             p.shape = 70.0f;
         },
         engageFor(0.7, 1.0)},
        {"warp_triggered", 48000.0, 2, 23, triggered(5.0f, 300.0f), engageFor(0.75, 1.2)},
        {"slow_triggered_two_thirds", 44100.0, 2, 24,
         [triggered](EngineParameters& p)
         {
             triggered(0.0f, 250.0f)(p);
             p.rate = 3.0f;
         },
         engageFor(0.66, 0.6)},
        {"repeat_triggered", 48000.0, 2, 25,
         [triggered](EngineParameters& p)
         {
             triggered(4.0f, 400.0f)(p);
             p.loopSync = 0.0f;
             p.loopFreeTimeMs = 90.0f;
         },
         engageFor(0.6, 0.8)},
        {"reverse_half_mix_moving", 96000.0, 2, 26,
         [](EngineParameters& p)
         {
             p.mode = 1.0f;
             p.timeDivision = 6.0f;
         },
         [](double t, EngineParameters& p) { p.mix = t < 1.0 ? 50.0f : (t < 2.0 ? 100.0f : 30.0f); }},
    };
}

class EngineSteadySpans : public ::testing::TestWithParam<SessionCase>
{
};
} // namespace

TEST_P(EngineSteadySpans, GiveTheSameOutputAndDisplayAsTheSampleBySamplePath)
{
    const auto& c = GetParam();
    juce::Random random(c.seed);

    EngineRig withSpans, withoutSpans;
    // This is the one intended difference between the rigs, so a mismatch points at the spans.
    withoutSpans.probe.steadySpansEnabled() = false;

    for (auto* rig : {&withSpans, &withoutSpans})
    {
        rig->input = sessionInput;
        c.setUp(rig->params);
        rig->prepare(c.sampleRate, 512, c.channels);
    }

    SteadyHost host;
    host.sampleRate = c.sampleRate;
    // A reference, so scripts and random changes edit the first rig's parameters directly. The
    // second rig gets its copy just before both run.
    auto& params = withSpans.params;
    // Scripted sessions last 4 seconds and random ones 12, since their changes are spread thinly.
    const auto total = static_cast<juce::int64>(c.sampleRate * (c.script ? 4.0 : 12.0));

    for (int blockIndex = 0; withSpans.framesFed < total; ++blockIndex)
    {
        auto reset = false;

        if (c.script)
        {
            c.script(static_cast<double>(withSpans.framesFed) / c.sampleRate, params);
        }
        else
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

            reset = random.nextInt(500) == 0;
        }

        const auto n = blockSizeFor(random);
        // The host is advanced once per block and the result handed to both rigs. Asking it again
        // for the second rig would give that rig a later position.
        const auto position = host.next(n);

        for (auto* rig : {&withSpans, &withoutSpans})
        {
            // Each rig has its own request flag, so one engine taking its request can't hide it
            // from the other.
            rig->resetRequest = reset;
            // Emptying the recordings makes index i mean sample i of the current block.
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
            // Stops at the first differing sample, because once the two engines have diverged the
            // later differences say little about the cause.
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

INSTANTIATE_TEST_SUITE_P(Sessions, EngineSteadySpans, ::testing::ValuesIn(sessionCases()),
                         [](const ::testing::TestParamInfo<SessionCase>& param)
                         { return std::string(param.param.name); });
