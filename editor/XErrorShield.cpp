// Asks the framework for its X11 declarations, as its own X11 sources do, so it is compiled without the
// precompiled header (CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XErrorShield.h"

#if JUCE_LINUX

#include <atomic>

namespace
{
// Xlib calls the handler on whichever thread met the error; everything else here runs on the message thread.
std::atomic<XErrorHandler> handlerBelow{nullptr};
bool ourHandlerInstalled = false; // on top, or under a handler installed after ours
int openEditors = 0;

::Display* ourDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

int dropErrorsOfOurConnection(::Display* display, XErrorEvent* event)
{
    // The framework takes a failed request for a window that is not there and goes on.
    if (display != nullptr && display == ourDisplay())
        return 0;

    if (const auto below = handlerBelow.load())
        return below(display, event);

    return 0;
}

// A handler installed after ours may pass errors on to ours for as long as the process lives, so our code must
// stay loaded after the host lets the plug-in go.
void keepModuleLoaded()
{
    static juce::DynamicLibrary self;

    if (self.getNativeHandle() == nullptr)
        self.open(juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName());
}

// Puts back the handler found before ours, unless another was installed after ours: that one may pass errors on to
// ours, so it stays, and ours stays under it.
void putBackHandlerBelow()
{
    auto* display = ourDisplay();

    if (!ourHandlerInstalled || display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // The errors of every request made so far arrive now, while ours still takes them.
    x->xSync(display, False);

    const auto top = x->xSetErrorHandler(handlerBelow.load());

    if (top == dropErrorsOfOurConnection)
    {
        ourHandlerInstalled = false;
        return;
    }

    x->xSetErrorHandler(top);
    keepModuleLoaded();
}

// The framework closes its connection as it shuts down, and the host may then unload the plug-in: a handler still
// waiting to be put back goes back first.
class ShutdownWatch final : public juce::DeletedAtShutdown
{
public:
    ~ShutdownWatch() override
    {
        putBackHandlerBelow();
        instance = nullptr;
    }

    static inline ShutdownWatch* instance = nullptr;
};

bool isWindowGone(juce::Component& component, ::Display* display)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return false;

    XWindowAttributes attributes;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xGetWindowAttributes(
               display, reinterpret_cast<::Window>(peer->getNativeHandle()), &attributes) == 0;
}
} // namespace

XErrorShield::XErrorShield(juce::Component& editorToWatch) : editor(editorToWatch)
{
    if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return;

    holding = true;

    if (openEditors++ > 0)
        return;

    if (ShutdownWatch::instance == nullptr)
        ShutdownWatch::instance = new ShutdownWatch();

    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto top = x->xSetErrorHandler(dropErrorsOfOurConnection);

    if (top == dropErrorsOfOurConnection)
        return;

    if (ourHandlerInstalled)
    {
        // Ours lies under a handler installed after it, which passes errors on to it: it stays there, so that no
        // handler is in the chain twice.
        x->xSetErrorHandler(top);
        return;
    }

    handlerBelow = top;
    ourHandlerInstalled = true;
}

XErrorShield::~XErrorShield()
{
    if (!holding || --openEditors > 0)
        return;

    // A host that destroys its window before closing the editor has destroyed ours with it, and the framework
    // destroys ours again after the editor is gone: the handler stays until that has failed quietly too.
    if (auto* display = ourDisplay(); display != nullptr && isWindowGone(editor, display))
    {
        juce::MessageManager::callAsync(
            []
            {
                if (openEditors == 0)
                    putBackHandlerBelow();
            });
        return;
    }

    putBackHandlerBelow();
}

#else

XErrorShield::XErrorShield(juce::Component& editorToWatch) : editor(editorToWatch)
{
    juce::ignoreUnused(holding);
}

XErrorShield::~XErrorShield() = default;

#endif
