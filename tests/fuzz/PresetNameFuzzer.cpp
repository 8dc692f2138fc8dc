// Drives the user-preset store with names as a user could type them into the save and rename dialogs
// (any text: separators, dots, control characters, other scripts, names that only differ in case).
// Whatever the names, every save succeeds, nothing outside the presets folder is touched, a failed
// operation leaves the folder as it was, a successful one changes exactly the preset it names, and no two
// listed names act on one file.
#include "FuzzSupport.h"

#include "PresetFileStore.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
using FolderContents = std::map<juce::String, juce::String>; // path below home -> file content

const juce::File& home()
{
    static const auto folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    return folder;
}

PresetFileStore& store()
{
    static PresetFileStore instance{makePluginInfo()};
    return instance;
}

const juce::File& presetsFolder()
{
    static const auto folder = store().getPresetsFolder();
    return folder;
}

// Every file below home, presets folder included, with its content.
FolderContents everythingBelowHome()
{
    FolderContents contents;

    for (const auto& entry : juce::RangedDirectoryIterator(home(), true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        contents[file.getRelativePathFrom(home())] =
            file.isDirectory() ? juce::String("<folder>") : file.loadFileAsString();
    }

    return contents;
}

juce::ValueTree presetState(const juce::String& marker)
{
    juce::ValueTree state{PresetFileStore::stateTreeType};
    state.setProperty("marker", marker, nullptr);
    return state;
}

// The same starting folder for every input: presets that differ only in case and one named like the
// store's fallback, and files beside the presets folder that no operation may ever reach.
void writeStartingFolders()
{
    presetsFolder().getParentDirectory().getParentDirectory().deleteRecursively();
    presetsFolder().createDirectory();

    for (const auto* name : {"Bass", "bass", "Preset", "Lead-1", "Pad_2"})
        Fuzz::check(store().savePresetFile(name, presetState(name)), "cannot write a starting preset");

    Fuzz::check(presetsFolder().getSiblingFile("Bystander.xml").replaceWithText("<PARAMETERS marker=\"beside\"/>"),
                "cannot write the file beside the presets folder");
    Fuzz::check(home().getChildFile("Elsewhere.xml").replaceWithText("<PARAMETERS marker=\"home\"/>"),
                "cannot write the file in home");
}

// Rewritten only when the last input left them changed: most inputs fail or load, and files are slow.
const FolderContents& resetFolders()
{
    static FolderContents starting;

    if (starting.empty())
    {
        writeStartingFolders();
        starting = everythingBelowHome();
        return starting;
    }

    if (everythingBelowHome() != starting)
    {
        writeStartingFolders();
        Fuzz::check(everythingBelowHome() == starting, "the starting folders cannot be written again");
    }

    return starting;
}

// Only entries inside the presets folder may differ between two listings.
void checkNothingOutsideChanged(const FolderContents& before, const FolderContents& after)
{
    const auto presetsPath = presetsFolder().getRelativePathFrom(home());
    const auto isInsidePresets = [&](const juce::String& path)
    { return path == presetsPath || path.startsWith(presetsPath + juce::File::getSeparatorString()); };

    for (const auto& entry : before)
        if (!isInsidePresets(entry.first))
            Fuzz::checkThat(after.count(entry.first) == 1 && after.at(entry.first) == entry.second,
                            [&] { return "a preset operation changed " + entry.first; });

    for (const auto& entry : after)
        if (!isInsidePresets(entry.first))
            Fuzz::checkThat(before.count(entry.first) == 1,
                            [&] { return "a preset operation created " + entry.first; });
}

// What a listed name loads is the file it was listed from, and no two names share a file.
void checkListedNamesAreDistinctFiles()
{
    juce::StringArray seenPaths;

    for (const auto& name : store().getUserPresetNames())
    {
        const auto file = store().getPresetFile(name);
        Fuzz::checkThat(file.getParentDirectory() == presetsFolder() && file.existsAsFile(),
                        [&] { return "listed preset " + name + " does not name a file in the folder"; });
        Fuzz::checkThat(PresetFileStore::presetNameOf(file) == name,
                        [&] { return "listed preset " + name + " acts on " + file.getFileName(); });
        Fuzz::checkThat(!seenPaths.contains(file.getFullPathName()),
                        [&] { return "two listed presets act on " + file.getFileName(); });
        // Every file here came from the store: a name that every supported system can hold.
        Fuzz::checkThat(name.getNumBytesAsUTF8() <= static_cast<size_t>(PresetFileStore::maxNameLength) &&
                            !PresetFileStore::isWindowsDeviceName(name),
                        [&] { return "listed preset " + name.quoted() + " is no name every system takes"; });
        seenPaths.add(file.getFullPathName());
    }
}

// A differing presets-folder entry: its path and whether it exists after.
std::vector<juce::String> changedPaths(const FolderContents& before, const FolderContents& after)
{
    std::vector<juce::String> changed;

    for (const auto& entry : before)
        if (after.count(entry.first) == 0 || after.at(entry.first) != entry.second)
            changed.push_back(entry.first);

    for (const auto& entry : after)
        if (before.count(entry.first) == 0)
            changed.push_back(entry.first);

    return changed;
}

juce::String relativeToHome(const juce::File& file)
{
    return file.getRelativePathFrom(home());
}

// Reads a length-prefixed name from the input, any bytes: a length byte below 195 gives up to 64 of them,
// one from 195 on 65 to 305, past the 255 bytes a file name may hold.
juce::String takeName(const uint8_t*& data, size_t& size)
{
    if (size == 0)
        return {};

    const auto lengthByte = static_cast<size_t>(data[0]);
    const auto wanted = lengthByte < 195 ? lengthByte % 65 : 65 + (lengthByte - 195) * 4;
    const auto length = juce::jmin(wanted, size - 1);
    const auto name = Fuzz::textFrom(data + 1, length);
    data += 1 + length;
    size -= 1 + length;
    return name;
}

FolderContents runOperation(int kind, const juce::String& name, const juce::String& otherName, int step,
                            const FolderContents& before)
{
    const auto target = store().getPresetFile(name);
    const auto targetExisted = target.existsAsFile();
    const auto marker = "fuzz " + juce::String(step);

    bool succeeded = false;
    std::vector<juce::String> allowed;

    switch (kind)
    {
    case 0:
        // Nothing here stands in a preset file's way, so every name, of any length or form, saves.
        succeeded = store().savePresetFile(name, presetState(marker));
        Fuzz::checkThat(succeeded, [&] { return "saving " + name.quoted() + " failed"; });
        allowed = {relativeToHome(target)};
        break;
    case 1:
    {
        const auto renamed = presetsFolder().getChildFile(PresetFileStore::sanitisePresetName(otherName) + ".xml");
        succeeded = store().renamePresetFile(name, otherName);
        allowed = {relativeToHome(target), relativeToHome(renamed)};

        if (succeeded)
            Fuzz::check(targetExisted && !target.exists() && renamed.existsAsFile(),
                        "a rename did not move the named preset to its new name");
        break;
    }
    case 2:
        succeeded = store().deletePresetFile(name);
        allowed = {relativeToHome(target)};

        if (succeeded)
            Fuzz::check(targetExisted && !target.exists(), "a delete did not remove the named preset");
        break;
    default:
    {
        juce::ValueTree loaded;
        succeeded = store().loadPresetFile(name, loaded);
        allowed = {};

        if (succeeded)
            Fuzz::check(loaded.hasType(PresetFileStore::stateTreeType), "a load answered a tree of another type");
        break;
    }
    }

    const auto after = everythingBelowHome();
    checkNothingOutsideChanged(before, after);

    if (!succeeded)
        Fuzz::check(before == after, "a failed preset operation changed the folder");

    for (const auto& path : changedPaths(before, after))
        Fuzz::checkThat(std::find(allowed.begin(), allowed.end(), path) != allowed.end(),
                        [&] { return "an operation on " + name.quoted() + " changed " + path; });

    if (kind == 0 && succeeded)
    {
        Fuzz::check(target.existsAsFile() && target.getParentDirectory() == presetsFolder(),
                    "a save wrote no file in the presets folder");
        Fuzz::check(target.loadFileAsString().contains(marker), "a save did not write the named preset");
    }

    checkListedNamesAreDistinctFiles();
    return after;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;

    auto listing = resetFolders();

    // Up to eight operations: a kind byte, then the name, then (for a rename) the new name.
    for (int step = 0; step < 8 && size > 0; ++step)
    {
        const auto kind = data[0] % 4;
        ++data;
        --size;
        const auto name = takeName(data, size);
        const auto otherName = kind == 1 ? takeName(data, size) : juce::String();
        listing = runOperation(kind, name, otherName, step, listing);
    }

    return 0;
}
