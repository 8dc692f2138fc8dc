#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace WindowVisibility
{
// Whether the window a component is in is known to be hidden: the component is not showing, or (Linux) its X
// window is not viewable. A host often "closes" a plug-in's window by only unmapping a window of its own around
// ours, which the framework does not see; ours then stays mapped but cannot be viewed. A component with no window
// is not known to be hidden. Asks the X server (two short round trips), so it is for an editor that holds an
// XErrorShield: the window may be gone. Message thread only.
bool isHidden(const juce::Component& component);
} // namespace WindowVisibility
