#include "EngineTestSupport.h"
#include "helpers/ClickMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

// Every event a user or host causes, in every mode where it applies: the output around the event
// must not step further from one sample to the next than the input itself does (a click), unless
// the event is one the product cuts on purpose.
namespace
{
using namespace clickmeasure;

// A host whose tempo may ramp: the quarter-note position is the integral of the tempo.
struct AuditHost
{
    juce::int64 position = 0;
    double ppq = 0.0;
    double bpm = 120.0;
    double bpmStepPerBlock = 0.0;
    bool playing = true;

    OptionalPosition next(int numSamples)
    {
        auto info = makePosition(playing, position, ppq, bpm, std::pair<int, int>{4, 4});

        if (playing)
        {
            position += numSamples;
            ppq += numSamples * bpm / (60.0 * sampleRate);
            bpm += bpmStepPerBlock;
        }

        return info;
    }

    void locate(juce::int64 newPosition)
    {
        position = newPosition;
        ppq = static_cast<double>(newPosition) * bpm / (60.0 * sampleRate);
    }
};

struct Context
{
    EngineRig& rig;
    AuditHost& host;
};

struct AuditCase
{
    std::string name;
    std::function<void(EngineParameters&)> setup;
    std::function<void(Context&)> event;
    bool intendedCut = false; // the product cuts here on purpose; measured and reported, not judged
    bool hostStopped = false; // the host is stopped until the event
};

Measured runCase(EngineRig& rig, const AuditCase& c, Signal signal, EventPoint point = EventPoint::onTheBeat)
{
    rig.params = EngineParameters{};
    rig.resetRequest = false;
    rig.params.sync = 1.0f;
    rig.params.timeDivision = 9.0f; // 1/4: 0.5 s at 120 bpm, short enough for loops from the history
    rig.params.loopSync = 1.0f;
    rig.params.stutterRateDivision = 3.0f;
    rig.params.mix = 100.0f;
    c.setup(rig.params);
    rig.input = [signal](juce::int64 frame, int) { return inputSample(signal, frame); };
    rig.prepare(sampleRate, blockSize);

    AuditHost host;
    host.playing = !c.hostStopped;
    Context context{rig, host};
    const auto positions = [&host](int n) { return host.next(n); };

    rig.runFor(warmUpFor(point), blockSize, positions);
    const auto eventAt = static_cast<size_t>(rig.framesFed);
    c.event(context);
    rig.runFor(afterEventSamples, blockSize, positions);

    // The next case's prepare empties the rig's recordings anyway.
    return measure(Recording{std::move(rig.inLeft), std::move(rig.outLeft), std::move(rig.outRight)}, eventAt);
}

const char* modeNames[] = {"Slow", "Reverse", "Stop", "Stutter", "Repeat", "Warp"};

std::vector<AuditCase> auditCases()
{
    std::vector<AuditCase> cases;
    const auto none = [](EngineParameters&) {};

    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to)
            if (from != to)
                cases.push_back({std::string("mode ") + modeNames[from] + " to " + modeNames[to],
                                 [from](EngineParameters& p) { p.mode = static_cast<float>(from); },
                                 [to](Context& x) { x.rig.params.mode = static_cast<float>(to); }});

    for (int mode = 0; mode < 6; ++mode)
    {
        const auto triggered = [mode](EngineParameters& p)
        {
            p.mode = static_cast<float>(mode);
            p.triggerMode = 1.0f;
        };
        cases.push_back({std::string("Engage press, ") + modeNames[mode], triggered,
                         [](Context& x) { x.rig.params.trigger = 1.0f; }});
        cases.push_back({std::string("Engage release, ") + modeNames[mode],
                         [triggered](EngineParameters& p)
                         {
                             triggered(p);
                             p.trigger = 1.0f;
                         },
                         [](Context& x) { x.rig.params.trigger = 0.0f; }});
        cases.push_back({std::string("window length, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.rig.params.timeDivision = 8.0f; }});
        cases.push_back({std::string("tempo change, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.host.bpm = 126.0; }});
        cases.push_back({std::string("state restore, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.rig.resetRequest = true; }});
        cases.push_back({std::string("power off, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.rig.params.power = 0.0f; }});
        cases.push_back({std::string("power on, ") + modeNames[mode],
                         [mode](EngineParameters& p)
                         {
                             p.mode = static_cast<float>(mode);
                             p.power = 0.0f;
                         },
                         [](Context& x) { x.rig.params.power = 1.0f; }});
        cases.push_back({std::string("mix move, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.rig.params.mix = 30.0f; }});
        cases.push_back({std::string("output move, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.rig.params.output = -12.0f; }});
        cases.push_back({std::string("transport stop, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.host.playing = false; }});
        // A locate or loop-back drops everything at once: the host itself cuts its audio there.
        cases.push_back({std::string("locate, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.host.locate(x.host.position + 480000); }, true});
        cases.push_back({std::string("loop back, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.host.locate(0); }, true});
        cases.push_back({std::string("tempo ramp, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.host.bpmStepPerBlock = 0.05; }});
        // The host starting to play restarts everything at once, by design.
        cases.push_back({std::string("transport start, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x) { x.host.playing = true; }, true, true});
    }

    cases.push_back({"slice length, Stutter", [](EngineParameters& p) { p.mode = 3.0f; },
                     [](Context& x) { x.rig.params.stutterRateDivision = 6.0f; }});
    cases.push_back({"slice length, Repeat", [](EngineParameters& p) { p.mode = 4.0f; },
                     [](Context& x) { x.rig.params.stutterRateDivision = 6.0f; }});
    cases.push_back(
        {"rate, Slow", [](EngineParameters& p) { p.mode = 0.0f; }, [](Context& x) { x.rig.params.rate = 0.0f; }});
    cases.push_back(
        {"shape, Stop", [](EngineParameters& p) { p.mode = 2.0f; }, [](Context& x) { x.rig.params.shape = 100.0f; }});
    cases.push_back({"mix 50 % Engage release, Reverse",
                     [](EngineParameters& p)
                     {
                         p.mode = 1.0f;
                         p.triggerMode = 1.0f;
                         p.trigger = 1.0f;
                         p.mix = 50.0f;
                     },
                     [](Context& x) { x.rig.params.trigger = 0.0f; }});
    cases.push_back({"Tape Start finish",
                     [](EngineParameters& p)
                     {
                         p.mode = 2.0f;
                         p.triggerMode = 1.0f;
                         p.tapeDirection = 1.0f;
                     },
                     [](Context& x) { x.rig.params.trigger = 1.0f; }});
    juce::ignoreUnused(none);
    return cases;
}

class ClickAudit : public ::testing::TestWithParam<std::tuple<Signal, EventPoint>>
{
};

TEST_P(ClickAudit, NoEventStepsFurtherThanTheInput)
{
    const auto [signal, point] = GetParam();
    EngineRig rig; // one engine for every case: prepare clears it without reallocating

    for (const auto& c : auditCases())
    {
        const auto m = runCase(rig, c, signal, point);
        report(c.name, signal, point, m, c.intendedCut);

        if (!c.intendedCut)
        {
            EXPECT_LE(m.outputStep, allowedStep(m)) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SineAndNoise, ClickAudit,
                         ::testing::Combine(::testing::Values(Signal::sine, Signal::noise),
                                            ::testing::Values(EventPoint::onTheBeat, EventPoint::offTheBeat)),
                         [](const ::testing::TestParamInfo<std::tuple<Signal, EventPoint>>& param) {
                             return std::string(nameOf(std::get<0>(param.param))) + "_" +
                                    nameOf(std::get<1>(param.param));
                         });

// The clicks the audit found, each named after its fault, on the sine where they were heard.
struct FaultCase
{
    const char* fault;
    const char* auditCase;
    EventPoint point = EventPoint::onTheBeat;
};

class ClickFault : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(ClickFault, IsMended)
{
    const auto& f = GetParam();
    EngineRig rig;

    for (const auto& c : auditCases())
    {
        if (c.name != f.auditCase)
            continue;

        const auto m = runCase(rig, c, Signal::sine, f.point);
        EXPECT_LE(m.outputStep, allowedStep(m)) << f.fault;
        return;
    }

    FAIL() << "no audit case " << f.auditCase;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ClickFault,
    ::testing::Values(FaultCase{"ResetOntoSilenceCutTheLastOutput", "mode Stop to Stutter"},
                      FaultCase{"ModeChangeOntoASubSliceCutToTheInput", "mode Warp to Repeat"},
                      FaultCase{"SubSlicePeriodStartSnappedToTheInput", "window length, Repeat"},
                      FaultCase{"ResetJumpedIntoWarpAtTheLiveInput", "window length, Warp"},
                      FaultCase{"WarpStoppedByPowerOffCutToTheInput", "power off, Warp"},
                      FaultCase{"StateRestoreRestartedWarpWithACut", "state restore, Warp"},
                      FaultCase{"TapeStartFinishJumpedToTheLiveInput", "Tape Start finish"},
                      FaultCase{"BareLoopRestartJumpedFromMidLoop", "tempo change, Stop"},
                      FaultCase{"FadeToSilenceWasCutByTheNextReset", "tempo ramp, Stutter"},
                      FaultCase{"ResetCutAPlayingRepeatSlice", "window length, Repeat", EventPoint::offTheBeat},
                      FaultCase{"ModeChangeCutAPlayingRepeatSlice", "mode Repeat to Reverse", EventPoint::offTheBeat}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.fault); });

// Released at 50 % mix the compensation gain fell from up to 3 dB to none in one sample.
TEST(ClickFaults, MixCompensationGainJumpedWhenEngageWasReleased)
{
    EngineRig rig;
    rig.params.mode = 1.0f; // Reverse: the wet is the input backwards, uncorrelated with it
    rig.params.sync = 0.0f;
    rig.params.freeTimeMs = 250.0f;
    rig.params.triggerMode = 1.0f;
    rig.params.trigger = 1.0f;
    rig.params.mix = 50.0f;
    rig.input = [](juce::int64 frame, int) { return inputSample(Signal::noise, frame); };
    rig.prepare(sampleRate, blockSize);
    rig.runFor(48000, blockSize);

    const auto held = rig.probe.compensationSmoother().getCurrentValue();
    ASSERT_GT(held, 1.3f); // close to the 3 dB of uncorrelated halves

    rig.params.trigger = 0.0f;
    rig.run(1);
    // One sample of a 20 ms ramp from held to 1.
    EXPECT_NEAR(rig.probe.compensationSmoother().getCurrentValue(), held - (held - 1.0f) / 960.0f, 1e-3f);

    rig.runFor(960, blockSize);
    EXPECT_FLOAT_EQ(rig.probe.compensationSmoother().getCurrentValue(), 1.0f);
}

// A new length from the host's tempo alone reset Warp and the tape: held Engage went dry.
TEST(ClickFaults, TempoChangeKilledAHeldWarpOrTapeRun)
{
    for (const auto mode : {5.0f, 2.0f})
    {
        EngineRig rig;
        rig.params.mode = mode;
        rig.params.sync = 1.0f;
        rig.params.timeDivision = 9.0f;
        rig.params.triggerMode = 1.0f;
        rig.params.tapeDirection = 0.0f; // Tape Stop: holds its last frame while Engage stays on
        rig.prepare(sampleRate, blockSize);

        AuditHost host;
        const auto positions = [&host](int n) { return host.next(n); };
        rig.runFor(48000, blockSize, positions);
        rig.params.trigger = 1.0f;
        rig.runFor(4800, blockSize, positions);
        ASSERT_TRUE(mode == 5.0f ? rig.probe.warpActive() : rig.probe.tapeActive()) << mode;

        host.bpm = 126.0; // a new window length, from the tempo only
        rig.runFor(4800, blockSize, positions);

        EXPECT_TRUE(mode == 5.0f ? rig.probe.warpActive() : rig.probe.tapeActive()) << mode;
        EXPECT_FLOAT_EQ(rig.probe.effectGateSmoother().getCurrentValue(), 1.0f) << mode;
    }
}
} // namespace
