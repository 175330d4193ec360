#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

namespace tessaroon::test
{

/** The component (with its children) painted through its own paint path, over a backdrop. */
juce::Image snapshotOn (juce::Component& component, juce::Colour backdrop);

/** A width x height ARGB picture of the backdrop with the drawing on top. */
juce::Image drawOn (int width, int height, juce::Colour backdrop, const std::function<void (juce::Graphics&)>& draw);

/** The pixel at (x, y) is within tolerance of the expected colour on every channel. */
::testing::AssertionResult pixelIs (const juce::Image& picture, int x, int y, juce::Colour expected, int tolerance = 0);

/** The largest colour channel of any pixel inside the area. */
int brightestChannel (const juce::Image& picture, juce::Rectangle<int> area);

/** Whether any pixel inside the area differs from the colour. */
bool anyPixelDiffers (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour colour);

/** Whether the two pictures have the same size and the same pixels. */
bool samePixels (const juce::Image& a, const juce::Image& b);

/** Saves the picture four times enlarged as name.png in the folder $TESSAROON_PICTURES names, when it is set, for a
    person to look at; does nothing otherwise. */
void keepPicture (const juce::Image& picture, const juce::String& name);

} // namespace tessaroon::test
