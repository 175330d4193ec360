/*
 * Produces pictures for tests. writeRender snapshots a component's whole bounds at scale 1 and
 * hands the image to writePicture, which replaces any earlier folder/name.png and prints its path.
 * differingPixels then compares two such images pixel by pixel over a rectangle.
 */
#include "Renders.h"

#include <iostream>

namespace tessaroon::test
{

juce::Image writeRender (juce::Component& component, const juce::File& folder, const juce::String& name)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f);
    writePicture (image, folder, name);
    return image;
}

void writePicture (const juce::Image& image, const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (name + ".png");
    folder.createDirectory();
    // JUCE's FileOutputStream appends to an existing file, so the old picture is removed first;
    // without this a second render would leave the earlier PNG's bytes in front.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    std::cout << "rendered " << file.getFullPathName() << std::endl;
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;

    // Counts each pixel of area once, so a 10 by 10 area at the origin gives a result from 0 to
    // 100.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return differing;
}

} // namespace tessaroon::test
