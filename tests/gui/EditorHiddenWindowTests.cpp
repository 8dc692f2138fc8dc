// A host that closes the plug-in's window by hiding (unmapping) a window of its own around it keeps the editor,
// which the framework still takes for showing. Hidden, the editor refreshes and paints nothing; shown again, the
// first frame the window asks for shows the settings as they are, not as they were when it was hidden.
#include "HalvorineAudioProcessorEditor.h"
#include "gui/GuiTestSupport.h"
#include "gui/HostXWindow.h"
#include "gui/PaintCountingLook.h"

#include <gtest/gtest.h>

namespace
{
bool isOn(HalvorineAudioProcessorEditor& editor, const juce::String& buttonName)
{
    for (auto* child : editor.getPanel().getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && child->getName() == buttonName)
            return button->getToggleState();

    ADD_FAILURE() << "no " << buttonName;
    return false;
}

// The editor in a window of the host's, as a DAW embeds it, with its panel ticked by hand.
class EmbeddedEditor
{
public:
    EmbeddedEditor() : hostWindow(HostXWindow::make(1100, 900))
    {
        editor->setLookAndFeel(&look);
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0, reinterpret_cast<void*>(hostWindow));
        editor->setVisible(true);
        HalvorineGUITestAccess::stopRealTimer(editor->getPanel());
        GuiTest::PanelFixture::pumpUntil([this] { return look.paints > 0; });
    }

    ~EmbeddedEditor()
    {
        editor->setLookAndFeel(nullptr);
        editor.reset();
        HostXWindow::destroy(hostWindow);
        GuiTest::PanelFixture::pumpMessages();
    }

    void tick() { HalvorineGUITestAccess::tick(editor->getPanel()); }

    // Paints what is waiting to be painted, now.
    void paintPending()
    {
        editor->getPeer()->performAnyPendingRepaintsNow();
        GuiTest::PanelFixture::pumpMessages();
    }

    HalvorineAudioProcessor processor;
    const unsigned long hostWindow;
    PaintCountingLook look;
    std::unique_ptr<HalvorineAudioProcessorEditor> editor{std::make_unique<HalvorineAudioProcessorEditor>(processor)};
};
} // namespace

TEST(EditorHiddenWindow, HiddenByTheHostItNeitherRefreshesNorPaintsAndItsFirstFrameShownAgainIsCurrent)
{
    ASSERT_TRUE(HostXWindow::isAvailable());
    const GuiTest::ScopedTestClock clock;
    EmbeddedEditor e;
    auto& bar = e.editor->getMenuBar();
    e.tick();
    ASSERT_TRUE(isOn(*e.editor, "ModeSlow"));
    ASSERT_TRUE(bar.isRefreshRunning());
    e.paintPending();

    HostXWindow::hide(e.hostWindow);
    e.tick();
    EXPECT_FALSE(bar.isRefreshRunning()) << "the menu bar's refresh stops with the panel's";

    // Automation moves the mode while the window is hidden; ticks come and go.
    GuiTest::PanelFixture::pumpMessages();
    const auto paintsWhenHidden = e.look.paints;

    for (const auto mode : {3.0f, 5.0f, 2.0f, 1.0f})
    {
        e.processor.setParameterValue(ParameterIDs::mode, mode, true);
        e.tick();
        GuiTest::PanelFixture::pumpMessages();
    }

    EXPECT_EQ(e.look.paints, paintsWhenHidden) << "painted while hidden";
    EXPECT_TRUE(isOn(*e.editor, "ModeSlow")) << "refreshed while hidden";

    // Shown again: the window asks for a frame before any tick, and that frame shows the mode as it is now.
    HostXWindow::show(e.hostWindow);
    EXPECT_TRUE(GuiTest::PanelFixture::pumpUntil([&] { return e.look.paints > paintsWhenHidden; }));
    EXPECT_TRUE(isOn(*e.editor, "ModeReverse")) << "the first frame shown again is stale";
    EXPECT_TRUE(bar.isRefreshRunning());

    // And the next tick refreshes as before.
    e.processor.setParameterValue(ParameterIDs::mode, 3.0f, true);
    e.tick();
    EXPECT_TRUE(isOn(*e.editor, "ModeStutter"));
}
