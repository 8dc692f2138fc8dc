#pragma once

#include "PluginInfo.h"

#include <juce_events/juce_events.h>

// The per-user display-size settings: the default display size and the "Make Default" switch,
// kept in a small properties file beside the user-preset folder. Message thread only.
// Nothing here is ever fatal: a missing or broken file reads as the defaults, a failed write is
// kept in memory and retried.
class GuiSettingsStore : private juce::Timer
{
public:
    GuiSettingsStore() = default;
    ~GuiSettingsStore() override;

    void init(const PluginInfo& pluginInfo);
    void applyStorageParameters();
    bool isInitialised() const { return initialised; }

    // The settings file's location (valid once initialised).
    juce::File getSettingsFile() const;

    bool isGuiScaleAutoSaveEnabled();
    bool setGuiScaleAutoSaveEnabled(bool enabled);
    juce::String getDefaultGuiScalePreset(const juce::String& fallback);
    bool setDefaultGuiScalePreset(const juce::String& value);

    // Writes pending changes now; answers whether the file holds them.
    bool saveIfNeeded();

    // Trimmed and lower-cased; one of "50", "75", "100", "125", "150", else "100".
    static juce::String normaliseGuiScaleValue(const juce::String& text);

    // The key/value pairs of a settings file's text; empty for anything that is not one.
    static juce::StringPairArray parseSettingsText(const juce::String& xmlText);
    static juce::String makeSettingsText(const juce::StringPairArray& values);

    static constexpr const char* autoSaveKey = "guiScaleAutoSaveEnabled";
    static constexpr const char* defaultPresetKey = "defaultGuiScalePreset";
    static constexpr int retryDelayMs = 3000;

private:
    void timerCallback() override;
    bool ensureLoaded();
    void setValue(const juce::String& key, const juce::String& value);

    PluginInfo info;
    bool initialised = false;
    juce::File settingsFile;
    bool loaded = false;
    bool needsWriting = false;
    juce::StringPairArray values{false}; // key names compared exactly

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GuiSettingsStore)
};
