#pragma once

#include "PluginInfo.h"

#include <juce_data_structures/juce_data_structures.h>

// The user presets: one XML file per preset in the presets folder under the user's application data.
// Message thread only. Nothing is cached; every call asks the file system again.
class PresetFileStore
{
public:
    explicit PresetFileStore(PluginInfo pluginInfo);

    juce::File getVersionFolder() const;
    juce::File getPresetsFolder() const;

    // Trimmed, reduced to ASCII letters, digits, space, "_" and "-", trimmed again; "Preset" when empty.
    static juce::String sanitisePresetName(const juce::String& name);

    // A name that is exactly a listed preset names that very file; any other name its sanitised file.
    juce::File getPresetFile(const juce::String& name) const;

    // The name a preset file is listed under.
    static juce::String presetNameOf(const juce::File& file);

    // Names of the visible "*.xml" files directly in the presets folder, sorted ignoring case.
    juce::StringArray getUserPresetNames() const;

    // Reads a state tree of this plug-in (root "PARAMETERS") through the guarded loader; on failure
    // answers false and leaves out as it was.
    bool loadPresetFile(const juce::String& name, juce::ValueTree& out) const;
    bool savePresetFile(const juce::String& name, const juce::ValueTree& state) const;
    bool renamePresetFile(const juce::String& oldName, const juce::String& newName) const;
    bool deletePresetFile(const juce::String& name) const;

    static constexpr const char* stateTreeType = "PARAMETERS";

private:
    juce::Array<juce::File> findPresetFiles() const;

    PluginInfo info;
};
