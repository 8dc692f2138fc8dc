// What any host may do to a plug-in, and what the plug-in must survive: every rate and block size, prepare and
// release in any order, processing before prepare, any parameter value at any time, state traffic while audio
// runs, layout changes and many instances. The output must stay finite and within +24 dBFS for full-scale input.
#include "HostTestSupport.h"

#include <atomic>
#include <deque>
#include <limits>
#include <thread>

namespace
{
const char* const productIds[] = {
    "power",    "mode",           "sync",          "timeDivision",   "freeTimeMs", "rate",
    "shape",    "warpDepth",      "warpRate",      "reverseStartup", "smooth",     "stutterRateDivision",
    "loopSync", "loopFreeTimeMs", "tapeDirection", "triggerMode",    "trigger",    "mix",
    "output"};

void expectSane(const juce::AudioBuffer<float>& output, const juce::String& where)
{
    const auto result = hosttest::check(output);
    EXPECT_TRUE(result.allFinite) << where << ": output not finite";
    EXPECT_LE(result.peak, hosttest::loudestAllowed) << where << ": output above +24 dBFS";
}

struct RateAndBlocks
{
    double sampleRate;
    std::vector<int> blockSizes;
    const char* name;
};

std::ostream& operator<<(std::ostream& stream, const RateAndBlocks& c)
{
    return stream << c.name;
}

class ConformanceRates : public testing::TestWithParam<RateAndBlocks>
{
};
} // namespace

// Full-scale noise through every mode in turn, the transport playing, at each rate and block pattern.
TEST_P(ConformanceRates, EveryModeStaysFiniteAndBounded)
{
    const hosttest::PluginAssertionWatch watch;
    const auto& c = GetParam();
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    host->prepare(c.sampleRate, *std::max_element(c.blockSizes.begin(), c.blockSizes.end()));

    const auto numFrames = static_cast<int>(c.sampleRate * 0.24);
    const auto framesPerMode = numFrames / 6;
    const auto input = hosttest::noise(2, numFrames, 99);

    const auto output = host->render(input, c.blockSizes,
                                     [framesPerMode](TestHost& h, juce::int64 start, int)
                                     {
                                         const auto mode = std::min<juce::int64>(5, start / framesPerMode);
                                         h.setNormalised("mode", static_cast<float>(mode) / 5.0f);
                                     });

    expectSane(output, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndBlockSizes, ConformanceRates,
    testing::Values(RateAndBlocks{44100.0, {1}, "44k1_block1"}, RateAndBlocks{44100.0, {17}, "44k1_block17"},
                    RateAndBlocks{44100.0, {512}, "44k1_block512"}, RateAndBlocks{44100.0, {4096}, "44k1_block4096"},
                    RateAndBlocks{48000.0, {1}, "48k_block1"}, RateAndBlocks{48000.0, {4096}, "48k_block4096"},
                    RateAndBlocks{48000.0, {1, 4096, 17, 512, 3, 1000}, "48k_varying"},
                    RateAndBlocks{96000.0, {17}, "96k_block17"}, RateAndBlocks{96000.0, {512}, "96k_block512"},
                    RateAndBlocks{96000.0, {2048, 1, 64, 4095}, "96k_varying"},
                    RateAndBlocks{192000.0, {1}, "192k_block1"}, RateAndBlocks{192000.0, {4096}, "192k_block4096"},
                    RateAndBlocks{192000.0, {333, 4096, 7}, "192k_varying"}),
    [](const testing::TestParamInfo<RateAndBlocks>& param) { return std::string(param.param.name); });

// Steps: P<rate>/<block> prepare, R release, X process one block of the last prepared size (64 before any prepare).
TEST(Conformance, PrepareReleaseAndProcessInAnyOrder)
{
    const hosttest::PluginAssertionWatch watch;
    const char* const sequences[] = {
        "R P48000/512 X",
        "X P44100/256 X X",
        "P48000/512 P48000/512 X",
        "P44100/64 X P192000/4096 X",
        "P96000/4096 X P22050/16 X",
        "P48000/128 X R X P48000/128 X",
        "P48000/128 R R P96000/64 X R",
        "P44100/1 X R P44100/1 X P48000/2 X",
    };

    for (const auto* sequence : sequences)
    {
        SCOPED_TRACE(sequence);
        auto host = hosttest::load();
        ASSERT_TRUE(host->isLoaded());
        int blockSize = 64;
        juce::int64 seed = 1;

        for (const auto& step : juce::StringArray::fromTokens(sequence, false))
        {
            if (step == "R")
            {
                host->release();
            }
            else if (step.startsWith("P"))
            {
                blockSize = step.fromFirstOccurrenceOf("/", false, false).getIntValue();
                host->prepare(step.substring(1).upToFirstOccurrenceOf("/", false, false).getDoubleValue(), blockSize);
            }
            else
            {
                auto buffer = hosttest::noise(2, blockSize, seed++);
                host->processBlock(buffer);
                expectSane(buffer, step);
            }
        }
    }
}

// JUCE's host never processes an instance it has not activated; a careless host might. The component must cope.
TEST(Conformance, ProcessBeforePrepareThroughTheComponentItself)
{
    const hosttest::PluginAssertionWatch watch;
    for (const auto& layout : {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono()})
    {
        SCOPED_TRACE(layout.getDescription());
        auto host = hosttest::load();
        ASSERT_TRUE(host->isLoaded());
        ASSERT_TRUE(host->setLayout(layout, layout));

        for (const auto numSamples : {1, 64, 1024})
        {
            auto buffer = hosttest::noise(layout.size(), numSamples, numSamples);
            host->processUnprepared(buffer);
            expectSane(buffer, "before prepare, " + juce::String(numSamples) + " samples");
        }

        // And afterwards it still prepares and runs normally.
        host->prepare(48000.0, 256);
        const auto output = host->render(hosttest::noise(layout.size(), 4800, 5), 256);
        expectSane(output, "after prepare");
        host->release();

        auto buffer = hosttest::noise(layout.size(), 256, 6);
        host->processUnprepared(buffer);
        expectSane(buffer, "after release");
    }
}

// Seeded random automation at block boundaries, with every end of every range visited first.
TEST(Conformance, RandomParameterValuesWhileProcessing)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());
    host->prepare(48000.0, 1024);

    juce::Random random(20240611);
    std::vector<std::pair<const char*, float>> ends;

    for (const auto* id : productIds)
    {
        ends.emplace_back(id, 0.0f);
        ends.emplace_back(id, 1.0f);
    }

    size_t nextEnd = 0;
    const auto input = hosttest::noise(2, 48000 * 3, 31);
    std::vector<int> blockSizes;

    for (int i = 0; i < 64; ++i)
        blockSizes.push_back(1 + random.nextInt(1024));

    const auto output =
        host->render(input, blockSizes,
                     [&](TestHost& h, juce::int64, int)
                     {
                         if (nextEnd < ends.size())
                         {
                             // Two ends per block: each range's bottom, then its top, while the others keep their last
                             // value.
                             for (int i = 0; i < 2 && nextEnd < ends.size(); ++i, ++nextEnd)
                                 h.setNormalised(ends[nextEnd].first, ends[nextEnd].second);
                             return;
                         }

                         for (int changes = random.nextInt(4); changes >= 0; --changes)
                         {
                             const auto* id = productIds[random.nextInt(19)];
                             const auto pick = random.nextInt(10);
                             h.setNormalised(id, pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat());
                         }
                     });

    expectSane(output, "random automation");
}

// A host is outside: values beyond 0..1 and non-finite ones must not reach the sound.
TEST(Conformance, HostileNormalisedValuesLeaveTheOutputSane)
{
    // The framework asserts on every normalised value outside 0..1 before it clamps it; those are expected.
    const hosttest::PluginAssertionWatch watch({"juce_NormalisableRange.h"});
    const float hostile[] = {-0.5f,
                             1.5f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             1.0e30f};

    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());
    host->prepare(44100.0, 256);

    const auto input = hosttest::noise(2, 256 * 19 * 6, 77);
    int step = 0;

    const auto output = host->render(input, 256,
                                     [&](TestHost& h, juce::int64, int)
                                     {
                                         h.setNormalised(productIds[step % 19], hostile[(step / 19) % 6]);
                                         ++step;
                                     });

    expectSane(output, "hostile values");

    // What the plug-in kept of them is what it saves: a project reopened from it holds only legal values.
    if (!hosttest::holdsProcessorState(host->getComponentState()))
        return;

    auto reopened = hosttest::load();
    ASSERT_TRUE(reopened->isLoaded());
    reopened->setState(host->getState());

    for (const auto* id : productIds)
    {
        const auto normalised = reopened->getNormalised(id);
        EXPECT_TRUE(std::isfinite(normalised) && normalised >= 0.0f && normalised <= 1.0f)
            << id << " reopened at " << normalised;
    }
}

// A DAW saves and restores on its message thread while its audio thread keeps processing.
TEST(Conformance, StateTrafficWhileAudioRuns)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());
    host->prepare(48000.0, 256);

    std::atomic<bool> stop{false};
    std::atomic<bool> saneSoFar{true};
    std::atomic<int> blocks{0};

    std::thread audio(
        [&]
        {
            auto input = hosttest::noise(2, 256, 8);
            juce::AudioBuffer<float> buffer(2, 256);

            while (!stop.load())
            {
                buffer.makeCopyOf(input, true);
                host->processBlock(buffer);
                const auto result = hosttest::check(buffer);

                if (!result.allFinite || result.peak > hosttest::loudestAllowed)
                    saneSoFar = false;

                ++blocks;
            }
        });

    juce::Random random(5);

    for (int round = 0; round < 30; ++round)
    {
        host->setNormalised(productIds[random.nextInt(19)], random.nextFloat());
        const auto state = host->getState();
        host->setNormalised(productIds[random.nextInt(19)], random.nextFloat());
        host->setState(state);
        std::this_thread::yield();
    }

    // Let the audio thread see the last restore before stopping.
    const auto seen = blocks.load();
    while (blocks.load() < seen + 4)
        std::this_thread::yield();

    stop = true;
    audio.join();

    EXPECT_TRUE(saneSoFar.load());
    EXPECT_GT(blocks.load(), 0);
}

TEST(Conformance, LayoutAndRateChangesBetweenRuns)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    const struct
    {
        juce::AudioChannelSet layout;
        double sampleRate;
        int blockSize;
    } runs[] = {
        {juce::AudioChannelSet::stereo(), 48000.0, 512},  {juce::AudioChannelSet::mono(), 96000.0, 64},
        {juce::AudioChannelSet::stereo(), 44100.0, 4096}, {juce::AudioChannelSet::mono(), 192000.0, 1000},
        {juce::AudioChannelSet::mono(), 44100.0, 17},     {juce::AudioChannelSet::stereo(), 192000.0, 333},
    };

    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.layout.getDescription() + " at " + juce::String(run.sampleRate));
        ASSERT_TRUE(host->setLayout(run.layout, run.layout));
        host->prepare(run.sampleRate, run.blockSize);
        const auto output =
            host->render(hosttest::noise(run.layout.size(), static_cast<int>(run.sampleRate / 8), 12), run.blockSize);
        EXPECT_EQ(output.getNumChannels(), run.layout.size());
        expectSane(output, "run");
    }
}

// Instances live side by side and die in every state: never prepared, prepared, released.
TEST(Conformance, HundredInstancesSomeNeverPrepared)
{
    const hosttest::PluginAssertionWatch watch;
    std::deque<std::unique_ptr<TestHost>> alive;

    for (int i = 0; i < 100; ++i)
    {
        auto host = std::make_unique<TestHost>(hosttest::bundle());
        ASSERT_TRUE(host->isLoaded()) << host->getError();

        if (i % 3 != 0)
        {
            host->prepare(i % 2 == 0 ? 48000.0 : 44100.0, 128);
            auto buffer = hosttest::noise(2, 128, i);
            host->processBlock(buffer);
            expectSane(buffer, "instance " + juce::String(i));

            if (i % 3 == 1)
                host->release();
        }

        alive.push_back(std::move(host));

        if (alive.size() > 8)
            alive.pop_front();
    }
}
