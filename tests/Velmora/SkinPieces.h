#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zan::test
{

/** A drawable made as the skin makes its pieces: the SVG elements inside a 400 x 300 document,
    keeping document coordinates. */
std::unique_ptr<juce::Drawable> drawableOf (const juce::String& elements);

/** A drawable of one filled rectangle. */
std::unique_ptr<juce::Drawable> rectangle (juce::Rectangle<int> r, juce::Colour colour = juce::Colours::grey);

} // namespace zan::test
