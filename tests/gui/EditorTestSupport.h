#pragma once

// Small helpers of the editor's GUI tests: message pumping, a scriptable PresettableProcessor and a
// clean settings folder.
#include "PluginInfo.h"
#include "PresettableProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The framework's own step of its message loop (declared in its message manager's source).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace EditorTests
{
// Dispatches what is queued now (async updates, posted messages, X events), a bounded number of times.
inline void pumpMessages(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
}

// Closes every modal window (menus, dialogs) and lets the framework finish them.
inline void closeAllModals()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpMessages();
}

// The folder that holds the user presets and the display-size settings.
inline juce::File makerFolder()
{
    const auto info = makePluginInfo();
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile(info.makerFolder);
}

inline juce::File settingsFile()
{
    const auto info = makePluginInfo();
    return makerFolder()
        .getChildFile(info.productName)
        .getChildFile("version_" + info.version)
        .getChildFile(info.productName + ".settings");
}

struct FakePresettableProcessor : PresettableProcessor
{
    juce::StringArray getFactoryPresetNames() override { return {}; }
    juce::StringArray getUserPresetNames() override { return {}; }
    void loadFactoryPreset(const juce::String&) override {}
    bool saveUserPreset(const juce::String&) override { return false; }
    bool loadUserPreset(const juce::String&) override { return false; }
    bool deleteUserPreset(const juce::String&) override { return false; }
    bool renameUserPreset(const juce::String&, const juce::String&) override { return false; }
    juce::String getCurrentPresetName() override { return displayName; }
    juce::String getCurrentPresetDisplayName() override { return displayName; }
    bool isCurrentPresetUser() override { return false; }
    bool canUndo() override { return undoable; }
    bool canRedo() override { return redoable; }
    void undo() override { ++undoCalls; }
    void redo() override { ++redoCalls; }

    juce::String displayName{"Presets"};
    bool undoable = false;
    bool redoable = false;
    int undoCalls = 0;
    int redoCalls = 0;
};
} // namespace EditorTests
