#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's own connection to the X server, as the tests look at it. X11 only; elsewhere settle paints what
// waits once and the count stays 0. Message thread only.
namespace FrameworkXConnection
{
// Brings a window of the framework's to rest without waiting for any length of time: every request the framework
// has made reaches the server, every event the server sent back (exposures, finished paints) is handled, and
// whatever waits to be painted is painted, round after round until nothing is left. What a test counts after it is
// what happened after it. Answers false when the window kept asking to be painted again.
bool settle(juce::Component& topLevel);

// How many requests the connection has sent the server so far.
juce::uint64 requestsSent();
} // namespace FrameworkXConnection
