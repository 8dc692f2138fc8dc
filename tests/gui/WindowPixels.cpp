#include "WindowPixels.h"
#include "FrameworkXConnection.h"

// The X headers define names the framework uses (KeyPress, None, Bool...), so they stay in this file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// A connection of our own to the server, through the library the framework loads (nothing links X11 itself).
class PixelReader
{
public:
    static PixelReader& get()
    {
        static PixelReader reader;
        return reader;
    }

    juce::Image read(unsigned long windowId, int width, int height) const
    {
        if (display == nullptr || width <= 0 || height <= 0)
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
                const auto value = image->f.get_pixel(image, x, y);
                result.setPixelAt(x, y,
                                  juce::Colour(static_cast<juce::uint8>((value & image->red_mask) >> 16),
                                               static_cast<juce::uint8>((value & image->green_mask) >> 8),
                                               static_cast<juce::uint8>(value & image->blue_mask)));
            }
        image->f.destroy_image(image);
        return result;
    }

private:
    PixelReader()
    {
        if (!x11.open("libX11.so.6"))
            return;

        using OpenDisplay = Display* (*)(const char*);
        const auto openDisplay = reinterpret_cast<OpenDisplay>(x11.getFunction("XOpenDisplay"));
        getImage = reinterpret_cast<GetImage>(x11.getFunction("XGetImage"));
        sync = reinterpret_cast<Sync>(x11.getFunction("XSync"));

        if (openDisplay != nullptr && getImage != nullptr && sync != nullptr)
            display = openDisplay(nullptr);
    }

    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
    using Sync = int (*)(Display*, Bool);

    juce::DynamicLibrary x11;
    Display* display = nullptr; // kept open for the program's life
    GetImage getImage = nullptr;
    Sync sync = nullptr;
};
} // namespace

juce::Image readWindowPixels(juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    if (peer == nullptr)
        return {};

    // Everything waiting is painted and has reached the server, however long the server takes.
    if (!FrameworkXConnection::settle(topLevel))
        return {};

    const auto bounds = peer->getBounds();
    return PixelReader::get().read(reinterpret_cast<unsigned long>(peer->getNativeHandle()), bounds.getWidth(),
                                   bounds.getHeight());
}
