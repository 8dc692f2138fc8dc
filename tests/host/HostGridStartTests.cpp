// Period edges on the host's grid whatever the host's start looks like and whatever resets in the first window.
// The input is ramp-coded by its place on the host's timeline, so every output sample names the input frame it
// plays; for every sample of the render, away from the short fades at the edges, that frame must be the one the
// mode promises for a grid of exact quarter notes (120 bpm, 48 kHz, a synced 1/4 window of 24000 samples).
#include "HostTestSupport.h"

#include <functional>
#include <optional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;
constexpr double samplesPerQuarter = sampleRate * 60.0 / bpm; // the window: 1/4
constexpr int numWindows = 8;
constexpr int firstCheckedWindow = 2; // window 1 may still play what the reset left
constexpr int edgeMargin = 48;        // clear of the edge fades and the crossfades at the period edges

// Timeline frame n (counted from codeOrigin) is coded as (n + 1) / 2^21: exact in a float.
constexpr double codeScale = 2097152.0;
constexpr juce::int64 codeOrigin = -48000;

float codeFor(juce::int64 timelineFrame)
{
    return static_cast<float>(static_cast<double>(timelineFrame - codeOrigin + 1) / codeScale);
}

double decode(float value)
{
    return static_cast<double>(value) * codeScale - 1.0 + static_cast<double>(codeOrigin);
}

// One block as the host hands it over: what it reports and where the block really lies on the timeline.
struct HostBlock
{
    int length = 512;
    juce::int64 timeline = 0; // the timeline frame of the block's first sample (what the audio is)
    ScriptedPlayHead::State reported;
};

// The tempo of the song: one change at most, at a timeline frame.
struct TempoPlan
{
    double startBpm = bpm;
    juce::int64 changeAt = -1; // timeline frame; < 0: no change

    double bpmAt(juce::int64 frame) const { return changeAt >= 0 && frame >= changeAt ? bpm : startBpm; }

    // Quarter notes from timeline frame 0 (the song's start) to a frame.
    double ppqAt(double frame) const
    {
        if (changeAt < 0 || frame <= static_cast<double>(changeAt))
            return frame * startBpm / (60.0 * sampleRate);

        return static_cast<double>(changeAt) * startBpm / (60.0 * sampleRate) +
               (frame - static_cast<double>(changeAt)) * bpm / (60.0 * sampleRate);
    }

    // The timeline frame of quarter note q, after the change (where the checked windows lie).
    double frameOfQuarter(double q) const
    {
        if (changeAt < 0)
            return q * samplesPerQuarter * bpm / startBpm;

        const auto quarterAtChange = ppqAt(static_cast<double>(changeAt));
        return static_cast<double>(changeAt) + (q - quarterAtChange) * samplesPerQuarter;
    }
};

// A host's start: the blocks it hands over, one after the other, from the first call after prepare.
struct StartCase
{
    const char* name;
    std::function<std::vector<HostBlock>(const TempoPlan&, juce::int64 songFrames)> blocks;
};

ScriptedPlayHead::State stateAt(const TempoPlan& tempo, juce::int64 reportedTime, double ppq, bool playing)
{
    ScriptedPlayHead::State s;
    s.bpm = tempo.bpmAt(reportedTime);
    s.ppqPosition = ppq;
    s.samplePosition = reportedTime;
    s.playing = playing;
    return s;
}

// Contiguous blocks from a timeline frame, reported exactly (or with the quarter notes rounded to 1/1920).
void appendRolling(std::vector<HostBlock>& out, const TempoPlan& tempo, juce::int64 from, juce::int64 to,
                   int blockLength, bool roundPpq, bool barStartAhead = false)
{
    for (auto t = from; t < to; t += blockLength)
    {
        auto ppq = tempo.ppqAt(static_cast<double>(t));

        if (roundPpq)
            ppq = std::round(ppq * 1920.0) / 1920.0;

        HostBlock block{blockLength, t, stateAt(tempo, t, ppq, true)};
        block.reported.barStartAhead = barStartAhead;
        out.push_back(block);
    }
}

void appendStopped(std::vector<HostBlock>& out, const TempoPlan& tempo, juce::int64 at, int count, int blockLength,
                   bool roundPpq)
{
    auto ppq = tempo.ppqAt(static_cast<double>(at));

    if (roundPpq)
        ppq = std::round(ppq * 1920.0) / 1920.0;

    for (int i = 0; i < count; ++i)
        out.push_back(HostBlock{blockLength, at, stateAt(tempo, at, ppq, false)});
}

// Ardour 7 rolling from 0, as its transport shows to a plug-in: stopped blocks at the first block's end, one
// pre-roll block at time 0 with a negative position, the rest of the first block again at time 0, then whole
// blocks. Its quarter notes are rounded to 1/1920, and it reports the bar start as the next bar.
std::vector<HostBlock> ardourStart(const TempoPlan& tempo, juce::int64 songFrames, int preRoll)
{
    constexpr int blockLength = 1024;
    const auto rest = blockLength - preRoll;
    std::vector<HostBlock> out;
    appendStopped(out, tempo, rest, 4, blockLength, true);

    // The pre-roll lies before the song's start; Ardour reports it at time 0.
    const auto preRollPpq = std::round(tempo.ppqAt(-static_cast<double>(preRoll)) * 1920.0) / 1920.0;
    HostBlock preRollBlock{preRoll, -preRoll, stateAt(tempo, 0, preRollPpq, true)};
    preRollBlock.reported.barStartAhead = true;
    out.push_back(preRollBlock);

    HostBlock restBlock{rest, 0, stateAt(tempo, 0, 0.0, true)};
    restBlock.reported.barStartAhead = true;
    out.push_back(restBlock);

    appendRolling(out, tempo, rest, songFrames, blockLength, true, true);
    return out;
}

const StartCase startCases[] = {
    {"PlainStart",
     [](const TempoPlan& tempo, juce::int64 songFrames)
     {
         std::vector<HostBlock> out;
         appendStopped(out, tempo, 0, 2, 512, false);
         appendRolling(out, tempo, 0, songFrames, 512, false);
         return out;
     }},
    {"ArdourExport",
     [](const TempoPlan& tempo, juce::int64 songFrames) { return ardourStart(tempo, songFrames, 768); }},
    {"ArdourRealTime",
     [](const TempoPlan& tempo, juce::int64 songFrames) { return ardourStart(tempo, songFrames, 752); }},
    {"PreRoll",
     [](const TempoPlan& tempo, juce::int64 songFrames)
     {
         // Playing from one and a half windows before the song's start, negative positions and all.
         std::vector<HostBlock> out;
         appendRolling(out, tempo, -36000, songFrames, 480, false);
         return out;
     }},
    {"LaterBar",
     [](const TempoPlan& tempo, juce::int64 songFrames)
     {
         // Started at bar 6, with block lengths that do not divide the window.
         std::vector<HostBlock> out;
         appendStopped(out, tempo, 480000, 1, 441, false);
         appendRolling(out, tempo, 480000, 480000 + songFrames, 441, false);
         return out;
     }},
    {"RoundedPpq",
     [](const TempoPlan& tempo, juce::int64 songFrames)
     {
         std::vector<HostBlock> out;
         appendRolling(out, tempo, 0, songFrames, 1024, true);
         return out;
     }},
};

struct ModeCase
{
    const char* mode;
    const char* slice; // Stutter's slice; Repeat's is the whole window
    const char* rate;
};

// What lands in the first window: applied before the first block that starts 700 samples or more into the song.
struct ResetCase
{
    const char* name;
    // Settings before the reset; the checked settings come after it.
    std::function<void(TestHost&, const ModeCase&)> before;
    std::function<void(TestHost&, const ModeCase&, const juce::MemoryBlock& checkedState)> apply;
    bool tempoChange = false;
};

const ResetCase resetCases[] = {
    {"None", [](TestHost&, const ModeCase&) {}, [](TestHost&, const ModeCase&, const juce::MemoryBlock&) {}},
    {"Window", [](TestHost& host, const ModeCase&) { host.setText("timeDivision", "1 Bar"); },
     [](TestHost& host, const ModeCase&, const juce::MemoryBlock&) { host.setText("timeDivision", "1/4"); }},
    {"Mode",
     [](TestHost& host, const ModeCase& m)
     { host.setText("mode", juce::String(m.mode) == "Slow" ? "Reverse" : "Slow"); },
     [](TestHost& host, const ModeCase& m, const juce::MemoryBlock&) { host.setText("mode", m.mode); }},
    {"Slice", [](TestHost& host, const ModeCase&) { host.setText("stutterRateDivision", "1/8"); },
     [](TestHost& host, const ModeCase& m, const juce::MemoryBlock&) { host.setText("stutterRateDivision", m.slice); }},
    {"Preset", [](TestHost& host, const ModeCase&) { host.setText("timeDivision", "1/2"); },
     [](TestHost& host, const ModeCase&, const juce::MemoryBlock& checked) { host.setState(checked); }},
    {"StateRestore", [](TestHost&, const ModeCase&) {},
     [](TestHost& host, const ModeCase&, const juce::MemoryBlock& checked) { host.setState(checked); }},
    {"Tempo", [](TestHost&, const ModeCase&) {}, [](TestHost&, const ModeCase&, const juce::MemoryBlock&) {}, true},
};

const ModeCase modeCases[] = {
    {"Reverse", "1/16", "1x"},
    {"Stutter", "1/16", "1x"},
    {"Repeat", "1 Bar", "1x"},
    {"Slow", "1/16", "1/2x"},
};

constexpr int stutterSlice = 6000; // 1/16

// The input frame that the output at a timeline frame should hold in window k (edges at gridStart, gridEnd).
double expectedFrame(const char* mode, double t, double previousStart, double gridStart)
{
    const juce::String m(mode);

    if (m == "Reverse")
        return 2.0 * gridStart - 1.0 - t; // window k - 1 backwards
    if (m == "Stutter")
        return gridStart - stutterSlice + std::fmod(t - gridStart, static_cast<double>(stutterSlice));
    if (m == "Repeat")
        return previousStart + (t - gridStart);
    return gridStart + (t - gridStart) * 0.5; // continuous Slow at 1/2x
}

bool nearAnEdge(const char* mode, double t, double gridStart, double gridEnd)
{
    if (t - gridStart < edgeMargin || gridEnd - t < edgeMargin + 1)
        return true;

    if (juce::String(mode) == "Stutter")
    {
        const auto into = std::fmod(t - gridStart, static_cast<double>(stutterSlice));
        return into < edgeMargin || stutterSlice - into < edgeMargin + 1;
    }

    return false;
}

struct GridStartCase
{
    const StartCase* start;
    const ResetCase* reset;
    const ModeCase* mode;
};

std::ostream& operator<<(std::ostream& stream, const GridStartCase& c)
{
    return stream << c.start->name << "_" << c.reset->name << "_" << c.mode->mode;
}

std::vector<GridStartCase> allCases()
{
    std::vector<GridStartCase> cases;

    for (const auto& start : startCases)
        for (const auto& reset : resetCases)
            for (const auto& mode : modeCases)
            {
                // Only Stutter and Repeat have a slice: for the others that row is the first one again.
                const auto hasSlice = juce::String(mode.mode) == "Stutter" || juce::String(mode.mode) == "Repeat";

                if (hasSlice || juce::String(reset.name) != "Slice")
                    cases.push_back({&start, &reset, &mode});
            }

    return cases;
}

class HostGridStart : public testing::TestWithParam<GridStartCase>
{
};
} // namespace

TEST_P(HostGridStart, EveryPeriodEdgeStaysOnTheHostGrid)
{
    const hosttest::PluginAssertionWatch watch;
    const auto& c = GetParam();
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    // The checked settings, kept as a state for the resets that restore one.
    ASSERT_TRUE(host->setText("mode", c.mode->mode));
    ASSERT_TRUE(host->setText("sync", "On"));
    ASSERT_TRUE(host->setText("timeDivision", "1/4"));
    ASSERT_TRUE(host->setText("stutterRateDivision", c.mode->slice));
    ASSERT_TRUE(host->setText("rate", c.mode->rate));
    ASSERT_TRUE(host->setText("smooth", "0"));
    ASSERT_TRUE(host->setText("mix", "100"));
    const auto checkedState = host->getState();
    c.reset->before(*host, *c.mode);

    const auto songStart = juce::String(c.start->name) == "LaterBar" ? juce::int64{480000} : juce::int64{0};
    const auto songFrames = static_cast<juce::int64>(numWindows * samplesPerQuarter);
    const auto resetAt = songStart + 700;

    TempoPlan tempo;

    if (c.reset->tempoChange)
        tempo = TempoPlan{125.0, resetAt};

    auto blocks = c.start->blocks(tempo, songFrames);

    // The first block that starts 700 samples or more into the song takes the reset (and the new tempo).
    size_t resetBlock = 0;

    while (resetBlock < blocks.size() &&
           !(blocks[resetBlock].reported.playing && blocks[resetBlock].timeline >= resetAt))
        ++resetBlock;

    ASSERT_LT(resetBlock, blocks.size());

    if (c.reset->tempoChange)
    {
        // The tempo plan changes at the block's own start.
        tempo.changeAt = blocks[resetBlock].timeline;
        blocks = c.start->blocks(tempo, songFrames);
    }

    // Ardour's export runs offline.
    host->instance().setNonRealtime(juce::String(c.start->name) == "ArdourExport");
    host->prepare(sampleRate, 1024);

    const auto lastFrame = songStart + songFrames;
    std::vector<float> heard(static_cast<size_t>(songFrames), 0.0f);
    juce::AudioBuffer<float> buffer(2, 1024);

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const auto& block = blocks[b];

        if (b == resetBlock)
            c.reset->apply(*host, *c.mode, checkedState);

        buffer.setSize(2, block.length, false, false, true);

        for (int i = 0; i < block.length; ++i)
        {
            const auto frame = block.timeline + i;
            const auto stopped = !block.reported.playing;
            buffer.setSample(0, i, stopped ? 0.0f : codeFor(frame));
            buffer.setSample(1, i, stopped ? 0.0f : -codeFor(frame));
        }

        host->playHead().current() = block.reported;
        host->processBlock(buffer);

        if (!block.reported.playing)
            continue;

        for (int i = 0; i < block.length; ++i)
        {
            const auto frame = block.timeline + i;

            if (frame >= songStart && frame < lastFrame)
                heard[static_cast<size_t>(frame - songStart)] = buffer.getSample(0, i);
        }
    }

    // Window k runs from quarter note k to k + 1 (after the tempo change, counted from the change).
    const auto firstQuarter = static_cast<int>(std::ceil(tempo.ppqAt(static_cast<double>(songStart)) - 1e-9));
    const auto edge = [&](int k) { return tempo.frameOfQuarter(static_cast<double>(firstQuarter + k)); };
    int badSamples = 0;
    juce::String firstBad;

    for (int k = firstCheckedWindow; k < numWindows - 1; ++k)
    {
        const auto gridStart = edge(k);
        const auto gridEnd = edge(k + 1);
        const auto previousStart = edge(k - 1);

        for (auto t = static_cast<juce::int64>(std::ceil(gridStart)); static_cast<double>(t) < gridEnd; ++t)
        {
            const auto tt = static_cast<double>(t);

            if (nearAnEdge(c.mode->mode, tt, gridStart, gridEnd))
                continue;

            const auto played = decode(heard[static_cast<size_t>(t - songStart)]);
            const auto expected = expectedFrame(c.mode->mode, tt, previousStart, gridStart);

            // The frame played depends on two edges, the captured window's and the pass's: each may be
            // one sample from the grid.
            if (std::abs(played - expected) > 2.01)
            {
                if (badSamples++ == 0)
                    firstBad << "window " << k << " + " << juce::String(tt - gridStart, 1) << ": plays frame "
                             << juce::String(played, 1) << ", expected " << juce::String(expected, 1) << " (off by "
                             << juce::String(played - expected, 1) << ")";
            }
        }
    }

    EXPECT_EQ(badSamples, 0) << firstBad;
}

INSTANTIATE_TEST_SUITE_P(StartsResetsAndModes, HostGridStart, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<GridStartCase>& param)
                         {
                             std::ostringstream name;
                             name << param.param;
                             return name.str();
                         });
