// Every mode's view as the real engine drives it: a host playing a beat-accented input at 120 bpm through the
// processor, windows of 1/64, 1/4, 1 bar and 4 bars, continuous play and triggered play (Engage held, then just
// released), at the panel sizes of the editor at 500x400, its default 1053x842 and 1500x1200. One contact sheet
// per mode and size: a row per window, a column per way of playing.
#include "SnapshotRegistry.h"
#include "gui/LiveViewRig.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
constexpr double sampleRate = 24000.0; // plenty for the pictures, and quick to process

struct Division
{
    float index;
    const char* text;
    double seconds; // at 120 bpm
};

const Division divisions[] = {
    {0.0f, "1/64", 0.03125}, {9.0f, "1/4", 0.5}, {12.0f, "1 BAR", 2.0}, {14.0f, "4 BARS", 8.0}};
const char* const playings[] = {"CONTINUOUS", "ENGAGE HELD", "ENGAGE RELEASED"};
const char* const modeFiles[] = {"slow", "reverse", "stop", "stutter", "repeat", "warp"};

// Panel sizes of the editor sizes (the menu bar takes 7.5 % of the editor's height).
const std::array<juce::Point<int>, 3> panelSizes{{{500, 370}, {1053, 779}, {1500, 1110}}};

// The display of a panel render, where the views draw.
juce::Image displayOf(LiveView::Rig& rig)
{
    const auto area = HalvorineGUITestAccess::displayArea(rig.panel()).getSmallestIntegerContainer();
    return rig.render().getClippedImage(area).createCopy();
}

void renderMode(const juce::File& folder, int mode)
{
    // pictures[size][division][playing]
    std::vector<std::array<std::array<juce::Image, 3>, 4>> pictures(panelSizes.size());

    for (size_t d = 0; d < std::size(divisions); ++d)
    {
        // Continuous play gives one picture; triggered play two from one run (held, then released).
        for (const bool triggered : {false, true})
        {
            LiveView::Rig rig(panelSizes[0].x, panelSizes[0].y, sampleRate);
            rig.set(ParameterIDs::mode, static_cast<float>(mode));
            rig.set(ParameterIDs::sync, 1.0f);
            rig.set(ParameterIDs::timeDivision, divisions[d].index);
            rig.set(ParameterIDs::rate, 2.0f); // 1/2x
            rig.set(ParameterIDs::triggerMode, triggered ? 1.0f : 0.0f);
            const auto window = divisions[d].seconds;
            const auto input = [](double t) { return LiveView::music(t); };

            const auto shoot = [&](int column)
            {
                for (size_t z = 0; z < panelSizes.size(); ++z)
                {
                    rig.fixture.setSize(panelSizes[z].x, panelSizes[z].y);
                    pictures[z][d][static_cast<size_t>(column)] = displayOf(rig);
                }

                rig.fixture.setSize(panelSizes[0].x, panelSizes[0].y);
            };

            if (!triggered)
            {
                rig.play(std::max(12.0, 2.5 * window + 2.0), input);
                shoot(0);
            }
            else
            {
                rig.play(std::max(4.0, 1.2 * window), input);
                rig.set(ParameterIDs::trigger, 1.0f);
                rig.play(std::max(3.0, 1.5 * window), input);
                shoot(1);
                rig.set(ParameterIDs::trigger, 0.0f);
                rig.play(0.6, input);
                shoot(2);
            }
        }
    }

    for (size_t z = 0; z < panelSizes.size(); ++z)
    {
        const auto cell = pictures[z][0][0].getBounds();
        const auto labelHeight = 18;
        const auto gap = 6;
        juce::Image sheet(juce::Image::RGB, 3 * (cell.getWidth() + gap) + gap,
                          4 * (cell.getHeight() + labelHeight + gap) + gap, true, juce::SoftwareImageType());
        juce::Graphics g(sheet);
        g.fillAll(juce::Colour(0xff30343a));
        g.setFont(juce::Font(13.0f, juce::Font::bold));

        for (size_t d = 0; d < std::size(divisions); ++d)
        {
            for (size_t p = 0; p < 3; ++p)
            {
                const auto x = gap + static_cast<int>(p) * (cell.getWidth() + gap);
                const auto y = gap + static_cast<int>(d) * (cell.getHeight() + labelHeight + gap);
                g.setColour(juce::Colours::white);
                g.drawText(juce::String(divisions[d].text) + "  " + playings[p], x, y, cell.getWidth(), labelHeight,
                           juce::Justification::centredLeft, false);
                g.drawImageAt(pictures[z][d][p], x, y + labelHeight);
            }
        }

        GuiTest::writePng(sheet, folder.getChildFile(juce::String("live-") + modeFiles[mode] + "-" +
                                                     juce::String(panelSizes[z].x) + "x" +
                                                     juce::String(panelSizes[z].y) + ".png"));
    }
}

void renderLiveViews(const juce::File& folder)
{
    for (int mode = 0; mode < 6; ++mode)
        renderMode(folder, mode);
}

SnapshotRegistration liveViews{"views-live", renderLiveViews};
} // namespace
