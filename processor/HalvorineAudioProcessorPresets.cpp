// Presets as the menu bar sees them: the current preset, factory presets and user-preset files.
#include "HalvorineAudioProcessor.h"

#include "FactoryPresets.h"
#include "StoredNumber.h"

namespace
{
// These names have to match the parameter tree's own format, in which each parameter is a PARAM
// child with an id and a value. With other names the helpers below would find no parameters.
const juce::Identifier paramType{"PARAM"};
const juce::Identifier idKey{"id"};
const juce::Identifier valueKey{"value"};

bool isNonFiniteNumber(const juce::var& value)
{
    // An empty result from finiteFloatFrom counts as non-finite, whatever the reason for it.
    return !finiteFloatFrom(value).has_value();
}

// A preset file holding "nan" or "inf" anywhere we read a number is damaged: it is refused whole
// rather than half applied.
bool holdsNonFiniteNumbers(const juce::ValueTree& tree)
{
    // Looks at direct children only. A PARAM child without a value property passes, as it holds no
    // number to judge.
    for (const auto& child : tree)
        if (child.hasType(paramType) && child.hasProperty(valueKey) && isNonFiniteNumber(child.getProperty(valueKey)))
            return true;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        // Picks the numeric properties by name. Keys starting with uiSavedWindow count, except
        // those ending in SizeSet; keys starting with uiMode count only if they end in Ms. So
        // uiSavedWindowWidth would be checked and uiSavedWindowSizeSet would not. A new numeric
        // property outside these patterns needs its own case here.
        const auto key = tree.getPropertyName(i).toString();
        const bool isNumber =
            key.startsWith("uiSavedWindow") ? !key.endsWith("SizeSet") : key.startsWith("uiMode") && key.endsWith("Ms");

        if (isNumber && isNonFiniteNumber(tree.getProperty(tree.getPropertyName(i))))
            return true;
    }

    return false;
}

// Writes a parameter's value into a state tree, so that the tree is applied with it in one go.
void setParameterInTree(juce::ValueTree& tree, const char* parameterId, float value)
{
    bool found = false;

    // The loop goes on after a match, so a tree with duplicate entries for one ID keeps no old
    // value. The child is a handle to the shared node, so setting a property on the copy changes
    // the tree itself.
    for (auto child : tree)
    {
        if (child.hasType(paramType) && child.getProperty(idKey).toString() == parameterId)
        {
            child.setProperty(valueKey, value, nullptr);
            found = true;
        }
    }

    // A tree that lacks the parameter gets a new entry, so the value is present in either case.
    if (!found)
    {
        juce::ValueTree child(paramType);
        child.setProperty(idKey, parameterId, nullptr);
        child.setProperty(valueKey, value, nullptr);
        tree.appendChild(child, nullptr);
    }
}
} // namespace

//==============================================================================
void HalvorineAudioProcessor::setCurrentPreset(const juce::String& name, bool isUser, bool modified)
{
    {
        // Name and user flag change under one lock, so a reader cannot catch the string half
        // written. The modified flag is a separate atomic because parameterChanged sets it from
        // whichever thread changed a parameter, without taking this lock.
        const juce::ScopedLock lock(presetLock);
        currentPresetName = name.isNotEmpty() ? name : juce::String("Presets");
        currentPresetIsUser = isUser;
    }

    currentPresetModified.exchange(modified);
}

void HalvorineAudioProcessor::clearCurrentPreset()
{
    setCurrentPreset("Presets", false, false);
}

void HalvorineAudioProcessor::markPresetModified()
{
    if (applyingState.load())
        return;

    currentPresetModified.exchange(true);
}

juce::String HalvorineAudioProcessor::getCurrentPresetName()
{
    const juce::ScopedLock lock(presetLock);
    return currentPresetName;
}

juce::String HalvorineAudioProcessor::getCurrentPresetDisplayName()
{
    const auto modified = currentPresetModified.load();
    auto name = getCurrentPresetName();

    if (name.isEmpty())
        name = "Presets";

    // An edited preset shows a star: "Tape Stop" becomes "Tape Stop *". The stored name stays
    // without it, so comparisons with getCurrentPresetName still match.
    return modified ? name + " *" : name;
}

bool HalvorineAudioProcessor::isCurrentPresetUser()
{
    const juce::ScopedLock lock(presetLock);
    return currentPresetIsUser;
}

//==============================================================================
juce::StringArray HalvorineAudioProcessor::getFactoryPresetNames()
{
    juce::StringArray names;

    for (const auto& preset : factoryPresets())
        names.add(preset.name);

    return names;
}

// Writes with notify on, so the host and the listeners learn of each value. Output and power are
// not among them.
void HalvorineAudioProcessor::applyFactoryPresetValues(int mode, int timeDivision, int rate, float shape, float smooth,
                                                       float mix, int stutterRateDivision, int tapeDirection,
                                                       int triggerMode)
{
    namespace P = ParameterIDs;
    setParameterValue(P::mode, static_cast<float>(mode), true);
    setParameterValue(P::sync, 1.0f, true);
    setParameterValue(P::timeDivision, static_cast<float>(timeDivision), true);
    setParameterValue(P::freeTimeMs, 1000.0f, true);
    setParameterValue(P::rate, static_cast<float>(rate), true);
    setParameterValue(P::shape, shape, true);
    // Starting values only: loadFactoryPreset writes the row's own depth and rate afterwards, so
    // "Wide Warp" ends at 42 and 0.32.
    setParameterValue(P::warpDepth, 18.0f, true);
    setParameterValue(P::warpRate, 0.18f, true);
    setParameterValue(P::reverseStartup, 0.0f, true);
    setParameterValue(P::smooth, smooth, true);
    setParameterValue(P::stutterRateDivision, static_cast<float>(stutterRateDivision), true);
    setParameterValue(P::loopSync, 1.0f, true);
    setParameterValue(P::loopFreeTimeMs, 125.0f, true);
    setParameterValue(P::tapeDirection, static_cast<float>(tapeDirection), true);
    setParameterValue(P::triggerMode, static_cast<float>(triggerMode), true);
    setParameterValue(P::trigger, 0.0f, true);
    setParameterValue(P::mix, mix, true);
}

void HalvorineAudioProcessor::loadFactoryPreset(const juce::String& name)
{
    // The state lock keeps a host restore from landing between the values and the preset's name.
    const juce::ScopedLock stateScope(stateLock);
    // Opened before the first write and closed after the name is set, so that one undo step spans
    // the whole load.
    beginUndoGesture("Factory Preset");

    {
        // Keeps the audio callback out until the block ends, so no audio block runs with half of
        // the preset's values. It is taken after the state lock; taking the two in the opposite
        // order elsewhere could deadlock.
        const juce::ScopedLock processingLock(getCallbackLock());
        // The old value is kept and put back below, so a load inside a larger state change does
        // not lower the flag too early.
        const auto previous = applyingState.exchange(true);
        // Output gain and power are not part of a preset. They are read before the writes and set
        // again after them.
        const auto output = getParameterValue(ParameterIDs::output);
        const auto power = getParameterValue(ParameterIDs::power);

        const auto& preset = findFactoryPreset(name);
        applyFactoryPresetValues(preset.mode, preset.timeDivision, preset.rate, preset.shape, preset.smooth, preset.mix,
                                 preset.stutterRateDivision, preset.tapeDirection, preset.triggerMode);
        setParameterValue(ParameterIDs::warpDepth, preset.warpDepth, true);
        setParameterValue(ParameterIDs::warpRate, preset.warpRate, true);

        setParameterValue(ParameterIDs::output, output, true);
        setParameterValue(ParameterIDs::power, power, true);

        // The memory of all modes goes back to defaults, so nothing from the earlier sound returns
        // on a mode change. The preset's own mode is stored after the loop, which would otherwise
        // overwrite it with defaults.
        for (int i = 0; i < numModes; ++i)
            writeModeSettings(i, defaultModeSettings(i));

        storeModeSettings(currentModeIndex());
        applyingState.exchange(previous);
        // Comes after the parameter writes and clears the modified flag, so the preset starts out
        // unmodified.
        setCurrentPreset(name, false, false);
        // Raised while the callback lock is still held, so the first block with the new values
        // also carries the reset request.
        engineResetPending.exchange(true);
    }

    endUndoGesture();
}

//==============================================================================
juce::StringArray HalvorineAudioProcessor::getUserPresetNames()
{
    return presetFileStore.getUserPresetNames();
}

bool HalvorineAudioProcessor::saveUserPreset(const juce::String& name)
{
    const auto state = createFullState();

    // The label shows the name the list will show, not the name as typed.
    const auto listedName = PresetFileStore::presetNameOf(presetFileStore.getPresetFile(name));

    // A failed save leaves the current preset's name and modified flag as they were.
    if (!presetFileStore.savePresetFile(name, state))
        return false;

    setCurrentPreset(listedName, true, false);
    return true;
}

bool HalvorineAudioProcessor::loadUserPreset(const juce::String& name)
{
    juce::ValueTree state;

    // Both checks come before any lock, undo step or parameter write, so a refused file leaves the
    // current sound untouched.
    if (!presetFileStore.loadPresetFile(name, state) || holdsNonFiniteNumbers(state))
        return false;

    const auto listedName = PresetFileStore::presetNameOf(presetFileStore.getPresetFile(name));

    // Held so that a host restore cannot land between the values and the preset's name.
    const juce::ScopedLock stateScope(stateLock);

    // Output gain and power are ours, not the preset's: they go into the tree before it is applied,
    // so the audio thread never hears the file's values, not even for one block.
    setParameterInTree(state, ParameterIDs::output, getParameterValue(ParameterIDs::output));
    setParameterInTree(state, ParameterIDs::power, getParameterValue(ParameterIDs::power));

    beginUndoGesture("Load User Preset");
    // The window size is left alone, as restoreWindowSize keeps its default of false. A full state
    // carries a preset name and flags of its own, so setCurrentPreset follows and has the last
    // word.
    applyFullState(state, false);
    setCurrentPreset(listedName, true, false);
    engineResetPending.exchange(true);
    endUndoGesture();
    return true;
}

bool HalvorineAudioProcessor::deleteUserPreset(const juce::String& name)
{
    if (!presetFileStore.deletePresetFile(name))
        return false;

    // Deleting the current preset resets only the label to "Presets"; the parameters keep their
    // values.
    if (getCurrentPresetName() == name)
        clearCurrentPreset();

    return true;
}

bool HalvorineAudioProcessor::renameUserPreset(const juce::String& oldName, const juce::String& newName)
{
    if (!presetFileStore.renamePresetFile(oldName, newName))
        return false;

    // The label takes the sanitised form of the new name, not the text as passed in. Renaming any
    // other preset leaves the label alone.
    if (getCurrentPresetName() == oldName)
        setCurrentPreset(PresetFileStore::sanitisePresetName(newName), true, false);

    return true;
}
