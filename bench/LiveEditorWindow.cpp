#include "LiveEditorWindow.h"
#include "tools/WindowManagerAtoms.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// Counts what the peer paints: the framework asks the top-level component's look for the context of every paint,
// with the region it is about to paint as the clip. The look is the framework's default one otherwise.
class CountingLook final : public juce::LookAndFeel_V4
{
public:
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext(const juce::Image& image,
                                                                         juce::Point<int> origin,
                                                                         const juce::RectangleList<int>& clip) override
    {
        ++painted.paints;
        for (const auto& r : clip)
            painted.pixels += static_cast<double>(r.getWidth()) * static_cast<double>(r.getHeight());
        return juce::LookAndFeel_V4::createGraphicsContext(image, origin, clip);
    }

    LiveEditorWindow::Painted painted;
};

// A connection of our own to the X server, through the library the framework loads. It creates the window-manager
// atoms a bare Xvfb lacks before the framework opens the display, ignores errors about windows that have just gone
// (as a standalone app does), and reads a window's pixels.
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

    bool isOpen() const noexcept { return display != nullptr; }

private:
    XConnection()
    {
        if (!x11.open("libX11.so.6"))
            return;

        using OpenDisplay = Display* (*)(const char*);
        using InternAtom = Atom (*)(Display*, const char*, Bool);
        using Handler = int (*)(Display*, XErrorEvent*);
        using SetHandler = Handler (*)(Handler);
        const auto openDisplay = reinterpret_cast<OpenDisplay>(x11.getFunction("XOpenDisplay"));
        const auto internAtom = reinterpret_cast<InternAtom>(x11.getFunction("XInternAtom"));
        getImage = reinterpret_cast<GetImage>(x11.getFunction("XGetImage"));
        sync = reinterpret_cast<Sync>(x11.getFunction("XSync"));

        if (openDisplay == nullptr || internAtom == nullptr || (display = openDisplay(nullptr)) == nullptr)
            return;

        for (const auto* name : windowManagerAtomNames)
            internAtom(display, name, False);

        if (auto setHandler = reinterpret_cast<SetHandler>(x11.getFunction("XSetErrorHandler")))
            setHandler([](Display*, XErrorEvent*) { return 0; });
        // The connection stays open: a server whose last client leaves resets and forgets its atoms.
    }

    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
    using Sync = int (*)(Display*, Bool);

    juce::DynamicLibrary x11;
    Display* display = nullptr;
    GetImage getImage = nullptr;
    Sync sync = nullptr;
};
} // namespace

class LiveEditorWindow::Holder final : public juce::Component, private juce::ComponentListener
{
public:
    explicit Holder(juce::Component& editorToHold) : held(editorToHold)
    {
        setLookAndFeel(&look);
        setOpaque(true);
        addAndMakeVisible(held);
        held.addComponentListener(this);
        setSize(held.getBoundsInParent().getWidth(), held.getBoundsInParent().getHeight());
    }

    ~Holder() override
    {
        held.removeComponentListener(this);
        removeChildComponent(&held);
        setLookAndFeel(nullptr);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    CountingLook look;

private:
    void componentMovedOrResized(juce::Component& component, bool, bool wasResized) override
    {
        // The editor's bounds in the window include the host's scale.
        if (wasResized)
            setSize(component.getBoundsInParent().getWidth(), component.getBoundsInParent().getHeight());
    }

    juce::Component& held;
};

LiveEditorWindow::LiveEditorWindow(juce::AudioProcessor& processor, int x, int y, float hostScale)
    : editor(processor.createEditorIfNeeded())
{
    jassert(editor != nullptr);
    if (hostScale != 1.0f)
        editor->setScaleFactor(hostScale);
    holder = std::make_unique<Holder>(*editor);
    holder->setTopLeftPosition(x, y);
    holder->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    holder->setVisible(true);
}

LiveEditorWindow::~LiveEditorWindow()
{
    holder.reset();
    if (editor != nullptr)
        editor->processor.editorBeingDeleted(editor.get());
    editor.reset();
}

bool LiveEditorWindow::prepareDisplay()
{
    return XConnection::get().isOpen();
}

LiveEditorWindow::Painted LiveEditorWindow::getPainted() const noexcept
{
    return holder->look.painted;
}

juce::Image LiveEditorWindow::grab() const
{
    auto* peer = holder->getPeer();
    if (peer == nullptr)
        return {};
    return XConnection::get().grab(reinterpret_cast<unsigned long>(peer->getNativeHandle()), holder->getWidth(),
                                   holder->getHeight());
}
