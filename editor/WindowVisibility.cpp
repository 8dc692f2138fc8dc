// Asks the framework for its X11 declarations, as its own X11 sources do, so it is compiled without the
// precompiled header (CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowVisibility.h"

namespace WindowVisibility
{
bool isHidden(const juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return false;

    // Its own components say so without asking anyone (isShowing would also ask the X server about the window's
    // minimised state: a second round trip, and the attributes below tell that too).
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return true;

#if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    XWindowAttributes attributes;
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // A window that is gone (the host destroyed its own) shows nothing either.
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes(
            display, reinterpret_cast<::Window>(peer->getNativeHandle()), &attributes) == 0)
        return true;

    return attributes.map_state != IsViewable;
#else
    return peer->isMinimised();
#endif
}
} // namespace WindowVisibility
