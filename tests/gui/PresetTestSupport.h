#pragma once

// A real processor, a small editor holding the menu bar on an Xvfb desktop, and the means to answer
// its dialogs as a person would: find the modal alert window, fill its field, press its buttons.
#include "AsyncPopups.h"
#include "MenuBar.h"
#include "PresetNames.h"
#include "unit/StateTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{
// The framework's own message pump (platform code); the tests run it until nothing is pending.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace PresetTest
{
using StateTest::fileBytes;
using StateTest::freshPresetsFolder;
using StateTest::snapshotFolder;
using StateTest::writeFile;

using FolderSnapshot = std::map<juce::String, std::string>;

// Runs the message loop until it has stayed empty for a while: closing a window answers through the X
// server, whose replies come late on a loaded machine.
inline void pumpMessages()
{
    for (int quiet = 0, i = 0; quiet < 5 && i < 5000; ++i)
    {
        if (juce::dispatchNextMessageOnSystemQueue(true))
        {
            quiet = 0;
            continue;
        }

        ++quiet;
        juce::Thread::sleep(2);
    }
}

inline juce::AlertWindow* currentAlert()
{
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

inline int numModalComponents()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

inline juce::StringArray buttonTexts(juce::AlertWindow& window)
{
    juce::StringArray texts;

    for (auto* button : findAlertWindowButtons(window))
        texts.add(button->getButtonText());

    return texts;
}

// Presses the alert's button with this text and lets the completion run.
inline void press(const juce::String& buttonText)
{
    auto* alert = currentAlert();
    ASSERT_NE(alert, nullptr) << "no dialog open to press " << buttonText;

    for (auto* button : findAlertWindowButtons(*alert))
    {
        if (button->getButtonText() == buttonText)
        {
            button->triggerClick();
            pumpMessages();
            return;
        }
    }

    FAIL() << "no button " << buttonText << " in " << buttonTexts(*alert).joinIntoString(", ");
}

inline void pressKey(int keyCode)
{
    auto* alert = currentAlert();
    ASSERT_NE(alert, nullptr);
    static_cast<juce::Component*>(alert)->keyPressed(juce::KeyPress(keyCode));
    pumpMessages();
}

inline void typeName(const juce::String& text)
{
    auto* alert = currentAlert();
    ASSERT_NE(alert, nullptr);
    auto* editor = alert->getTextEditor("presetName");
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
}

inline juce::String alertText()
{
    auto* alert = currentAlert();
    return alert != nullptr ? alert->getDescription() : juce::String("(none)"); // "title. message"
}

// The editor as the host shows it: an AudioProcessorEditor with the menu bar across its top.
class TestEditor final : public juce::AudioProcessorEditor
{
public:
    explicit TestEditor(juce::AudioProcessor& owner, PresettableProcessor& presets) : juce::AudioProcessorEditor(owner)
    {
        addAndMakeVisible(menuBar);
        menuBar.setPresettableProcessor(&presets);
        setSize(1014, 811);
    }

    void resized() override
    {
        menuBar.setBounds(0, 0, getWidth(), juce::roundToInt(static_cast<float>(getHeight()) * 0.075f));
    }

    MenuBar menuBar;
};

class PresetGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = freshPresetsFolder();
        openEditor(processor);
    }

    void TearDown() override
    {
        closeEditor();

        // Whatever a test left open is closed, and its completion runs with the menu bar gone.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState(0);
            pumpMessages();
        }

        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages();
    }

    void openEditor(PresettableProcessor& presets)
    {
        editor = std::make_unique<TestEditor>(processor, presets);

        // The info box closes itself after three seconds of real time, which a loaded machine can spend
        // between two steps of a test; the test of that close runs the delayed action itself.
        editor->menuBar.runAfterDelay = [](int, std::function<void()>) {};
        editor->setTopLeftPosition(200, 100);
        editor->addToDesktop(0);
        editor->setVisible(true);
        pumpMessages();
    }

    void closeEditor()
    {
        editor.reset();
        pumpMessages();
    }

    MenuBar& bar() { return editor->menuBar; }

    // A user preset with a recognisable content: the value of "shape" it was saved with.
    void savePreset(const juce::String& name, float shape)
    {
        processor.setParameterValue("shape", shape, true);
        ASSERT_TRUE(processor.saveUserPreset(name)) << name;
    }

    FolderSnapshot folderNow() const { return snapshotFolder(folder); }

    juce::String presetLabel() { return bar().getPresetButton().text.upToLastOccurrenceOf("  ", false, false); }

    juce::File folder;
    HalvorineAudioProcessor processor;
    std::unique_ptr<TestEditor> editor;
};
} // namespace PresetTest

namespace PresetTest
{
// The presets of a folder by file name, each with the "shape" value it was saved with: enough to
// tell every preset apart and see which one a flow replaced.
using PresetShapes = std::map<juce::String, float>;

inline float shapeIn(const juce::File& file)
{
    if (const auto xml = juce::XmlDocument::parse(file))
        for (const auto* param : xml->getChildWithTagNameIterator("PARAM"))
            if (param->getStringAttribute("id") == "shape")
                return static_cast<float>(param->getDoubleAttribute("value"));

    return -1.0f;
}

inline PresetShapes presetShapes(const juce::File& folder)
{
    PresetShapes shapes;

    for (const auto& file : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        shapes[file.getFileName()] = shapeIn(file);

    return shapes;
}

// Puts a preset with this shape into the folder under exactly this file name (names the store would
// never write are how files copied in by hand look).
inline void placePreset(HalvorineAudioProcessor& processor, const juce::File& folder, const juce::String& name,
                        float shape)
{
    processor.setParameterValue("shape", shape, true);
    ASSERT_TRUE(processor.saveUserPreset("placing"));
    ASSERT_TRUE(folder.getChildFile("placing.xml").moveFileTo(folder.getChildFile(name + ".xml")));
}

// The pop-up menu window JUCE puts on the desktop while a menu is open, or nullptr.
inline juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->getName() == "menu" && c->isShowing())
            return c;

    return nullptr;
}
} // namespace PresetTest
