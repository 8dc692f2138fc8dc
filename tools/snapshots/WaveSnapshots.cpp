// The waves as the real engine feeds them: a drum loop and a steady tone played by a host at 120 bpm through the
// processor, each picture at the editor's default panel size and at 1500 x 1110. A drum loop's beats should keep
// their attack and decay (mirrored in Reverse's blocks), a tone should be a steady band.
#include "SnapshotRegistry.h"
#include "gui/LiveViewRig.h"

#include <cmath>
#include <functional>

namespace
{
constexpr double sampleRate = 24000.0; // plenty for the pictures, and quick to process

// Four beats a bar whose hits peak near 0.9, 0.25, 0.25 and 0.6: a low thump and a noisy click, decaying.
float drumLoop(double t)
{
    static const float peaks[] = {0.9f, 0.25f, 0.25f, 0.6f};
    const auto beats = t * 2.0;
    const auto beat = static_cast<int>(std::floor(beats)) % 4;
    const auto since = (beats - std::floor(beats)) * 0.5; // seconds since the hit
    auto h = static_cast<juce::uint32>(std::llround(t * sampleRate)) * 2654435761u;
    h ^= h >> 15;
    const auto noise = static_cast<double>(h >> 8) / 8388608.0 - 1.0;
    const auto body = std::sin(juce::MathConstants<double>::twoPi * 70.0 * since) * std::exp(-since * 9.0);
    const auto click = noise * std::exp(-since * 40.0);
    return peaks[beat] * static_cast<float>(0.75 * body + 0.25 * click);
}

float tone(double t)
{
    return 0.5f * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * 220.0 * t));
}

struct Scene
{
    const char* file;
    int mode;
    float timeDivision, sliceDivision;
    std::function<float(double)> input;
    double seconds;
    double enterAt = 0.0; // when the mode is chosen (from Slow), or with engage when Engage is pressed
    bool engage = false;  // triggered play
};

void renderWaves(const juce::File& folder)
{
    const Scene scenes[] = {
        {"reverse-4-bars-drums", 1, 14.0f, 3.0f, drumLoop, 17.1},
        {"reverse-1-16-drums", 1, 3.0f, 3.0f, drumLoop, 4.1},
        {"reverse-4-bars-tone", 1, 14.0f, 3.0f, tone, 9.1},
        {"warp-default-drums", 5, 12.0f, 3.0f, drumLoop, 3.1},
        {"warp-default-tone", 5, 12.0f, 3.0f, tone, 3.1},
        {"stutter-1-bar-1-4-drums", 3, 12.0f, 9.0f, drumLoop, 6.3},
        {"repeat-1-bar-1-4-tone", 4, 12.0f, 9.0f, tone, 6.3},
        {"slow-1-bar-drums", 0, 12.0f, 3.0f, drumLoop, 7.3},
        {"slow-1-bar-tone", 0, 12.0f, 3.0f, tone, 7.3},
        // As people come in: a little after a bar line.
        {"repeat-1-bar-1-4-drums-entered-mid-bar", 4, 12.0f, 9.0f, drumLoop, 9.3, 4.6},
        {"slow-1-bar-drums-engaged-mid-bar", 0, 12.0f, 3.0f, drumLoop, 13.3, 10.6, true},
    };

    for (const auto& scene : scenes)
    {
        LiveView::Rig rig(1053, 779, sampleRate);
        const auto entersLate = scene.enterAt > 0.0 && !scene.engage;
        rig.set(ParameterIDs::mode, entersLate ? 0.0f : static_cast<float>(scene.mode));
        rig.set(ParameterIDs::triggerMode, scene.engage ? 1.0f : 0.0f);

        // Warp's own settings stay at their defaults.
        if (scene.mode != 5)
        {
            rig.set(ParameterIDs::sync, 1.0f);
            rig.set(ParameterIDs::timeDivision, scene.timeDivision);
            rig.set(ParameterIDs::loopSync, 1.0f);
            rig.set(ParameterIDs::stutterRateDivision, scene.sliceDivision);
        }

        if (scene.enterAt > 0.0)
        {
            rig.play(scene.enterAt, scene.input);
            rig.set(scene.engage ? ParameterIDs::trigger : ParameterIDs::mode,
                    scene.engage ? 1.0f : static_cast<float>(scene.mode));
        }

        rig.play(scene.seconds - rig.seconds(), scene.input);

        for (const auto& [width, height] : {std::pair<int, int>{1053, 779}, {1500, 1110}})
        {
            rig.fixture.setSize(width, height);
            const auto area = HalvorineGUITestAccess::displayArea(rig.panel()).getSmallestIntegerContainer();
            GuiTest::writePng(rig.render().getClippedImage(area).createCopy(),
                              folder.getChildFile(juce::String("waves-") + scene.file + "-" + juce::String(width) +
                                                  "x" + juce::String(height) + ".png"));
        }
    }
}

SnapshotRegistration waves{"views-waves", renderWaves};
} // namespace
