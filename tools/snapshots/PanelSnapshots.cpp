// The main panel in each mode, powered and not, at three sizes; an open read-out; a triggered layout.
#include "SnapshotRegistry.h"
#include "gui/GuiTestSupport.h"

namespace
{
// Three render functions draw the panel to PNG files, and the static registrations at the end add
// them to the list that main walks. Each one opens a test clock, builds a panel fixture, brings it
// to a state with parameters or typed text, and renders last. They share only this name table,
// indexed by the mode parameter's value, so its order must follow that numbering.
const char* const modeNames[] = {"stretch", "reverse", "stop", "stutter", "repeat", "warp"};

void renderModes(const juce::File& folder)
{
    GuiTest::ScopedTestClock clock;
    const std::pair<int, int> sizes[] = {{500, 400}, {900, 660}, {1500, 1110}};

    for (const auto& [width, height] : sizes)
    {
        GuiTest::PanelFixture fixture(width, height);

        // One fixture serves all twelve states of a size, so both parameters are set on every pass
        // and no state leaks into the next.
        for (int mode = 0; mode < 6; ++mode)
        {
            for (const auto power : {true, false})
            {
                fixture.setParameter(ParameterIDs::mode, static_cast<float>(mode));
                fixture.setParameter(ParameterIDs::power, power ? 1.0f : 0.0f);
                fixture.tick(4);
                // Mode 2 with power off at 500 by 400 gives "panel-stop-off-500x400.png".
                const auto name = juce::String("panel-") + modeNames[mode] + (power ? "-on-" : "-off-") +
                                  juce::String(width) + "x" + juce::String(height) + ".png";
                GuiTest::writePng(fixture.render(), folder.getChildFile(name));
            }
        }
    }
}

void renderTriggered(const juce::File& folder)
{
    GuiTest::ScopedTestClock clock;

    for (const auto mode : {0, 2, 3})
    {
        GuiTest::PanelFixture fixture(900, 660);
        fixture.setParameter(ParameterIDs::mode, static_cast<float>(mode));
        fixture.setParameter(ParameterIDs::triggerMode, 1.0f);
        fixture.setParameter(ParameterIDs::sync, 0.0f);
        fixture.setParameter(ParameterIDs::loopSync, 0.0f);
        fixture.tick(2);
        GuiTest::writePng(fixture.render(), folder.getChildFile(juce::String("panel-triggered-free-") +
                                                                modeNames[mode] + "-900x660.png"));
    }
}

void renderOpenReadout(const juce::File& folder)
{
    // Declared before the fixture, so the clock is destroyed after it.
    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture(900, 660, true);
    fixture.tick();
    auto* label = fixture.readoutOf("Mix");

    if (label == nullptr)
        return;

    label->showEditor();
    fixture.type("42.5");
    GuiTest::writePng(fixture.render(), folder.getChildFile("panel-open-readout-900x660.png"));
    // Passing true discards the typed 42.5; the picture must be written before this closes the
    // editor.
    label->hideEditor(true);
}

SnapshotRegistration modes{"panel-modes", renderModes};
SnapshotRegistration triggered{"panel-triggered", renderTriggered};
SnapshotRegistration readout{"panel-readout", renderOpenReadout};
} // namespace
