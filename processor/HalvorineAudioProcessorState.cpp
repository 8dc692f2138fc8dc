// The processor's persistent state: per-mode memory, the full state tree and the host's state block.
#include "HalvorineAudioProcessor.h"

#include "StateXmlLoader.h"
#include "StoredNumber.h"

#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>

namespace
{
namespace Keys
{
const juce::Identifier presetName{"uiCurrentPresetName"};
const juce::Identifier presetIsUser{"uiCurrentPresetIsUser"};
const juce::Identifier presetModified{"uiCurrentPresetModified"};
const juce::Identifier windowWidth{"uiSavedWindowWidth"};
const juce::Identifier windowHeight{"uiSavedWindowHeight"};
const juce::Identifier windowSizeSet{"uiSavedWindowSizeSet"};
const juce::Identifier param{"PARAM"};
const juce::Identifier id{"id"};
const juce::Identifier value{"value"};
} // namespace Keys

// The nine timing settings each mode remembers, in the order of their stored keys.
enum class ModeField
{
    sync,
    timeDivision,
    freeTimeMs,
    rate,
    stutterRateDivision,
    loopSync,
    loopFreeTimeMs,
    tapeDirection,
    triggerMode,
    count
};

// The keys are built once: every save, undo snapshot and comparison names all 54 of them, and building
// an identifier goes through the global string pool.
const juce::Identifier& modeKey(int mode, ModeField field)
{
    static constexpr const char* names[] = {"sync",           "timeDivision",        "freeTimeMs",
                                            "rate",           "stutterRateDivision", "loopSync",
                                            "loopFreeTimeMs", "tapeDirection",       "triggerMode"};
    static_assert(std::size(names) == static_cast<size_t>(ModeField::count));

    static const auto keys = []
    {
        std::array<std::array<juce::Identifier, static_cast<size_t>(ModeField::count)>, numModes> table;

        for (int m = 0; m < numModes; ++m)
            for (size_t f = 0; f < std::size(names); ++f)
                table[static_cast<size_t>(m)][f] = juce::Identifier("uiMode" + juce::String(m) + "_" + names[f]);

        return table;
    }();

    return keys[static_cast<size_t>(juce::jlimit(0, numModes - 1, mode))][static_cast<size_t>(field)];
}

// A stored number as a float, or nothing when it is missing or not a finite float.
std::optional<float> readFiniteFloat(const juce::ValueTree& tree, const juce::Identifier& key)
{
    if (!tree.hasProperty(key))
        return std::nullopt;

    return finiteFloatFrom(tree.getProperty(key));
}

// An index read through a double, so that no stored text can overflow an int conversion.
int readIndex(const juce::ValueTree& tree, const juce::Identifier& key, int fallback)
{
    if (const auto value = readFiniteFloat(tree, key))
        return roundParameterToInt(*value);

    return fallback;
}

bool readFlag(const juce::ValueTree& tree, const juce::Identifier& key, bool fallback)
{
    return tree.hasProperty(key) ? flagFrom(tree.getProperty(key)) : fallback;
}
} // namespace

//==============================================================================
int HalvorineAudioProcessor::currentModeIndex() const
{
    return juce::jlimit(0, numModes - 1, roundParameterToInt(getParameterValue(ParameterIDs::mode)));
}

ModeSettings HalvorineAudioProcessor::readModeSettingsFromParameters() const
{
    ModeSettings s;
    s.sync = getParameterValue(ParameterIDs::sync) >= 0.5f;
    s.timeDivision = roundParameterToInt(getParameterValue(ParameterIDs::timeDivision));
    s.freeTimeMs = getParameterValue(ParameterIDs::freeTimeMs);
    s.rate = roundParameterToInt(getParameterValue(ParameterIDs::rate));
    s.stutterRateDivision = roundParameterToInt(getParameterValue(ParameterIDs::stutterRateDivision));
    s.loopSync = getParameterValue(ParameterIDs::loopSync) >= 0.5f;
    s.loopFreeTimeMs = getParameterValue(ParameterIDs::loopFreeTimeMs);
    s.tapeDirection = roundParameterToInt(getParameterValue(ParameterIDs::tapeDirection));
    s.triggerMode = roundParameterToInt(getParameterValue(ParameterIDs::triggerMode));
    return validateModeSettings(s);
}

void HalvorineAudioProcessor::writeModeSettings(int mode, const ModeSettings& settings)
{
    const auto valid = validateModeSettings(settings);
    const juce::ScopedLock lock(modeSettingsLock);
    modeSettings[static_cast<size_t>(juce::jlimit(0, numModes - 1, mode))] = valid;
}

ModeSettings HalvorineAudioProcessor::getModeSettings(int mode) const
{
    const juce::ScopedLock lock(modeSettingsLock);
    return modeSettings[static_cast<size_t>(juce::jlimit(0, numModes - 1, mode))];
}

void HalvorineAudioProcessor::storeModeSettings(int mode)
{
    writeModeSettings(mode, readModeSettingsFromParameters());
}

void HalvorineAudioProcessor::recallModeSettings(int mode)
{
    // No lock is held while writing: listeners may store into the memory from inside these writes.
    const auto s = getModeSettings(mode);
    setParameterValue(ParameterIDs::sync, s.sync ? 1.0f : 0.0f, true);
    setParameterValue(ParameterIDs::timeDivision, static_cast<float>(s.timeDivision), true);
    setParameterValue(ParameterIDs::freeTimeMs, s.freeTimeMs, true);
    setParameterValue(ParameterIDs::rate, static_cast<float>(s.rate), true);
    setParameterValue(ParameterIDs::stutterRateDivision, static_cast<float>(s.stutterRateDivision), true);
    setParameterValue(ParameterIDs::loopSync, s.loopSync ? 1.0f : 0.0f, true);
    setParameterValue(ParameterIDs::loopFreeTimeMs, s.loopFreeTimeMs, true);
    setParameterValue(ParameterIDs::tapeDirection, static_cast<float>(s.tapeDirection), true);
    setParameterValue(ParameterIDs::triggerMode, static_cast<float>(s.triggerMode), true);
    setParameterValue(ParameterIDs::trigger, 0.0f, true);
}

//==============================================================================
juce::ValueTree HalvorineAudioProcessor::createFullState()
{
    // The current mode's record is taken from the parameters straight into the tree. Storing it into
    // the memory here would let a host saving on its own thread, in the middle of a mode switch,
    // overwrite the entered mode's remembered timing with the timing of the mode just left.
    const auto mode = currentModeIndex();
    const auto currentModeSettings = readModeSettingsFromParameters();

    auto tree = apvts.copyState();

    {
        const juce::ScopedLock lock(presetLock);
        tree.setProperty(Keys::presetName, currentPresetName, nullptr);
        tree.setProperty(Keys::presetIsUser, currentPresetIsUser, nullptr);
    }

    tree.setProperty(Keys::presetModified, currentPresetModified.load(), nullptr);
    tree.setProperty(Keys::windowWidth, static_cast<double>(savedWindowWidth.load()), nullptr);
    tree.setProperty(Keys::windowHeight, static_cast<double>(savedWindowHeight.load()), nullptr);
    tree.setProperty(Keys::windowSizeSet, savedWindowSizeSet.load(), nullptr);

    std::array<ModeSettings, numModes> memory;
    {
        const juce::ScopedLock lock(modeSettingsLock);
        memory = modeSettings;
    }
    memory[static_cast<size_t>(mode)] = currentModeSettings;

    for (int i = 0; i < numModes; ++i)
    {
        const auto& s = memory[static_cast<size_t>(i)];
        tree.setProperty(modeKey(i, ModeField::sync), s.sync, nullptr);
        tree.setProperty(modeKey(i, ModeField::timeDivision), s.timeDivision, nullptr);
        tree.setProperty(modeKey(i, ModeField::freeTimeMs), static_cast<double>(s.freeTimeMs), nullptr);
        tree.setProperty(modeKey(i, ModeField::rate), s.rate, nullptr);
        tree.setProperty(modeKey(i, ModeField::stutterRateDivision), s.stutterRateDivision, nullptr);
        tree.setProperty(modeKey(i, ModeField::loopSync), s.loopSync, nullptr);
        tree.setProperty(modeKey(i, ModeField::loopFreeTimeMs), static_cast<double>(s.loopFreeTimeMs), nullptr);
        tree.setProperty(modeKey(i, ModeField::tapeDirection), s.tapeDirection, nullptr);
        tree.setProperty(modeKey(i, ModeField::triggerMode), s.triggerMode, nullptr);
    }

    return tree;
}

juce::ValueTree HalvorineAudioProcessor::makeParameterTreeFrom(const juce::ValueTree& state)
{
    // The last PARAM child of each of our IDs wins, as it would in the framework's own restore.
    std::map<juce::String, juce::var> stored;

    for (const auto& child : state)
        if (child.hasType(Keys::param) && child.hasProperty(Keys::value))
            stored[child.getProperty(Keys::id).toString()] = child.getProperty(Keys::value);

    // Starts from our own tree, so type, children and their order stay ours: unknown keys and children
    // are left behind, and a parameter the state does not hold, or holds as a non-finite number, keeps
    // its current value (the framework would reset a missing one and let a NaN through its snapping).
    auto tree = apvts.copyState();

    for (auto child : tree)
    {
        const auto found = stored.find(child.getProperty(Keys::id).toString());

        if (found == stored.end())
            continue;

        // Kept as the float the parameter holds, so a restored tree compares equal to the saved one.
        if (const auto value = finiteFloatFrom(found->second))
            child.setProperty(Keys::value, *value, nullptr);
    }

    return tree;
}

void HalvorineAudioProcessor::holdExactParameterValues()
{
    // The framework writes a restored value only when it differs from the value the parameter holds,
    // compared as plain values. An on/off parameter keeps the raw number a host last sent it (0.46 reads
    // as off), so a restored off is skipped and the host goes on reading 0.46. Each parameter is given
    // exactly the normalised form of the value it now holds; the others already hold it and are left be.
    for (size_t i = 0; i < allParameterIds.size(); ++i)
    {
        auto* parameter = apvts.getParameter(allParameterIds[i]);
        const auto exact = parameter->convertTo0to1(rawParameters[i]->load());

        if (parameter->getValue() != exact)
            parameter->setValueNotifyingHost(exact);
    }
}

void HalvorineAudioProcessor::applyFullState(const juce::ValueTree& state, bool restoreUi, bool restoreWindowSize)
{
    if (!state.isValid())
        return;

    const juce::ScopedLock processingLock(getCallbackLock());

    const auto name = state.getProperty(Keys::presetName, "Presets").toString();
    const auto isUser = readFlag(state, Keys::presetIsUser, false);
    const auto modified = readFlag(state, Keys::presetModified, false);
    const auto sizeSet = readFlag(state, Keys::windowSizeSet, false);
    const auto width = readFiniteFloat(state, Keys::windowWidth).value_or(savedWindowWidth.load());
    const auto height = readFiniteFloat(state, Keys::windowHeight).value_or(savedWindowHeight.load());

    {
        const auto previous = applyingState.exchange(true);
        apvts.replaceState(makeParameterTreeFrom(state));
        holdExactParameterValues();
        applyingState.exchange(previous);
    }

    for (int i = 0; i < numModes; ++i)
    {
        auto s = defaultModeSettings(i);

        if (state.hasProperty(modeKey(i, ModeField::sync)))
        {
            s.sync = readFlag(state, modeKey(i, ModeField::sync), s.sync);
            s.timeDivision = readIndex(state, modeKey(i, ModeField::timeDivision), s.timeDivision);
            s.freeTimeMs = readFiniteFloat(state, modeKey(i, ModeField::freeTimeMs)).value_or(s.freeTimeMs);
            s.rate = readIndex(state, modeKey(i, ModeField::rate), s.rate);
            s.stutterRateDivision = readIndex(state, modeKey(i, ModeField::stutterRateDivision), s.stutterRateDivision);
            s.tapeDirection = readIndex(state, modeKey(i, ModeField::tapeDirection), s.tapeDirection);
            s.triggerMode = readIndex(state, modeKey(i, ModeField::triggerMode), s.triggerMode);
        }

        s.loopSync = readFlag(state, modeKey(i, ModeField::loopSync), s.loopSync);
        s.loopFreeTimeMs = readFiniteFloat(state, modeKey(i, ModeField::loopFreeTimeMs)).value_or(s.loopFreeTimeMs);
        writeModeSettings(i, s);
    }

    const auto mode = currentModeIndex();

    if (!state.hasProperty(modeKey(mode, ModeField::sync)))
        storeModeSettings(mode);

    // States saved before the loop settings existed: the current mode gets the loop defaults. These
    // writes notify, so that host, engine and the next save all see the same values.
    if (!state.hasProperty(modeKey(mode, ModeField::loopSync)))
    {
        const auto defaults = defaultModeSettings(mode);
        setParameterValue(ParameterIDs::loopSync, 1.0f, true);
        setParameterValue(ParameterIDs::loopFreeTimeMs, defaults.loopFreeTimeMs, true);

        auto s = getModeSettings(mode);
        s.loopSync = true;
        s.loopFreeTimeMs = defaults.loopFreeTimeMs;
        writeModeSettings(mode, s);
    }

    if (restoreUi)
        setCurrentPreset(name, isUser, modified);

    if (restoreWindowSize)
    {
        if (sizeSet)
        {
            savedWindowWidth.exchange(width);
            savedWindowHeight.exchange(height);
        }

        savedWindowSizeSet.exchange(sizeSet);
    }

    engineResetPending.exchange(true);
}

//==============================================================================
void HalvorineAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Held so that a block is never half of one state and half of the next one being applied.
    const juce::ScopedLock lock(stateLock);

    if (const auto xml = createFullState().createXml())
        copyXmlToBinary(*xml, destData);
}

void HalvorineAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Only our own state tree is applied: a foreign tree would wipe the preset and per-mode memory.
    const auto tree = StateXmlLoader::readStateBlock(data, sizeInBytes, PresetFileStore::stateTreeType);

    if (!tree.isValid())
        return;

    const juce::ScopedLock lock(stateLock);
    applyFullState(tree, true, true);

    // A gesture that began before the restore must record nothing when it ends.
    undoGestureSnapshot = juce::ValueTree();
    undoGestureOpen = false;
    undoManager.clearUndoHistory();
}
