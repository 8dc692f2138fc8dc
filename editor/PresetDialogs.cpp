// The user-preset dialogs: save, rename, delete, the overwrite question and the self-closing info box.
// Every completion acts only while the menu bar exists (showDialogKeepingLook watches it) and only on
// the preset the user named: names are compared the way the store turns them into files.
#include "MenuBar.h"

#include "AsyncPopups.h"
#include "PresetFileStore.h"
#include "PresetNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The key under which addNameField registers the text field and textOf finds it again, so both
// must use this one constant.
const juce::String nameEditorId{"presetName"};
const juce::String successTitle{"Success"};
const juce::String failureTitle{"Error"};
// In pixels. fitDialogToEditor applies it before the cap at the editor's height, so a lower editor
// still wins.
constexpr int minimumDialogHeight = 175;

juce::String quoted(const juce::String& text)
{
    return "\"" + text + "\"";
}

juce::String savedMessage(const juce::String& name)
{
    return "Preset " + quoted(name) + " has been saved.";
}

juce::String notSavedMessage(const juce::String& name)
{
    return "Preset " + quoted(name) + " could not be saved.";
}

juce::String renamedMessage(const juce::String& oldName, const juce::String& newName)
{
    return "Preset " + quoted(oldName) + " was renamed to " + quoted(newName) + ".";
}

juce::String deletedMessage(const juce::String& name)
{
    return "Preset " + quoted(name) + " has been deleted.";
}

// A window without the name field yields an empty string, which the save and rename paths treat as
// nothing to do.
juce::String textOf(juce::AlertWindow& window)
{
    auto* editor = window.getTextEditor(nameEditorId);
    return editor != nullptr ? editor->getText() : juce::String();
}

// The name field of the save and rename dialogs stops where the store would cut the name.
void addNameField(juce::AlertWindow& window, const juce::String& initialText)
{
    window.addTextEditor(nameEditorId, initialText, "Preset Name:");

    if (auto* editor = window.getTextEditor(nameEditorId))
        editor->setInputRestrictions(PresetFileStore::maxNameLength);
}
} // namespace

//==============================================================================
void MenuBar::showSavePresetDialog()
{
    // Without a processor there is nowhere to save to, so no dialog opens.
    if (presettableProcessor == nullptr)
        return;

    auto window = std::make_unique<juce::AlertWindow>("Save Preset", "Enter a name:", juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel(dialogLookAndFeel.get());
    addNameField(*window, suggestPresetName());
    // The button numbers come back as the result: 1 goes ahead, and the handlers ignore any other
    // value, including the 0 of Cancel and Escape.
    window->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // Comes after the field and the buttons, because adding them makes the alert window lay itself
    // out again and would undo the fitted size.
    fitDialogToEditor(*window);

    // The text is read inside the completion through the reference to the shown window, so it is
    // what the user left in the field and not the initial suggestion.
    showDialogKeepingLook(std::move(window), dialogLookAndFeel, this,
                          [this](int result, juce::AlertWindow& shown) { onSaveDialogResult(result, textOf(shown)); });
}

void MenuBar::onSaveDialogResult(int result, const juce::String& typedName)
{
    if (result == 1 && presettableProcessor != nullptr)
        savePresetWithOverwriteCheck(typedName.trim());
}

// Returns true only when the preset was written during this call. False covers an empty name and a
// failed save, but also the case where the overwrite question has just been opened and the save
// may still follow in onSaveOverwriteConfirmed.
bool MenuBar::savePresetWithOverwriteCheck(const juce::String& name)
{
    if (presettableProcessor == nullptr)
        return false;

    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return false;

    // The question names the preset that would be replaced, which for "Bass!" or "bass" is "Bass".
    const auto listed = presettableProcessor->getUserPresetNames();
    const auto found = PresetNames::findListedPreset(trimmed, listed);

    if (found >= 0)
    {
        // Copied out of the local list, because the answer arrives after this method has returned.
        const auto existing = listed[found];
        showOverwriteQuestion(existing, [this, existing](int result) { onSaveOverwriteConfirmed(result, existing); });
        return false;
    }

    if (!presettableProcessor->saveUserPreset(trimmed))
    {
        // The messages show the stored form, the name the preset is listed under, which can differ
        // from the typed text: "Bass!" is reported as "Bass".
        showInfoBox(failureTitle, notSavedMessage(PresetNames::storedFormOf(trimmed)));
        return false;
    }

    updatePresetLabel();
    showInfoBox(successTitle, savedMessage(PresetNames::storedFormOf(trimmed)));
    return true;
}

void MenuBar::onSaveOverwriteConfirmed(int result, const juce::String& existingName)
{
    // The processor is checked again because time has passed since the question was opened.
    if (result != 1 || presettableProcessor == nullptr)
        return;

    // Saved under the listed name, so the very file the question named is replaced and no case twin
    // of it appears where file names differ by case.
    if (presettableProcessor->saveUserPreset(existingName))
    {
        updatePresetLabel();
        showInfoBox(successTitle, savedMessage(existingName));
    }
    else
    {
        showInfoBox(failureTitle, notSavedMessage(existingName));
    }
}

//==============================================================================
void MenuBar::showRenamePresetDialog(const juce::String& oldName)
{
    if (presettableProcessor == nullptr)
        return;

    auto window =
        std::make_unique<juce::AlertWindow>("Rename Preset", "Enter a new name:", juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel(dialogLookAndFeel.get());
    // The field starts with the old name. Confirming it unchanged does nothing, since
    // renamePresetWithOverwriteCheck does not count that as a rename.
    addNameField(*window, oldName);
    window->addButton("Rename", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    fitDialogToEditor(*window);

    // oldName is captured by value, because the dialog outlives this call and the caller's string
    // may not.
    showDialogKeepingLook(std::move(window), dialogLookAndFeel, this,
                          [this, oldName](int result, juce::AlertWindow& shown)
                          { onRenameDialogResult(result, oldName, textOf(shown)); });
}

void MenuBar::onRenameDialogResult(int result, const juce::String& oldName, const juce::String& typedName)
{
    if (result == 1 && presettableProcessor != nullptr)
        renamePresetWithOverwriteCheck(oldName, typedName.trim());
}

// Renames at once when the new name is free; when it lands on another listed preset, it asks first
// and leaves the work to onRenameOverwriteConfirmed. With "Lead" and "Bass" listed, renaming
// "Lead" to "bass" asks about "Bass", while renaming "Bass" to "bass" stops early.
void MenuBar::renamePresetWithOverwriteCheck(const juce::String& oldName, const juce::String& newName)
{
    if (presettableProcessor == nullptr)
        return;

    // The trimmed old name serves only the checks. The list lookup and the store get oldName
    // untouched, because a listed name must match exactly.
    const auto from = oldName.trim();
    const auto to = newName.trim();

    if (from.isEmpty() || to.isEmpty())
        return;

    const auto listed = presettableProcessor->getUserPresetNames();

    // The preset must still be there under the name the menu showed; a name that lands on the
    // preset itself (another case, a dropped character) is no rename.
    if (!listed.contains(oldName) || to.equalsIgnoreCase(from) || PresetNames::landsOn(to, oldName))
        return;

    const auto found = PresetNames::findListedPreset(to, listed);

    if (found >= 0)
    {
        const auto existing = listed[found];
        // Everything the answer needs is captured by value: the untouched old name, the trimmed
        // new name and the listed name the question shows.
        showOverwriteQuestion(existing, [this, oldName, to, existing](int result)
                              { onRenameOverwriteConfirmed(result, oldName, to, existing); });
        return;
    }

    if (presettableProcessor->renameUserPreset(oldName, to))
    {
        updatePresetLabel();
        showInfoBox(successTitle, renamedMessage(oldName, PresetNames::storedFormOf(to)));
    }
}

// Replaces existingName by oldName in three steps: move the existing preset to a backup name,
// rename the old preset, then delete the backup. The order keeps the existing preset on hand until
// its replacement is in place. The new name is used as typed, so answering yes for "bass" over
// "Bass" asks the store for "bass".
void MenuBar::onRenameOverwriteConfirmed(int result, const juce::String& oldName, const juce::String& newName,
                                         const juce::String& existingName)
{
    if (result != 1 || presettableProcessor == nullptr)
        return;

    // Read afresh, since the list from before the question may be out of date by the time the user
    // answers.
    const auto listed = presettableProcessor->getUserPresetNames();

    // Both presets must still be the ones the question was about.
    if (!listed.contains(oldName) || !listed.contains(existingName))
        return;

    // Built from the same fresh list, so the backup name does not land on a listed preset. For
    // "Bass" it is "Bass__backup" when that is free.
    const auto backup = PresetNames::backupNameFor(existingName, listed);

    // Move the existing preset aside first; if that fails nothing has changed.
    if (backup.isEmpty() || !presettableProcessor->renameUserPreset(existingName, backup))
        return;

    if (!presettableProcessor->renameUserPreset(oldName, newName))
    {
        // The second rename failed while the existing preset sits under its backup name, so it is
        // moved back to the name it had.
        presettableProcessor->renameUserPreset(backup, existingName);
        return;
    }

    // Deletion comes last: before this point a failure can still be undone, afterwards the
    // replaced preset is gone.
    presettableProcessor->deleteUserPreset(backup);
    updatePresetLabel();
    showInfoBox(successTitle, renamedMessage(oldName, PresetNames::storedFormOf(newName)));
}

//==============================================================================
void MenuBar::showDeletePresetDialog(const juce::String& name)
{
    if (presettableProcessor == nullptr)
        return;

    // No icon, as in every dialog here: the look draws none, and the framework would keep room for it.
    auto window = std::make_unique<juce::AlertWindow>(
        "Delete Preset?", "Are you sure you want to delete " + quoted(name) + "?", juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel(dialogLookAndFeel.get());
    window->addButton("Delete", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    fitDialogToEditor(*window);

    // The name is captured by value and not looked up again from the menu, so the deletion
    // concerns the preset the question quoted.
    showDialogKeepingLook(std::move(window), dialogLookAndFeel, this,
                          [this, name](int result, juce::AlertWindow&) { onDeleteDialogResult(result, name); });
}

void MenuBar::onDeleteDialogResult(int result, const juce::String& name)
{
    if (result != 1 || presettableProcessor == nullptr)
        return;

    // Deleted only while the preset is still listed under exactly this name.
    if (!presettableProcessor->getUserPresetNames().contains(name))
        return;

    // The label and the message change only after the store reports success.
    if (presettableProcessor->deleteUserPreset(name))
    {
        updatePresetLabel();
        showInfoBox(successTitle, deletedMessage(name));
    }
}

//==============================================================================
void MenuBar::showOverwriteQuestion(const juce::String& existingName, std::function<void(int)> onAnswer)
{
    // Serves both the save and the rename path. It decides nothing itself: onAnswer receives 1 for
    // Overwrite and 0 for Cancel, and has to check the result before acting.
    auto window = std::make_unique<juce::AlertWindow>("Overwrite Preset?",
                                                      "A preset named " + quoted(existingName) +
                                                          " already exists.\nDo you want to overwrite it?",
                                                      juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel(dialogLookAndFeel.get());
    window->addButton("Overwrite", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    fitDialogToEditor(*window);

    showDialogKeepingLook(std::move(window), dialogLookAndFeel, this,
                          [answer = std::move(onAnswer)](int result, juce::AlertWindow&) { answer(result); });
}

// Shows a message that closes by OK or by itself after infoBoxLifetimeMs. Nothing depends on how
// it closes, so no completion is passed.
void MenuBar::showInfoBox(const juce::String& title, const juce::String& message)
{
    auto window = std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel(dialogLookAndFeel.get());
    window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    fitDialogToEditor(*window);

    // Taken before the move below, which leaves window empty. The pointer turns null once the box
    // is deleted, for instance after the user pressed OK.
    juce::Component::SafePointer<juce::AlertWindow> box{window.get()};
    showDialogKeepingLook(std::move(window), dialogLookAndFeel, this, nullptr);

    // The callback holds only the box and not the menu bar, so it does not matter if the menu bar
    // is gone when the delay ends.
    runAfterDelay(infoBoxLifetimeMs,
                  [box]
                  {
                      // The false argument also accepts a box that lies beneath another modal
                      // window; the default would ask for the frontmost one. A box that is already
                      // dismissed but not yet deleted is no longer modal and is left alone.
                      if (box != nullptr && box->isCurrentlyModal(false))
                          box->exitModalState(0);
                  });
}

// Raises the height to the minimum, then limits both sides to the editor's size on screen and
// centres the dialog there. A 400 by 140 window over a 300 by 160 editor becomes 300 by 160: the
// height goes up to 175 first and is then cut to 160.
void MenuBar::fitDialogToEditor(juce::AlertWindow& window)
{
    juce::Component* reference = findParentComponentOfClass<juce::AudioProcessorEditor>();

    // Outside a plug-in editor the top-level component takes its place. That is the menu bar
    // itself when it has no parent, so reference is not null from here on.
    if (reference == nullptr)
        reference = getTopLevelComponent();

    // Measured in screen coordinates, because the dialog is its own window: an editor shown scaled
    // counts with its visible size.
    const auto shown = reference->localAreaToGlobal(reference->getLocalBounds());

    // A reference with no size yet gives no limits rather than an empty dialog.
    if (shown.isEmpty())
        return;

    const int width = juce::jmin(window.getWidth(), shown.getWidth());
    const int height = juce::jmin(juce::jmax(window.getHeight(), minimumDialogHeight), shown.getHeight());

    window.setSize(width, height);
    window.centreAroundComponent(reference, width, height);
}

//==============================================================================
juce::String MenuBar::suggestPresetName()
{
    // The same default that PresetNames falls back to, so the suggestion reads alike without a
    // processor.
    if (presettableProcessor == nullptr)
        return "MyPreset";

    return PresetNames::suggestName(presettableProcessor->isCurrentPresetUser(),
                                    presettableProcessor->getCurrentPresetName(),
                                    presettableProcessor->getUserPresetNames());
}

// Without a processor there is no list to compare with, so base comes back as given, not even
// trimmed.
juce::String MenuBar::makeUniquePresetName(const juce::String& base)
{
    if (presettableProcessor == nullptr)
        return base;

    return PresetNames::makeUniqueName(base, presettableProcessor->getUserPresetNames());
}

// Asks whether a save under this name would land on a listed preset, so "bass" counts as existing
// when "Bass" is listed.
bool MenuBar::userPresetExists(const juce::String& name)
{
    if (presettableProcessor == nullptr)
        return false;

    return PresetNames::findListedPreset(name.trim(), presettableProcessor->getUserPresetNames()) >= 0;
}
