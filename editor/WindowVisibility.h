#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace WindowVisibility
{
// Whether the window a component is in is known to be hidden: the component or one of its parents is not visible,
// or (Linux) its X window is not viewable. A host often "closes" a plug-in's window by only unmapping a window of its
// own around ours, which the framework does not see; ours then stays mapped but cannot be viewed. A minimised window
// cannot be viewed either (the window manager unmaps it). A component with no window is not known to be hidden.
// Asks the X server (one round trip, which the caller's thread waits for), so it is for an editor that holds an
// XErrorShield (the window may be gone) and that asks only when it has something to show. Message thread only.
bool isHidden(const juce::Component& component);
} // namespace WindowVisibility
