// The Stutter, Repeat and Warp views on the whole panel in a representative state, power on and off, at two sizes;
// a numbered sequence of a triggered Stutter press, hold and release; and the busiest slice state.
#include "SnapshotRegistry.h"
#include "gui/SliceViewDriver.h"

namespace
{
using SliceViewTest::Driver;

void save(Driver& d, const juce::File& folder, const juce::String& name)
{
    GuiTest::writePng(d.fixture.render(), folder.getChildFile(name + ".png"));
}

juce::String sizeText(int width, int height)
{
    return juce::String(width) + "x" + juce::String(height);
}

// A drum-like input: bursts that decay, so captured slices differ from one window to the next.
void burstyScope(Driver& d, float phase)
{
    d.fillScope(
        [phase](int i)
        {
            const auto t = static_cast<float>(i) / 384.0f + phase;
            const auto beat = t * 8.0f - std::floor(t * 8.0f);
            return 0.85f * std::exp(-beat * 4.0f) * std::sin(juce::MathConstants<float>::twoPi * 60.0f * t);
        });
}

void renderSliceModes(const juce::File& folder)
{
    const std::pair<int, int> sizes[] = {{900, 660}, {1500, 1110}};

    for (const auto& [width, height] : sizes)
    {
        for (const auto mode : {3, 4})
        {
            Driver d(mode, width, height);
            d.setPlaying(true);
            d.setWindowAndSliceMs(1000.0f, 125.0f); // two blocks of eight slices in a one-bar view

            for (int i = 0; i < 40; ++i)
            {
                burstyScope(d, static_cast<float>(i) * 0.03f);
                d.tick();
            }

            const auto name = juce::String(mode == 3 ? "view-stutter" : "view-repeat");
            save(d, folder, name + "-on-" + sizeText(width, height));
            d.fixture.setParameter(ParameterIDs::power, 0.0f);
            save(d, folder, name + "-off-" + sizeText(width, height));
        }
    }
}

void renderWarp(const juce::File& folder)
{
    for (const auto& [width, height] : {std::pair<int, int>{900, 660}, std::pair<int, int>{1500, 1110}})
    {
        Driver d(5, width, height);
        burstyScope(d, 0.0f);
        d.display().setWarpReserveMs(1180.0f);

        for (int i = 0; i < 128; ++i)
        {
            d.display().setWarpSpeed(1.0f + 0.32f * std::sin(static_cast<float>(i) * 0.09f) +
                                     0.08f * std::sin(static_cast<float>(i) * 0.41f));
            d.tick();
        }

        save(d, folder, "view-warp-on-" + sizeText(width, height));
        d.fixture.setParameter(ParameterIDs::power, 0.0f);
        save(d, folder, "view-warp-off-" + sizeText(width, height));
    }
}

// Triggered Stutter: idle, Engage pressed (a block at once, with the flash), held for two more windows, released.
void renderStutterSequence(const juce::File& folder)
{
    Driver d(3);
    d.fixture.setParameter(ParameterIDs::triggerMode, 1.0f);
    d.setPlaying(true);
    d.setWindowAndSliceMs(500.0f, 125.0f);
    int frame = 0;

    const auto shoot = [&] { save(d, folder, "view-stutter-seq-" + juce::String(frame++).paddedLeft('0', 2)); };

    for (int step = 0; step < 24; ++step)
    {
        if (step == 2)
            d.fixture.setParameter(ParameterIDs::trigger, 1.0f);
        if (step == 16)
            d.fixture.setParameter(ParameterIDs::trigger, 0.0f);

        burstyScope(d, static_cast<float>(step) * 0.05f);
        d.tick(2);
        shoot();
    }
}

void renderBusiest(const juce::File& folder)
{
    for (const auto mode : {3, 4})
    {
        Driver d(mode, 1500, 1110);
        d.fixture.setParameter(ParameterIDs::triggerMode, 1.0f);
        d.fixture.setParameter(ParameterIDs::trigger, 1.0f);
        d.setPlaying(true);
        d.setWindowAndSliceMs(16000.0f, 10.0f); // 1600 cells in one block
        burstyScope(d, 0.0f);
        d.tick(40);
        save(d, folder, juce::String(mode == 3 ? "view-stutter" : "view-repeat") + "-1600-cells-1500x1110");
    }
}

SnapshotRegistration sliceModes{"views2-slice-modes", renderSliceModes};
SnapshotRegistration warp{"views2-warp", renderWarp};
SnapshotRegistration stutterSequence{"views2-stutter-sequence", renderStutterSequence};
SnapshotRegistration busiest{"views2-busiest", renderBusiest};
} // namespace
