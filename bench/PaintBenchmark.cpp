// Milliseconds per full-panel frame: the panel rendered whole into an image, as the 50 ms timer repaints it,
// per mode, power on and off, at three sizes. Run it by hand from a Release build for the README table;
// CTest runs --smoke only. --uncached paints the frame without its cached static layer; --compare measures
// both, row by row.
#include "BenchPlayHead.h"
#include "RealTimeFeeder.h"
#include "gui/GuiTestSupport.h"
#include "gui/ViewDisplayDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct Settings
{
    int frames = 120; // timed frames per row and size
    int warmupFrames = 10;
    bool cached = true;
    bool compare = false; // --compare: uncached and cached, row by row
    // The processor time of the painting thread: on a shared machine, wall time also counts the spells in
    // which other programs ran. --wall reports wall time instead.
    bool cpuTime = true;
    juce::String only; // --only TEXT: just the rows whose name contains TEXT
    std::vector<juce::Point<int>> sizes{{900, 660}, {1500, 1110}, {1800, 1320}};
};

// One row of the table: a name and the state it sets up on a fresh panel before its frames.
// Add rows here (or extend a row's set-up) to measure what a view draws in a given state.
struct Row
{
    juce::String name;
    std::function<void(GuiTest::PanelFixture&)> setUp;
    std::function<void(GuiTest::PanelFixture&)> betweenFrames = {}; // untimed, before each frame's tick
};

// The live benchmark's signal played through the panel's own processor, offline: the engine writes the display as
// it does in a host, so the views draw what a user sees (beats, bursts, noise) rather than a smooth wave.
struct OfflinePlayer
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 480; // five blocks per 50 ms frame

    BenchPlayHead playHead;
    juce::AudioBuffer<float> signal, block;
    juce::MidiBuffer midi;
    int position = 0;

    void start(HalvorineAudioProcessor& processor)
    {
        playHead = {};
        playHead.sampleRate = sampleRate;
        playHead.bpm = 120.0;
        signal = RealTimeFeeder::makeBeatSignal(sampleRate, playHead.bpm);
        block.setSize(2, blockSize);
        position = 0;
        processor.setPlayHead(&playHead);
        processor.prepareToPlay(sampleRate, blockSize);
    }

    void play(HalvorineAudioProcessor& processor, double seconds)
    {
        for (auto blocks = juce::roundToInt(seconds * sampleRate / blockSize); blocks > 0; --blocks)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample(channel, i, signal.getSample(channel, (position + i) % signal.getNumSamples()));
            position = (position + blockSize) % signal.getNumSamples();
            processor.processBlock(block, midi);
            playHead.advance(blockSize);
        }
    }
};

// A playing host at 120 bpm and a busy input scope, so the views have something to draw.
void playSignal(GuiTest::PanelFixture& fixture)
{
    auto& display = fixture.processor().displayState;
    display.prepare(48000.0);
    display.setHostBpm(120.0);
    display.setHostIsPlaying(true);
    // The last 36 s of input, as the engine keeps it (the bar view stays empty: it fills only while a host plays).
    const TransportSnapshot stopped;
    const int samples = 36 * 48000;
    for (int i = 0; i < samples; ++i)
    {
        const auto mono = 0.6f * std::sin(static_cast<float>(i) * 0.0021f) * std::sin(static_cast<float>(i) * 0.00017f);
        display.pushScopeSample(mono);
        display.pushBarViewSample(mono, stopped, 0, i);
    }
}

std::vector<Row> rows()
{
    static const char* const modeNames[] = {"Slow", "Reverse", "Stop", "Stutter", "Repeat", "Warp"};
    std::vector<Row> table;
    for (int mode = 0; mode < 6; ++mode)
        for (const bool power : {true, false})
            table.push_back({juce::String(modeNames[mode]) + (power ? ", on" : ", off"),
                             [mode, power](GuiTest::PanelFixture& fixture)
                             {
                                 fixture.setParameter("mode", static_cast<float>(mode));
                                 fixture.setParameter("power", power ? 1.0f : 0.0f);
                                 playSignal(fixture);
                             }});

    // The Slow, Reverse and Tape views at their busiest. They run on the test clock, 50 ms per tick, so the
    // Reverse history fills as it would while playing.
    const auto busy = [](GuiTest::PanelFixture& fixture, int mode)
    {
        if (!PanelClock::hasTestTime())
            PanelClock::setTestTime(100000.0);
        fixture.setParameter("mode", static_cast<float>(mode));
        playSignal(fixture);
    };
    table.push_back({"Slow, full lanes (4 bars, 2/3x)", [busy](GuiTest::PanelFixture& fixture)
                     {
                         busy(fixture, 0);
                         fixture.setParameter("timeDivision", 12.0f);
                         fixture.setParameter("rate", 3.0f);
                         ViewDriver::recordBars(fixture.processor().displayState, 0.0, 15.9, 4.0,
                                                [](double q)
                                                {
                                                    const auto beat = q - std::floor(q);
                                                    return static_cast<float>((std::exp(-beat * 5.0) * 0.75 + 0.15) *
                                                                              std::sin(q * 33.3));
                                                });
                         fixture.tick(30);
                     }});
    table.push_back({"Reverse, 64 blocks (1/64)", [busy](GuiTest::PanelFixture& fixture)
                     {
                         busy(fixture, 1);
                         fixture.setParameter("timeDivision", 0.0f);
                         fixture.processor().displayState.setPlayheadPosition(1.0f);
                         fixture.tick(60);
                     }});
    table.push_back({"Stop, marker running", [busy](GuiTest::PanelFixture& fixture)
                     {
                         busy(fixture, 2);
                         fixture.setParameter("shape", 70.0f);
                         fixture.processor().displayState.setPlayheadPosition(0.6f);
                         fixture.tick(10);
                     }});
    // The Stutter, Repeat and Warp views at their busiest. Triggered play with Engage held captures at once, so a
    // block of cells is on screen from the first frame and slides left as the frames tick.
    const auto sliceRow = [busy](GuiTest::PanelFixture& fixture, int mode, bool sync, float window, float slice)
    {
        busy(fixture, mode);
        fixture.setParameter("sync", sync ? 1.0f : 0.0f);
        fixture.setParameter("loopSync", sync ? 1.0f : 0.0f);
        fixture.setParameter(sync ? "timeDivision" : "freeTimeMs", window);
        fixture.setParameter(sync ? "stutterRateDivision" : "loopFreeTimeMs", slice);
        fixture.setParameter("triggerMode", 1.0f);
        fixture.setParameter("trigger", 1.0f);
        fixture.tick(2);
    };
    table.push_back({"Stutter, 1600 cells (16 s window, 10 ms slice)",
                     [sliceRow](GuiTest::PanelFixture& fixture) { sliceRow(fixture, 3, false, 16000.0f, 10.0f); }});
    table.push_back({"Repeat, 1600 cells (16 s window, 10 ms slice)",
                     [sliceRow](GuiTest::PanelFixture& fixture) { sliceRow(fixture, 4, false, 16000.0f, 10.0f); }});
    table.push_back({"Stutter, 256 cells (4 bars, 1/64)",
                     [sliceRow](GuiTest::PanelFixture& fixture) { sliceRow(fixture, 3, true, 14.0f, 0.0f); }});
    table.push_back({"Repeat, 64 waved cells (1 bar, 1/64)",
                     [sliceRow](GuiTest::PanelFixture& fixture) { sliceRow(fixture, 4, true, 12.0f, 0.0f); }});
    table.push_back({"Warp, drifting with a long reserve", [busy](GuiTest::PanelFixture& fixture)
                     {
                         busy(fixture, 5);
                         auto& display = fixture.processor().displayState;
                         display.setWarpReserveMs(1500.0f);
                         for (int i = 0; i < 128; ++i)
                         {
                             display.setWarpSpeed(1.0f + 0.4f * std::sin(static_cast<float>(i) * 0.2f));
                             fixture.tick();
                         }
                     }});

    // The live benchmark's busiest rows with its signal, 50 ms of audio played before each frame. The closest this
    // benchmark comes to the open editor's cost, still without the window, the message loop and the X server.
    const auto player = std::make_shared<OfflinePlayer>();
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, float>> parameters;
        double settleSeconds;
    } live[] = {
        {"Real signal: Slow, 1 Bar, 2/3x",
         {{"mode", 0.0f}, {"sync", 1.0f}, {"timeDivision", 12.0f}, {"rate", 3.0f}},
         3.0},
        {"Real signal: Reverse, 1/4", {{"mode", 1.0f}, {"sync", 1.0f}, {"timeDivision", 9.0f}}, 3.0},
        {"Real signal: Stop, continuous", {{"mode", 2.0f}, {"sync", 1.0f}, {"timeDivision", 12.0f}}, 3.0},
        {"Real signal: Stutter, 1 Bar, 1/16",
         {{"mode", 3.0f}, {"sync", 1.0f}, {"timeDivision", 12.0f}, {"loopSync", 1.0f}, {"stutterRateDivision", 3.0f}},
         3.0},
        {"Real signal: Repeat, 1 Bar, 1/16",
         {{"mode", 4.0f}, {"sync", 1.0f}, {"timeDivision", 12.0f}, {"loopSync", 1.0f}, {"stutterRateDivision", 3.0f}},
         3.0},
        {"Real signal: Warp, depth 100", {{"mode", 5.0f}, {"warpDepth", 100.0f}}, 3.0},
    };
    for (const auto& row : live)
        table.push_back(
            {row.name,
             [player, parameters = row.parameters, settle = row.settleSeconds](GuiTest::PanelFixture& fixture)
             {
                 if (!PanelClock::hasTestTime())
                     PanelClock::setTestTime(100000.0);
                 for (const auto& [parameter, value] : parameters)
                     fixture.setParameter(parameter, value);
                 player->start(fixture.processor());
                 for (int tick = 0; tick < juce::roundToInt(settle / 0.05); ++tick)
                 {
                     player->play(fixture.processor(), 0.05);
                     fixture.tick();
                 }
             },
             [player](GuiTest::PanelFixture& fixture) { player->play(fixture.processor(), 0.05); }});
    return table;
}

struct Timing
{
    double medianMs = 0, worstMs = 0;
};

Timing measure(const Row& row, juce::Point<int> size, const Settings& settings)
{
    GuiTest::PanelFixture fixture(size.x, size.y);
    fixture.panel().setStaticLayerCaching(settings.cached);
    row.setUp(fixture);
    fixture.tick(2);

    // An opaque window's peer paints into an image without alpha (on Linux and Windows alike).
    juce::Image frame(juce::Image::RGB, size.x, size.y, true, juce::SoftwareImageType());
    std::vector<double> times;
    times.reserve(static_cast<size_t>(settings.frames));

    for (int i = 0; i < settings.warmupFrames + settings.frames; ++i)
    {
        if (row.betweenFrames)
            row.betweenFrames(fixture);
        fixture.tick(); // untimed: the refresh and the animations' step
        const auto start = Clock::now();
        const auto cpuStart = std::clock();
        {
            juce::Graphics g(frame);
            fixture.panel().paintEntireComponent(g, true);
        }
        const auto cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const auto wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (i >= settings.warmupFrames)
            times.push_back(settings.cpuTime ? cpuMs : wallMs);
    }

    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void printHeader(const char* title, const Settings& settings)
{
    std::printf("#### ms per full-panel frame (%s; %s, median / worst of %d frames)\n\n", title,
                settings.cpuTime ? "processor time" : "wall time", settings.frames);
    std::printf("| mode, power |");
    for (const auto& size : settings.sizes)
        std::printf(" %dx%d |", size.x, size.y);
    std::printf("\n|---|");
    for (size_t i = 0; i < settings.sizes.size(); ++i)
        std::printf("---|");
    std::printf("\n");
}

int run(const Settings& settings)
{
    std::vector<Row> selected;
    for (const auto& row : rows())
        if (settings.only.isEmpty() || row.name.contains(settings.only))
            selected.push_back(row);

    if (!settings.compare)
    {
        printHeader(settings.cached ? "cached static layer" : "uncached static layer", settings);
        for (const auto& row : selected)
        {
            std::printf("| %s |", row.name.toRawUTF8());
            for (const auto& size : settings.sizes)
            {
                const auto timing = measure(row, size, settings);
                std::printf(" %.2f / %.2f |", timing.medianMs, timing.worstMs);
                std::fflush(stdout);
            }
            std::printf("\n");
        }
        return 0;
    }

    // Each row and size measured without and with the cached layer one after the other, so that a busy
    // spell on a shared machine weighs on both alike; the two tables are printed at the end.
    auto uncached = settings, cached = settings;
    uncached.cached = false;
    cached.cached = true;
    std::vector<std::vector<Timing>> before, after;
    for (const auto& row : selected)
    {
        before.emplace_back();
        after.emplace_back();
        for (const auto& size : settings.sizes)
        {
            before.back().push_back(measure(row, size, uncached));
            after.back().push_back(measure(row, size, cached));
        }
        std::fprintf(stderr, "%s done\n", row.name.toRawUTF8());
    }

    for (const auto* table : {&before, &after})
    {
        printHeader(table == &before ? "before: uncached static layer" : "after: cached static layer", settings);
        for (size_t r = 0; r < selected.size(); ++r)
        {
            std::printf("| %s |", selected[r].name.toRawUTF8());
            for (const auto& timing : (*table)[r])
                std::printf(" %.2f / %.2f |", timing.medianMs, timing.worstMs);
            std::printf("\n");
        }
        std::printf("\n");
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Settings settings;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--smoke")
        {
            settings.frames = 3;
            settings.warmupFrames = 1;
            settings.sizes = {{900, 660}};
        }
        else if (arg == "--uncached")
            settings.cached = false;
        else if (arg == "--compare")
            settings.compare = true;
        else if (arg == "--wall")
            settings.cpuTime = false;
        else if (arg == "--frames" && i + 1 < argc)
            settings.frames = juce::jmax(1, juce::String(argv[++i]).getIntValue());
        else if (arg == "--only" && i + 1 < argc)
            settings.only = argv[++i];
        else
        {
            std::fprintf(
                stderr,
                "usage: HalvorinePaintBench [--smoke] [--uncached | --compare] [--wall] [--frames N] [--only TEXT]\n");
            return 2;
        }
    }

    return run(settings);
}
