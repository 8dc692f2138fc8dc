/*
 * Loads Xlib at run time and looks up the few functions needed, so the X11 header serves only for
 * types. The first call to any function here builds the one shared Connection, and every later
 * call uses it. Each request that changes a window is followed by a sync, so the server has
 * handled it before the caller goes on. Only make checks that the connection is open, so the
 * others need a nonzero window from it.
 */
#include "HostXWindow.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

namespace
{
class Connection
{
public:
    static Connection& get()
    {
        static Connection connection;
        return connection;
    }

    bool isOpen() const { return display != nullptr; }

    Display* display = nullptr; // kept open: a server whose last client leaves forgets its atoms
    Window (*createSimpleWindow)(Display*, Window, int, int, unsigned int, unsigned int, unsigned int, unsigned long,
                                 unsigned long) = nullptr;
    int (*destroyWindow)(Display*, Window) = nullptr;
    int (*mapWindow)(Display*, Window) = nullptr;
    int (*unmapWindow)(Display*, Window) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    Window (*defaultRootWindow)(Display*) = nullptr;

private:
    Connection()
    {
        Display* (*openDisplay)(const char*) = nullptr;

        // display is set only once every lookup has succeeded, so isOpen also vouches for all the
        // function pointers. An early return leaves it null.
        if (!x11.open("libX11.so.6") || !load(openDisplay, "XOpenDisplay") ||
            !load(createSimpleWindow, "XCreateSimpleWindow") || !load(destroyWindow, "XDestroyWindow") ||
            !load(mapWindow, "XMapWindow") || !load(unmapWindow, "XUnmapWindow") || !load(sync, "XSync") ||
            !load(defaultRootWindow, "XDefaultRootWindow"))
            return;

        display = openDisplay(nullptr);
    }

    template <typename Function> bool load(Function& f, const char* name)
    {
        f = reinterpret_cast<Function>(x11.getFunction(name));
        return f != nullptr;
    }

    // A member because its destructor closes the library, which would leave the function pointers
    // dangling.
    juce::DynamicLibrary x11;
};
} // namespace

namespace HostXWindow
{
bool isAvailable()
{
    return Connection::get().isOpen();
}

void* display()
{
    return Connection::get().display;
}

unsigned long make(int width, int height)
{
    auto& x = Connection::get();

    if (!x.isOpen())
        return 0;

    const auto window =
        x.createSimpleWindow(x.display, x.defaultRootWindow(x.display), 0, 0, static_cast<unsigned int>(width),
                             static_cast<unsigned int>(height), 0, 0, 0);
    x.mapWindow(x.display, window);
    // False keeps any queued events instead of discarding them.
    x.sync(x.display, False);
    return window;
}

void show(unsigned long window)
{
    auto& x = Connection::get();
    x.mapWindow(x.display, window);
    x.sync(x.display, False);
}

void hide(unsigned long window)
{
    auto& x = Connection::get();
    x.unmapWindow(x.display, window);
    x.sync(x.display, False);
}

void destroy(unsigned long window)
{
    auto& x = Connection::get();
    x.destroyWindow(x.display, window);
    x.sync(x.display, False);
}
} // namespace HostXWindow
