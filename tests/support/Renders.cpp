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
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    std::cout << "rendered " << file.getFullPathName() << std::endl;
}

} // namespace tessaroon::test
