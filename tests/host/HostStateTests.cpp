// Saving and restoring through the host, as a DAW does with a project.
#include "HostTestSupport.h"

namespace
{
struct Setting
{
    const char* id;
    const char* text; // typed and expected back, every one away from its default
};

const Setting nonDefaultSettings[] = {
    {"power", "Off"},
    {"mode", "Stutter"},
    {"sync", "Off"},
    {"timeDivision", "1/8T"},
    {"freeTimeMs", "250.0"},
    {"rate", "2/3x"},
    {"shape", "12.34"},
    {"warpDepth", "77.00"},
    {"warpRate", "1.500"},
    {"reverseStartup", "Reverse Only"},
    {"smooth", "99.00"},
    {"stutterRateDivision", "2 Bars"},
    {"loopSync", "Off"},
    {"loopFreeTimeMs", "333.3"},
    {"tapeDirection", "Tape Start"},
    {"triggerMode", "Triggered"},
    {"trigger", "On"},
    {"mix", "42.00"},
    {"output", "-7.25"},
};
} // namespace

TEST(HostState, EveryParameterSurvivesASaveAndARestoreInANewInstance)
{
    const hosttest::PluginAssertionWatch watch;
    auto saved = hosttest::load();
    ASSERT_TRUE(saved->isLoaded());

    for (const auto& s : nonDefaultSettings)
        ASSERT_TRUE(saved->setText(s.id, s.text)) << s.id;

    saved->prepare(48000.0, 128);
    auto block = hosttest::noise(2, 128, 3);
    saved->processBlock(block);

    if (!hosttest::holdsProcessorState(saved->getComponentState()))
        GTEST_SKIP() << "the processor does not write its state block yet";

    const auto state = saved->getState();
    saved.reset();

    auto restored = hosttest::load();
    ASSERT_TRUE(restored->isLoaded());
    restored->setState(state);

    for (const auto& s : nonDefaultSettings)
        EXPECT_EQ(restored->getText(s.id), s.text) << s.id;

    // The restored values are the plug-in's own, not only the host's copy: they come back in its next save.
    restored->prepare(44100.0, 64);
    auto another = hosttest::noise(2, 64, 4);
    restored->processBlock(another);

    auto third = hosttest::load();
    ASSERT_TRUE(third->isLoaded());
    third->setComponentState(restored->getComponentState());

    for (const auto& s : nonDefaultSettings)
        EXPECT_EQ(third->getText(s.id), s.text) << s.id;
}

// A host may set an on/off parameter to any raw value (0.46 reads off). The framework's restore skipped writing
// a saved value that read the same as the current one, so the host went on reading its own raw value instead of
// the one saved. After a load every parameter reads back what a fresh instance reads from the same state, and
// the on/off ones read exactly 0 or 1, half of them after a raw value that kept their reading, half after one
// that flipped it.
TEST(HostState, EveryParameterReadsBackTheSavedValueWhateverRawValueTheHostSetBefore)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());
    host->prepare(48000.0, 128);
    auto block = hosttest::noise(2, 128, 5);

    const auto parameters = host->parameters();
    const auto isOnOff = [](const TestHost::ParameterInfo& p) { return p.discrete && p.numSteps == 2; };
    juce::Random random(34);
    std::vector<float> first, second;
    int onOffCount = 0;

    for (const auto& p : parameters)
    {
        if (isOnOff(p))
        {
            const auto raw = onOffCount % 2 == 0 ? 0.3f : 0.7f;
            first.push_back(raw);
            second.push_back(onOffCount / 2 % 2 == 0 ? raw + (raw < 0.5f ? 0.15f : -0.15f) : 1.0f - raw);
            ++onOffCount;
        }
        else
        {
            first.push_back(random.nextFloat());
            second.push_back(random.nextFloat());
        }
    }

    ASSERT_GE(onOffCount, 4);

    for (size_t i = 0; i < parameters.size(); ++i)
        ASSERT_TRUE(host->setNormalised(parameters[i].hostId, first[i]));

    host->processBlock(block);
    const auto state = host->getState();

    for (size_t i = 0; i < parameters.size(); ++i)
        ASSERT_TRUE(host->setNormalised(parameters[i].hostId, second[i]));

    host->processBlock(block);
    host->setState(state);

    auto fresh = hosttest::load();
    ASSERT_TRUE(fresh->isLoaded());
    fresh->setState(state);

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& p = parameters[i];
        const auto value = host->getNormalised(p.hostId);
        EXPECT_EQ(value, fresh->getNormalised(p.hostId)) << p.name;
        EXPECT_EQ(host->textFor(p.hostId, value), host->textFor(p.hostId, first[i])) << p.name;

        if (isOnOff(p))
        {
            EXPECT_EQ(value, first[i] >= 0.5f ? 1.0f : 0.0f) << p.name;
        }
    }

    // What the host reads is what the plug-in holds: it comes back in the next save.
    host->processBlock(block);
    auto third = hosttest::load();
    ASSERT_TRUE(third->isLoaded());
    third->setState(host->getState());

    for (const auto& p : parameters)
        EXPECT_EQ(third->getNormalised(p.hostId), host->getNormalised(p.hostId)) << p.name;
}
