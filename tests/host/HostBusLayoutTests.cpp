// Bus layouts as a DAW proposes them through the VST3 module.
#include "HostTestSupport.h"

namespace
{
using Set = juce::AudioChannelSet;

// One row of the proposal table. The accepted flag is the answer expected twice: from the support
// query and from the attempt to set the layout.
struct LayoutCase
{
    const char* name;
    Set input;
    Set output;
    bool accepted;
};

// Two discrete channels match stereo in count but not as a channel set, so that row would fail if
// acceptance went by channel count alone.
const LayoutCase layoutCases[] = {
    {"stereo to stereo", Set::stereo(), Set::stereo(), true},
    {"mono to mono", Set::mono(), Set::mono(), true},
    {"mono to stereo", Set::mono(), Set::stereo(), false},
    {"stereo to mono", Set::stereo(), Set::mono(), false},
    {"5.1 to 5.1", Set::create5point1(), Set::create5point1(), false},
    {"stereo to 5.1", Set::stereo(), Set::create5point1(), false},
    {"5.1 to stereo", Set::create5point1(), Set::stereo(), false},
    {"LCR to LCR", Set::createLCR(), Set::createLCR(), false},
    {"quadraphonic to quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false},
    {"7.1 to 7.1", Set::create7point1(), Set::create7point1(), false},
    {"discrete 2 to discrete 2", Set::discreteChannels(2), Set::discreteChannels(2), false},
};

// One block through the current layout: the output must be finite and the instance alive.
void expectProcesses(TestHost& host)
{
    // Prepared only now, after the layout is settled, and released at the end, so the caller's
    // next layout change meets an unprepared instance. The input takes its channel count from the
    // current layout, which lets one helper serve mono and stereo.
    host.prepare(44100.0, 64);
    auto input = hosttest::noise(host.numInputChannels(), 64, 7);
    const auto output = host.render(input, 64);
    EXPECT_EQ(output.getNumChannels(), host.numOutputChannels());
    EXPECT_TRUE(hosttest::check(output).allFinite);
    host.release();
}
} // namespace

// One instance goes through all rows in order, so the layout carries over. Once "mono to mono" is
// taken, each later row is refused and must leave mono in place: the 5.1 rows therefore process
// one channel, not six.
TEST(HostBusLayouts, EveryProposalIsAnsweredAndOnlyMatchingMonoOrStereoIsTaken)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host->supportsLayout(c.input, c.output), c.accepted);

        const auto before = host->instance().getBusesLayout();
        EXPECT_EQ(host->setLayout(c.input, c.output), c.accepted);

        if (c.accepted)
        {
            EXPECT_EQ(host->numInputChannels(), c.input.size());
            EXPECT_EQ(host->numOutputChannels(), c.output.size());
        }
        else
        {
            EXPECT_TRUE(host->instance().getBusesLayout() == before) << "a refused layout changed the buses";
        }

        // Runs after refusals too, since a refused proposal must leave an instance that still
        // plays.
        expectProcesses(*host);
    }
}

// A VST3 host switches a bus off with activateBus, which the framework's client always grants: it feeds the
// processor silence instead. So the host cannot see the refusal; what matters is that nothing breaks.
TEST(HostBusLayouts, ADisabledInputIsSurvived)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    host->setLayout(Set::disabled(), Set::stereo());
    host->prepare(48000.0, 128);

    juce::AudioBuffer<float> buffer(2, 128);
    buffer.clear();
    host->processBlock(buffer);
    EXPECT_TRUE(hosttest::check(buffer).allFinite);
    host->release();

    // The input must also come back after being disabled. A refusal ends the test here, as the run
    // below would otherwise use some other layout.
    ASSERT_TRUE(host->setLayout(Set::stereo(), Set::stereo()));
    expectProcesses(*host);
}

TEST(HostBusLayouts, LayoutsCanBeSwitchedBackAndForthBetweenRuns)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    // Mono twice in a row covers setting the layout that is already active.
    for (const auto& layout : {Set::mono(), Set::stereo(), Set::mono(), Set::mono(), Set::stereo()})
    {
        ASSERT_TRUE(host->setLayout(layout, layout));
        EXPECT_EQ(host->numInputChannels(), layout.size());
        expectProcesses(*host);
    }
}
