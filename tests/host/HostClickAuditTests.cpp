// Every event a user or host causes, in every mode where it applies, as a DAW causes it: through the loaded
// bundle, parameters changed and the transport moved at a block boundary. The output around the event must not
// step further from one sample to the next than the input itself does (a click), unless the event is one the
// product cuts on purpose.
#include "HostTestSupport.h"
#include "helpers/ClickMeasure.h"

#include <functional>
#include <utility>

namespace
{
using namespace clickmeasure;
using Settings = std::vector<std::pair<const char*, juce::String>>;

const char* const modeNames[] = {"Slow", "Reverse", "Stop", "Stutter", "Repeat", "Warp"};

// What an event can reach: the instance, its transport, a state block saved before the run.
struct Context
{
    TestHost& host;
    juce::MemoryBlock savedState;
    double bpmStepPerBlock = 0.0;
};

struct HostCase
{
    std::string name;
    Settings setup;
    std::function<void(Context&)> event;
    bool intendedCut = false; // the product cuts here on purpose; measured and reported, not judged
    bool hostStopped = false; // the host is stopped until the event
    Settings savedSetting{};  // when not empty: the setting whose state block the event restores
};

ScriptedPlayHead::State& transport(Context& x)
{
    return x.host.playHead().current();
}

void locate(Context& x, juce::int64 samplePosition)
{
    auto& t = transport(x);
    t.samplePosition = samplePosition;
    t.ppqPosition = static_cast<double>(samplePosition) * t.bpm / (60.0 * sampleRate);
}

// One instance for every case: each starts from the parameter defaults, a 1/4 window (0.5 s at 120 bpm, short
// enough for loops from the history), a 1/16 slice and a rewound transport, and is prepared afresh.
void start(TestHost& host, const Settings& setup, bool playing)
{
    host.release();

    for (const auto& p : host.parameters())
    {
        if (p.productId.isNotEmpty())
        {
            ASSERT_TRUE(host.setNormalised(p.productId, p.defaultNormalised)) << p.productId;
        }
    }

    const Settings base{{"timeDivision", "1/4"}, {"stutterRateDivision", "1/16"}};

    for (const auto& settings : {base, setup})
        for (const auto& [id, text] : settings)
            ASSERT_TRUE(host.setText(id, text)) << id << " = " << text;

    host.playHead().current() = ScriptedPlayHead::State{};
    host.playHead().current().playing = playing;
    host.prepare(sampleRate, blockSize);
}

void runFor(Context& x, Signal signal, int total, Recording& r)
{
    juce::AudioBuffer<float> block(2, blockSize);

    while (total > 0)
    {
        const auto n = std::min(total, blockSize);
        block.setSize(2, n, false, false, true);

        for (int i = 0; i < n; ++i)
        {
            const auto value = inputSample(signal, static_cast<juce::int64>(r.inLeft.size()));
            block.setSample(0, i, value);
            block.setSample(1, i, value);
            r.inLeft.push_back(value);
        }

        x.host.processBlock(block);

        for (int i = 0; i < n; ++i)
        {
            r.outLeft.push_back(block.getSample(0, i));
            r.outRight.push_back(block.getSample(1, i));
        }

        if (transport(x).playing)
            transport(x).bpm += x.bpmStepPerBlock;

        total -= n;
    }
}

Measured runCase(TestHost& host, const HostCase& c, Signal signal, EventPoint point, Recording& r)
{
    Context x{host, {}, 0.0};

    if (!c.savedSetting.empty())
    {
        start(host, c.savedSetting, true);
        x.savedState = host.getState();
    }

    start(host, c.setup, !c.hostStopped);
    r.clear();
    runFor(x, signal, warmUpFor(point), r);
    const auto eventAt = r.inLeft.size();
    c.event(x);
    runFor(x, signal, afterEventSamples, r);
    return measure(r, eventAt);
}

std::function<void(Context&)> setText(const char* id, const char* text)
{
    return [id, text](Context& x) { EXPECT_TRUE(x.host.setText(id, text)) << id << " = " << text; };
}

std::vector<HostCase> hostCases()
{
    std::vector<HostCase> cases;

    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to)
            if (from != to)
                cases.push_back({std::string("mode ") + modeNames[from] + " to " + modeNames[to],
                                 {{"mode", modeNames[from]}},
                                 setText("mode", modeNames[to])});

    for (const auto* mode : modeNames)
    {
        const auto in = [mode](const char* what) { return std::string(what) + ", " + mode; };
        const Settings inMode{{"mode", mode}};
        const Settings triggered{{"mode", mode}, {"triggerMode", "Triggered"}};
        const Settings held{{"mode", mode}, {"triggerMode", "Triggered"}, {"trigger", "On"}};

        cases.push_back({in("Engage press"), triggered, setText("trigger", "On")});
        cases.push_back({in("Engage release"), held, setText("trigger", "Off")});
        cases.push_back({in("window length"), inMode, setText("timeDivision", "1/4T")});
        cases.push_back({in("tempo change"), inMode, [](Context& x) { transport(x).bpm = 126.0; }});
        cases.push_back({in("tempo ramp"), inMode, [](Context& x) { x.bpmStepPerBlock = 0.05; }});
        cases.push_back({in("power off"), inMode, setText("power", "Off")});
        cases.push_back({in("power on"), {{"mode", mode}, {"power", "Off"}}, setText("power", "On")});
        cases.push_back({in("mix move"), inMode, setText("mix", "30")});
        cases.push_back({in("output move"), inMode, setText("output", "-12")});
        cases.push_back({in("transport stop"), inMode, [](Context& x) { transport(x).playing = false; }});

        // A project reopened or a snapshot recalled: the same mode with another window, saved earlier.
        cases.push_back({in("state restore"), inMode,
                         [](Context& x)
                         {
                             x.host.setState(x.savedState);
                             EXPECT_EQ(x.host.getText("timeDivision"), "1/4T") << "the saved setting came back";
                         },
                         false, false, Settings{{"mode", mode}, {"timeDivision", "1/4T"}}});

        // The play mode and Tempo Sync switched while the mode plays at the default window.
        const Settings atOneBar{{"mode", mode}, {"timeDivision", "1 Bar"}};
        cases.push_back({in("play mode to Triggered, 1 Bar"), atOneBar, setText("triggerMode", "Triggered")});
        cases.push_back({in("Tempo Sync off, 1 Bar"), atOneBar, setText("sync", "Off")});

        // A locate or loop-back drops everything at once: the host itself cuts its audio there.
        cases.push_back(
            {in("locate"), inMode, [](Context& x) { locate(x, transport(x).samplePosition + 480000); }, true});
        cases.push_back({in("loop back"), inMode, [](Context& x) { locate(x, 0); }, true});
        // The host starting to play restarts everything at once, by design.
        cases.push_back({in("transport start"), inMode, [](Context& x) { transport(x).playing = true; }, true, true});
    }

    cases.push_back({"slice length, Stutter", {{"mode", "Stutter"}}, setText("stutterRateDivision", "1/8")});
    cases.push_back({"slice length, Repeat", {{"mode", "Repeat"}}, setText("stutterRateDivision", "1/8")});
    cases.push_back({"rate, Slow", {{"mode", "Slow"}}, setText("rate", "1/4x")});
    cases.push_back({"shape, Stop", {{"mode", "Stop"}}, setText("shape", "100")});
    cases.push_back({"mix 50 % Engage release, Reverse",
                     {{"mode", "Reverse"}, {"triggerMode", "Triggered"}, {"trigger", "On"}, {"mix", "50"}},
                     setText("trigger", "Off")});
    cases.push_back({"Tape Start finish",
                     {{"mode", "Stop"}, {"triggerMode", "Triggered"}, {"tapeDirection", "Tape Start"}},
                     setText("trigger", "On")});
    return cases;
}

class HostClickAudit : public testing::TestWithParam<std::tuple<Signal, EventPoint>>
{
};
} // namespace

TEST_P(HostClickAudit, NoEventStepsFurtherThanTheInput)
{
    const hosttest::PluginAssertionWatch watch;
    const auto [signal, point] = GetParam();
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    Recording recording;

    for (const auto& c : hostCases())
    {
        const auto m = runCase(*host, c, signal, point, recording);

        if (!report(c.name, signal, point, m, c.intendedCut))
            ADD_FAILURE() << c.name << ": output step " << m.outputStep << " above " << allowedStep(m);
    }
}

INSTANTIATE_TEST_SUITE_P(SignalsAndEventPoints, HostClickAudit,
                         testing::Combine(testing::Values(Signal::sine, Signal::noise),
                                          testing::Values(EventPoint::onTheBeat, EventPoint::offTheBeat)),
                         [](const testing::TestParamInfo<HostClickAudit::ParamType>& param) {
                             return std::string(nameOf(std::get<0>(param.param))) + "_" +
                                    nameOf(std::get<1>(param.param));
                         });
