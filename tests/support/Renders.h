#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessaroon::test
{

/** Paints the component (with its children) and writes the picture as folder/name.png, printing
    the file's path, so that a person can look at it; returns the picture for checks. */
juce::Image writeRender (juce::Component& component, const juce::File& folder, const juce::String& name);

/** Writes the picture as folder/name.png and prints the file's path. */
void writePicture (const juce::Image& image, const juce::File& folder, const juce::String& name);

/** How many pixels of area differ between two pictures. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

} // namespace tessaroon::test
