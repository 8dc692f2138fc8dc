// Puts arbitrary bytes into the display-size settings file and opens the store the way the editor does
// at start: whatever the file holds, reading it is never fatal, the display size it answers is one of
// the five sizes (the default when the file says nothing usable), and a later change writes a file that
// reads back as exactly that change.
#include "FuzzSupport.h"

#include "GuiSettingsStore.h"

namespace
{
const juce::StringArray sizes{"50", "75", "100", "125", "150"};

const juce::File& settingsFile()
{
    static const auto file = []
    {
        GuiSettingsStore store;
        store.init(makePluginInfo());
        return store.getSettingsFile();
    }();
    return file;
}

void readAndChange(const uint8_t* data, size_t size)
{
    settingsFile().getParentDirectory().createDirectory();
    Fuzz::check(settingsFile().replaceWithData(data, size), "cannot write the settings file");

    {
        GuiSettingsStore store;
        store.init(makePluginInfo());

        const auto shown = store.getDefaultGuiScalePreset("100");
        Fuzz::checkThat(sizes.contains(shown), [&] { return "the store answered the display size " + shown.quoted(); });
        juce::ignoreUnused(store.isGuiScaleAutoSaveEnabled());

        // A change made after a damaged file is kept, and only that change.
        Fuzz::check(store.setDefaultGuiScalePreset("125"), "an initialised store refused a change");
        Fuzz::check(store.setGuiScaleAutoSaveEnabled(true), "an initialised store refused a change");
    }

    GuiSettingsStore reopened;
    reopened.init(makePluginInfo());
    Fuzz::check(reopened.getDefaultGuiScalePreset("100") == "125", "a saved display size did not read back");
    Fuzz::check(reopened.isGuiScaleAutoSaveEnabled(), "a saved switch did not read back");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 128 * 1024)
        return 0;

    // The text alone, as the store parses it (a string always holds whole characters),
    // and the whole file as the editor opens it.
    const auto* text = reinterpret_cast<const char*>(data);
    if (juce::CharPointer_UTF8::isValidString(text, static_cast<int>(size)))
        juce::ignoreUnused(GuiSettingsStore::parseSettingsText(juce::String::fromUTF8(text, static_cast<int>(size))));

    readAndChange(data, size);
    return 0;
}
