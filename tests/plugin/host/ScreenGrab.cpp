/*
 * Captures a JUCE window's on-screen pixels through X11 and measures them. grabWindow reads the
 * window's native X drawable, over a display connection of its own, into an RGB juce::Image, and
 * the two share functions count pixels of such an image as a fraction of its area. A missing peer
 * or display, a window that is not viewable, or a failed XGetImage gives an invalid image, for
 * which both shares are 0.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace tessaroon::test
{

namespace
{
    struct DisplayCloser
    {
        void operator() (Display* display) const { XCloseDisplay (display); }
    };

    struct ImageDestroyer
    {
        void operator() (XImage* image) const { XDestroyImage (image); }
    };

    // Scales the bits under a colour mask to 0–255; with mask 0xF800, shift is 11 and maximum 31,
    // so a field of 31 gives 255 and 16 gives 131. A zero mask returns 0 before __builtin_ctzl,
    // which has no defined result for 0.
    juce::uint8 channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;

        const int shift = __builtin_ctzl (mask);
        const auto maximum = mask >> shift;
        return static_cast<juce::uint8> (((pixel & mask) >> shift) * 255 / maximum);
    }
} // namespace

juce::Image grabWindow (const juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return {};

    // A connection of its own: the host's JUCE keeps its display to itself.
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));

    if (display == nullptr)
        return {};

    // On X11 the peer's native handle is the window's X id.
    const auto xWindow = reinterpret_cast<::Window> (peer->getNativeHandle());
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display.get(), xWindow, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    const std::unique_ptr<XImage, ImageDestroyer> pixels (XGetImage (display.get(), xWindow, 0, 0,
                                                                     static_cast<unsigned> (attributes.width),
                                                                     static_cast<unsigned> (attributes.height),
                                                                     AllPlanes, ZPixmap));

    if (pixels == nullptr)
        return {};

    // Each pixel is rebuilt from the image's own red, green and blue masks, so the result does not
    // depend on the X visual's pixel layout; no alpha is kept.
    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < attributes.height; ++y)
    {
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (pixels.get(), x, y);
            out.setPixelColour (x, y, juce::Colour (channel (pixel, pixels->red_mask),
                                                    channel (pixel, pixels->green_mask),
                                                    channel (pixel, pixels->blue_mask)));
        }
    }

    return image;
}

namespace
{
    template <typename Visit>
    void forEachPixel (const juce::Image& image, Visit&& visit)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                visit (data.getPixelColour (x, y));
    }

    // An invalid image gives 0 rather than dividing by a zero area.
    float shareOf (const juce::Image& image, int count)
    {
        return image.isValid() ? static_cast<float> (count) / static_cast<float> (image.getWidth() * image.getHeight()) : 0.0f;
    }
} // namespace

float shareOfPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    // The tolerance applies to each channel and includes its bounds: with tolerance 2, a red of 98
    // to 102 matches a target red of 100.
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (a - b) <= tolerance; };
    int count = 0;

    forEachPixel (image, [&] (juce::Colour pixel)
    {
        if (near (pixel.getRed(), colour.getRed()) && near (pixel.getGreen(), colour.getGreen())
            && near (pixel.getBlue(), colour.getBlue()))
            ++count;
    });

    return shareOf (image, count);
}

float shareOfCommonestColour (const juce::Image& image)
{
    // Pixels are keyed by their full ARGB value, so only exact colours count together, with no
    // tolerance.
    std::unordered_map<juce::uint32, int> counts;
    forEachPixel (image, [&] (juce::Colour pixel) { ++counts[pixel.getARGB()]; });

    int commonest = 0;

    // With ties, the shared top count is used; an empty image leaves the map empty and the count
    // 0.
    for (const auto& entry : counts)
        commonest = std::max (commonest, entry.second);

    return shareOf (image, commonest);
}

} // namespace tessaroon::test
