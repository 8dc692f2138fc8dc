// Asks the framework for its X11 declarations, as its own X11 sources do, so it is compiled without the
// precompiled header (tests/CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "gui/FrameworkXConnection.h"

#if JUCE_LINUX
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
::Display* displayOf(juce::XWindowSystem* windowSystem)
{
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace
#endif

namespace FrameworkXConnection
{
bool settle(juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();

    if (peer == nullptr)
        return true;

#if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = displayOf(windowSystem);

    if (display == nullptr)
        return true;

    auto* x = juce::X11Symbols::getInstance();
    const auto connection = x->xConnectionNumber(display);
    const auto window = reinterpret_cast<::Window>(peer->getNativeHandle());

    for (int round = 0; round < 100; ++round)
    {
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            x->xSync(display, False);
        }

        // The framework reads its events when its connection wakes the message loop; the ones the sync read in
        // wait in the X library until it is asked.
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);

        // With every earlier paint finished, this paints whatever waits; a paint leaves one of its own pending.
        peer->performAnyPendingRepaintsNow();

        if (windowSystem->getNumPaintsPendingForWindow(window) == 0)
            return true;
    }

    return false;
#else
    peer->performAnyPendingRepaintsNow();
    return true;
#endif
}

juce::uint64 requestsSent()
{
#if JUCE_LINUX
    if (auto* display = displayOf(juce::XWindowSystem::getInstanceWithoutCreating()))
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        return static_cast<juce::uint64>(NextRequest(display)) - 1;
    }
#endif

    return 0;
}
} // namespace FrameworkXConnection
