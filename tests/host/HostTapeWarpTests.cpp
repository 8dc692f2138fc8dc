// Triggered Stop (the tape) and Warp as a host hears them: a frame-coded input through the loaded bundle, host
// playing at 120 bpm and 48 kHz, Engage pressed and released at block boundaries.
#include "HostTestSupport.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int window = 24000; // a synced 1/4 at 120 bpm
constexpr int block = 500;
constexpr float codeScale = 262144.0f; // frame n is (n + 1) / 2^18, exact in a float

juce::AudioBuffer<float> frameCoded(int numFrames)
{
    juce::AudioBuffer<float> buffer(2, numFrames);
    for (int frame = 0; frame < numFrames; ++frame)
    {
        buffer.setSample(0, frame, static_cast<float>(frame + 1) / codeScale);
        buffer.setSample(1, frame, -static_cast<float>(frame + 1) / codeScale);
    }
    return buffer;
}

double decode(float value)
{
    return std::abs(static_cast<double>(value)) * codeScale - 1.0;
}

std::unique_ptr<TestHost> loadWith(std::initializer_list<std::pair<const char*, const char*>> texts)
{
    auto host = hosttest::load();
    for (const auto& [id, text] : texts)
        EXPECT_TRUE(host->setText(id, text)) << id << " = " << text;
    host->prepare(sampleRate, block);
    return host;
}

// Presses Engage at one block start and releases it at another.
TestHost::BlockCallback engageBetween(juce::int64 press, juce::int64 release)
{
    return [=](TestHost& host, juce::int64 start, int) {
        if (start == press)
            host.setText("trigger", "On");
        if (start == release)
            host.setText("trigger", "Off");
    };
}

struct TapeCase
{
    float shape;
    bool tapeStart;
};

std::ostream& operator<<(std::ostream& stream, const TapeCase& c)
{
    return stream << (c.tapeStart ? "TapeStart" : "TapeStop") << c.shape;
}

// Head speed j samples into the run, from the tape curve.
double tapeSpeed(const TapeCase& c, int j)
{
    const auto p = std::min(1.0, static_cast<double>(j) / (window - 1));
    const auto curve = std::pow(p, c.shape * 0.01 * 3.1499999 + 0.45);
    return c.tapeStart ? curve * 0.985 + 0.015 : std::max(0.0, 1.0 - curve);
}

class HostTape : public testing::TestWithParam<TapeCase>
{
};
} // namespace

TEST_P(HostTape, HeadFollowsTheCurveThenHoldsOrHandsBack)
{
    const hosttest::PluginAssertionWatch watch;
    const auto& c = GetParam();
    auto host = loadWith({{"mode", "Stop"},
                          {"triggerMode", "Triggered"},
                          {"tapeDirection", c.tapeStart ? "Tape Start" : "Tape Stop"},
                          {"timeDivision", "1/4"},
                          {"shape", juce::String(c.shape).toRawUTF8()}});
    ASSERT_TRUE(host->isLoaded());

    constexpr int press = 48000;
    const auto total = press + window + 6000;
    const auto output = host->render(frameCoded(total), block, engageBetween(press, total + block));

    // Before the press the tape is silent behind its closed gate: the input passes.
    EXPECT_NEAR(decode(output.getSample(0, press - 100)), press - 100, 1.0e-3);

    // The press frame is read twice (the head never passes the newest frame), then the head moves by the curve.
    double head = press;
    for (int j = 1; j < window; ++j)
    {
        if (j % 997 == 0 && j > 200)
        {
            EXPECT_NEAR(decode(output.getSample(0, press + j)), head, 0.05) << "shape " << c.shape << " at " << j;
            EXPECT_NEAR(decode(output.getSample(1, press + j)), head, 0.05);
        }
        head += tapeSpeed(c, j);
    }

    const auto after = press + window + 2000;
    if (c.tapeStart)
        EXPECT_NEAR(decode(output.getSample(0, after)), after, 1.0e-3) << "back to the live input";
    else
        EXPECT_EQ(output.getSample(0, after), output.getSample(0, after + 3000)) << "a finished stop holds";
}

INSTANTIATE_TEST_SUITE_P(ShapesAndDirections, HostTape,
                         testing::Values(TapeCase{0.0f, false}, TapeCase{50.0f, false}, TapeCase{100.0f, false},
                                         TapeCase{0.0f, true}, TapeCase{50.0f, true}, TapeCase{100.0f, true}));

TEST(HostWarp, TriggeredWarpDriftsWithinItsBoundsAndReturnsToDryAfterRelease)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = loadWith({{"mode", "Warp"}, {"triggerMode", "Triggered"}, {"warpDepth", "100"}, {"warpRate", "2"}});
    ASSERT_TRUE(host->isLoaded());

    constexpr int press = 24000;
    constexpr int release = press + 4 * 48000;
    const auto total = release + 12000;
    const auto output = host->render(frameCoded(total), block, engageBetween(press, release));

    double slowest = 10.0, fastest = 0.0;
    for (int n = press + 2000; n < release; n += 1000)
    {
        const auto lag = n - decode(output.getSample(0, n));
        EXPECT_GE(lag, -1.0e-3) << "the head never reads ahead of the input, at " << n;
        EXPECT_LT(lag, 0.3 * sampleRate) << "the reserve stays near its target, at " << n;

        const auto speed = decode(output.getSample(0, n + 100)) - decode(output.getSample(0, n));
        slowest = std::min(slowest, speed / 100.0);
        fastest = std::max(fastest, speed / 100.0);
    }
    EXPECT_GE(slowest, 0.55 - 1.0e-3);
    EXPECT_LE(fastest, 1.45 + 1.0e-3);
    EXPECT_LT(slowest, 0.999) << "the head drifts";

    for (int n = release + 200; n < total; n += 37)
        ASSERT_EQ(decode(output.getSample(0, n)), n) << "dry again after release, at " << n;
}

TEST(HostWarp, EveryPrepareRestartsTheSameDrift)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = loadWith({{"mode", "Warp"}, {"warpDepth", "60"}, {"warpRate", "1.5"}});
    ASSERT_TRUE(host->isLoaded());

    const auto input = frameCoded(3 * 48000);
    const auto first = host->render(input, block);
    host->release();
    host->prepare(sampleRate, block);
    host->playHead().current().ppqPosition = 0.0;
    host->playHead().current().samplePosition = 0;
    const auto second = host->render(input, block);

    int channel = -1;
    EXPECT_EQ(hosttest::firstDifference(first, second, channel), -1);
}
