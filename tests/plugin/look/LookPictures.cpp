/*
 * Renders components or drawing callbacks into ARGB pictures over a chosen backdrop colour, then
 * reads those pictures for look tests. snapshotOn paints a component into an image and passes it
 * to drawOn, so both routes give a picture whose transparent parts show the backdrop. pixelIs,
 * brightestChannel, anyPixelDiffers and samePixels only read pictures. keepPicture writes an
 * enlarged copy to disk only when an environment variable names a folder. No state is shared
 * between calls.
 */
#include "LookPictures.h"

namespace tessaroon::test
{

juce::Image snapshotOn (juce::Component& component, juce::Colour backdrop)
{
    // Children are included and the scale is 1.0, so each image pixel is one component pixel.
    const auto painted = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    // The lambda captures painted by reference; this is fine because drawOn calls it before
    // returning.
    return drawOn (component.getWidth(), component.getHeight(), backdrop,
                   [&] (juce::Graphics& g) { g.drawImageAt (painted, 0, 0); });
}

juce::Image drawOn (int width, int height, juce::Colour backdrop, const std::function<void (juce::Graphics&)>& draw)
{
    // The image starts cleared to transparent, so a transparentBlack backdrop leaves unpainted
    // pixels at zero alpha.
    juce::Image picture (juce::Image::ARGB, width, height, true);
    juce::Graphics g (picture);
    g.fillAll (backdrop);
    draw (g);
    return picture;
}

::testing::AssertionResult pixelIs (const juce::Image& picture, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = picture.getPixelAt (x, y);
    // The tolerance is inclusive and applies to each channel: with tolerance 2, an expected
    // channel of 0xa4 accepts 0xa2 through 0xa6.
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    // The failure text shows both colours in ARGB hex, so a gtest message tells which channel is
    // off.
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << actual.toDisplayString (true)
                                         << ", expected 0x" << expected.toDisplayString (true)
                                         << " within " << tolerance;
}

int brightestChannel (const juce::Image& picture, juce::Rectangle<int> area)
{
    // Starting at 0 means an empty area returns 0, the same as an all-black area. Alpha never
    // counts.
    int brightest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            brightest = juce::jmax (brightest, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
        }

    return brightest;
}

bool anyPixelDiffers (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour colour)
{
    // The comparison is exact and includes alpha. An empty area returns false.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (picture.getPixelAt (x, y) != colour)
                return true;

    return false;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Both bounds start at 0,0, so this compares only sizes. Pictures of different sizes fail
    // before any pixel is read.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

void keepPicture (const juce::Image& picture, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TESSAROON_PICTURES", {});

    // When the variable is unset or empty, nothing is written.
    if (folder.isEmpty())
        return;

    // Four times larger, pixel for pixel, so single pixels can be seen.
    constexpr int zoom = 4;
    // For example, a 60 x 26 picture becomes 240 x 104.
    juce::Image large (juce::Image::ARGB, picture.getWidth() * zoom, picture.getHeight() * zoom, true);
    {
        juce::Graphics g (large);
        // Low resampling quality turns each source pixel into a hard 4 x 4 block instead of
        // blending it with its neighbours.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // The Graphics object ends with this scope, so drawing is complete before the image is
        // encoded.
        g.drawImageTransformed (picture, juce::AffineTransform::scale ((float) zoom));
    }

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    // The old file is deleted so the stream writes a new PNG instead of appending to an earlier
    // one.
    file.deleteFile();

    // If the file cannot be opened, the picture is silently skipped.
    if (juce::FileOutputStream out (file); out.openedOk())
        juce::PNGImageFormat().writeImageToStream (large, out);
}

} // namespace tessaroon::test
