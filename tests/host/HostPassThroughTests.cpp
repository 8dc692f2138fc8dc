// With power off and mix at 0 the plug-in hands the host its input back untouched, at any rate, block size and
// layout. Power is switched off before prepare, so there is no ramp to wait for: the output is exact from the start.
#include "HostTestSupport.h"

namespace
{
enum class Signal
{
    rampCoded,
    noise
};

struct PassThroughCase
{
    const char* name;
    int numChannels;
    double sampleRate;
    std::vector<int> blockSizes; // cycled through the run
    Signal signal;
};

std::ostream& operator<<(std::ostream& stream, const PassThroughCase& c)
{
    return stream << c.name;
}

class HostPassThrough : public testing::TestWithParam<PassThroughCase>
{
};

juce::String describeSample(const PassThroughCase& c, float value)
{
    if (c.signal != Signal::rampCoded)
        return juce::String(value, 9);

    // Undo the ramp code so that a shift reads as "holds input frame n".
    const auto code = std::abs(value) >= 0.25f + 1.0f / 16384.0f && value < 0.0f ? -value - 0.25f : value;
    return juce::String(value, 9) + " (ramp frame " + juce::String(juce::roundToInt(code * 16384.0f) - 1) +
           " mod 8192)";
}
} // namespace

TEST_P(HostPassThrough, PowerOffWithMixAtZeroReturnsTheInputBitForBit)
{
    const hosttest::PluginAssertionWatch watch;
    const auto& c = GetParam();
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    const auto layout = juce::AudioChannelSet::canonicalChannelSet(c.numChannels);
    ASSERT_TRUE(host->setLayout(layout, layout));
    ASSERT_TRUE(host->setText("power", "Off"));
    ASSERT_TRUE(host->setText("mix", "0"));

    const auto largestBlock = *std::max_element(c.blockSizes.begin(), c.blockSizes.end());
    host->prepare(c.sampleRate, largestBlock);

    const auto numFrames = static_cast<int>(c.sampleRate / 2.0);
    const auto input = c.signal == Signal::rampCoded ? hosttest::rampCoded(c.numChannels, numFrames)
                                                     : hosttest::noise(c.numChannels, numFrames, 1234);
    const auto output = host->render(input, c.blockSizes);

    // Each block really reached the plug-in (an inactive instance would hand the input back untouched).
    int expectedBlocks = 0;
    for (int done = 0, i = 0; done < numFrames; ++expectedBlocks, i = (i + 1) % static_cast<int>(c.blockSizes.size()))
        done += c.blockSizes[static_cast<size_t>(i)];
    EXPECT_EQ(host->playHead().positionQueries(), expectedBlocks);

    ASSERT_EQ(output.getNumChannels(), c.numChannels);
    ASSERT_EQ(output.getNumSamples(), numFrames);

    int channel = -1;
    const auto frame = hosttest::firstDifference(input, output, channel);
    EXPECT_EQ(frame, -1) << "first difference at frame " << frame << ", channel " << channel << ": expected "
                         << describeSample(c, input.getSample(std::max(0, channel), std::max(0, frame))) << ", got "
                         << describeSample(c, output.getSample(std::max(0, channel), std::max(0, frame)));
}

INSTANTIATE_TEST_SUITE_P(
    RatesBlocksAndLayouts, HostPassThrough,
    testing::Values(PassThroughCase{"stereo_44k1_block1_ramp", 2, 44100.0, {1}, Signal::rampCoded},
                    PassThroughCase{"stereo_48k_block17_noise", 2, 48000.0, {17}, Signal::noise},
                    PassThroughCase{"stereo_96k_block512_ramp", 2, 96000.0, {512}, Signal::rampCoded},
                    PassThroughCase{"stereo_192k_block4096_noise", 2, 192000.0, {4096}, Signal::noise},
                    PassThroughCase{"stereo_48k_varying_ramp", 2, 48000.0, {1, 4096, 17, 512, 3}, Signal::rampCoded},
                    PassThroughCase{"mono_44k1_block512_ramp", 1, 44100.0, {512}, Signal::rampCoded},
                    PassThroughCase{"mono_96k_block1_noise", 1, 96000.0, {1}, Signal::noise},
                    PassThroughCase{"mono_192k_varying_noise", 1, 192000.0, {4096, 1, 333, 17}, Signal::noise}),
    [](const testing::TestParamInfo<PassThroughCase>& param) { return std::string(param.param.name); });
