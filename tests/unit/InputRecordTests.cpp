#include "views/InputRecord.h"

#include "EngineDisplayState.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A display state whose input record holds the values given, oldest first, at 750 values a second (the newest
// is 0 s ago, the one before it 1/750 s ago).
std::unique_ptr<EngineDisplayState> recordOf(const std::vector<float>& values)
{
    auto state = std::make_unique<EngineDisplayState>();
    state->prepare(750.0); // one recorded value per sample
    const TransportSnapshot stopped;

    for (size_t n = 0; n < values.size(); ++n)
        state->pushBarViewSample(values[n], stopped, 0, static_cast<juce::int64>(n) + 1);

    return state;
}

// Distinct in-range values that tell their place in the record.
std::vector<float> placeCoded(int count)
{
    std::vector<float> values(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
        values[static_cast<size_t>(n)] = static_cast<float>(n) / 40000.0f;
    return values;
}

constexpr double step = 1.0 / 750.0; // seconds between recorded values
} // namespace

TEST(InputRecord, ShortStretchesAreInterpolatedAndLongOnesKeepTheirPeaks)
{
    std::array<float, 192> wave{};

    // Two values stretch into a straight ramp.
    auto state = recordOf({0.0f, 1.0f});
    InputRecord(*state).resample(step, 0.0, wave.data(), 192);
    for (int i = 0; i < 192; ++i)
        ASSERT_NEAR(wave[static_cast<size_t>(i)], static_cast<float>(i) / 191.0f, 1e-6f) << i;

    // 192 values come through unchanged.
    std::vector<float> same(192);
    for (int i = 0; i < 192; ++i)
        same[static_cast<size_t>(i)] = std::sin(0.1f * static_cast<float>(i));
    state = recordOf(same);
    InputRecord(*state).resample(191 * step, 0.0, wave.data(), 192);
    for (int i = 0; i < 192; ++i)
        ASSERT_NEAR(wave[static_cast<size_t>(i)], same[static_cast<size_t>(i)], 1e-6f) << i;

    // 384 values: each pair gives its value of greatest magnitude, sign kept, the earlier one on a tie.
    std::vector<float> pairs(384);
    for (int i = 0; i < 192; ++i)
    {
        pairs[static_cast<size_t>(2 * i)] = 0.5f;
        pairs[static_cast<size_t>(2 * i + 1)] = i % 2 == 0 ? -0.5f : -0.9f;
    }
    state = recordOf(pairs);
    InputRecord(*state).resample(383 * step, 0.0, wave.data(), 192);
    for (int i = 0; i < 192; ++i)
        ASSERT_EQ(wave[static_cast<size_t>(i)], i % 2 == 0 ? 0.5f : -0.9f) << i;

    // 300 and 20000 values: the shares cover every value, so a single spike survives wherever it lies.
    for (const auto length : {300, 20000})
    {
        for (int spike = 0; spike < length; spike += length / 9 + 1)
        {
            std::vector<float> flat(static_cast<size_t>(length), 0.0f);
            flat[static_cast<size_t>(spike)] = -1.0f;
            state = recordOf(flat);
            InputRecord(*state).resample((length - 1) * step, 0.0, wave.data(), 192);
            int found = 0;
            for (const auto v : wave)
                found += v == -1.0f ? 1 : 0;
            EXPECT_EQ(found, 1) << length << " values, spike at " << spike;
        }
    }
}

TEST(InputRecord, AStretchIsTheInputOfThatTimeAndWhatIsNotHeldIsSilence)
{
    const auto values = placeCoded(3000); // four seconds
    const auto state = recordOf(values);
    const InputRecord record(*state);
    const auto newest = static_cast<int>(values.size()) - 1;
    std::array<float, 192> wave{};

    const struct
    {
        double fromAgo, toAgo;
        int first, last; // the recorded values at the two ends
    } cases[] = {
        {0.2, 0.1, newest - 150, newest - 75},
        {step * 10, 0.0, newest - 10, newest},
        {3.0, 2.9, newest - 2250, newest - 2175},
    };

    for (const auto& c : cases)
    {
        record.resample(c.fromAgo, c.toAgo, wave.data(), 192);
        EXPECT_FLOAT_EQ(wave.front(), values[static_cast<size_t>(c.first)]) << c.fromAgo;
        EXPECT_FLOAT_EQ(wave.back(), values[static_cast<size_t>(c.last)]) << c.fromAgo;
    }

    // Ten seconds back reaches before the record began: silence there, the input after.
    record.resample(10.0, 1.0, wave.data(), 192);
    EXPECT_EQ(wave.front(), 0.0f);
    EXPECT_GT(wave.back(), 0.0f);
    EXPECT_NEAR(record.heldSeconds(), newest * step, 1e-9);
}

TEST(InputRecord, ColumnsSpanTheLowestAndHighestInputAndNothingWhereTheRecordHasNothing)
{
    // One second of a square wave between -0.5 and 0.5 (flipping every value), then one of a rising ramp.
    std::vector<float> values;
    for (int n = 0; n < 750; ++n)
        values.push_back(n % 2 == 0 ? -0.5f : 0.5f);
    for (int n = 0; n < 750; ++n)
        values.push_back(static_cast<float>(n) / 750.0f);
    const auto state = recordOf(values);
    const InputRecord record(*state);

    // Four columns over the last 4 s: the first two hold nothing (before the record began).
    EXPECT_FALSE(record.column(4.0, 0, 4).held);
    EXPECT_FALSE(record.column(4.0, 1, 4).held);

    const auto square = record.column(4.0, 2, 4);
    ASSERT_TRUE(square.held);
    EXPECT_FLOAT_EQ(square.low, -0.5f);
    EXPECT_FLOAT_EQ(square.high, 0.5f);

    const auto ramp = record.column(4.0, 3, 4);
    ASSERT_TRUE(ramp.held);
    EXPECT_FLOAT_EQ(ramp.low, 0.0f);
    EXPECT_FLOAT_EQ(ramp.high, 749.0f / 750.0f);

    // Narrow columns: each spans what the line crosses in it, interpolated at its edges. 0.04 s in four columns:
    // the first reaches from 30 values before the newest to 22.5 before it.
    const auto narrow = record.column(0.04, 0, 4);
    ASSERT_TRUE(narrow.held);
    EXPECT_FLOAT_EQ(narrow.low, 719.0f / 750.0f);
    EXPECT_FLOAT_EQ(narrow.high, 726.5f / 750.0f);

    // An empty record holds nothing anywhere.
    const auto empty = recordOf({});
    EXPECT_FALSE(InputRecord(*empty).column(1.0, 0, 1).held);
    EXPECT_EQ(InputRecord(*empty).heldSeconds(), 0.0);
}
