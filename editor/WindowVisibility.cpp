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

    if (!component.isShowing())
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
    return false;
#endif
}
} // namespace WindowVisibility
