#pragma once

#include "GuiSettingsStore.h"
#include "IconButton.h"
#include "MenuLooks.h"
#include "PluginInfo.h"
#include "PresetMenuModel.h"
#include "PresettableProcessor.h"
#include "looks/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The strip across the top of the editor: Undo, Redo, the preset label, Save and the settings gear.
// It reaches the processor only through PresettableProcessor, on the message thread; every handler
// does nothing while that pointer is null. Menus and dialogs are shown asynchronously and keep their
// look alive themselves (see AsyncPopups.h); whatever is open when the menu bar goes closes as cancelled.
class MenuBar : public juce::Component, private juce::Timer
{
public:
    enum GuiScalePreset
    {
        scale50 = 0,
        scale75 = 1,
        scale100 = 2,
        scale125 = 3,
        scale150 = 4
    };

    static constexpr int guiScaleMenuIdBase = 920001; // 920001 to 920005: the five display sizes
    static constexpr int makeDefaultMenuId = 920007;
    static constexpr int timerIntervalMs = 125;

    MenuBar();
    ~MenuBar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void setPresettableProcessor(PresettableProcessor* processor);
    void setPluginInfo(const PluginInfo& info);
    void showSettingsButton();
    int getDefaultGuiScaleIndex();
    void setGuiScaleIndex(int index);
    int getGuiScaleIndex() const { return guiScaleIndex; }
    void setOnGuiScalePresetChanged(std::function<void(GuiScalePreset)> callback);

    void updatePresetLabel();
    void updateUndoRedoButtons();
    void updateSettingsButtonVisibility();

    // Display-size menu (MenuBar.cpp).
    void showSettingsMenu();
    void handleSettingsMenuResult(int result);
    static int guiScaleIndexFromValue(const juce::String& text);
    static juce::String guiScaleStoredValue(int index);

    // Preset menu (PresetMenu.cpp). Building is apart from showing, so tests inspect the menu; a
    // result means what the menu showed when it was built, whatever the folder holds by then.
    void showPresetMenu();
    void handlePresetMenuResult(int result);
    juce::PopupMenu buildPresetMenu();
    juce::PopupMenu::Options makePresetMenuOptions();
    void handlePresetMenuChoice(const PresetMenuModel::Choice& choice);

    // Preset dialogs (PresetDialogs.cpp).
    void showSavePresetDialog();
    void showRenamePresetDialog(const juce::String& oldName);
    void showDeletePresetDialog(const juce::String& name);

    // The dialogs' flows; the on... members are the bodies of their completions.
    bool savePresetWithOverwriteCheck(const juce::String& name);
    void renamePresetWithOverwriteCheck(const juce::String& oldName, const juce::String& newName);
    void onSaveDialogResult(int result, const juce::String& typedName);
    void onRenameDialogResult(int result, const juce::String& oldName, const juce::String& typedName);
    void onDeleteDialogResult(int result, const juce::String& name);
    // Asks before a save or rename replaces the listed preset existingName; onAnswer gets 1 for Overwrite.
    void showOverwriteQuestion(const juce::String& existingName, std::function<void(int)> onAnswer);
    void onSaveOverwriteConfirmed(int result, const juce::String& existingName);
    void onRenameOverwriteConfirmed(int result, const juce::String& oldName, const juce::String& newName,
                                    const juce::String& existingName);
    void showInfoBox(const juce::String& title, const juce::String& message);
    void fitDialogToEditor(juce::AlertWindow& window);
    juce::String suggestPresetName();
    juce::String makeUniquePresetName(const juce::String& base);
    bool userPresetExists(const juce::String& name);

    static constexpr int infoBoxLifetimeMs = 3000;

    // Runs an action after a delay; the info box closes itself through it. Tests replace it.
    std::function<void(int delayMs, std::function<void()> action)> runAfterDelay =
        [](int delayMs, std::function<void()> action) { juce::Timer::callAfterDelay(delayMs, std::move(action)); };

    // Read by tests and by the dialogs.
    IconButton& getUndoButton() { return undoButton; }
    IconButton& getRedoButton() { return redoButton; }
    IconButton& getPresetButton() { return presetButton; }
    IconButton& getSaveButton() { return saveButton; }
    IconButton& getSettingsButton() { return settingsButton; }
    GuiSettingsStore& getGuiSettings() { return guiSettings; }
    PresettableProcessor* getPresettableProcessor() const { return presettableProcessor; }
    const std::shared_ptr<MenuBarLookAndFeel>& getMenuLookAndFeel() const { return menuLookAndFeel; }
    const std::shared_ptr<DialogLookAndFeel>& getDialogLookAndFeel() const { return dialogLookAndFeel; }

    // Runs the timer's work once, as a tick would.
    void refreshNow() { timerCallback(); }
    // While the host hides the editor's window the bar refreshes nothing; shown again, it catches up at once.
    void setWindowHidden(bool hidden);
    bool isRefreshRunning() const { return isTimerRunning(); }
    // Asked by a tick that has something new to show, before showing it (the editor asks the window system, and
    // calls setWindowHidden when the answer changes); unset, never hidden.
    std::function<bool()> isWindowHidden;

private:
    void timerCallback() override;
    // What a tick shows, worked out without showing it.
    juce::String makePresetLabelText() const;
    bool canUndoNow() const;
    bool canRedoNow() const;
    bool hasSomethingNewToShow() const;

    PresettableProcessor* presettableProcessor = nullptr;
    GuiSettingsStore guiSettings;
    PluginInfo pluginInfo;

    IconButton undoButton{"Undo"};
    IconButton redoButton{"Redo"};
    IconButton presetButton{"Preset"};
    IconButton saveButton{"Save"};
    IconButton settingsButton{"Settings"};

    int guiScaleIndex = scale100;
    bool settingsButtonForced = false;
    bool undoRedoVisible = true;
    std::function<void(GuiScalePreset)> onGuiScalePresetChanged;

    // Shared: an open menu or dialog keeps its look alive after the menu bar is gone.
    std::shared_ptr<MenuBarLookAndFeel> menuLookAndFeel = std::make_shared<MenuBarLookAndFeel>();
    std::shared_ptr<DialogLookAndFeel> dialogLookAndFeel = std::make_shared<DialogLookAndFeel>();

    juce::Colour backgroundColour{Palette::menuBarBackground};

    // The lists the preset menu showed when it was last built.
    PresetMenuModel presetMenuModel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MenuBar)
};
