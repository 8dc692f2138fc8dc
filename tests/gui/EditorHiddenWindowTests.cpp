// A host that closes the plug-in's window by hiding (unmapping) a window of its own around it keeps the editor,
// which the framework still takes for showing. Hidden, the editor refreshes and paints nothing; shown again, the
// first frame the window asks for shows the settings as they are, not as they were when it was hidden. Asking the X
// server whether the window is hidden costs a round trip, so a still editor does not ask on every tick.
#include "HalvorineAudioProcessorEditor.h"
#include "gui/FrameworkXConnection.h"
#include "gui/GuiTestSupport.h"
#include "gui/HostXWindow.h"
#include "gui/PaintCountingLook.h"
#include "gui/WindowPixels.h"

#include <gtest/gtest.h>

namespace
{
// A child of the panel by its name; the panel itself (and a failure) when there is none.
juce::Component& panelChild(HalvorineAudioProcessorEditor& editor, const juce::String& name)
{
    for (auto* child : editor.getPanel().getChildren())
        if (child->getName() == name)
            return *child;

    ADD_FAILURE() << "no " << name;
    return editor.getPanel();
}

bool isOn(HalvorineAudioProcessorEditor& editor, const juce::String& buttonName)
{
    auto* button = dynamic_cast<juce::Button*>(&panelChild(editor, buttonName));
    return button != nullptr && button->getToggleState();
}

juce::String readoutOf(HalvorineAudioProcessorEditor& editor, const juce::String& sliderName)
{
    auto* slider = dynamic_cast<juce::Slider*>(&panelChild(editor, sliderName));
    auto* label = slider != nullptr ? editor.getPanel().valueLabelFor(*slider) : nullptr;
    return label != nullptr ? label->getText() : juce::String();
}

// The editor in a window of the host's, as a DAW embeds it, with its panel ticked by hand. The menu bar's timer runs
// as it does in a host, whenever messages are pumped.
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
        settle();
    }

    ~EmbeddedEditor()
    {
        editor->setLookAndFeel(nullptr);
        editor.reset();
        HostXWindow::destroy(hostWindow);
        GuiTest::PanelFixture::pumpMessages();
    }

    // One tick of the panel, 50 ms after the last.
    void tick()
    {
        clock.advance(50.0);
        HalvorineGUITestAccess::tick(editor->getPanel());
    }

    // Everything the window has waiting is painted now; a paint counted after this is one asked for after it.
    void settle() { EXPECT_TRUE(FrameworkXConnection::settle(*editor)) << "the window keeps asking to be painted"; }

    GuiTest::ScopedTestClock clock;
    HalvorineAudioProcessor processor;
    const unsigned long hostWindow;
    PaintCountingLook look;
    std::unique_ptr<HalvorineAudioProcessorEditor> editor{std::make_unique<HalvorineAudioProcessorEditor>(processor)};
};
} // namespace

TEST(EditorHiddenWindow, HiddenByTheHostItNeitherRefreshesNorPaintsAndItsFirstFrameShownAgainIsCurrent)
{
    ASSERT_TRUE(HostXWindow::isAvailable());

    // Whichever part of the editor has something new to show first finds the window hidden, and both stop.
    for (const auto menuBarFirst : {false, true})
    {
        SCOPED_TRACE(menuBarFirst ? "the menu bar ticks first" : "the panel ticks first");
        EmbeddedEditor e;
        auto& bar = e.editor->getMenuBar();
        e.tick();
        e.settle();
        ASSERT_TRUE(isOn(*e.editor, "ModeSlow"));
        ASSERT_TRUE(bar.isRefreshRunning());
        const auto label = bar.getPresetButton().text;
        const auto mixText = readoutOf(*e.editor, "Mix");
        const auto paintsWhenHidden = e.look.paints;

        HostXWindow::hide(e.hostWindow);

        // Automation moves the mode while the window is hidden (marking the preset modified); ticks come and go.
        e.processor.setParameterValue(ParameterIDs::mode, 3.0f, true);
        if (menuBarFirst)
            bar.refreshNow();
        e.tick();
        EXPECT_FALSE(bar.isRefreshRunning()) << "the menu bar's refresh stops with the panel's";

        for (const auto mode : {5.0f, 2.0f, 1.0f})
        {
            e.processor.setParameterValue(ParameterIDs::mode, mode, true);
            e.tick();
            GuiTest::PanelFixture::pumpMessages();
            e.settle();
        }

        // It moves a slider and a button too, which follow their parameters by themselves.
        e.processor.setParameterValue(ParameterIDs::mix, 30.0f, true);
        e.processor.setParameterValue(ParameterIDs::power, 0.0f, true);
        GuiTest::PanelFixture::pumpMessages();
        e.settle();
        e.processor.setParameterValue(ParameterIDs::power, 1.0f, true);
        GuiTest::PanelFixture::pumpMessages();
        e.settle();

        EXPECT_EQ(e.look.paints, paintsWhenHidden) << "painted while hidden";
        EXPECT_TRUE(isOn(*e.editor, "ModeSlow")) << "refreshed while hidden";
        EXPECT_EQ(bar.getPresetButton().text, label) << "the menu bar refreshed while hidden";
        EXPECT_EQ(readoutOf(*e.editor, "Mix"), mixText) << "a read-out refreshed while hidden";

        // Shown again: the window asks for a frame before any tick, and that frame shows the mode as it is now.
        HostXWindow::show(e.hostWindow);
        e.settle();
        EXPECT_GT(e.look.paints, paintsWhenHidden) << "not painted when shown again";
        EXPECT_TRUE(isOn(*e.editor, "ModeReverse")) << "the first frame shown again is stale";
        EXPECT_EQ(readoutOf(*e.editor, "Mix"), "30%") << "the first frame shown again is stale";

        // What the window shows: the Reverse button lit, the Slow button not.
        const auto shown = readWindowPixels(*e.editor);
        ASSERT_TRUE(shown.isValid());
        GuiTest::writePng(shown, GuiTest::outputFolder().getChildFile(menuBarFirst ? "editor-shown-again-bar-first.png"
                                                                                   : "editor-shown-again.png"));
        const auto litIn = [&](const juce::String& name)
        {
            auto& child = panelChild(*e.editor, name);
            return GuiTest::countPixels(shown, e.editor->getLocalArea(&child, child.getLocalBounds()),
                                        GuiTest::isAccent);
        };
        EXPECT_GT(litIn("ModeReverse"), 20) << "the window shows a stale frame";
        EXPECT_EQ(litIn("ModeSlow"), 0) << "the window shows a stale frame";
        EXPECT_NE(bar.getPresetButton().text, label) << "the menu bar's first frame shown again is stale";
        EXPECT_TRUE(bar.isRefreshRunning());

        // And the next tick refreshes as before.
        e.processor.setParameterValue(ParameterIDs::mode, 3.0f, true);
        e.tick();
        EXPECT_TRUE(isOn(*e.editor, "ModeStutter"));
    }
}

TEST(EditorHiddenWindow, AStillEditorAsksTheXServerNothingUntilItHasSomethingNewToShow)
{
    ASSERT_TRUE(HostXWindow::isAvailable());
    EmbeddedEditor e;
    auto& bar = e.editor->getMenuBar();
    e.tick();
    e.settle();

    // The editor's own question, counted on its way to the X server.
    const GuiTest::CountedWindowQuestions questions(e.editor->getPanel());

    // Ten seconds of ticks with nothing new to show: the only requests are the look whether the window is hidden,
    // at most twice a second, each one round trip of two requests (the window's attributes and its geometry). The
    // menu bar has nothing new either.
    const auto paintsBefore = e.look.paints;
    const auto before = FrameworkXConnection::requestsSent();
    for (int i = 0; i < 200; ++i)
    {
        e.tick();
        if (i % 5 == 0)
            bar.refreshNow();
    }
    EXPECT_LE(questions.count(), 20) << "questions over 200 still ticks";
    EXPECT_LE(FrameworkXConnection::requestsSent() - before, 2u * static_cast<juce::uint64>(questions.count()))
        << "X requests over 200 still ticks";
    e.settle();
    EXPECT_EQ(e.look.paints, paintsBefore) << "a still editor painted";

    // Something new to show: asked before it is shown, on that very tick.
    const auto questionsBeforeChange = questions.count();
    e.processor.setParameterValue(ParameterIDs::mode, 1.0f, true);
    e.tick();
    EXPECT_EQ(questions.count(), questionsBeforeChange + 1);
    EXPECT_TRUE(isOn(*e.editor, "ModeReverse"));
    e.settle();

    // Hidden by the host while nothing changes: the next look (at most half a second on) finds it, and from then on
    // nothing refreshes or paints.
    const auto paintsWhenHidden = e.look.paints;
    HostXWindow::hide(e.hostWindow);
    int ticksToNotice = 0;
    while (bar.isRefreshRunning() && ticksToNotice < 40)
    {
        e.tick();
        ++ticksToNotice;
    }
    EXPECT_LE(ticksToNotice, 10) << "ticks of 50 ms before the hidden window was noticed";
    e.settle();
    EXPECT_EQ(e.look.paints, paintsWhenHidden) << "painted while hidden";
}
