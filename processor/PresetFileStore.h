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

    // The longest name stored. With the framework's temporary-file suffix ("_temp", up to eight hex digits,
    // "_2" should that be taken) and ".xml" a file name stays far inside the 255 bytes every file system
    // takes (stored names are ASCII), and the whole path inside Windows' 260 characters for the usual
    // profile folders.
    static constexpr int maxNameLength = 128;

    // Trimmed, reduced to ASCII letters, digits, space, "_" and "-", cut to maxNameLength, trimmed again;
    // "Preset" when empty; a Windows device name ("CON", "com1") followed by "_".
    static juce::String sanitisePresetName(const juce::String& name);

    // CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 in any case, alone or before an extension.
    static bool isWindowsDeviceName(const juce::String& name);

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
