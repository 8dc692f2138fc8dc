/*
 * An abstract interface without data of its own: presets are addressed by name alone, in separate
 * factory and user sets, and undo is a query paired with an action.
 */
#pragma once

#include <juce_core/juce_core.h>

// What the menu bar needs from the processor: presets and undo, without knowing the processor's class.
class PresettableProcessor
{
public:
    // Virtual, so that deleting an implementation through a pointer to this interface runs its own
    // destructor.
    virtual ~PresettableProcessor() = default;

    virtual juce::StringArray getFactoryPresetNames() = 0;
    virtual juce::StringArray getUserPresetNames() = 0;
    // Returns nothing, unlike the user preset calls, so a caller cannot learn from it whether the
    // name was found.
    virtual void loadFactoryPreset(const juce::String& name) = 0;
    virtual bool saveUserPreset(const juce::String& name) = 0;
    virtual bool loadUserPreset(const juce::String& name) = 0;
    virtual bool deleteUserPreset(const juce::String& name) = 0;
    virtual bool renameUserPreset(const juce::String& oldName, const juce::String& newName) = 0;
    virtual juce::String getCurrentPresetName() = 0;
    virtual juce::String getCurrentPresetDisplayName() = 0;
    virtual bool isCurrentPresetUser() = 0;
    // Not const, like the other queries here: even asking needs non-const access to the processor.
    virtual bool canUndo() = 0;
    virtual bool canRedo() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
};
