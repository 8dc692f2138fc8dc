#include "PresetFileStore.h"

#include "StateXmlLoader.h"

namespace
{
const juce::String presetExtension{".xml"};
}

PresetFileStore::PresetFileStore(PluginInfo pluginInfo) : info(std::move(pluginInfo)) {}

juce::File PresetFileStore::getVersionFolder() const
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile(info.makerFolder)
        .getChildFile(info.productName)
        .getChildFile("version_" + info.version);
}

juce::File PresetFileStore::getPresetsFolder() const
{
    return getVersionFolder().getChildFile("Presets");
}

juce::String PresetFileStore::sanitisePresetName(const juce::String& name)
{
    // The second trim matters: "Bass !" must not become a file whose name ends in a space, which
    // the list would show under a name that no longer maps back to it (and Windows drops the space).
    // The same for a name cut to its longest length.
    const auto kept = name.trim()
                          .retainCharacters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-")
                          .substring(0, maxNameLength)
                          .trim();

    if (kept.isEmpty())
        return "Preset";

    // Windows cannot create or open a file named after one of its devices ("CON.xml"), so such a name is
    // stored in another form on every system: a folder copied between systems keeps working.
    return isWindowsDeviceName(kept) ? kept + "_" : kept;
}

bool PresetFileStore::isWindowsDeviceName(const juce::String& name)
{
    // A device name also stands behind any extension: "LPT9.x" is LPT9.
    const auto stem = name.upToFirstOccurrenceOf(".", false, false).trimEnd().toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;

    return stem.length() == 4 && (stem.startsWith("COM") || stem.startsWith("LPT")) &&
           juce::String("123456789").containsChar(stem.getLastCharacter());
}

juce::String PresetFileStore::presetNameOf(const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

juce::Array<juce::File> PresetFileStore::findPresetFiles() const
{
    const auto folder = getPresetsFolder();

    if (!folder.isDirectory())
        return {};

    return folder.findChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*" + presetExtension);
}

juce::File PresetFileStore::getPresetFile(const juce::String& name) const
{
    // A listed name refers to exactly the file it was listed from, whatever characters it holds.
    for (const auto& file : findPresetFiles())
        if (file.getFileName() == name + presetExtension)
            return file;

    return getPresetsFolder().getChildFile(sanitisePresetName(name) + presetExtension);
}

juce::StringArray PresetFileStore::getUserPresetNames() const
{
    juce::StringArray names;

    for (const auto& file : findPresetFiles())
        names.add(presetNameOf(file));

    names.sort(true);
    return names;
}

bool PresetFileStore::loadPresetFile(const juce::String& name, juce::ValueTree& out) const
{
    const auto tree = StateXmlLoader::readFile(getPresetFile(name), stateTreeType);

    if (!tree.isValid())
        return false;

    out = tree;
    return true;
}

bool PresetFileStore::savePresetFile(const juce::String& name, const juce::ValueTree& state) const
{
    if (!state.isValid())
        return false;

    const auto folder = getPresetsFolder();

    if (!folder.isDirectory())
        folder.createDirectory();

    const auto file = getPresetFile(name);

    // Replaces a preset file of that name, never a folder or anything else in its place.
    if (file.exists() && !file.existsAsFile())
        return false;

    const auto xml = state.createXml();
    return xml != nullptr && xml->writeTo(file);
}

bool PresetFileStore::renamePresetFile(const juce::String& oldName, const juce::String& newName) const
{
    const auto oldFile = getPresetFile(oldName);

    if (!oldFile.existsAsFile() || newName.trim().isEmpty())
        return false;

    const auto newFile = getPresetsFolder().getChildFile(sanitisePresetName(newName) + presetExtension);

    // Also refuses a new name that lands on the old file itself, or on any other existing entry.
    if (newFile.exists())
        return false;

    return oldFile.moveFileTo(newFile);
}

bool PresetFileStore::deletePresetFile(const juce::String& name) const
{
    const auto file = getPresetFile(name);
    return file.existsAsFile() && file.deleteFile();
}
