#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a window on the X display shows, read back from the server (X11 only; the display must be prepared as
// GuiTestSupport prepares it). Its pending repaints are painted and sent first. A null image when the component
// has no window, the pixels cannot be read or the window keeps asking to be painted. Message thread only.
juce::Image readWindowPixels(juce::Component& topLevel);
