// Closing the editor while something in it is open: a knob being dragged, a dialog, a menu, a list. What
// the panel began with the host ends, what the menu bar showed goes as cancelled, and the editor opened
// next takes a click at once. Driven through the editor's own window, as a person would.
#include "HalvorineAudioProcessorEditor.h"
#include "PresetTestSupport.h"
#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include <unistd.h>

using namespace PresetTest;

namespace
{
// The whole editor on the Xvfb desktop, with mouse input through its window.
class ShownEditor
{
public:
    explicit ShownEditor(HalvorineAudioProcessor& processor)
        : editor(std::make_unique<HalvorineAudioProcessorEditor>(processor))
    {
        editor->getMenuBar().runAfterDelay = [](int, std::function<void()>) {}; // the info box stays open
        editor->setTopLeftPosition(80, 60);
        editor->addToDesktop(0);
        editor->setVisible(true);
        pumpMessages();
    }

    ~ShownEditor() { close(); }

    void close()
    {
        editor.reset();
        pumpMessages();
    }

    HalvorineAudioProcessorEditor& get() { return *editor; }
    MenuBar& bar() { return editor->getMenuBar(); }

    juce::Component& panelChild(const juce::String& name)
    {
        for (auto* child : editor->getPanel().getChildren())
            if (child->getName() == name)
                return *child;

        ADD_FAILURE() << "no " << name;
        return editor->getPanel();
    }

    juce::Point<float> centreOf(juce::Component& component)
    {
        return editor->getLocalArea(&component, component.getLocalBounds()).toFloat().getCentre();
    }

    void mouse(juce::Point<float> position, bool buttonDown)
    {
        time += 40;
        const auto buttons =
            buttonDown ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        editor->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time);
    }

    void click(juce::Component& component)
    {
        time += 2000; // never part of a double-click
        const auto at = centreOf(component);
        mouse(at, false);
        mouse(at, true);
        mouse(at, false);
    }

private:
    std::unique_ptr<HalvorineAudioProcessorEditor> editor;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// The editor opens at its default size on a display of a known size.
struct FixedDisplay
{
    FixedDisplay() { HalvorineAudioProcessorEditor::setDisplayUserAreaForTesting(juce::Rectangle<int>(1920, 1040)); }
    ~FixedDisplay() { HalvorineAudioProcessorEditor::setDisplayUserAreaForTesting(std::nullopt); }
};

int numVisiblePopups()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->isVisible())
            if (dynamic_cast<juce::AlertWindow*>(c) != nullptr || c->getName() == "menu")
                ++count;

    return count;
}

// Begin and end counts per parameter, from the host's log.
std::map<juce::String, int> openGestures(const GuiTest::HostGestureLog& log)
{
    std::map<juce::String, int> open;

    for (const auto& entry : log.entries())
    {
        const auto id = entry.fromFirstOccurrenceOf(" ", false, false);

        if (entry.startsWith("begin "))
            ++open[id];
        else if (entry.startsWith("end "))
            --open[id];
    }

    for (auto it = open.begin(); it != open.end();)
        it = it->second == 0 ? open.erase(it) : std::next(it);

    return open;
}

// What the process writes to its standard output (file descriptor 1, the host's) while one of these lives.
class CapturedStandardOutput
{
public:
    CapturedStandardOutput()
    {
        std::cout.flush();
        std::fflush(stdout);
        saved = dup(1);
        dup2(fileno(file), 1);
    }

    ~CapturedStandardOutput() { finish(); }

    std::string finish()
    {
        if (saved >= 0)
        {
            std::cout.flush();
            std::fflush(stdout);
            dup2(saved, 1);
            close(saved);
            saved = -1;

            std::rewind(file);
            for (int c; (c = std::fgetc(file)) != EOF;)
                written.push_back(static_cast<char>(c));
            std::fclose(file);
        }

        return written;
    }

private:
    std::FILE* file = std::tmpfile();
    int saved = -1;
    std::string written;
};

// Whatever an older build left open is closed, so that every row starts alike.
void closeLeftovers()
{
    while (auto* modal = juce::Component::getCurrentlyModalComponent())
    {
        modal->exitModalState(0);
        pumpMessages();
    }

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
}
} // namespace

TEST(EditorClosing, WhatWasOpenGoesAndTheNextEditorTakesClicks)
{
    struct Row
    {
        const char* what;
        std::function<void(ShownEditor&)> open;
    };

    const Row rows[] = {
        {"a knob being dragged",
         [](ShownEditor& e)
         {
             auto& mix = e.panelChild("Mix");
             const auto at = e.centreOf(mix);
             e.mouse(at, false);
             e.mouse(at, true);
             e.mouse(at.translated(0.0f, -20.0f), true);
             e.mouse(at.translated(0.0f, -40.0f), true);
         }},
        {"the Save dialog", [](ShownEditor& e) { e.click(e.bar().getSaveButton()); }},
        {"the overwrite question",
         [](ShownEditor& e)
         {
             e.bar().showSavePresetDialog();
             typeName("Kept");
             press("Save");
         }},
        {"the delete question", [](ShownEditor& e) { e.bar().showDeletePresetDialog("Kept"); }},
        {"the info box", [](ShownEditor& e) { e.bar().showInfoBox("Success", "Preset \"Kept\" has been saved."); }},
        {"the preset menu", [](ShownEditor& e) { e.click(e.bar().getPresetButton()); }},
        {"the display-size menu", [](ShownEditor& e) { e.click(e.bar().getSettingsButton()); }},
        {"a division box's list",
         [](ShownEditor& e)
         {
             e.click(e.panelChild("timeDivision"));
             pumpMessages(); // the box opens its list on the next message
         }},
        {"a read-out being typed into",
         [](ShownEditor& e)
         {
             e.click(*e.get().getPanel().valueLabelFor(dynamic_cast<juce::Slider&>(e.panelChild("Mix"))));
             for (auto c : juce::String("12"))
                 e.get().getPeer()->handleKeyPress(juce::KeyPress(static_cast<int>(c), {}, c));
         }},
    };

    const FixedDisplay display;

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const auto folder = freshPresetsFolder();
        HalvorineAudioProcessor processor;
        processor.setParameterValue(ParameterIDs::sync, 1.0f, true);
        ASSERT_TRUE(processor.saveUserPreset("Kept"));
        processor.setParameterValue(ParameterIDs::mode, 0.0f, true);
        const auto presetsBefore = snapshotFolder(folder);
        const auto presetBefore = processor.getCurrentPresetName();
        GuiTest::HostGestureLog log(processor);

        {
            ShownEditor editor(processor);
            row.open(editor);
            const auto opened =
                juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0 || !openGestures(log).empty();
            ASSERT_TRUE(opened) << "nothing opened";
        }

        EXPECT_EQ(openGestures(log), (std::map<juce::String, int>())) << "every gesture begun has ended";
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ(numVisiblePopups(), 0);

        // The next editor takes a click at once.
        {
            ShownEditor editor(processor);
            editor.click(editor.panelChild("ModeReverse"));
            EXPECT_EQ(processor.getParameterValue(ParameterIDs::mode), 1.0f) << "the click landed";
        }

        // A late answer does nothing: no preset written, none loaded.
        EXPECT_EQ(snapshotFolder(folder), presetsBefore);
        EXPECT_EQ(processor.getCurrentPresetName(), presetBefore);
        closeLeftovers();
    }
}

// A click outside an open dialog made the framework sound its alert, which on Linux is a BEL byte written to
// standard output: the host's. A plug-in writes nothing there, whatever is open when the user clicks past it.
TEST(EditorModals, AClickOutsideWhatIsOpenWritesNothingToTheHostsOutput)
{
    struct Row
    {
        const char* what;
        std::function<void(ShownEditor&)> open;
    };

    const Row rows[] = {
        {"the Save dialog", [](ShownEditor& e) { e.click(e.bar().getSaveButton()); }},
        {"the info box", [](ShownEditor& e) { e.bar().showInfoBox("Success", "Preset \"Kept\" has been saved."); }},
        {"the preset menu", [](ShownEditor& e) { e.click(e.bar().getPresetButton()); }},
        {"a division box's list",
         [](ShownEditor& e)
         {
             e.click(e.panelChild("timeDivision"));
             pumpMessages();
         }},
    };

    const FixedDisplay display;

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const auto folder = freshPresetsFolder();
        HalvorineAudioProcessor processor;
        ASSERT_TRUE(processor.saveUserPreset("Kept"));

        {
            ShownEditor editor(processor);
            row.open(editor);
            ASSERT_GT(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "nothing opened";

            CapturedStandardOutput output;
            editor.click(editor.panelChild("Mix"));
            pumpMessages();
            EXPECT_EQ(output.finish(), "");
        }

        closeLeftovers();
    }
}
