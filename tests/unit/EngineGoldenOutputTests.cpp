// Guards the engine's arithmetic against silent change: a table of scripted sessions (every mode,
// transitions, several rates and block sizes) is run and compared with outputs recorded in
// tests/data/engine-golden-output.txt. Faster arithmetic must give the same audio up to float rounding.
//
// When the sound is changed on purpose, record the table again with
//   HALVORINE_WRITE_GOLDEN=1 ./HalvorineUnitTests --gtest_filter='EngineGoldenOutput.*'
// and say in the commit why the audio changed.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>

namespace
{
// A ramp that tells where in a 10 ms cycle a frame is, over seeded white noise, different per channel.
float rampAndNoise(juce::int64 frame, int channel)
{
    auto h = static_cast<juce::uint32>(frame) * 2654435761u ^ static_cast<juce::uint32>(channel + 1) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    const auto noise = static_cast<float>(h >> 8) / 16777216.0f - 0.5f;
    const auto ramp = static_cast<float>(frame % 480) / 480.0f - 0.5f;
    return channel == 0 ? ramp * 0.6f + noise * 0.3f : noise * 0.5f - ramp * 0.2f;
}

struct Session
{
    const char* name;
    double sampleRate;
    int blockSize;
    int channels;
    double seconds;
    std::function<void(EngineParameters&)> setUp;
    // Called before each block with the time in seconds: changes parameters or the host.
    std::function<void(double seconds, EngineParameters&, SteadyHost&)> script;
};

EngineParameters freeTime(float mode, float ms)
{
    EngineParameters p;
    p.mode = mode;
    p.sync = 0.0f;
    p.freeTimeMs = ms;
    return p;
}

const std::vector<Session>& sessions()
{
    // Grouped by sample rate, so the shared rig reallocates as rarely as possible.
    static const std::vector<Session> table{
        {"slow-free-half", 48000.0, 64, 2, 3.0, [](auto& p) { p = freeTime(0, 300); }, {}},
        {"slow-free-quarter-smooth",
         48000.0,
         512,
         2,
         3.0,
         [](auto& p)
         {
             p = freeTime(0, 180);
             p.rate = 0;
             p.smooth = 100;
         },
         {}},
        {"slow-synced-length-change", 48000.0, 128, 2, 3.0, [](auto& p) { p.timeDivision = 6; },
         [](double t, auto& p, auto&) { p.timeDivision = t < 1.3 ? 6.0f : 9.0f; }},
        {"reverse-free", 48000.0, 64, 2, 3.0, [](auto& p) { p = freeTime(1, 250); }, {}},
        {"stop-continuous-shapes", 48000.0, 64, 2, 3.0, [](auto& p) { p = freeTime(2, 400); },
         [](double t, auto& p, auto&) { p.shape = t < 1.5 ? 15.0f : 90.0f; }},
        {"stop-tape-stop", 48000.0, 64, 2, 3.0,
         [](auto& p)
         {
             p = freeTime(2, 300);
             p.triggerMode = 1;
         },
         [](double t, auto& p, auto&) { p.trigger = std::fmod(t, 1.0) < 0.7 ? 1.0f : 0.0f; }},
        {"stop-tape-start", 48000.0, 100, 2, 3.0,
         [](auto& p)
         {
             p = freeTime(2, 300);
             p.triggerMode = 1;
             p.tapeDirection = 1;
             p.shape = 70;
         },
         [](double t, auto& p, auto&) { p.trigger = std::fmod(t, 1.0) < 0.7 ? 1.0f : 0.0f; }},
        {"stutter-synced",
         48000.0,
         64,
         2,
         3.0,
         [](auto& p)
         {
             p.mode = 3;
             p.timeDivision = 9;
             p.stutterRateDivision = 1;
         },
         {}},
        {"repeat-sub-slice",
         48000.0,
         64,
         2,
         3.0,
         [](auto& p)
         {
             p.mode = 4;
             p.timeDivision = 9;
             p.stutterRateDivision = 3;
         },
         {}},
        {"repeat-triggered", 48000.0, 333, 2, 3.0,
         [](auto& p)
         {
             p = freeTime(4, 400);
             p.triggerMode = 1;
             p.loopSync = 0;
             p.loopFreeTimeMs = 90;
         },
         [](double t, auto& p, auto&) { p.trigger = std::fmod(t, 0.8) < 0.5 ? 1.0f : 0.0f; }},
        {"warp-continuous", 48000.0, 64, 2, 3.0, [](auto& p) { p.mode = 5; }, {}},
        {"warp-triggered", 48000.0, 64, 2, 3.0,
         [](auto& p)
         {
             p.mode = 5;
             p.triggerMode = 1;
             p.warpDepth = 60;
         },
         [](double t, auto& p, auto&) { p.trigger = std::fmod(t, 1.2) < 0.9 ? 1.0f : 0.0f; }},
        {"mode-tour-with-jumps", 48000.0, 64, 2, 3.0, [](auto& p) { p.timeDivision = 9; },
         [](double t, auto& p, auto& host)
         {
             p.mode = static_cast<float>(static_cast<int>(t / 0.25) % 6);
             p.mix = 60;

             if (std::fmod(t, 0.7) < 64.0 / 48000.0)
                 host.position += 12345;
         }},
        {"mono-output-power", 48000.0, 64, 1, 2.0, [](auto& p) { p = freeTime(1, 120); },
         [](double t, auto& p, auto&)
         {
             p.output = 6;
             p.power = t > 1.0 && t < 1.4 ? 0.0f : 1.0f;
         }},
        {"slow-triggered-two-thirds", 44100.0, 17, 2, 2.0,
         [](auto& p)
         {
             p = freeTime(0, 250);
             p.rate = 3;
             p.triggerMode = 1;
         },
         [](double t, auto& p, auto&) { p.trigger = std::fmod(t, 0.6) < 0.4 ? 1.0f : 0.0f; }},
        {"warp-deep-fast", 44100.0, 512, 2, 3.0,
         [](auto& p)
         {
             p.mode = 5;
             p.warpDepth = 100;
             p.warpRate = 2;
         },
         [](double t, auto& p, auto&) { p.warpDepth = t < 1.5 ? 100.0f : 40.0f; }},
        {"reverse-synced-eighth-mix",
         96000.0,
         256,
         2,
         2.0,
         [](auto& p)
         {
             p.mode = 1;
             p.timeDivision = 6;
             p.mix = 50;
         },
         {}},
        {"stutter-free-slices",
         192000.0,
         32,
         2,
         1.5,
         [](auto& p)
         {
             p = freeTime(3, 200);
             p.loopSync = 0;
             p.loopFreeTimeMs = 30;
         },
         {}},
    };

    return table;
}

// Every 2003rd frame of both channels, plus sums over every frame, so a change anywhere shows.
struct Fingerprint
{
    double sumAbs = 0.0;
    double sumSquares = 0.0;
    std::vector<float> picks;
};

// One rig serves every session: prepare puts the engine back into its initial state, and the buffers
// it keeps between sessions of the same rate spare the test most of its page faults.
Fingerprint runSession(EngineRig& rig, const Session& session)
{
    rig.params = {};
    rig.input = rampAndNoise;
    session.setUp(rig.params);
    rig.prepare(session.sampleRate, session.blockSize, session.channels);

    SteadyHost host;
    host.sampleRate = session.sampleRate;
    const auto total = static_cast<juce::int64>(session.seconds * session.sampleRate);

    while (rig.framesFed < total)
    {
        if (session.script)
            session.script(static_cast<double>(rig.framesFed) / session.sampleRate, rig.params, host);

        const auto n = static_cast<int>(std::min<juce::int64>(session.blockSize, total - rig.framesFed));
        rig.run(n, host.next(n));
    }

    Fingerprint print;

    for (size_t i = 0; i < rig.outLeft.size(); ++i)
    {
        for (const auto v : {rig.outLeft[i], rig.outRight[i]})
        {
            print.sumAbs += std::abs(static_cast<double>(v));
            print.sumSquares += static_cast<double>(v) * v;
        }

        if (i % 2003 == 0)
        {
            print.picks.push_back(rig.outLeft[i]);
            print.picks.push_back(rig.outRight[i]);
        }
    }

    return print;
}

juce::File goldenFile()
{
    return juce::File(HALVORINE_TEST_DATA_DIR).getChildFile("engine-golden-output.txt");
}

std::map<std::string, Fingerprint> readGolden()
{
    std::map<std::string, Fingerprint> result;
    std::ifstream in(goldenFile().getFullPathName().toStdString());
    std::string line;

    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string name;
        Fingerprint print;
        fields >> name >> print.sumAbs >> print.sumSquares;

        for (float v; fields >> v;)
            print.picks.push_back(v);

        if (!name.empty())
            result[name] = print;
    }

    return result;
}

void writeGolden()
{
    std::ostringstream out;
    out.precision(9);
    const auto rig = std::make_unique<EngineRig>();

    for (const auto& session : sessions())
    {
        const auto print = runSession(*rig, session);
        out << session.name << ' ' << std::setprecision(17) << print.sumAbs << ' ' << print.sumSquares
            << std::setprecision(9);

        for (const auto v : print.picks)
            out << ' ' << static_cast<double>(v);

        out << '\n';
    }

    ASSERT_TRUE(goldenFile().replaceWithText(out.str()));
}
} // namespace

TEST(EngineGoldenOutput, EverySessionSoundsAsRecorded)
{
    if (std::getenv("HALVORINE_WRITE_GOLDEN") != nullptr)
        writeGolden();

    const auto golden = readGolden();
    ASSERT_EQ(golden.size(), sessions().size())
        << "recorded table is missing or stale: " << goldenFile().getFullPathName();

    const auto rig = std::make_unique<EngineRig>();

    for (const auto& session : sessions())
    {
        SCOPED_TRACE(session.name);
        const auto found = golden.find(session.name);
        ASSERT_NE(found, golden.end());

        const auto& expected = found->second;
        const auto actual = runSession(*rig, session);

        // Float rounding in a reordered expression moves a sample by a few ulps of its size; a wrong
        // index, fade or speed moves it by far more.
        ASSERT_EQ(actual.picks.size(), expected.picks.size());

        for (size_t i = 0; i < actual.picks.size(); ++i)
            ASSERT_NEAR(actual.picks[i], expected.picks[i], 1.0e-5f * std::max(1.0f, std::abs(expected.picks[i])))
                << "frame " << (i / 2) * 2003 << (i % 2 == 0 ? " left" : " right");

        EXPECT_NEAR(actual.sumAbs, expected.sumAbs, 1.0e-6 * std::max(1.0, expected.sumAbs));
        EXPECT_NEAR(actual.sumSquares, expected.sumSquares, 1.0e-6 * std::max(1.0, expected.sumSquares));
    }
}
