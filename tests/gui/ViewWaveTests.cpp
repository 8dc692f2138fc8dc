// The waves every view draws, against what the audio was: a steady 220 Hz tone at 0.5 played by a host through the
// live processor (LiveViewRig) must be drawn as a steady band, not as a slow wave of the values a step happened to
// land on. The same run with silence draws the same picture with flat lines: where the two differ is the wave, and
// in every column that holds it the wave reaches at least 0.7 of the band's height (the tone's full height as the
// view draws it). The measured values go to view-waves.txt beside the test pictures.
#include "LiveViewRig.h"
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

float tone(double t)
{
    return 0.5f * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * 220.0 * t));
}

// Where a view draws a wave: the area it draws in (the band is amplitude x its height, centred), and the columns
// x0 ... x1 to look at, of which at least mustHold (a share) hold the wave.
struct Region
{
    const char* what;
    juce::Rectangle<float> area;
    float amplitude;
    float x0, x1;
    float mustHold;
};

using Regions = std::vector<Region>;

struct Measure
{
    float lowestShare = 1.0e9f; // the lowest column's height as a share of the band
    int held = 0, columns = 0;
};

// Per column, the rows where the two pictures differ; their extent is the drawn height. The first and last two
// columns of a run of wave (or of the region) count as holding it, but not for its height: a line's round end is
// lower there.
Measure measure(const juce::Image& wave, const juce::Image& flat, const Region& region)
{
    Measure m;
    const auto band = region.amplitude * region.area.getHeight();
    const auto y0 = juce::roundToInt(region.area.getY()) - 4, y1 = juce::roundToInt(region.area.getBottom()) + 4;
    const auto x0 = static_cast<int>(std::ceil(region.x0)), x1 = static_cast<int>(std::floor(region.x1));
    std::vector<float> heights;

    for (int x = x0; x < x1; ++x)
    {
        int first = -1, last = -1;

        for (int y = y0; y < y1; ++y)
        {
            const auto a = wave.getPixelAt(x, y), b = flat.getPixelAt(x, y);
            const auto d = std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                           std::abs(a.getBlue() - b.getBlue());

            if (d > 24)
            {
                first = first < 0 ? y : first;
                last = y;
            }
        }

        heights.push_back(first < 0 ? -1.0f : static_cast<float>(last - first + 1));
    }

    m.columns = static_cast<int>(heights.size());
    const auto holds = [&](size_t j) { return j < heights.size() && heights[j] >= 0.0f; };

    for (size_t i = 0; i < heights.size(); ++i)
    {
        if (!holds(i))
            continue;

        ++m.held;

        if (holds(i - 2) && holds(i - 1) && holds(i + 1) && holds(i + 2))
            m.lowestShare = std::min(m.lowestShare, heights[i] / band);
    }

    return m;
}

//==============================================================================
// The views' own geometry, as their painters lay them out.

Regions warpTape(Rig& rig)
{
    const auto s = rig.panel().scaled(1.0f);
    const auto q = twoSectionLayout(rig.viewArea(), s).sectionA.reduced(3.0f * s, 5.0f * s);
    const auto writeX = q.getRight() - 4.0f * s;
    const auto readX = WarpMaths::readHeadX(writeX, q.getX(), q.getWidth(), rig.display().getWarpReserveMs(), s);
    // Up to the heads and their labels, which are drawn over the tape's newest end.
    return {{"tape", q, 0.43f, q.getX(), readX - 40.0f * s, 0.95f}};
}

Regions reverseLanes(Rig& rig)
{
    const auto s = rig.panel().scaled(1.0f);
    const auto content = rig.viewArea().reduced(14.0f * s, 11.0f * s);
    const auto lane1 = content.withTrimmedTop(18.0f * s).withHeight(56.0f * s);
    const auto lane2 = content.withTrimmedTop((18.0f + 56.0f + 12.0f + 18.0f) * s);
    const auto a1 = lane1.reduced(6.0f * s);
    const auto a2 = lane2.reduced(6.0f * s, 7.0f * s);
    const auto& view = HalvorineGUITestAccess::reverseView(rig.panel());
    const auto window = flooredReverseWindow(view.reverseWindowSeconds);
    const auto frac = static_cast<float>(window / std::max(2.0, window)); // a span of one bar, or the window
    Regions regions;
    // The live block covers the lane's newest window, all of it at 4 Bars.
    if (frac < 1.0f)
        regions.push_back({"input lane", a1, 0.43f, a1.getX(), a1.getRight() - a1.getWidth() * frac - 3.0f * s, 0.95f});

    const auto edge = a2.getX() + 0.16f * a2.getWidth();

    for (const auto& slot : view.reverseSnapshots)
    {
        const auto bw = std::max(a2.getWidth() * slot.widthFraction, 0.25f);
        const auto inset = std::min(0.1f * bw, 1.0f * s);
        const auto w = std::max(bw - inset, 0.2f);
        const auto x = a2.getX() + a2.getWidth() * slot.position + inset * 0.5f;
        const auto fading = slot.age + 1e-6 >= window && x + w * 0.5f < edge;

        // Settled blocks at full strength, the part inside the lane.
        if (slot.active && slot.fadeIn >= 1.0f && !fading)
        {
            const auto area = juce::Rectangle<float>(x, a2.getY(), w, a2.getHeight()).reduced(3.0f * s, 4.0f * s);
            regions.push_back({"block", area, 0.38f, std::max(area.getX(), lane2.getX() + 2.0f * s),
                               std::min(area.getRight(), lane2.getRight() - 2.0f * s), 0.9f});
        }
    }

    return regions;
}

// Stutter and Repeat at 1 Bar with 1/4 slices: the capture lane, and the cells of the newer half of the blocks.
Regions sliceLaneAndCells(Rig& rig, const SliceCore& core)
{
    const auto s = rig.panel().scaled(1.0f);
    const auto sections = twoSectionLayout(rig.viewArea(), s);
    const auto q = sections.sectionA.reduced(3.0f * s, 5.0f * s);
    Regions regions{{"capture lane", q, 0.43f, q.getX(), q.getRight(), 0.95f}};

    const auto bp = sections.sectionB.reduced(3.0f * s, 5.0f * s);
    constexpr double window = 2.0, slice = 0.5, span = 2.0;
    const auto bw = std::max(bp.getWidth() * static_cast<float>(SliceMaths::spanFraction(window, span)), 0.1f);
    const auto sw = std::max(bp.getWidth() * static_cast<float>(SliceMaths::spanFraction(slice, span)), 0.1f);

    for (int i = 0; i < SliceMaths::historySize; ++i)
    {
        const auto& shot = core.snapshot(i);
        const auto a = SliceMaths::ageFraction(shot.age, span);

        if (!shot.active || a > 0.5f)
            continue;

        const auto bx = SliceMaths::blockLeft(bp.getX(), bp.getWidth(), bw, a);
        SliceMaths::CellSpan cellSpan;

        for (int c = 0; c < SliceMaths::slicesPerWindow(window, slice) && SliceMaths::cellSpan(bx, bw, sw, c, cellSpan);
             ++c)
        {
            // A slice still being recorded holds the wave as far as it is in.
            auto area = SliceMaths::cellBounds(cellSpan, bp.getY(), bp.getHeight(), s).reduced(2.2f * s, 3.5f * s);
            area.setWidth(area.getWidth() * static_cast<float>(shot.recordedPoints - 1) / (SliceMaths::wavePoints - 1));
            if (shot.recordedPoints >= 2 && area.getX() >= bp.getX() && area.getRight() <= bp.getRight())
                regions.push_back({"cell", area, 0.38f, area.getX(), area.getRight(), 0.9f});
        }
    }

    return regions;
}

// Both lanes, less the playhead's band; the lanes show bars bars.
Regions slowLanes(Rig& rig, int bars)
{
    const auto s = rig.panel().scaled(1.0f);
    const auto layout = slowLayout(rig.viewArea(), s);
    const auto t1 = layout.inputLane.reduced(8.0f * s), t2 = layout.outputLane.reduced(8.0f * s);
    const auto& display = rig.display();
    const auto barQn = static_cast<double>(display.getQuarterNotesPerBar());
    const auto start = slowViewStartQn(display.getBarIndex(), bars, barQn);
    const auto now = (static_cast<double>(display.getBarIndex()) + display.getBarPhase()) * barQn;
    const auto share = static_cast<float>((now - start) / (bars * barQn));
    const auto playhead = [&](juce::Rectangle<float> t) { return t.getX() + share * t.getWidth() - 4.0f * s; };
    return {{"input lane", t1, 0.43f, t1.getX(), playhead(t1), 0.95f},
            {"output lane", t2, 0.43f, t2.getX(), playhead(t2), 0.9f}};
}

//==============================================================================
struct Row
{
    const char* name;
    int mode;
    float timeDivision; // 1/16 is 3, 1/4 is 9, 1 Bar 12, 4 Bars 14
    double seconds;
    std::function<Regions(Rig&)> regions;
};

// Plays the row's input and renders the panel at each size.
std::vector<juce::Image> play(const Row& row, const std::function<float(double)>& input,
                              const std::vector<juce::Point<int>>& sizes, std::vector<Regions>* regions)
{
    Rig rig(900, 660, sampleRate);
    rig.set(ParameterIDs::mode, static_cast<float>(row.mode));
    rig.set(ParameterIDs::sync, 1.0f);
    rig.set(ParameterIDs::timeDivision, row.timeDivision);
    rig.set(ParameterIDs::loopSync, 1.0f);
    rig.set(ParameterIDs::stutterRateDivision, 9.0f); // 1/4
    rig.set(ParameterIDs::rate, 2.0f);                // 1/2x
    rig.play(row.seconds, input);

    std::vector<juce::Image> images;

    for (const auto size : sizes)
    {
        rig.fixture.setSize(size.x, size.y);
        images.push_back(rig.render());

        if (regions != nullptr)
            regions->push_back(row.regions(rig));
    }

    return images;
}
} // namespace

TEST(ViewWaves, ASteadyToneIsASteadyBandInEveryViewThatDrawsAudio)
{
    const auto stutter = [](Rig& rig)
    { return sliceLaneAndCells(rig, HalvorineGUITestAccess::stutterView(rig.panel()).core()); };
    const auto repeat = [](Rig& rig)
    { return sliceLaneAndCells(rig, HalvorineGUITestAccess::repeatView(rig.panel()).core()); };

    const Row rows[] = {
        {"warp-default", 5, 12.0f, 3.0, warpTape},
        {"reverse-1-16", 1, 3.0f, 3.0, reverseLanes},
        {"reverse-4-bars", 1, 14.0f, 10.0, reverseLanes},
        {"stutter-1-bar-1-4", 3, 12.0f, 6.1, stutter},
        {"repeat-1-bar-1-4", 4, 12.0f, 6.1, repeat},
        {"slow-1-4", 0, 9.0f, 3.8, [](Rig& rig) { return slowLanes(rig, 1); }},
        {"slow-1-bar", 0, 12.0f, 15.6, [](Rig& rig) { return slowLanes(rig, 4); }},
    };
    const std::vector<juce::Point<int>> sizes{{900, 660}, {1500, 1110}};
    juce::String report;

    for (const auto& row : rows)
    {
        std::vector<Regions> regions;
        const auto waves = play(row, tone, sizes, &regions);
        const auto flats = play(
            row, [](double) { return 0.0f; }, sizes, nullptr);

        for (size_t z = 0; z < sizes.size(); ++z)
        {
            const auto size = std::to_string(sizes[z].x) + "x" + std::to_string(sizes[z].y);
            GuiTest::writePng(waves[z], GuiTest::outputFolder().getChildFile(juce::String("view-waves-") + row.name +
                                                                             "-" + size + ".png"));
            ASSERT_FALSE(regions[z].empty()) << row.name;

            for (const auto& region : regions[z])
            {
                const auto m = measure(waves[z], flats[z], region);
                const auto line = std::string(row.name) + " " + size + ", " + region.what + ": lowest column " +
                                  fixed(m.lowestShare) + " of the band, " + std::to_string(m.held) + " of " +
                                  std::to_string(m.columns) + " columns hold the wave";
                report << line << "\n";
                EXPECT_GE(m.lowestShare, 0.7f) << line;
                EXPECT_GE(static_cast<float>(m.held), region.mustHold * static_cast<float>(m.columns)) << line;
            }
        }
    }

    GuiTest::outputFolder().getChildFile("view-waves.txt").replaceWithText(report);
}
