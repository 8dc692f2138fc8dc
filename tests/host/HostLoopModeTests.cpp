// The loop modes as a host hears them: a ramp-coded input (every sample carries its frame number) through the
// loaded bundle, host playing at 120 bpm, 48 kHz, a synced 1/4 window of 24000 samples. Each period's output is
// decoded back to the input frames it plays, away from the short fades at the period edges.
#include "HostTestSupport.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int period = 24000; // a quarter note at 120 bpm
constexpr int numPeriods = 5;

// Frame n is coded as (n + 1) / 2^18: exact in a float, and sums and differences of codes stay exact.
constexpr float codeScale = 262144.0f;

juce::AudioBuffer<float> frameCoded(int numChannels)
{
    juce::AudioBuffer<float> buffer(numChannels, period * numPeriods);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < buffer.getNumSamples(); ++frame)
            buffer.setSample(channel, frame, (channel == 0 ? 1.0f : -1.0f) * static_cast<float>(frame + 1) / codeScale);
    return buffer;
}

double decode(float value)
{
    return std::abs(static_cast<double>(value)) * codeScale - 1.0;
}

// The tape curve of continuous Stop ("Tape Stop", shape 50) summed to the head position after j samples.
double stopHead(int j)
{
    double head = 0.0;
    for (int i = 0; i < j; ++i)
        head += std::max(1.0 - std::pow(static_cast<double>(i) / (period - 1), 0.45 + 3.15 * 0.5), 0.004);
    return head;
}

struct LoopCase
{
    const char* name;
    const char* mode;
    const char* rate;
    const char* slice;
    int numChannels;
};

std::ostream& operator<<(std::ostream& stream, const LoopCase& c)
{
    return stream << c.name;
}

// Which input frame the output should hold j samples into period k (k >= 2, when every mode is playing).
double expectedFrame(const LoopCase& c, int k, int j)
{
    const auto start = k * period;
    const auto previous = (k - 1) * period;
    const juce::String mode(c.mode);

    if (mode == "Slow")
    {
        const auto rate = juce::String(c.rate);
        const double factor = rate == "1/4x" ? 0.25 : rate == "1/3x" ? 1.0 / 3.0 : rate == "1/2x" ? 0.5
                              : rate == "2/3x" ? 2.0 / 3.0 : 1.0;
        return start + j * factor;
    }
    if (mode == "Reverse")
        return previous + (period - 1 - j);
    if (mode == "Stop")
        return previous + stopHead(j);
    if (mode == "Stutter")
        return previous + (period - 6000) + j % 6000; // the last 1/16 of the previous period, over and over
    return previous + j;                              // Repeat with a slice as long as the window
}

class HostLoopModes : public testing::TestWithParam<LoopCase>
{
};
} // namespace

TEST_P(HostLoopModes, EachPeriodPlaysWhatTheModePromises)
{
    const hosttest::PluginAssertionWatch watch;
    const auto& c = GetParam();
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    const auto layout = juce::AudioChannelSet::canonicalChannelSet(c.numChannels);
    ASSERT_TRUE(host->setLayout(layout, layout));
    ASSERT_TRUE(host->setText("mode", c.mode));
    ASSERT_TRUE(host->setText("timeDivision", "1/4"));
    ASSERT_TRUE(host->setText("rate", c.rate));
    ASSERT_TRUE(host->setText("stutterRateDivision", c.slice));
    ASSERT_TRUE(host->setText("smooth", "0"));
    host->prepare(sampleRate, 512);

    const auto input = frameCoded(c.numChannels);
    const auto output = host->render(input, 512);
    ASSERT_EQ(output.getNumChannels(), c.numChannels);

    // Sample offsets inside a period, clear of the edge fades; Stutter's also clear of its slice edges.
    for (int k = 2; k < numPeriods; ++k)
        for (int j : {200, 3000, 5000, 9100, 12100, 17000, 23700})
        {
            if (juce::String(c.mode) == "Stop" && j > 5000)
                continue; // the slowed head crawls near its rest point, where the fade ends the pass

            const auto expected = expectedFrame(c, k, j);
            for (int channel = 0; channel < c.numChannels; ++channel)
            {
                const auto value = output.getSample(channel, k * period + j);
                EXPECT_EQ(value < 0.0f, channel == 1) << "channels swapped at period " << k << " + " << j;
                EXPECT_NEAR(decode(value), expected, 0.05)
                    << c.name << ", channel " << channel << ", period " << k << " + " << j;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndSettings, HostLoopModes,
    testing::Values(LoopCase{"Reverse", "Reverse", "1x", "1/16", 2}, LoopCase{"ReverseMono", "Reverse", "1x", "1/16", 1},
                    LoopCase{"Stutter", "Stutter", "1x", "1/16", 2}, LoopCase{"StutterMono", "Stutter", "1x", "1/16", 1},
                    LoopCase{"RepeatWholeWindow", "Repeat", "1x", "1/4", 2},
                    LoopCase{"StopCurve", "Stop", "1x", "1/16", 2}, LoopCase{"SlowQuarter", "Slow", "1/4x", "1/16", 2},
                    LoopCase{"SlowThird", "Slow", "1/3x", "1/16", 2}, LoopCase{"SlowHalf", "Slow", "1/2x", "1/16", 1},
                    LoopCase{"SlowTwoThirds", "Slow", "2/3x", "1/16", 2}, LoopCase{"SlowUnity", "Slow", "1x", "1/16", 2}),
    [](const testing::TestParamInfo<LoopCase>& param) { return std::string(param.param.name); });
