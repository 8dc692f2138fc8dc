// The looping pictures against the engine's own periods, whenever the mode was entered, Engage pressed or the
// editor opened: the panel over a live processor that a host plays (LiveViewRig), a drum loop whose bars start
// with an accent and whose beats each have their own peak, and one row per way of coming in. The measured values go
// to view-periods.txt beside the test pictures.
#include "LiveViewRig.h"
#include "views/LoopPassReader.h"
#include "views/SliceCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace
{
using LiveView::fixed;
using LiveView::Rig;

constexpr double sampleRate = 24000.0;
constexpr double beat = 0.5;                              // seconds at 120 bpm
constexpr float beatPeaks[] = {0.9f, 0.3f, 0.45f, 0.65f}; // a bar's beats; a 3/4 bar has the first three
constexpr double recordStep = 1.0 / 750.0;                // the input record's step

// Each beat jumps to its peak and decays.
float drums(double t, int beatsPerBar)
{
    const auto beats = t / beat;
    const auto index = static_cast<int>(std::floor(beats));
    const auto phase = beats - std::floor(beats);
    return beatPeaks[index % beatsPerBar] * static_cast<float>(std::exp(-8.0 * phase));
}

// The beat whose peak lies nearest a level.
int beatOfPeak(float level, int beatsPerBar)
{
    auto best = 0;
    for (int b = 1; b < beatsPerBar; ++b)
        if (std::abs(beatPeaks[b] - level) < std::abs(beatPeaks[best] - level))
            best = b;
    return best;
}

enum class Entry
{
    mode,   // continuous play: the mode is chosen while the host plays
    engage, // triggered play: Engage is pressed while the host plays
    editor  // continuous play from the start: the editor is opened while the host plays
};

struct Row
{
    const char* name;
    int mode;
    Entry entry;
    double at; // share of a bar at which the entry happens
    int beatsPerBar = 4;
};

struct Measured
{
    std::string text;
    bool holds = true;

    void check(bool fact, const std::string& what)
    {
        text += what + (fact ? "" : " [FAILS]") + "; ";
        holds = holds && fact;
    }
};

// Plays a row: 1 Bar windows and 1/4 slices, the entry at its moment of the third bar, then on to three quarters of
// the fifth bar.
struct Played
{
    explicit Played(const Row& row) : rig(900, 660, sampleRate)
    {
        rig.head.numerator = row.beatsPerBar;
        bar = row.beatsPerBar * beat;
        rig.set(ParameterIDs::sync, 1.0f);
        rig.set(ParameterIDs::timeDivision, 12.0f); // 1 Bar
        rig.set(ParameterIDs::loopSync, 1.0f);
        rig.set(ParameterIDs::stutterRateDivision, 9.0f); // 1/4
        rig.set(ParameterIDs::smooth, 0.0f);
        rig.set(ParameterIDs::mode, row.entry == Entry::mode ? 0.0f : static_cast<float>(row.mode));
        rig.set(ParameterIDs::triggerMode, row.entry == Entry::engage ? 1.0f : 0.0f);

        if (row.entry == Entry::editor)
            rig.closeEditor();

        const auto input = [beats = row.beatsPerBar](double t) { return drums(t, beats); };
        entryTime = (2.0 + row.at) * bar;
        rig.play(entryTime, input);
        entryTime = rig.seconds(); // on the block the entry happens in

        switch (row.entry)
        {
        case Entry::mode:
            rig.set(ParameterIDs::mode, static_cast<float>(row.mode));
            break;
        case Entry::engage:
            rig.set(ParameterIDs::trigger, 1.0f);
            break;
        case Entry::editor:
            rig.openEditor();
            break;
        }

        rig.play(4.75 * bar - entryTime, input);
    }

    // The engine's window edge at or before a time.
    double edgeBefore(double t) const { return std::floor(t / bar + 1e-9) * bar; }

    Rig rig;
    double bar = 2.0;
    double entryTime = 0.0;
};

// The slice a Stutter or Repeat picture shows against the engine: where it lies in the input, against where the
// engine's periods put it, and which beat it holds, against the beat the output plays.
Measured sliceTruth(const Row& row)
{
    Played played(row);
    auto& rig = played.rig;
    const auto& core = row.mode == 3 ? HalvorineGUITestAccess::stutterView(rig.panel()).core()
                                     : HalvorineGUITestAccess::repeatView(rig.panel()).core();
    Measured m;
    m.check(core.isLatestValid(), "a slice is shown");
    if (!core.isLatestValid())
        return m;

    GuiTest::writePng(rig.render(), GuiTest::outputFolder().getChildFile(
                                        juce::String("view-periods-") +
                                        juce::String(row.name).replaceCharacters(" ,/", "___") + ".png"));

    // Where the engine's rules put the slice it plays now.
    const auto now = rig.lastTickSeconds();
    const auto newestEdge = played.edgeBefore(now);
    double sliceStart = 0.0;

    if (row.entry == Entry::engage)
    {
        // The newest whole window at the press, looped while Engage is held.
        const auto window = played.edgeBefore(played.entryTime) - played.bar;
        sliceStart = row.mode == 3 ? window + played.bar - beat : window;
    }
    else
    {
        // Stutter: the last slice of the window that just ended; Repeat: the first of the window now recorded.
        sliceStart = row.mode == 3 ? newestEdge - beat : newestEdge;
    }

    const auto& pass = core.latestLoopPass();
    const auto shownStart = static_cast<double>(pass.windowStart + pass.sliceStart) / sampleRate;
    const auto shownLength = static_cast<double>(pass.sliceLength) / sampleRate;
    m.check(std::abs(shownStart - sliceStart) <= recordStep && std::abs(shownLength - beat) <= recordStep,
            "slice at " + fixed(shownStart, 3) + " s, " + fixed(shownLength, 3) + " s long (engine " +
                fixed(sliceStart, 3) + ", " + fixed(beat, 3) + ")");

    // Which beat: the drawn slice's peak, against the output's over the part of the window played so far (past the
    // first beat, which a Repeat window plays dry while it records its slice).
    auto shownPeak = 0.0f;
    for (int i = 0; i < SliceMaths::wavePoints; ++i)
        shownPeak = std::max({shownPeak, std::abs(core.latestWave().low[static_cast<size_t>(i)]),
                              std::abs(core.latestWave().high[static_cast<size_t>(i)])});

    auto playedPeak = 0.0f;
    const auto from = static_cast<size_t>((newestEdge + beat + 0.05) * sampleRate);
    for (auto i = from; i < rig.output.size(); ++i)
        playedPeak = std::max(playedPeak, std::abs(rig.output[i]));

    const auto shownBeat = beatOfPeak(shownPeak, row.beatsPerBar);
    const auto playedBeat = beatOfPeak(playedPeak, row.beatsPerBar);
    m.check(shownBeat == playedBeat && std::abs(shownPeak - beatPeaks[shownBeat]) < 0.05f,
            "shows beat " + std::to_string(shownBeat + 1) + " (peak " + fixed(shownPeak, 2) + "), plays beat " +
                std::to_string(playedBeat + 1) + " (peak " + fixed(playedPeak, 2) + ")");
    return m;
}

// Every Reverse block against the engine: its pass begins on one of the engine's window edges (continuous play)
// or a whole number of windows after the press (triggered), and it holds the window that ended there.
Measured reverseTruth(const Row& row)
{
    Played played(row);
    auto& rig = played.rig;
    const auto& view = HalvorineGUITestAccess::reverseView(rig.panel());
    const auto now = rig.lastTickSeconds();
    Measured m;
    int blocks = 0;
    auto worst = 0.0, newest = -1.0;

    for (const auto& slot : view.reverseSnapshots)
    {
        if (!slot.active)
            continue;

        ++blocks;
        const auto began = now - slot.age;
        const auto origin = row.entry == Entry::engage ? played.entryTime : 0.0;
        const auto windows = (began - origin) / played.bar;
        worst = std::max(worst, std::abs(windows - std::round(windows)) * played.bar);
        newest = std::max(newest, began);
    }

    // The newest block is the engine's newest pass.
    const auto origin = row.entry == Entry::engage ? played.entryTime : 0.0;
    const auto newestPass = origin + std::floor((now - origin) / played.bar + 1e-9) * played.bar;
    m.check(blocks >= 1 && std::abs(newest - newestPass) <= recordStep,
            std::to_string(blocks) + " blocks, the newest from " + fixed(newest, 3) + " s (engine " +
                fixed(newestPass, 3) + ")");
    m.check(worst <= recordStep, "furthest block edge from the engine's: " + fixed(worst * 1000.0, 2) + " ms");
    return m;
}

// The triggered Slow lanes against the engine: from the press on, the loop of the newest whole window, stretched
// at the default 1/2x; the lanes place it in quarter notes (2 a second at 120 bpm).
Measured slowTruth(const Row& row)
{
    Played played(row);
    auto& rig = played.rig;
    // The lanes place the loop as they paint.
    GuiTest::writePng(rig.render(), GuiTest::outputFolder().getChildFile(
                                        juce::String("view-periods-") +
                                        juce::String(row.name).replaceCharacters(" ,/", "___") + ".png"));
    const auto& held = HalvorineGUITestAccess::slowView(rig.panel()).lastHeldLoop;
    Measured m;
    m.check(held.valid, "a held loop is drawn");
    if (!held.valid)
        return m;

    const auto qnPerSecond = 2.0;
    const auto window = played.edgeBefore(played.entryTime) - played.bar;
    const auto step = recordStep * qnPerSecond;
    m.check(std::abs(held.startQn / qnPerSecond - played.entryTime) <= recordStep + 1.0 / sampleRate,
            "loop from " + fixed(held.startQn / qnPerSecond, 3) + " s (press " + fixed(played.entryTime, 3) + ")");
    m.check(std::abs(held.windowStartQn / qnPerSecond - window) <= recordStep &&
                std::abs(held.windowQn - played.bar * qnPerSecond) <= step,
            "window from " + fixed(held.windowStartQn / qnPerSecond, 3) + " s, " +
                fixed(held.windowQn / qnPerSecond, 3) + " s long (engine " + fixed(window, 3) + ", " +
                fixed(played.bar, 3) + ")");
    m.check(std::abs(held.copyQn - 2.0 * held.windowQn) <= 1e-9,
            "once round in " + fixed(held.copyQn / qnPerSecond, 3) + " s");
    return m;
}

// The triggered Stop marker against the engine's tape: its run since the press, over the engine's window.
Measured stopTruth(const Row& row)
{
    Rig rig(900, 660, sampleRate);
    rig.head.numerator = row.beatsPerBar;
    const auto bar = row.beatsPerBar * beat;
    rig.set(ParameterIDs::mode, 2.0f);
    rig.set(ParameterIDs::sync, 1.0f);
    rig.set(ParameterIDs::timeDivision, 12.0f);
    rig.set(ParameterIDs::triggerMode, 1.0f);
    const auto input = [](double t) { return LiveView::music(t); };
    rig.play((1.0 + row.at) * bar, input);
    const auto press = rig.seconds();
    rig.set(ParameterIDs::trigger, 1.0f);

    Measured m;
    m.text = "marker's share of the curve (engine's) at a quarter, half and three quarters of a bar:";

    for (const auto share : {0.25, 0.5, 0.75})
    {
        rig.play(press + share * bar - rig.seconds(), input);
        const auto shown = HalvorineGUITestAccess::tapeView(rig.panel()).tapeProgress;
        const auto engine = (rig.lastTickSeconds() - press) / bar;
        m.check(std::abs(shown - engine) < 0.01, " " + fixed(shown, 2) + " (" + fixed(engine, 2) + ")");
    }

    return m;
}

//==============================================================================
// The Repeat output lane through the first loop of each window: the drums with each bar at its own level, so that a
// block's slice tells which bar it came from.
constexpr float barGains[] = {1.0f, 0.7f, 0.5f, 0.85f};

float barCodedDrums(double t)
{
    const auto barIndex = static_cast<int>(std::floor(t / (4.0 * beat)));
    return drums(t, 4) * barGains[barIndex % 4];
}

enum class Coming
{
    fromTheStart,
    modeChosen,  // in the third bar, after another mode
    editorOpened // in the third bar, the mode playing from the start
};

struct LaneRow
{
    const char* name;
    int mode;    // 4 Repeat, 3 Stutter (the control)
    float slice; // 9 is 1/4 (a beat), 11 is 1/2
    Coming coming;
    double at = 0.0;   // share of the third bar
    float from = 0.0f; // the mode played before one chosen
};

// The Repeat lane holds the window the engine plays from the window's start on (or from the moment the editor
// opened), its block's first cell the slice heard live as far as it is recorded; no block for a window the engine
// does not repeat. A Stutter block holds the last slice of the window before. Checked at moments through the first
// loop of two windows and later in the bar.
Measured laneTruth(const LaneRow& row, bool savePictures)
{
    Rig rig(900, 660, sampleRate);
    const auto bar = 4.0 * beat;
    const auto sliceSeconds = row.slice == 9.0f ? beat : 2.0 * beat;
    rig.set(ParameterIDs::sync, 1.0f);
    rig.set(ParameterIDs::timeDivision, 12.0f); // 1 Bar: the view spans one bar
    rig.set(ParameterIDs::loopSync, 1.0f);
    rig.set(ParameterIDs::stutterRateDivision, row.slice);
    rig.set(ParameterIDs::smooth, 0.0f);
    rig.set(ParameterIDs::mode, row.coming == Coming::modeChosen ? row.from : static_cast<float>(row.mode));

    if (row.coming == Coming::editorOpened)
        rig.closeEditor();

    const auto entry = (2.0 + row.at) * bar;
    rig.play(entry, barCodedDrums);

    if (row.coming == Coming::modeChosen)
        rig.set(ParameterIDs::mode, static_cast<float>(row.mode));
    else if (row.coming == Coming::editorOpened)
        rig.openEditor();

    const auto& core = row.mode == 3 ? HalvorineGUITestAccess::stutterView(rig.panel()).core()
                                     : HalvorineGUITestAccess::repeatView(rig.panel()).core();
    // Repeat chosen before the slice of the window under way is in repeats from that window; an editor opened
    // mid-window shows the window under way.
    const auto firstWindow = row.coming != Coming::modeChosen || row.at * bar < sliceSeconds ? 2 : 3;
    Measured m;

    for (auto window = 2; window <= firstWindow + 1; ++window)
    {
        const auto windowStart = window * bar;

        for (const auto offset :
             {0.1 * sliceSeconds, 0.35 * sliceSeconds, 0.6 * sliceSeconds, 0.9 * sliceSeconds, 0.55 * bar, 0.95 * bar})
        {
            if (windowStart + offset < entry + 0.06 || (offset > sliceSeconds && offset < 0.5 * bar))
                continue;

            rig.play(windowStart + offset - rig.seconds(), barCodedDrums);
            const auto now = rig.lastTickSeconds();
            const auto into = now - windowStart;
            const auto moment = "at " + fixed(into, 2) + " s into bar " + std::to_string(window + 1) + ": ";

            const SliceSnapshot* newest = nullptr;
            for (int i = 0; i < SliceMaths::historySize; ++i)
                if (core.snapshot(i).active && (newest == nullptr || core.snapshot(i).age < newest->age))
                    newest = &core.snapshot(i);

            if (window < firstWindow)
            {
                if (row.coming == Coming::modeChosen)
                    m.check(newest == nullptr, moment + "no block of a window not repeated");
                continue;
            }

            m.check(newest != nullptr, moment + "a block");
            if (newest == nullptr)
                continue;

            m.check(std::abs(newest->age - into) <= 2.0 * recordStep, moment + "as old as the window");

            // The slice: the window's first, as far as it is recorded, or the last of the window before.
            auto peak = 0.0f;
            for (int i = 0; i < newest->recordedPoints; ++i)
                peak = std::max({peak, std::abs(newest->wave.low[static_cast<size_t>(i)]),
                                 std::abs(newest->wave.high[static_cast<size_t>(i)])});

            const auto expectedPeak =
                row.mode == 4 ? beatPeaks[0] * barGains[window % 4] : beatPeaks[3] * barGains[(window - 1) % 4];
            m.check(std::abs(peak - expectedPeak) < 0.05f,
                    moment + "peak " + fixed(peak, 2) + " (" + fixed(expectedPeak, 2) + ")");

            if (row.mode == 4)
            {
                const auto& pass = core.latestLoopPass();
                const auto recorded =
                    std::clamp(static_cast<int>(std::floor(into / sliceSeconds * (SliceMaths::wavePoints - 1))) + 1, 0,
                               SliceMaths::wavePoints);
                m.check(pass.sliceStart == 0 &&
                            std::abs(static_cast<double>(pass.windowStart) / sampleRate - windowStart) <= 1.0e-3 &&
                            std::abs(newest->recordedPoints - recorded) <= 3,
                        moment + "slice from " + fixed(static_cast<double>(pass.windowStart) / sampleRate, 3) + " s, " +
                            std::to_string(newest->recordedPoints) + " points in (" + std::to_string(recorded) + ")");
            }

            // The lane shows it: over the part of the block still in view, cells drawn in the accent (checked in the
            // first loop, before the block has faded with its age).
            const auto image = rig.render();

            if (savePictures)
                GuiTest::writePng(image.getClippedImage(rig.viewArea().toNearestInt()),
                                  GuiTest::outputFolder().getChildFile("repeat-lane-bar-" + std::to_string(window + 1) +
                                                                       "-at-" + fixed(into, 2) + "s.png"));

            if (offset <= sliceSeconds)
            {
                const auto s = rig.panel().scaled(1.0f);
                const auto bp = twoSectionLayout(rig.viewArea(), s).sectionB.reduced(3.0f * s, 5.0f * s);
                const auto bx = SliceMaths::blockLeft(bp.getX(), bp.getWidth(), bp.getWidth(),
                                                      SliceMaths::ageFraction(newest->age, bar));
                const auto left = std::max(bx, bp.getX());
                const auto shown =
                    juce::Rectangle<float>(left, bp.getY(), std::min(bx + bp.getWidth(), bp.getRight()) - left,
                                           bp.getHeight())
                        .reduced(4.0f * s, 8.0f * s)
                        .toNearestInt();
                const auto inked = GuiTest::countPixels(
                    image, shown, [](juce::Colour c) { return (c.getGreen() + c.getBlue()) / 2 - c.getRed() > 6; });
                const auto share =
                    shown.isEmpty() ? 0.0 : static_cast<double>(inked) / (shown.getWidth() * shown.getHeight());
                m.check(share > 0.5, moment + "lane inked " + fixed(share, 2));
            }
        }
    }

    return m;
}
} // namespace

TEST(ViewPeriods, EveryLoopingPictureFollowsTheEnginesPeriodsHoweverItWasEntered)
{
    const struct
    {
        Row row;
        Measured (*measure)(const Row&);
    } rows[] = {
        {{"Repeat, chosen at a third of a bar", 4, Entry::mode, 1.0 / 3.0}, sliceTruth},
        {{"Repeat, chosen at two thirds of a bar", 4, Entry::mode, 2.0 / 3.0}, sliceTruth},
        {{"Repeat, Engage at a third of a bar", 4, Entry::engage, 1.0 / 3.0}, sliceTruth},
        {{"Repeat, Engage at two thirds of a bar", 4, Entry::engage, 2.0 / 3.0}, sliceTruth},
        {{"Repeat, editor opened mid-bar", 4, Entry::editor, 0.5}, sliceTruth},
        {{"Repeat in 3-4, chosen at a third of a bar", 4, Entry::mode, 1.0 / 3.0, 3}, sliceTruth},
        {{"Stutter, chosen at a third of a bar", 3, Entry::mode, 1.0 / 3.0}, sliceTruth},
        {{"Stutter, chosen at two thirds of a bar", 3, Entry::mode, 2.0 / 3.0}, sliceTruth},
        {{"Stutter, Engage at a third of a bar", 3, Entry::engage, 1.0 / 3.0}, sliceTruth},
        {{"Stutter, Engage at two thirds of a bar", 3, Entry::engage, 2.0 / 3.0}, sliceTruth},
        {{"Stutter, editor opened mid-bar", 3, Entry::editor, 0.5}, sliceTruth},
        {{"Stutter in 3-4, Engage at two thirds of a bar", 3, Entry::engage, 2.0 / 3.0, 3}, sliceTruth},
        {{"Reverse, chosen at a third of a bar", 1, Entry::mode, 1.0 / 3.0}, reverseTruth},
        {{"Reverse, Engage at two thirds of a bar", 1, Entry::engage, 2.0 / 3.0}, reverseTruth},
        {{"Reverse, editor opened mid-bar", 1, Entry::editor, 0.5}, reverseTruth},
        {{"Reverse in 3-4, chosen at two thirds of a bar", 1, Entry::mode, 2.0 / 3.0, 3}, reverseTruth},
        {{"Slow, Engage at a third of a bar", 0, Entry::engage, 1.0 / 3.0}, slowTruth},
        {{"Slow in 3-4, Engage at two thirds of a bar", 0, Entry::engage, 2.0 / 3.0, 3}, slowTruth},
        {{"Stop, Engage at a third of a bar", 2, Entry::engage, 1.0 / 3.0}, stopTruth},
        {{"Stop in 3-4, Engage at two thirds of a bar", 2, Entry::engage, 2.0 / 3.0, 3}, stopTruth},
    };

    juce::String report;

    for (const auto& r : rows)
    {
        const auto measured = r.measure(r.row);
        report << r.row.name << ": " << measured.text << "\n";
        EXPECT_TRUE(measured.holds) << r.row.name << ": " << measured.text;
    }

    GuiTest::outputFolder().getChildFile("view-periods.txt").replaceWithText(report);
}

TEST(ViewPeriods, TheRepeatLaneHoldsThePlayingWindowFromItsStart)
{
    const LaneRow rows[] = {
        {"Repeat 1/4, from the start", 4, 9.0f, Coming::fromTheStart},
        {"Repeat 1/2, from the start", 4, 11.0f, Coming::fromTheStart},
        {"Repeat 1/4, chosen at a third of a bar", 4, 9.0f, Coming::modeChosen, 1.0 / 3.0},
        {"Repeat 1/2, chosen at a third of a bar: the window under way", 4, 11.0f, Coming::modeChosen, 1.0 / 3.0},
        {"Repeat 1/2, chosen at two thirds of a bar", 4, 11.0f, Coming::modeChosen, 2.0 / 3.0},
        {"Repeat 1/4, chosen at a third of a bar from Reverse", 4, 9.0f, Coming::modeChosen, 1.0 / 3.0, 1.0f},
        {"Repeat 1/4, editor opened mid-bar", 4, 9.0f, Coming::editorOpened, 0.5},
        {"Repeat 1/2, editor opened mid-bar", 4, 11.0f, Coming::editorOpened, 0.5},
        {"Stutter 1/4, from the start (control)", 3, 9.0f, Coming::fromTheStart},
        {"Stutter 1/2, editor opened mid-bar", 3, 11.0f, Coming::editorOpened, 0.5},
    };

    juce::String report;

    for (const auto& row : rows)
    {
        const auto measured = laneTruth(row, &row == rows);
        report << row.name << ": " << measured.text << "\n";
        EXPECT_TRUE(measured.holds) << row.name << ": " << measured.text;
    }

    GuiTest::outputFolder().getChildFile("repeat-lane.txt").replaceWithText(report);
}
