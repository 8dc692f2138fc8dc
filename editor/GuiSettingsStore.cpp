#include "GuiSettingsStore.h"

#include "StateXmlLoader.h"

namespace
{
const juce::StringArray guiScaleValues{"50", "75", "100", "125", "150"};
}

GuiSettingsStore::~GuiSettingsStore()
{
    // A change the disk refused earlier gets one more try when the store closes.
    stopTimer();
    saveIfNeeded();
}

void GuiSettingsStore::init(const PluginInfo& pluginInfo)
{
    info = pluginInfo;
    applyStorageParameters();
    initialised = true;
}

void GuiSettingsStore::applyStorageParameters()
{
    // Beside the user-preset folder, on every platform (the framework's default would put it straight
    // under the home folder on Linux).
    settingsFile = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                       .getChildFile(info.makerFolder)
                       .getChildFile(info.productName)
                       .getChildFile("version_" + info.version)
                       .getChildFile(info.productName + ".settings");
    loaded = false;
    needsWriting = false;
    values = juce::StringPairArray(false);
}

juce::File GuiSettingsStore::getSettingsFile() const
{
    return settingsFile;
}

bool GuiSettingsStore::ensureLoaded()
{
    if (!initialised)
        return false;

    if (!loaded)
    {
        loaded = true;

        // Settings files are tiny; anything large is not ours and reads as the defaults.
        constexpr juce::int64 maxSettingsFileBytes = 64 * 1024;

        juce::MemoryBlock content;

        if (settingsFile.existsAsFile() && settingsFile.getSize() <= maxSettingsFileBytes &&
            settingsFile.loadFileAsData(content) && content.getSize() <= (size_t)maxSettingsFileBytes)
        {
            // The framework's text decoder reads one byte past text that ends right after a byte-order
            // mark: a zero byte behind the content stops it.
            const auto numBytes = (int)content.getSize();
            content.append("", 1);
            values = parseSettingsText(juce::String::createStringFromData(content.getData(), numBytes));
        }
    }

    return true;
}

bool GuiSettingsStore::isGuiScaleAutoSaveEnabled()
{
    if (!ensureLoaded())
        return false;

    const auto text = values.getValue(autoSaveKey, {}).trim();
    return text.getIntValue() != 0 || text.equalsIgnoreCase("true");
}

bool GuiSettingsStore::setGuiScaleAutoSaveEnabled(bool enabled)
{
    if (!ensureLoaded())
        return false;

    setValue(autoSaveKey, enabled ? "1" : "0");
    saveIfNeeded();
    return true;
}

juce::String GuiSettingsStore::getDefaultGuiScalePreset(const juce::String& fallback)
{
    const auto normalisedFallback = normaliseGuiScaleValue(fallback);

    if (!ensureLoaded())
        return normalisedFallback;

    return normaliseGuiScaleValue(values.getValue(defaultPresetKey, normalisedFallback));
}

bool GuiSettingsStore::setDefaultGuiScalePreset(const juce::String& value)
{
    if (!ensureLoaded())
        return false;

    setValue(defaultPresetKey, normaliseGuiScaleValue(value));
    saveIfNeeded();
    return true;
}

void GuiSettingsStore::setValue(const juce::String& key, const juce::String& value)
{
    if (values.containsKey(key) && values[key] == value)
        return;

    values.set(key, value);
    needsWriting = true;
}

bool GuiSettingsStore::saveIfNeeded()
{
    if (!initialised || !needsWriting)
        return true;

    const bool written = settingsFile.getParentDirectory().createDirectory().wasOk() &&
                         settingsFile.replaceWithText(makeSettingsText(values));

    if (written)
    {
        needsWriting = false;
        stopTimer();
    }
    else
    {
        // Kept in memory; tried again later and when the store closes. The user is not told.
        startTimer(retryDelayMs);
    }

    return written;
}

void GuiSettingsStore::timerCallback()
{
    saveIfNeeded();
}

juce::String GuiSettingsStore::normaliseGuiScaleValue(const juce::String& text)
{
    const auto value = text.trim().toLowerCase();
    return guiScaleValues.contains(value) ? value : juce::String("100");
}

juce::StringPairArray GuiSettingsStore::parseSettingsText(const juce::String& xmlText)
{
    juce::StringPairArray result(false);

    // The file is outside input: it goes through the same guard as a preset file, since the framework's
    // parser can hang on some malformed text, and the tag is compared exactly (the framework's own test
    // ignores case and asserts when only the case differs).
    const auto xml = StateXmlLoader::parseText(xmlText);

    if (xml == nullptr || xml->getTagName() != "PROPERTIES")
        return result;

    for (auto* e : xml->getChildIterator())
    {
        if (e->getTagName() != "VALUE")
            continue;

        const auto name = e->getStringAttribute("name");

        if (name.isNotEmpty())
            result.set(name, e->getStringAttribute("val"));
    }

    return result;
}

juce::String GuiSettingsStore::makeSettingsText(const juce::StringPairArray& valuesToWrite)
{
    juce::XmlElement root("PROPERTIES");

    for (int i = 0; i < valuesToWrite.size(); ++i)
    {
        auto* e = root.createNewChildElement("VALUE");
        e->setAttribute("name", valuesToWrite.getAllKeys()[i]);
        e->setAttribute("val", valuesToWrite.getAllValues()[i]);
    }

    return root.toString();
}
