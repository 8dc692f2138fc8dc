#pragma once

#include "HalvorineAudioProcessor.h"
#include "HalvorineGUI.h"
#include "MenuBar.h"
#include "PluginInfo.h"
#include "XErrorShield.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The plug-in's window: the menu bar across the top and the main panel below it. Keeps a fixed
// aspect ratio, takes its limits from the display that holds it, and keeps its size in the processor.
class HalvorineAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit HalvorineAudioProcessorEditor(HalvorineAudioProcessor& processorToEdit);
    ~HalvorineAudioProcessorEditor() override;

    void resized() override;

    void handleGuiScalePresetChanged(MenuBar::GuiScalePreset preset);

    MenuBar& getMenuBar() { return menuBar; }
    HalvorineGUI& getPanel() { return gui; }
    int getGuiScalePreset() const { return guiScalePreset; }

    // Tests stand in a display of their own choosing; empty restores the real display list.
    static void setDisplayUserAreaForTesting(std::optional<juce::Rectangle<int>> userArea);

private:
    juce::Rectangle<int> computeDefaultSize();
    void applySizeLimits();
    juce::Rectangle<int> getDisplayUserArea();

    HalvorineAudioProcessor& audioProcessor; // "processor" would shadow the base editor's member
    // First in, last out: it covers the X requests of everything the editor holds, its window's included.
    XErrorShield xErrorShield{*this};
    PluginInfo pluginInfo;
    HalvorineGUI gui;
    MenuBar menuBar;
    bool isApplyingSizeLimits = false;
    int guiScalePreset = MenuBar::scale100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HalvorineAudioProcessorEditor)
};
