#pragma once

#include <juce_core/juce_core.h>

/** Keeps a skin's geometry within reach of JUCE's drawables, which place every drawing in integer
    component bounds while they are being built: a coordinate, size or transform that would put a
    drawing beyond the int range overflows inside JUCE before any bounds can be checked. Pure;
    any thread. */
namespace zan
{

/** Document units beyond which an element's drawing cannot be meant: far past any skin, far
    below the int range even at the largest window scale. */
inline constexpr double maxSkinReach = 1.0e7;

/** Removes every element whose numbers (position, size, path data, stroke width, font size),
    taken through the transforms and view boxes that enclose it, might reach beyond maxSkinReach
    or are not finite. The estimate errs on the safe side; a removed element simply draws
    nothing, so the widget it belonged to counts as missing. */
void dropOutOfReachGeometry (juce::XmlElement& root);

} // namespace zan
