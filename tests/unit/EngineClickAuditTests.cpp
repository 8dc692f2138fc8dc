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
    int extraWarmUp = 0;      // samples run before the event on top of the event point's warm-up
    bool sineOnly = false;    // long cases run on the sine alone, where a cut stands out
};

// The largest gain the mix compensation may give between the mix before the event and the mix after it.
float compensationAcross(float mixBefore, float mixAfter)
{
    const auto low = std::min(mixBefore, mixAfter) * 0.01f, high = std::max(mixBefore, mixAfter) * 0.01f;
    return (low <= 0.5f && high >= 0.5f) ? compensationBound(0.5f)
                                         : std::max(compensationBound(low), compensationBound(high));
}

Measured runCase(EngineRig& rig, const AuditCase& c, Signal signal, EventPoint point = EventPoint::onTheBeat,
                 float* compensation = nullptr)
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

    rig.runFor(warmUpFor(point) + c.extraWarmUp, blockSize, positions);
    const auto eventAt = static_cast<size_t>(rig.framesFed);
    const auto mixBefore = rig.params.mix;
    c.event(context);
    rig.runFor(afterEventSamples, blockSize, positions);

    if (compensation != nullptr)
        *compensation = compensationAcross(mixBefore, rig.params.mix);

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

    // Every mode pair at the longer windows too: 1 Bar (the default) and 4 Bars, where Reverse and Stutter wait
    // seconds for their first loop. At 4 Bars each pair is also left late, after 4.5 s (5 s off the beat).
    const std::pair<const char*, float> longWindows[] = {{"1 Bar", 12.0f}, {"4 Bars", 14.0f}};

    for (const auto& [windowName, division] : longWindows)
        for (const auto late : {false, true})
        {
            if (late && division < 14.0f)
                continue;

            for (int from = 0; from < 6; ++from)
                for (int to = 0; to < 6; ++to)
                    if (from != to)
                    {
                        AuditCase c{std::string("mode ") + modeNames[from] + " to " + modeNames[to] + ", " +
                                        windowName + (late ? " late" : ""),
                                    [from, d = division](EngineParameters& p)
                                    {
                                        p.mode = static_cast<float>(from);
                                        p.timeDivision = d;
                                    },
                                    [to](Context& x) { x.rig.params.mode = static_cast<float>(to); }};
                        c.extraWarmUp = late ? 168000 : 0;
                        c.sineOnly = true;
                        cases.push_back(c);
                    }
        }

    // The play mode and the two sync switches while a mode plays, at a short window and the default one.
    const std::pair<const char*, float> playWindows[] = {{"1/4", 9.0f}, {"1 Bar", 12.0f}};

    for (int mode = 0; mode < 6; ++mode)
        for (const auto& [windowName, division] : playWindows)
        {
            const auto in = [mode, w = windowName](const char* what)
            { return std::string(what) + ", " + modeNames[mode] + ", " + w; };
            const auto inMode = [mode, d = division](EngineParameters& p)
            {
                p.mode = static_cast<float>(mode);
                p.timeDivision = d;
            };

            cases.push_back(
                {in("play mode to Triggered"), inMode, [](Context& x) { x.rig.params.triggerMode = 1.0f; }});
            cases.push_back({in("play mode to Continuous"),
                             [inMode](EngineParameters& p)
                             {
                                 inMode(p);
                                 p.triggerMode = 1.0f;
                             },
                             [](Context& x) { x.rig.params.triggerMode = 0.0f; }});
            cases.push_back({in("Tempo Sync off"),
                             [inMode](EngineParameters& p)
                             {
                                 inMode(p);
                                 p.freeTimeMs = 700.0f;
                             },
                             [](Context& x) { x.rig.params.sync = 0.0f; }});
            cases.push_back({in("Tempo Sync on"),
                             [inMode](EngineParameters& p)
                             {
                                 inMode(p);
                                 p.sync = 0.0f;
                                 p.freeTimeMs = 700.0f;
                             },
                             [](Context& x) { x.rig.params.sync = 1.0f; }});
        }

    for (int mode : {3, 4})
    {
        const auto name = std::string(", ") + modeNames[mode];
        cases.push_back({"Loop Sync off" + name,
                         [mode](EngineParameters& p)
                         {
                             p.mode = static_cast<float>(mode);
                             p.loopFreeTimeMs = 90.0f;
                         },
                         [](Context& x) { x.rig.params.loopSync = 0.0f; }});
        cases.push_back({"Loop Sync on" + name,
                         [mode](EngineParameters& p)
                         {
                             p.mode = static_cast<float>(mode);
                             p.loopSync = 0.0f;
                             p.loopFreeTimeMs = 90.0f;
                         },
                         [](Context& x) { x.rig.params.loopSync = 1.0f; }});
        // At 120 bpm a free 125 ms slice is the synced 1/16: the switch changes nothing but where the slice comes from.
        cases.push_back({"Loop Sync off, same slice" + name,
                         [mode](EngineParameters& p)
                         {
                             p.mode = static_cast<float>(mode);
                             p.loopFreeTimeMs = 125.0f;
                         },
                         [](Context& x) { x.rig.params.loopSync = 0.0f; }});
        cases.push_back({"Loop Sync on, same slice" + name,
                         [mode](EngineParameters& p)
                         {
                             p.mode = static_cast<float>(mode);
                             p.loopSync = 0.0f;
                             p.loopFreeTimeMs = 125.0f;
                         },
                         [](Context& x) { x.rig.params.loopSync = 1.0f; }});
        // Held Engage restarts the slice at every pass: with a free slice the pass ends mid-slice.
        cases.push_back({"Engage press, 90 ms slice" + name,
                         [mode](EngineParameters& p)
                         {
                             p.mode = static_cast<float>(mode);
                             p.triggerMode = 1.0f;
                             p.loopSync = 0.0f;
                             p.loopFreeTimeMs = 90.0f;
                         },
                         [](Context& x) { x.rig.params.trigger = 1.0f; }});
    }

    // A restored state that holds Engage while Stop or Warp plays continuously: the press came with the reset.
    for (int mode : {2, 5})
        cases.push_back({std::string("state restore into held Engage, ") + modeNames[mode],
                         [mode](EngineParameters& p) { p.mode = static_cast<float>(mode); },
                         [](Context& x)
                         {
                             x.rig.resetRequest = true;
                             x.rig.params.triggerMode = 1.0f;
                             x.rig.params.trigger = 1.0f;
                         }});

    // A 10 ms window: the first loop arrives while the fade into the wait for it still runs.
    for (int from : {0, 5})
        cases.push_back({std::string("mode ") + modeNames[from] + " to Stutter, 10 ms window",
                         [from](EngineParameters& p)
                         {
                             p.mode = static_cast<float>(from);
                             p.sync = 0.0f;
                             p.freeTimeMs = 10.0f;
                         },
                         [](Context& x) { x.rig.params.mode = 3.0f; }});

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
        if (c.sineOnly && signal != Signal::sine)
            continue;

        auto compensation = 1.0f;
        const auto m = runCase(rig, c, signal, point, &compensation);
        report(c.name, signal, point, m, c.intendedCut);

        if (!c.intendedCut)
        {
            EXPECT_LE(m.outputStep, allowedStep(m)) << c.name;

            // Every copy of the sine the engine plays has its peak; the noise's cubic reads may overshoot its own.
            if (signal == Signal::sine)
            {
                EXPECT_LE(m.outputPeak, allowedPeak(m, compensation)) << c.name << ": a thump";
            }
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
    ::testing::Values(
        FaultCase{"ResetOntoSilenceCutTheLastOutput", "mode Stop to Stutter"},
        FaultCase{"ModeChangeOntoASubSliceCutToTheInput", "mode Warp to Repeat"},
        FaultCase{"SubSlicePeriodStartSnappedToTheInput", "window length, Repeat"},
        FaultCase{"ResetJumpedIntoWarpAtTheLiveInput", "window length, Warp"},
        FaultCase{"WarpStoppedByPowerOffCutToTheInput", "power off, Warp"},
        FaultCase{"StateRestoreRestartedWarpWithACut", "state restore, Warp"},
        FaultCase{"TapeStartFinishJumpedToTheLiveInput", "Tape Start finish"},
        FaultCase{"BareLoopRestartJumpedFromMidLoop", "tempo change, Stop"},
        FaultCase{"FadeToSilenceWasCutByTheNextReset", "tempo ramp, Stutter"},
        FaultCase{"ResetCutAPlayingRepeatSlice", "window length, Repeat", EventPoint::offTheBeat},
        FaultCase{"ModeChangeCutAPlayingRepeatSlice", "mode Repeat to Reverse", EventPoint::offTheBeat},
        // Found through the host by the transition soak and the longer windows of the audit.
        FaultCase{"LeavingTheStutterWaitJumpedFromSilence", "mode Stutter to Slow, 4 Bars", EventPoint::offTheBeat},
        FaultCase{"LeavingTheReverseWaitJumpedFromSilence", "mode Reverse to Warp, 4 Bars late",
                  EventPoint::offTheBeat},
        FaultCase{"LeavingTheWaitAtTheDefaultWindowJumped", "mode Reverse to Stop, 1 Bar", EventPoint::offTheBeat},
        FaultCase{"PlayModeSwitchChangedThePathUnderAnOpenGate", "play mode to Triggered, Slow, 1 Bar",
                  EventPoint::offTheBeat},
        FaultCase{"PlayModeSwitchCutARepeatSlice", "play mode to Triggered, Repeat, 1/4", EventPoint::offTheBeat},
        FaultCase{"PlayModeSwitchCutTheStopLoop", "play mode to Triggered, Stop, 1/4", EventPoint::offTheBeat},
        FaultCase{"HeldEngageRestartedTheSliceMidSlice", "Engage press, 90 ms slice, Stutter"},
        FaultCase{"RestoredPressSlammedTheGateShut", "state restore into held Engage, Stop"},
        FaultCase{"FirstLoopCutTheFadeIntoItsWait", "mode Warp to Stutter, 10 ms window"}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.fault); });

// The thumps a transition made by fading out a frozen offset (the last wet less the input) on top of the new
// source: the output swung past both sounds for tens of milliseconds. Each event lands at eight moments of a 1/4
// window (3000 samples apart, so the 110 Hz sine meets it at eight phases too); the worst peak counts.
struct ThumpCase
{
    const char* fault;
    const char* auditCase;
};

void PrintTo(const ThumpCase& c, std::ostream* os)
{
    *os << c.auditCase;
}

class ThumpFault : public ::testing::TestWithParam<ThumpCase>
{
};

TEST_P(ThumpFault, IsMended)
{
    const auto& f = GetParam();
    EngineRig rig;

    for (auto c : auditCases())
    {
        if (c.name != f.auditCase)
            continue;

        auto worst = Measured{};

        for (int moment = 0; moment < 8; ++moment)
        {
            c.extraWarmUp = moment * 3000;
            const auto m = runCase(rig, c, Signal::sine);
            std::printf("%-40s moment %d: input peak %.3f, output peak %.3f\n", f.auditCase, moment, m.inputPeak,
                        m.outputPeak);

            if (m.outputPeak >= worst.outputPeak)
                worst = m;
        }

        EXPECT_LE(worst.outputPeak, allowedPeak(worst)) << f.fault;
        return;
    }

    FAIL() << "no audit case " << f.auditCase;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ThumpFault,
    ::testing::Values(ThumpCase{"SlowToTriggeredThumped", "play mode to Triggered, Slow, 1/4"},
                      ThumpCase{"ReverseToTriggeredThumped", "play mode to Triggered, Reverse, 1/4"},
                      ThumpCase{"StopToTriggeredThumped", "play mode to Triggered, Stop, 1/4"},
                      ThumpCase{"StutterToTriggeredThumped", "play mode to Triggered, Stutter, 1/4"},
                      ThumpCase{"RepeatToTriggeredThumped", "play mode to Triggered, Repeat, 1/4"},
                      ThumpCase{"WarpToTriggeredThumped", "play mode to Triggered, Warp, 1/4"},
                      ThumpCase{"TempoSyncOffThumpedInSlow", "Tempo Sync off, Slow, 1/4"},
                      ThumpCase{"LoopSyncOffThumpedInStutter", "Loop Sync off, same slice, Stutter"},
                      ThumpCase{"LoopSyncOnThumpedInStutter", "Loop Sync on, same slice, Stutter"},
                      ThumpCase{"LoopSyncOffThumpedInRepeat", "Loop Sync off, same slice, Repeat"},
                      ThumpCase{"LoopSyncOnThumpedInRepeat", "Loop Sync on, same slice, Repeat"}),
    [](const ::testing::TestParamInfo<ThumpCase>& param) { return std::string(param.param.fault); });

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

// Repeat with a 1/16 slice over a 1/16T window at 145.7 bpm: the window is 3294.4 samples, so the loops alternate
// 3294 and 3295 samples and the slice, capped by the loop, with them. Each such step counted as a slice change, which
// restarted the loop from the history; right after a transport start that history held one block, so the loop was a
// few dozen samples, faded at its edges over a quarter of that, and rebuilt block by block (a buzz of dips to zero).
TEST(ClickFaults, LoopOneSampleLongerCountedAsASliceChange)
{
    for (const auto playedBeforeTheStop : {96000, 96100, 97000, 98765})
    {
        EngineRig rig;
        rig.params.mode = 4.0f;
        rig.params.sync = 1.0f;
        rig.params.timeDivision = 2.0f;        // 1/16T
        rig.params.stutterRateDivision = 3.0f; // 1/16
        rig.params.loopSync = 1.0f;
        rig.input = [](juce::int64 frame, int) { return inputSample(Signal::sine, frame); };
        rig.prepare(sampleRate, blockSize);

        AuditHost host;
        host.bpm = 145.7;
        const auto positions = [&host](int n) { return host.next(n); };
        rig.runFor(playedBeforeTheStop, blockSize, positions);
        host.playing = false;
        rig.runFor(4800, 441, positions);
        host.playing = true;

        // The start cuts on purpose at its first sample; from the next one on nothing may step.
        const auto startAt = static_cast<size_t>(rig.framesFed) + 1;

        for (const auto n : {32, 128, 64, 1362, 128, 2048})
            rig.run(n, host.next(n));

        rig.runFor(24000, blockSize, positions);

        auto recording = Recording{std::move(rig.inLeft), std::move(rig.outLeft), std::move(rig.outRight)};
        const auto m = measure(recording, startAt);
        EXPECT_LE(m.outputStep, allowedStep(m)) << "played " << playedBeforeTheStop << " samples before the stop";
    }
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
