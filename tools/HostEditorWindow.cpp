#include "HostEditorWindow.h"
#include "WindowManagerAtoms.h"

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace juce
{
// The framework's own one-message step (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// A connection of our own to the X server, through the library the framework has loaded. It creates the
// window-manager atoms a bare Xvfb lacks (the framework looks them up without creating them and would then
// set a property named by atom 0, which ends the process), and it reads the window's pixels.
class XConnection
{
public:
    static XConnection& get()
    {
        static XConnection connection;
        return connection;
    }

    juce::Image grab(unsigned long windowId, int width, int height)
    {
        if (display == nullptr || getImage == nullptr || sync == nullptr || windowId == 0 || width <= 0 || height <= 0)
            return {};

        sync(display, False);
        auto* image = getImage(display, windowId, 0, 0, static_cast<unsigned int>(width),
                               static_cast<unsigned int>(height), AllPlanes, ZPixmap);

        if (image == nullptr)
            return {};

        juce::Image result(juce::Image::RGB, width, height, false, juce::SoftwareImageType());

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto pixel = image->f.get_pixel(image, x, y);
                result.setPixelAt(x, y,
                                  juce::Colour(static_cast<juce::uint8>((pixel & image->red_mask) >> 16),
                                               static_cast<juce::uint8>((pixel & image->green_mask) >> 8),
                                               static_cast<juce::uint8>(pixel & image->blue_mask)));
            }

        image->f.destroy_image(image);
        return result;
    }

private:
    XConnection()
    {
        if (!x11.open("libX11.so.6"))
            return;

        using OpenDisplay = Display* (*)(const char*);
        using InternAtom = Atom (*)(Display*, const char*, Bool);
        const auto openDisplay = reinterpret_cast<OpenDisplay>(x11.getFunction("XOpenDisplay"));
        const auto internAtom = reinterpret_cast<InternAtom>(x11.getFunction("XInternAtom"));
        getImage = reinterpret_cast<GetImage>(x11.getFunction("XGetImage"));
        sync = reinterpret_cast<Sync>(x11.getFunction("XSync"));

        if (openDisplay == nullptr || internAtom == nullptr || (display = openDisplay(nullptr)) == nullptr)
            return;

        for (const auto* name : windowManagerAtomNames)
            internAtom(display, name, False);

        // The connection stays open: a server whose last client leaves resets and forgets its atoms.
    }

    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
    using Sync = int (*)(Display*, Bool);

    juce::DynamicLibrary x11;
    Display* display = nullptr;
    GetImage getImage = nullptr;
    Sync sync = nullptr;
};

// Before main: both copies of the framework look the atoms up when they first open the display.
// The framework also asks dconf for the display's scale; with an editor window open, dconf would start a
// session bus on the test server that every later test process then finds and writes a cache for in its
// HOME. The tests have no session bus.
[[maybe_unused]] const bool displayPrepared =
    (setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0), XConnection::get(), true);

// The host's top-level window: it only holds the editor and follows its size. The editor may go first.
class HolderWindow final : public juce::Component, private juce::ComponentListener
{
public:
    explicit HolderWindow(juce::Component& editorToHold) : held(&editorToHold)
    {
        setOpaque(true);
        addAndMakeVisible(editorToHold);
        editorToHold.addComponentListener(this);
        setSize(editorToHold.getWidth(), editorToHold.getHeight());
    }

    ~HolderWindow() override
    {
        if (held != nullptr)
        {
            held->removeComponentListener(this);
            removeChildComponent(held.getComponent());
        }
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

private:
    void componentMovedOrResized(juce::Component& component, bool, bool wasResized) override
    {
        if (wasResized)
            setSize(component.getWidth(), component.getHeight());
    }

    juce::Component::SafePointer<juce::Component> held;
};
} // namespace

HostEditorWindow::HostEditorWindow(juce::AudioPluginInstance& plugin, int x, int y)
{
    XConnection::get();

    if (!plugin.hasEditor())
        return;

    editor.reset(plugin.createEditorIfNeeded());

    if (editor == nullptr)
        return;

    window = std::make_unique<HolderWindow>(*editor);
    window->setTopLeftPosition(x, y);
    window->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible(true);
    runMessageLoop(200);
}

HostEditorWindow::~HostEditorWindow()
{
    // The framework's X embedding posts work that refers to itself when the plug-in's window moves;
    // it must all have run before the editor (and the embedding with it) goes.
    runMessageLoop(20);

    // The editor goes first (it detaches the plug-in's view), then the window that held it.
    if (window != nullptr && editor != nullptr)
        window->removeChildComponent(editor.get());

    editor.reset();
    window.reset();
    runMessageLoop(50);
}

juce::Rectangle<int> HostEditorWindow::getEditorBounds() const
{
    return editor != nullptr ? editor->getLocalBounds() : juce::Rectangle<int>();
}

juce::Rectangle<int> HostEditorWindow::resizeTo(int width, int height)
{
    if (editor == nullptr)
        return {};

    editor->setSize(width, height);
    runMessageLoop(150);
    return getEditorBounds();
}

juce::Image HostEditorWindow::grab() const
{
    if (window == nullptr)
        return {};

    auto* peer = window->getPeer();

    if (peer == nullptr)
        return {};

    window->toFront(false);
    runMessageLoop(100);
    return XConnection::get().grab(reinterpret_cast<unsigned long>(peer->getNativeHandle()), window->getWidth(),
                                   window->getHeight());
}

void HostEditorWindow::runMessageLoop(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(juce::jmax(0, milliseconds));

    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);

    // Whatever the last events posted runs too, so nothing is left waiting when the caller goes on.
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}
