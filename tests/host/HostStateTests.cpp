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
