#include "views/InputRecord.h"

#include "EngineDisplayState.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Envelope = EngineDisplayState::Envelope;

// A display state whose input record holds the steps given, oldest first, at 750 steps a second (the newest is
// 0 s ago, the one before it 1/750 s ago): each step fed as two samples, its low then its high.
std::unique_ptr<EngineDisplayState> recordOfSteps(const std::vector<Envelope>& steps)
{
    auto state = std::make_unique<EngineDisplayState>();
    state->prepare(1500.0); // two samples per recorded step
    const TransportSnapshot stopped;

    for (const auto& step : steps)
        for (const auto sample : {step.low, step.high})
            state->pushBarViewSample(sample, stopped, 0, 0);

    return state;
}

// Steps of a single value each.
std::unique_ptr<EngineDisplayState> recordOf(const std::vector<float>& values)
{
    std::vector<Envelope> steps;
    for (const auto v : values)
        steps.push_back({v, v});
    return recordOfSteps(steps);
}

// Distinct in-range values that tell their place in the record.
std::vector<float> placeCoded(int count)
{
    std::vector<float> values(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
        values[static_cast<size_t>(n)] = static_cast<float>(n) / 40000.0f;
    return values;
}

constexpr double step = 1.0 / 750.0; // seconds between recorded steps

struct Wave
{
    std::array<float, 192> low{}, high{};
};

Wave resample(const InputRecord& record, double fromAgo, double toAgo)
{
    Wave wave;
    record.resample(fromAgo, toAgo, wave.low.data(), wave.high.data(), 192);
    return wave;
}
} // namespace

TEST(InputRecord, ShortStretchesInterpolateTheStepsAndLongOnesKeepEachShareLowestAndHighest)
{
    // Two steps stretch into two straight ramps, of their lows and of their highs.
    auto state = recordOfSteps({{-0.5f, 0.0f}, {0.5f, 1.0f}});
    auto wave = resample(InputRecord(*state), step, 0.0);
    for (int i = 0; i < 192; ++i)
    {
        const auto t = static_cast<float>(i) / 191.0f;
        ASSERT_NEAR(wave.low[static_cast<size_t>(i)], -0.5f + t, 1e-6f) << i;
        ASSERT_NEAR(wave.high[static_cast<size_t>(i)], t, 1e-6f) << i;
    }

    // 192 steps come through unchanged.
    std::vector<Envelope> same(192);
    for (int i = 0; i < 192; ++i)
    {
        const auto v = 0.7f * std::sin(0.1f * static_cast<float>(i));
        same[static_cast<size_t>(i)] = {v - 0.25f, v};
    }
    state = recordOfSteps(same);
    wave = resample(InputRecord(*state), 191 * step, 0.0);
    for (int i = 0; i < 192; ++i)
    {
        ASSERT_NEAR(wave.low[static_cast<size_t>(i)], same[static_cast<size_t>(i)].low, 1e-6f) << i;
        ASSERT_NEAR(wave.high[static_cast<size_t>(i)], same[static_cast<size_t>(i)].high, 1e-6f) << i;
    }

    // 384 steps: each point spans the lowest and highest of its pair.
    std::vector<Envelope> pairs(384);
    for (int i = 0; i < 192; ++i)
    {
        pairs[static_cast<size_t>(2 * i)] = {0.25f, 0.5f};
        pairs[static_cast<size_t>(2 * i + 1)] = i % 2 == 0 ? Envelope{-0.5f, 0.0f} : Envelope{-0.9f, 0.75f};
    }
    state = recordOfSteps(pairs);
    wave = resample(InputRecord(*state), 383 * step, 0.0);
    for (int i = 0; i < 192; ++i)
    {
        ASSERT_EQ(wave.low[static_cast<size_t>(i)], i % 2 == 0 ? -0.5f : -0.9f) << i;
        ASSERT_EQ(wave.high[static_cast<size_t>(i)], i % 2 == 0 ? 0.5f : 0.75f) << i;
    }

    // 300 and 20000 steps: the shares cover every step, so a single spike survives wherever it lies.
    for (const auto length : {300, 20000})
    {
        for (int spike = 0; spike < length; spike += length / 9 + 1)
        {
            std::vector<float> flat(static_cast<size_t>(length), 0.0f);
            flat[static_cast<size_t>(spike)] = -1.0f;
            state = recordOf(flat);
            wave = resample(InputRecord(*state), (length - 1) * step, 0.0);
            int found = 0;
            for (int i = 0; i < 192; ++i)
                found += wave.low[static_cast<size_t>(i)] == -1.0f ? 1 : 0;
            EXPECT_EQ(found, 1) << length << " steps, spike at " << spike;
        }
    }
}

TEST(InputRecord, ASteadyToneIsASteadyBandAndABeatKeepsItsAttackAndDecay)
{
    // Four seconds at 48 kHz (64 samples a step): a 220 Hz tone at 0.5 for two seconds, then a beat every half
    // second that jumps to 0.9 and decays by half every 50 ms (a 220 Hz tone under a falling envelope).
    auto state = std::make_unique<EngineDisplayState>();
    state->prepare(48000.0);
    const TransportSnapshot stopped;
    const auto level = [](double t) { return t < 2.0 ? 0.5 : 0.9 * std::pow(0.5, std::fmod(t - 2.0, 0.5) / 0.05); };

    for (int n = 0; n < 4 * 48000; ++n)
    {
        const auto t = n / 48000.0;
        state->pushBarViewSample(
            static_cast<float>(level(t) * std::sin(juce::MathConstants<double>::twoPi * 220.0 * t)), stopped, 0, 0);
    }

    const InputRecord record(*state);

    // The tone over 1.9 s in 192 points (7.4 steps each) and in columns of 8 ms (over a cycle of whole steps each):
    // every point and column from the trough to the peak.
    const auto wave = resample(record, 3.95, 2.05);
    for (int i = 0; i < 192; ++i)
    {
        ASSERT_NEAR(wave.high[static_cast<size_t>(i)], 0.5f, 0.002f) << i;
        ASSERT_NEAR(wave.low[static_cast<size_t>(i)], -0.5f, 0.002f) << i;
    }

    for (int c = 0; c < 50; ++c)
    {
        const auto column = record.stretch(3.9 - c * 0.008, 3.9 - (c + 1) * 0.008);
        ASSERT_TRUE(column.held);
        ASSERT_NEAR(column.high, 0.5f, 0.002f) << c;
        ASSERT_NEAR(column.low, -0.5f, 0.002f) << c;
    }

    // The beats over their last 1.5 s in 150 columns of 10 ms: each beat's first column reaches its peak, and each
    // 50 ms on it is half as high.
    for (int beat = 0; beat < 3; ++beat)
    {
        const auto startAgo = 1.5 - 0.5 * beat;
        for (int k = 0; k < 4; ++k)
        {
            const auto column = record.stretch(startAgo - 0.05 * k, startAgo - 0.05 * k - 0.01);
            const auto expected = 0.9 * std::pow(0.5, k);
            EXPECT_NEAR(column.high, expected, 0.12 * expected) << beat << " " << k;
            EXPECT_NEAR(column.low, -expected, 0.12 * expected) << beat << " " << k;
        }
    }
}

TEST(InputRecord, AStretchIsTheInputOfThatTimeAndWhatIsNotHeldIsSilence)
{
    const auto values = placeCoded(3000); // four seconds
    const auto state = recordOf(values);
    const InputRecord record(*state);
    const auto newest = static_cast<int>(values.size()) - 1;

    const struct
    {
        double fromAgo, toAgo;
        int first, last; // the recorded steps at the two ends
    } cases[] = {
        {0.2, 0.1, newest - 150, newest - 75},
        {step * 10, 0.0, newest - 10, newest},
        {3.0, 2.9, newest - 2250, newest - 2175},
    };

    for (const auto& c : cases)
    {
        const auto wave = resample(record, c.fromAgo, c.toAgo);
        EXPECT_FLOAT_EQ(wave.low.front(), values[static_cast<size_t>(c.first)]) << c.fromAgo;
        EXPECT_FLOAT_EQ(wave.high.front(), values[static_cast<size_t>(c.first)]) << c.fromAgo;
        EXPECT_FLOAT_EQ(wave.low.back(), values[static_cast<size_t>(c.last)]) << c.fromAgo;
        EXPECT_FLOAT_EQ(wave.high.back(), values[static_cast<size_t>(c.last)]) << c.fromAgo;
    }

    // Ten seconds back reaches before the record began: silence there, the input after.
    const auto wave = resample(record, 10.0, 1.0);
    EXPECT_EQ(wave.low.front(), 0.0f);
    EXPECT_EQ(wave.high.front(), 0.0f);
    EXPECT_GT(wave.low.back(), 0.0f);
    EXPECT_NEAR(record.heldSeconds(), newest * step, 1e-9);
}

TEST(InputRecord, ColumnsSpanTheLowestAndHighestInputAndNothingWhereTheRecordHasNothing)
{
    // About a second of steps between -0.5 and 0.5 (a tone too fast for a step), then one of a rising ramp of single
    // values from 0 to 1.
    std::vector<Envelope> steps;
    for (int n = 0; n < 749; ++n)
        steps.push_back({-0.5f, 0.5f});
    for (int n = 0; n <= 750; ++n)
        steps.push_back({static_cast<float>(n) / 750.0f, static_cast<float>(n) / 750.0f});
    const auto state = recordOfSteps(steps);
    const InputRecord record(*state);

    // Four columns over the last 4 s: the first two hold nothing (before the record began).
    EXPECT_FALSE(record.column(4.0, 0, 4).held);
    EXPECT_FALSE(record.column(4.0, 1, 4).held);

    const auto tone = record.column(4.0, 2, 4);
    ASSERT_TRUE(tone.held);
    EXPECT_FLOAT_EQ(tone.low, -0.5f);
    EXPECT_FLOAT_EQ(tone.high, 0.5f);

    const auto ramp = record.column(4.0, 3, 4);
    ASSERT_TRUE(ramp.held);
    EXPECT_FLOAT_EQ(ramp.low, 0.0f);
    EXPECT_FLOAT_EQ(ramp.high, 1.0f);

    // Narrow columns: each spans what the line crosses in it, interpolated at its edges. 0.04 s in four columns:
    // the first reaches from 30 steps before the newest to 22.5 before it.
    const auto narrow = record.column(0.04, 0, 4);
    ASSERT_TRUE(narrow.held);
    EXPECT_FLOAT_EQ(narrow.low, 720.0f / 750.0f);
    EXPECT_FLOAT_EQ(narrow.high, 727.5f / 750.0f);

    // A column inside one step, between the last tone step and the ramp's first (0): the lines between their lows
    // and between their highs, a quarter and a half of the way.
    const auto between = record.stretch(750.75 * step, 750.5 * step);
    ASSERT_TRUE(between.held);
    EXPECT_FLOAT_EQ(between.low, -0.375f);
    EXPECT_FLOAT_EQ(between.high, 0.375f);

    // An empty record holds nothing anywhere.
    const auto empty = recordOf({});
    EXPECT_FALSE(InputRecord(*empty).column(1.0, 0, 1).held);
    EXPECT_EQ(InputRecord(*empty).heldSeconds(), 0.0);
}
