// Each view against what the engine plays: the panel over a live processor that a host plays (LiveViewRig), one
// row per picture that once showed something other than the sound, each with a fact measured on the picture.
// The measured values go to view-truth.txt beside the test pictures.
#include "LiveViewRig.h"
#include "TapeCurve.h"
#include "views/SliceCore.h"
#include "views/SlowMaths.h"
#include "views/WarpMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using LiveView::fixed;
using LiveView::Rig;

constexpr double sampleRate = 24000.0; // enough for the pictures, quick to process

struct Fact
{
    std::string measured; // what the picture shows, in words and numbers
    bool holds = false;
};

void save(Rig& rig, const std::string& name)
{
    GuiTest::writePng(rig.render(), GuiTest::outputFolder().getChildFile("view-truth-" + name + ".png"));
}

// The picture's y of the brightest ink in a column of an area (the mean row of the pixels within 85 % of the
// brightest), or -1 where the column holds nothing bright.
float brightestRow(const juce::Image& image, int x, juce::Rectangle<float> area, int floor = 150)
{
    int best = 0;
    const auto y0 = juce::roundToInt(area.getY()), y1 = juce::roundToInt(area.getBottom());

    for (int y = y0; y < y1; ++y)
    {
        const auto c = image.getPixelAt(x, y);
        best = std::max(best, c.getRed() + c.getGreen() + c.getBlue());
    }

    if (best < floor)
        return -1.0f;

    double sum = 0.0;
    int count = 0;

    for (int y = y0; y < y1; ++y)
    {
        const auto c = image.getPixelAt(x, y);
        if (c.getRed() + c.getGreen() + c.getBlue() >= best * 85 / 100)
        {
            sum += y + 0.5;
            ++count;
        }
    }

    return static_cast<float>(sum / count);
}

//==============================================================================
// Row 1: the audio drawn across a long span, and the slices and blocks taken from it. The input's level tells
// its time: it rises steadily from 0.1 to 0.9 over the run (silence, 0, is never a level of the ramp).
constexpr double rampRun = 10.0;

float rampInput(double t)
{
    return static_cast<float>(0.1 + 0.8 * t / rampRun);
}

double rampTime(float level)
{
    return (static_cast<double>(level) - 0.1) * rampRun / 0.8;
}

void fourBars(Rig& rig, int mode)
{
    rig.set(ParameterIDs::mode, static_cast<float>(mode));
    rig.set(ParameterIDs::sync, 1.0f);
    rig.set(ParameterIDs::timeDivision, 14.0f); // 4 Bars: 8 s at 120 bpm
    rig.set(ParameterIDs::loopSync, 1.0f);
    rig.set(ParameterIDs::stutterRateDivision, 3.0f); // 1/16: 0.125 s
}

Fact stutterLaneAtFourBars()
{
    Rig rig(900, 660, sampleRate);
    fourBars(rig, 3);
    rig.play(rampRun, rampInput);
    save(rig, "1-stutter-4-bars");

    // The capture lane spans the view's 4 bars (8 s), its right edge now: where the drawn wave is at a place
    // tells which moment of the input it came from.
    const auto s = rig.panel().scaled(1.0f);
    const auto lane = twoSectionLayout(rig.viewArea(), s).sectionA.reduced(3.0f * s, 5.0f * s);
    const auto image = rig.render();
    Fact fact{"seconds ago at x = 10 / 30 / 50 / 70 / 90 % of the lane, drawn (expected):", true};

    for (const auto share : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
    {
        const auto x = juce::roundToInt(lane.getX() + lane.getWidth() * share);
        const auto y = brightestRow(image, x, lane);
        const auto level = (lane.getCentreY() - y) / (lane.getHeight() * 0.43f);
        const auto drawnAgo = rampRun - rampTime(level);
        const auto expectedAgo = (1.0 - share) * 8.0;
        fact.measured += " " + fixed(drawnAgo) + " (" + fixed(expectedAgo) + ")";
        fact.holds = fact.holds && y >= 0.0f && std::abs(drawnAgo - expectedAgo) < 0.4;
    }

    return fact;
}

// The time of the input a wave point holds, against the time it should hold: a window that ended `age` before now,
// read from `from` to `to` seconds into it.
std::string waveTimes(const float* wave, int size, double windowEnd, double from, double to, bool& holds)
{
    std::string text;

    for (const auto share : {0.25, 0.75})
    {
        const auto index = static_cast<int>(share * (size - 1));
        const auto held = rampTime(wave[index]);
        const auto expected = windowEnd + from + (to - from) * (index + 0.5) / size;
        text += " " + fixed(held) + " (" + fixed(expected) + ")";
        holds = holds && std::abs(held - expected) < (to - from) / size + 0.05;
    }

    return text;
}

Fact repeatSliceAtFourBars()
{
    Rig rig(900, 660, sampleRate);
    rig.play(1.0, rampInput); // Slow first: Repeat comes in a second into the engine's first window
    fourBars(rig, 4);
    rig.play(rampRun - 1.0, rampInput);

    // Too late for the first window's slice, the engine plays the input dry until its next window starts at 8 s,
    // records that window's first slice (0.125 s) and loops it.
    const auto& core = HalvorineGUITestAccess::repeatView(rig.panel()).core();
    Fact fact{"input times at a quarter and three quarters of the captured slice (expected):", core.isLatestValid()};
    fact.measured += waveTimes(core.latestWave().high.data(), SliceMaths::wavePoints, 8.0, 0.0, 0.125, fact.holds);
    return fact;
}

Fact reverseBlockAtFourBars()
{
    Rig rig(900, 660, sampleRate);
    rig.set(ParameterIDs::mode, 1.0f);
    rig.set(ParameterIDs::sync, 1.0f);
    rig.set(ParameterIDs::timeDivision, 14.0f);
    rig.play(rampRun, rampInput);
    save(rig, "1-reverse-4-bars");

    // The engine's first window (0 ... 8 s) has become its first loop: its block holds that window.
    const ReverseSnapshot* block = nullptr;
    for (const auto& slot : HalvorineGUITestAccess::reverseView(rig.panel()).reverseSnapshots)
        if (slot.active)
            block = &slot;

    if (block == nullptr)
        return {"no block", false};

    Fact fact{"input times at a quarter and three quarters of the block (expected):", true};
    fact.measured += waveTimes(block->wave.high.data(), ReverseSnapshot::waveSize, rig.seconds() - block->age, -8.0,
                               0.0, fact.holds);
    return fact;
}

//==============================================================================
// Row 2: the continuous Stop marker over one period (1 bar, 2 s, Shape 50). The first loop starts at 2 s, when the
// first bar has been captured; the marker's place on the curve's time axis is sampled every 0.2 s of the second.
juce::Rectangle<float> tapePlot(Rig& rig)
{
    const auto s = rig.panel().scaled(1.0f);
    auto r = rig.viewArea().reduced(22.0f * s, 15.0f * s);
    r.removeFromTop(std::min(17.0f * s, r.getHeight()));
    r.removeFromTop(std::min(5.0f * s, r.getHeight()));
    return r.reduced(15.0f * s, 11.0f * s);
}

// The marker head's centre: the centroid of its near-white core.
float markerX(const juce::Image& image, juce::Rectangle<float> plot, float s)
{
    const auto area = plot.expanded(10.0f * s).toNearestInt();
    double sum = 0.0;
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            if (c.getRed() > 200 && c.getGreen() > 235 && c.getBlue() > 225)
            {
                sum += x + 0.5;
                ++count;
            }
        }

    return count == 0 ? -1.0f : static_cast<float>(sum / count);
}

Fact stopMarkerOverAPeriod()
{
    Rig rig(900, 660, sampleRate);
    rig.set(ParameterIDs::mode, 2.0f);
    rig.set(ParameterIDs::sync, 1.0f);
    rig.set(ParameterIDs::timeDivision, 12.0f); // 1 Bar
    rig.set(ParameterIDs::shape, 50.0f);
    const auto input = [](double t) { return LiveView::music(t); };
    rig.play(2.2, input);

    const auto plot = tapePlot(rig);
    const auto s = rig.panel().scaled(1.0f);
    Fact fact{"marker's share of the time axis at 10 / 20 / ... / 90 % of the period:", true};
    auto furthest = 0.0f;

    for (int step = 1; step <= 9; ++step)
    {
        const auto image = rig.render();
        if (step == 9)
            save(rig, "2-stop-marker");

        const auto share = (markerX(image, plot, s) - plot.getX()) / plot.getWidth();
        const auto elapsed = (rig.seconds() - 2.0) / 2.0;
        fact.measured += " " + fixed(share);
        fact.holds = fact.holds && std::abs(share - elapsed) < 0.03;
        furthest = std::max(furthest, share);
        rig.play(0.2, input);
    }

    fact.measured += "; furthest " + fixed(furthest);
    return fact;
}

//==============================================================================
// Row 3: the drawn curve against the engine's, in every way of playing, direction and Shape: the curve's height at
// a quarter, half and three quarters of the window, as the bright line is drawn.
float curveHeightAt(const juce::Image& image, juce::Rectangle<float> plot, float share)
{
    const auto x = juce::roundToInt(plot.getX() + plot.getWidth() * share);
    double sum = 0.0, weight = 0.0;

    for (int y = juce::roundToInt(plot.getY() - 4.0f); y < juce::roundToInt(plot.getBottom() + 4.0f); ++y)
    {
        const auto c = image.getPixelAt(x, y);
        // The opaque line: saturated teal; the fill beneath and the glow around it are far fainter.
        const auto teal = c.getGreen() - c.getRed();
        if (teal > 120)
        {
            sum += (y + 0.5) * teal;
            weight += teal;
        }
    }

    if (weight <= 0.0)
        return -1.0f;

    return (plot.getBottom() - static_cast<float>(sum / weight)) / plot.getHeight();
}

Fact tapeCurveIsTheEngines()
{
    Rig rig(900, 660, sampleRate);
    rig.set(ParameterIDs::mode, 2.0f);
    rig.head.playing = false; // the marker stays hidden
    const auto plot = tapePlot(rig);
    Fact fact{"largest gap between drawn and engine speed over 12 cases:", true};
    auto worst = 0.0f;

    for (const auto triggered : {false, true})
        for (const auto tapeStart : {false, true})
            for (const auto shape : {0.0f, 50.0f, 100.0f})
            {
                rig.set(ParameterIDs::triggerMode, triggered ? 1.0f : 0.0f);
                rig.set(ParameterIDs::tapeDirection, tapeStart ? 1.0f : 0.0f);
                rig.set(ParameterIDs::shape, shape);
                rig.play(0.1, [](double) { return 0.0f; });
                const auto image = rig.render();

                for (const auto share : {0.25f, 0.5f, 0.75f})
                {
                    const auto curve = TapeCurve::curve(share, shape * 0.01f);
                    const auto engine = triggered ? static_cast<float>(TapeCurve::tapeSpeed(curve, tapeStart))
                                                  : TapeCurve::loopSpeed(curve, tapeStart);
                    worst = std::max(worst, std::abs(curveHeightAt(image, plot, share) - engine));
                }
            }

    save(rig, "3-tape-curve");
    fact.measured += " " + fixed(worst, 3) + " of full speed";
    fact.holds = worst < 0.015f;
    return fact;
}

//==============================================================================
// Row 4: Warp at its default depth: where the READ and WRITE texts are, from their colours, in the two label lines.
Fact warpLabelsClearOfHeadsAndEachOther()
{
    Rig rig(900, 660, sampleRate);
    rig.set(ParameterIDs::mode, 5.0f);
    rig.play(3.0, [](double t) { return 0.1f * static_cast<float>(std::sin(t * 700.0)); }); // a quiet tone

    Fact fact{"", true};

    for (const auto& [width, height] : {std::pair<int, int>{500, 370}, {900, 660}, {1500, 1110}})
    {
        rig.fixture.setSize(width, height);
        const auto s = rig.panel().scaled(1.0f);
        const auto strip = twoSectionLayout(rig.viewArea(), s).sectionA.reduced(3.0f * s, 5.0f * s);
        const auto writeX = strip.getRight() - 4.0f * s;
        const auto readX =
            WarpMaths::readHeadX(writeX, strip.getX(), strip.getWidth(), rig.display().getWarpReserveMs(), s);
        const auto image = rig.render();
        if (width == 900)
            save(rig, "4-warp-labels");

        // The boxes of READ's cyan and WRITE's white ink in the label lines (2 s ... 24 s below the strip's top),
        // the heads' own columns left out. A head that runs through a text leaves that text on both its sides.
        juce::Rectangle<int> read, write;
        const auto y0 = juce::roundToInt(strip.getY() + 2.0f * s), y1 = juce::roundToInt(strip.getY() + 24.0f * s);
        const auto add = [](juce::Rectangle<int>& box, int x, int y) {
            box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : box.getUnion({x, y, 1, 1});
        };

        for (int x = juce::roundToInt(strip.getX()); x < juce::roundToInt(strip.getRight()); ++x)
        {
            const auto centre = static_cast<float>(x) + 0.5f;
            if (std::abs(centre - readX) < 0.7f * s + 1.0f || std::abs(centre - writeX) < 0.75f * s + 1.0f)
                continue;

            for (int y = y0; y < y1; ++y)
            {
                const auto c = image.getPixelAt(x, y);
                if (c.getRed() < 100 && c.getBlue() > 110 && c.getBlue() - c.getRed() > 60)
                    add(read, x, y);
                else if (c.getRed() > 140 && c.getGreen() > 160)
                    add(write, x, y);
            }
        }

        const auto across = [](juce::Rectangle<int> box, float head)
        { return static_cast<float>(box.getX()) < head && head < static_cast<float>(box.getRight()); };
        const auto holds = !read.isEmpty() && !write.isEmpty() && !read.intersects(write) && !across(read, readX) &&
                           !across(read, writeX) && !across(write, readX) && !across(write, writeX);
        const auto text = [](juce::Rectangle<int> r) { return r.toString().toStdString(); };
        fact.measured += std::to_string(width) + "x" + std::to_string(height) + ": READ " + text(read) + ", WRITE " +
                         text(write) + ", heads at x " + fixed(readX, 1) + " and " + fixed(writeX, 1) + "; ";
        fact.holds = fact.holds && holds;
    }

    fact.measured += "reserve " + fixed(rig.display().getWarpReserveMs(), 0) + " ms";
    return fact;
}

//==============================================================================
// Row 5: the Tape view's level labels against the curve: ink of the curve inside a label's text.
Fact tapeLabelsReadable()
{
    Rig rig(900, 660, sampleRate);
    rig.set(ParameterIDs::mode, 2.0f);
    rig.head.playing = false;
    const auto plot = tapePlot(rig);
    const auto s = rig.panel().scaled(1.0f);
    Fact fact{"visible share of each text's width / curve pixels in it, for 1x .75 .50 .25 0x, Stop then Start:", true};
    static const char* const texts[] = {"1x", ".75", ".50", ".25", "0x"};
    const auto font = makeUiFont(7.0f * s, true);

    for (const auto tapeStart : {false, true})
    {
        rig.set(ParameterIDs::tapeDirection, tapeStart ? 1.0f : 0.0f);
        rig.play(0.1, [](double) { return 0.0f; });
        const auto image = rig.render();
        if (!tapeStart)
            save(rig, "5-tape-labels");

        for (int level = 0; level < 5; ++level)
        {
            // The text: grey ink left of the plot at the level's height; its box, then curve ink (teal) inside.
            const auto y = plot.getBottom() - plot.getHeight() * (1.0f - 0.25f * static_cast<float>(level));
            const auto search =
                juce::Rectangle<float>(plot.getX() - 40.0f * s, y - 6.0f * s, 42.0f * s, 12.0f * s).toNearestInt();
            juce::Rectangle<int> text;

            for (int py = search.getY(); py < search.getBottom(); ++py)
                for (int px = search.getX(); px < search.getRight(); ++px)
                {
                    const auto c = image.getPixelAt(px, py);
                    if (c.getRed() > 60 && c.getGreen() - c.getRed() < 25 && c.getBlue() - c.getRed() < 30)
                        text = text.isEmpty() ? juce::Rectangle<int>(px, py, 1, 1)
                                              : text.getUnion(juce::Rectangle<int>(px, py, 1, 1));
                }

            const auto curveInk = GuiTest::countPixels(
                image, text, [](juce::Colour c) { return c.getGreen() > 40 && c.getGreen() - c.getRed() >= 28; });
            // A text partly under the curve shows less than its width (the ink is a little narrower than the
            // advance of its letters).
            const auto visible = static_cast<float>(text.getWidth()) / font.getStringWidthFloat(texts[level]);
            fact.measured += " " + fixed(visible) + "/" + std::to_string(curveInk);
            fact.holds = fact.holds && visible > 0.75f && curveInk == 0;
        }
    }

    return fact;
}

//==============================================================================
// Rows 6 and 7: the Slow view's lanes. Bright segment colours are the windows' traces; the dry input is grey.
bool isSegmentTrace(juce::Colour c)
{
    return c.getGreen() > 150 && c.getGreen() - c.getRed() > 60;
}

bool isGreyTrace(juce::Colour c)
{
    return c.getRed() > 45 && std::abs(c.getGreen() - c.getRed()) < 30 && c.getBlue() - c.getRed() < 35;
}

Fact slowOutputFollowsEngage()
{
    Rig rig(900, 660, sampleRate);
    rig.set(ParameterIDs::mode, 0.0f);
    rig.set(ParameterIDs::sync, 1.0f);
    rig.set(ParameterIDs::timeDivision, 9.0f); // 1/4
    rig.set(ParameterIDs::rate, 2.0f);         // 1/2x
    rig.set(ParameterIDs::triggerMode, 1.0f);
    const auto input = [](double t) { return LiveView::music(t); };
    rig.play(4.0, input);
    save(rig, "6-slow-engage-off");

    // The output lane, less the playhead's band (drawn in the segment colour whatever plays).
    const auto s = rig.panel().scaled(1.0f);
    const auto lane = slowLayout(rig.viewArea(), s).outputLane.reduced(8.0f * s);
    const auto traces = [&](const juce::Image& image, bool (*test)(juce::Colour))
    {
        const auto& display = rig.display();
        const auto barQn = static_cast<double>(display.getQuarterNotesPerBar());
        const auto now = (static_cast<double>(display.getBarIndex()) + display.getBarPhase()) * barQn;
        const auto start = slowViewStartQn(display.getBarIndex(), 1, barQn); // a quarter note's window: one bar
        const auto x = lane.getX() + static_cast<float>((now - start) / barQn) * lane.getWidth();
        const auto all = GuiTest::countPixels(image, lane.toNearestInt(), test);
        const auto playhead = juce::Rectangle<float>(x - 4.0f * s, lane.getY(), 8.0f * s, lane.getHeight());
        return all - GuiTest::countPixels(image, playhead.toNearestInt().getIntersection(lane.toNearestInt()), test);
    };

    const auto off = rig.render();
    const auto stretchedOff = traces(off, isSegmentTrace);
    const auto dryOff = traces(off, isGreyTrace);

    rig.set(ParameterIDs::trigger, 1.0f);
    rig.play(1.0, input);
    const auto on = rig.render();
    const auto stretchedOn = traces(on, isSegmentTrace);

    return {"output lane with Engage off: " + std::to_string(stretchedOff) + " stretched, " + std::to_string(dryOff) +
                " dry pixels; held: " + std::to_string(stretchedOn) + " stretched",
            stretchedOff == 0 && dryOff > 200 && stretchedOn > 200};
}

Fact slowAfterAMidBarRestart()
{
    Rig rig(900, 660, sampleRate);
    rig.set(ParameterIDs::mode, 0.0f);
    rig.set(ParameterIDs::sync, 1.0f);
    rig.set(ParameterIDs::timeDivision, 12.0f); // 1 Bar: four bars shown
    const auto input = [](double t) { return LiveView::music(t); };
    rig.play(3.0, input);

    // The host stops, then plays again from the middle of bar 1 (quarter note 6).
    rig.head.playing = false;
    rig.play(0.5, input);
    rig.locate(6.0);
    rig.head.playing = true;
    rig.play(0.5, input);
    save(rig, "7-slow-restart");

    // The lanes show bars 0 to 3; from their start to quarter note 5.9 there is no audio since the restart.
    const auto s = rig.panel().scaled(1.0f);
    const auto lane = slowLayout(rig.viewArea(), s).inputLane.reduced(8.0f * s);
    const auto before = lane.withWidth(lane.getWidth() * 5.9f / 16.0f).toNearestInt();
    const auto after =
        lane.withTrimmedLeft(lane.getWidth() * 6.1f / 16.0f).withWidth(lane.getWidth() * 0.8f / 16.0f).toNearestInt();
    const auto image = rig.render();
    const auto drawnBefore = GuiTest::countPixels(image, before, isSegmentTrace);
    const auto drawnAfter = GuiTest::countPixels(image, after, isSegmentTrace);

    return {"input lane before the restart point: " + std::to_string(drawnBefore) +
                " trace pixels; after it: " + std::to_string(drawnAfter),
            drawnBefore == 0 && drawnAfter > 20};
}
} // namespace

TEST(ViewTruth, EveryPictureShowsWhatTheEnginePlays)
{
    const struct
    {
        const char* picture;
        std::function<Fact()> measure;
    } rows[] = {
        {"1a Stutter, 4 Bars: the capture lane's wave", stutterLaneAtFourBars},
        {"1b Repeat, 4 Bars: the slice it loops", repeatSliceAtFourBars},
        {"1c Reverse, 4 Bars: a block's window", reverseBlockAtFourBars},
        {"2 continuous Stop, 1 Bar, Shape 50: the marker", stopMarkerOverAPeriod},
        {"3 the Stop/Start curve", tapeCurveIsTheEngines},
        {"4 Warp at the default depth: READ and WRITE", warpLabelsClearOfHeadsAndEachOther},
        {"5 Tape view: the level labels", tapeLabelsReadable},
        {"6 Slow, Triggered, Engage off: the output lane", slowOutputFollowsEngage},
        {"7 Slow after a mid-bar restart: the input lane", slowAfterAMidBarRestart},
    };

    juce::String report;

    for (const auto& row : rows)
    {
        const auto fact = row.measure();
        report << row.picture << ": " << fact.measured << (fact.holds ? "" : "  [FAILS]") << "\n";
        EXPECT_TRUE(fact.holds) << row.picture << ": " << fact.measured;
    }

    GuiTest::outputFolder().getChildFile("view-truth.txt").replaceWithText(report);
}
