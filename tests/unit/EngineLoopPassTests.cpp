// The moments the engine publishes for the pictures, against what it plays: frame-coded input through the engine,
// then every published pass read back as "this pass plays frames ... of the input from this sample on", checked
// on the output sample by sample.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
constexpr juce::int64 bar = 96000; // 4/4 at 120 bpm

struct PassCase
{
    const char* name;
    float mode;
    float window;   // tempo division index
    float slice;    // tempo division index
    bool triggered; // Engage is pressed at `at` and held
    juce::int64 at; // the mode is entered (continuous) or Engage pressed (triggered) here
    float rate = 2.0f;
    float from = 0.0f; // the mode played before a continuous case's
};

// The input frame the output plays at sample t of a pass, or nothing where a fade or a wrap blurs it.
std::optional<double> playedFrame(const PassCase& c, const LoopPassLog::Pass& pass, juce::int64 t)
{
    const auto into = static_cast<double>(t - pass.start);
    constexpr double margin = 64.0;

    if (c.mode == 0.0f)
    {
        const double factors[] = {0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0};
        const auto position = std::fmod(into * factors[static_cast<int>(c.rate)], pass.windowLength);
        if (position < margin || position > pass.windowLength - margin)
            return std::nullopt;
        return static_cast<double>(pass.windowStart) + position;
    }

    const auto inSlice = std::fmod(into, static_cast<double>(pass.sliceLength));
    if (inSlice < margin || inSlice > pass.sliceLength - margin)
        return std::nullopt;

    if (c.mode == 1.0f)
        return static_cast<double>(pass.windowStart) + (pass.windowLength - 1 - inSlice);

    return static_cast<double>(pass.windowStart + pass.sliceStart) + inSlice;
}
} // namespace

TEST(EngineLoopPasses, EveryPublishedPassIsWhatTheOutputPlays)
{
    const PassCase cases[] = {
        {"Reverse entered at a third of a bar", 1, 9, 3, false, bar / 3},
        {"Stutter entered at two thirds of a bar", 3, 9, 3, false, bar * 2 / 3},
        {"Repeat, a slice of the window, entered at a third", 4, 9, 3, false, bar / 3},
        {"Repeat, the whole window, entered at two thirds", 4, 9, 9, false, bar * 2 / 3},
        // A quarter note (24000) into the second window: 3000 in, before its slice of 6000 is in.
        {"Repeat, a slice of the window, entered before the slice is in", 4, 9, 3, false, 27000},
        {"Repeat, a slice of the window, entered from a playing Reverse", 4, 9, 3, false, bar / 3, 2.0f, 1.0f},
        {"Reverse, Engage at two thirds of a bar", 1, 9, 3, true, bar * 2 / 3},
        {"Stutter, Engage at a third of a bar", 3, 9, 3, true, bar / 3},
        {"Repeat, Engage at two thirds of a bar", 4, 9, 3, true, bar * 2 / 3},
        {"Slow at 1/2x, Engage at a third of a bar", 0, 9, 3, true, bar / 3, 2.0f},
        {"Slow at 1/3x, Engage at two thirds of a bar", 0, 9, 3, true, bar * 2 / 3, 1.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        rig.params.smooth = 0.0f;
        rig.params.timeDivision = c.window;
        rig.params.stutterRateDivision = c.slice;
        rig.params.rate = c.rate;
        rig.params.triggerMode = c.triggered ? 1.0f : 0.0f;
        rig.params.mode = c.triggered ? c.mode : c.from; // continuous cases start in another mode
        rig.prepare(sampleRate, blockSize);
        SteadyHost host;

        const auto total = bar * 3;
        juce::int64 firstOfCase = 0; // the passes before it are the mode's played before the change

        for (juce::int64 done = 0; done < total; done += blockSize)
        {
            if (done == c.at / blockSize * blockSize)
            {
                firstOfCase = rig.display.getLoopPasses().getCount();
                rig.params.mode = c.mode;
                rig.params.trigger = c.triggered ? 1.0f : 0.0f;
            }

            rig.run(blockSize, host.next(blockSize));
        }

        const auto& passes = rig.display.getLoopPasses();
        const auto count = passes.getCount();
        ASSERT_GE(count, 4) << "passes published";
        ASSERT_LE(count, LoopPassLog::size);

        int checked = 0, wrong = 0;
        std::string firstWrong;

        for (juce::int64 n = firstOfCase; n < count; ++n)
        {
            const auto pass = passes.get(n);
            auto end = n + 1 < count ? passes.get(n + 1).start : total;

            // A Repeat slice of a window that is still being recorded ends with that window: its next one plays
            // dry until its own slice is in.
            if (c.mode == 4.0f && !c.triggered && c.slice != c.window)
                end = std::min(end, pass.windowStart + pass.windowLength);
            // An instant start joins a pass where the grid says it began: up to a window before the change. With
            // Engage off the loop goes on unheard.
            const auto changed = c.at / blockSize * blockSize;
            if (!c.triggered)
            {
                ASSERT_GE(pass.start, changed - pass.windowLength) << "pass " << n << " began before the change";
            }
            ASSERT_GT(pass.sliceLength, 8);

            // The sound that was playing fades out over the first 45 ms after a change or a restart; a Repeat
            // slice of the window being recorded takes over from the live input once it is recorded.
            auto from = std::max(pass.start, changed) + 2400;
            if (c.mode == 4.0f && !c.triggered && c.slice != c.window)
            {
                EXPECT_EQ(pass.start, pass.windowStart);
                from = std::max(from, pass.windowStart + pass.sliceLength + 2400);
            }

            for (auto t = from; t < end - 64; t += 37)
            {
                const auto frame = playedFrame(c, pass, t);
                if (!frame)
                    continue;

                // Frame n carries n + 1 on the left.
                const auto played = static_cast<double>(rig.outLeft[static_cast<size_t>(t)]) - 1.0;
                ++checked;

                if (std::abs(played - *frame) > 0.5)
                {
                    if (wrong++ == 0)
                        firstWrong = "pass " + std::to_string(n) + " at sample " + std::to_string(t) + ": plays " +
                                     std::to_string(played) + ", the pass says " + std::to_string(*frame);
                }
            }
        }

        EXPECT_GT(checked, 1000);
        EXPECT_EQ(wrong, 0) << firstWrong;
    }
}

TEST(EngineLoopPasses, ARepeatSliceOfTheWindowBeingRecordedIsPublishedAsTheWindowBegins)
{
    // Continuous Repeat of 1 Bar windows: the slice is heard live from each window's start, so its pass is out in the
    // block that window begins in (or, for a window begun before Repeat came in whose slice is not yet in, in the
    // block Repeat came in), never later; and no pass of a window that the engine will not repeat.
    const struct
    {
        const char* name;
        float from;   // the mode played before
        float slice;  // 9 is 1/4 (24000 samples), 11 is 1/2 (48000)
        double at;    // share of the third bar at which Repeat comes in
        int firstBar; // the first window the engine repeats
    } cases[] = {
        {"1/4, chosen at a third of a bar", 0.0f, 9.0f, 1.0 / 3.0, 3},
        {"1/2, chosen at a third of a bar: the window under way", 0.0f, 11.0f, 1.0 / 3.0, 2},
        {"1/2, chosen at two thirds of a bar", 0.0f, 11.0f, 2.0 / 3.0, 3},
        {"1/4, chosen at a third of a bar from a playing Reverse", 1.0f, 9.0f, 1.0 / 3.0, 3},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        rig.params.smooth = 0.0f;
        rig.params.timeDivision = 12.0f; // 1 Bar
        rig.params.stutterRateDivision = c.slice;
        rig.params.mode = c.from;
        rig.prepare(sampleRate, blockSize);
        SteadyHost host;

        const auto change = static_cast<juce::int64>((2.0 + c.at) * bar) / blockSize * blockSize;
        const auto slice = c.slice == 9.0f ? bar / 4 : bar / 2;
        auto seen = rig.display.getLoopPasses().getCount();
        int published = 0;

        for (juce::int64 done = 0; done < 6 * bar; done += blockSize)
        {
            if (done == change)
            {
                rig.params.mode = 4.0f;
                seen = rig.display.getLoopPasses().getCount();
            }

            rig.run(blockSize, host.next(blockSize));

            const auto& passes = rig.display.getLoopPasses();
            for (; seen < passes.getCount(); ++seen)
            {
                if (done < change)
                    continue;

                const auto pass = passes.get(seen);
                const auto window = c.firstBar + published;
                ++published;
                EXPECT_EQ(pass.start, pass.windowStart) << "pass " << published;
                EXPECT_NEAR(static_cast<double>(pass.windowStart), static_cast<double>(window * bar), 1.0)
                    << "pass " << published;
                EXPECT_EQ(pass.sliceStart, 0);
                EXPECT_EQ(pass.sliceLength, slice);
                // Out in the block its window began in, or in the one Repeat came in.
                EXPECT_EQ(done, std::max(change, pass.windowStart / blockSize * blockSize)) << "pass " << published;
            }
        }

        EXPECT_EQ(published, 6 - c.firstBar);
    }
}

TEST(EngineLoopPasses, TheTriggeredTapeReportsItsRunSinceThePress)
{
    // Stop, Triggered, 1/4 (0.5 s): the published playhead is the tape's share of its run, then rests at its end
    // while Engage is held, and falls to 0 after the release.
    EngineRig rig;
    rig.params.mode = 2.0f;
    rig.params.triggerMode = 1.0f;
    rig.params.timeDivision = 9.0f;
    rig.prepare(sampleRate, blockSize);
    SteadyHost host;
    const juce::int64 window = 24000;

    rig.runFor(bar / 3, blockSize, [&](int n) { return host.next(n); });
    EXPECT_EQ(rig.display.getPlayheadPosition(), 0.0f);

    const auto press = rig.framesFed;
    rig.params.trigger = 1.0f;

    for (const auto share : {0.25, 0.5, 0.75})
    {
        rig.runFor(press + static_cast<juce::int64>(share * window) - rig.framesFed, blockSize,
                   [&](int n) { return host.next(n); });
        const auto elapsed = static_cast<double>(rig.framesFed - press) / window;
        EXPECT_NEAR(rig.display.getPlayheadPosition(), elapsed, 0.002) << share;
    }

    EXPECT_EQ(rig.display.getEngagePress(), press);
    rig.runFor(window, blockSize, [&](int n) { return host.next(n); });
    EXPECT_EQ(rig.display.getPlayheadPosition(), 1.0f);

    rig.params.trigger = 0.0f;
    rig.runFor(4800, blockSize, [&](int n) { return host.next(n); });
    EXPECT_EQ(rig.display.getPlayheadPosition(), 0.0f);
}

TEST(EngineLoopPasses, ALoopModeChosenAfterItsFirstCaptureCompletedGoesBackOnTheWindowEdges)
{
    // Slow, then Reverse or Repeat of the whole bar a third into the third bar: too long a window to start from the
    // history, so the capture that completed at the bar line plays from its start at once, and from the next bar line
    // on, every pass begins on one. (It used to stay a third of a bar off them for good.)
    for (const auto mode : {1.0f, 4.0f})
    {
        SCOPED_TRACE(mode);
        EngineRig rig;
        rig.params.mode = 0.0f;
        rig.params.timeDivision = 12.0f; // 1 Bar: 2 s
        rig.params.stutterRateDivision = 12.0f;
        rig.prepare(sampleRate, blockSize);
        SteadyHost host;
        const auto change = (2 * bar + bar / 3) / blockSize * blockSize;

        for (juce::int64 done = 0; done < 6 * bar; done += blockSize)
        {
            if (done == change)
                rig.params.mode = mode;
            rig.run(blockSize, host.next(blockSize));
        }

        const auto& passes = rig.display.getLoopPasses();
        ASSERT_GE(passes.getCount(), 4);
        EXPECT_EQ(passes.get(0).start, change);

        for (juce::int64 n = 1; n < passes.getCount(); ++n)
        {
            const auto start = passes.get(n).start;
            const auto offGrid = std::min(start % bar, bar - start % bar);
            EXPECT_LE(offGrid, 1) << "pass " << n << " at " << start;
        }
    }
}
