#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The plug-in's own editor in a window of the test host, as a DAW shows it: JUCE's VST3 hosting embeds the
// plug-in's X window and serves its Linux run loop. Message thread only; under Xvfb on Linux.
class HostEditorWindow
{
public:
    // Asks the plug-in for its editor and shows it in a top-level window at (x, y); check isOpen().
    HostEditorWindow(juce::AudioPluginInstance& plugin, int x = 40, int y = 40);
    ~HostEditorWindow();

    bool isOpen() const noexcept { return editor != nullptr; }
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    // The size the host's side of the editor has (the plug-in's view follows it).
    juce::Rectangle<int> getEditorBounds() const;

    // Asks for a new size as a user dragging the host window's edge does; the plug-in constrains it.
    // Answers the size the editor took.
    juce::Rectangle<int> resizeTo(int width, int height);

    // The window's pixels as the X server shows them (the plug-in's embedded window included);
    // a null image when they cannot be read.
    juce::Image grab() const;

    // Lets both copies of the framework handle their events, timers and painting for a while.
    static void runMessageLoop(int milliseconds);

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE(HostEditorWindow)
};
