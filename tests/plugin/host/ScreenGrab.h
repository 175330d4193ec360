#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessaroon::test
{

/** The pixels of a window on the desktop as the X server shows them, the windows inside it
    included: a hosted plug-in's editor is a window of its own, drawn by the plug-in's own JUCE,
    so a component snapshot of the host's side would miss it. Invalid if the window is not on the
    screen. [message] */
juce::Image grabWindow (const juce::Component& window);

/** The share of the image's pixels whose channels are all within the tolerance of the colour. */
float shareOfPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance);

/** The share of the image's pixels that have its most frequent colour (1 for a blank picture). */
float shareOfCommonestColour (const juce::Image& image);

} // namespace tessaroon::test
