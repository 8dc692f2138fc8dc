#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The plug-in's editor in a window on the X display, as a host shows it: an opaque top-level window (painted
// black, as the framework's plug-in wrapper does) holds the editor, and the framework's own peer repaints it on
// the message loop. It counts what the peer repaints and reads the window's pixels back from the X server.
// Message thread only.
class LiveEditorWindow
{
public:
    // Opens the processor's editor (createEditor) in a window at (x, y), scaled as a host scales it for a display
    // of that many pixels per point (the framework's plug-in wrappers call setScaleFactor). With inHostWindow the
    // window goes inside a window of the host's own at the top left of the screen, as a DAW embeds a plug-in's
    // view, so that the host can hide it.
    LiveEditorWindow(juce::AudioProcessor& processor, int x, int y, float hostScale = 1.0f, bool inHostWindow = false);
    // The same window inside a window of the host's, holding an empty component of the given size instead of an
    // editor: what the framework's window alone costs (it has no editor; getEditor must not be called).
    explicit LiveEditorWindow(juce::Point<int> size);
    ~LiveEditorWindow();

    // Hides or shows the host's window around the editor, as a DAW that closes a plug-in's window only by hiding
    // it; the editor is not told. Only with inHostWindow.
    void setHiddenByHost(bool hidden);

    juce::AudioProcessorEditor& getEditor() noexcept { return *editor; }

    // What the peer has painted since the window opened: paints and pixels.
    struct Painted
    {
        juce::int64 paints = 0;
        double pixels = 0.0;
    };
    Painted getPainted() const noexcept;

    // The window's pixels as the X server shows them; a null image when they cannot be read.
    juce::Image grab() const;

private:
    class Holder;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::Component> emptyContent;
    std::unique_ptr<Holder> holder;
    unsigned long hostWindow = 0;

    JUCE_DECLARE_NON_COPYABLE(LiveEditorWindow)
};
